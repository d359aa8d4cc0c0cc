#pragma once
// Reads scene and template files (JSON) into checked SceneDocuments.
//
// A file:
//   {
//     "objects": [ OBJECT, ... ],            the scene's roots; a template file has one
//     "templates": { "Coin": OBJECT, ... }   optional: templates kept in this file
//   }
// An OBJECT:
//   { "name": "Shelf", "id": "shelf", "tag": "Untagged", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Door", "fields": { "OpenAngle": 90 } } ],
//     "children": [ OBJECT, ... ] }
// Only "name" is needed; the rest has the defaults shown. References:
//   {"ref": "#shelf"}          the object with that id (ids are unique in the file)
//   {"ref": "Shop/Shelf"}      the object at that path of names from a root
//   {"template": "Level1"}     a template of this file, or the template file of that name
//   null                       none
// A reference names an object of the same scene (or, inside a template, of the
// same template), so each copy of a template points inside itself. A field that
// holds a component reference takes the component of its type on the named object.
//
// Any fault stops the read with one message naming the file, the object's path,
// the component and field, and what was expected. Limits, so that a hostile file
// is refused rather than exhausting the stack: arrays and objects nest at most
// kMaxJsonDepth (JsonError.h) levels, each level of "children" taking two, and
// templates that copy templates nest at most 32 deep, across files.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/SceneDocument.h"

namespace engine::content {

enum class FileKind { Scene, Template };

// Finds a template that is not in the file being read; on failure returns
// nullptr and says why in `error`.
using TemplateFinder = std::function<TemplateRef(std::string_view name, std::string& error)>;

struct ReadResult {
  std::shared_ptr<const SceneDocument> document; // null on error
  std::string error;
};

ReadResult ReadSceneText(std::string_view text, const std::string& file, FileKind kind, const TemplateFinder& finder);

} // namespace engine::content
