#pragma once
// ContentRules: what the game's components ask of its scene files, for validation
// (engine/content/SceneCheck.h). The level layouts are the game manager's list,
// placed one at a time; the markers are every object a character is sent to walk
// to: the customers' standing places and serving spots, the payment place and the
// entrance, and the assistant's spots at the shelf, the packing table, the ready
// boxes and the storage place. A field added to that list in the game's code
// belongs here too.

#include "engine/content/SceneCheck.h"

namespace game {

engine::content::SceneRules ContentRules();

} // namespace game
