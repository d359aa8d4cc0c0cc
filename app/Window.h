#pragma once
// Window: a session's game in a desktop window, for every command that shows one
// (play, screenshot, a replay watched).
//
// The window opens before the scene loads, so the music the scene starts at its
// load reaches the mixer. Meanwhile the scene's files are read and parsed on a
// thread of their own: the two take about as long as each other and neither
// needs the other, and the folder keeps a good read, so the load finds its files
// unchanged and parses nothing. Nothing else touches the folder until the
// thread is joined, and the reading touches no scene object.

#include <functional>
#include <string>

#include "engine/platform/Backend.h"
#include "engine/platform/desktop/DesktopBackend.h"

namespace app {

class Session;

// Opens `opened` (the window itself, or a back end that shows its game in the
// window), starts the session's record (the screen has the window's size by
// then), loads `scene`, runs `play` and shuts it down. 1 when no window opens (the
// window's reason logged) or no record can be written, 2 when the scene does not
// load, else what `play` returns.
int InWindow(Session& session, engine::desktop::DesktopBackend& window, engine::Backend& opened,
             const std::string& scene, const std::function<int()>& play);

} // namespace app
