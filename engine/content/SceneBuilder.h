#pragma once
// Builds a checked SceneDocument into a world: all objects and components first,
// then every field (references resolve to the objects just made), and only then,
// when the outermost build ends, the creation steps in document order.

#include <memory>

#include "engine/content/SceneDocument.h"

namespace engine {
class SceneObject;
class Template;
class World;
} // namespace engine

namespace engine::content {

// Builds every object of the document; returns the first root (nullptr if none).
SceneObject* Build(World& world, const SceneDocument& document);

// A template whose copies are built from `document`, which must have one root.
TemplateRef MakeTemplate(std::string name, std::shared_ptr<const SceneDocument> document);

// The document a template of MakeTemplate copies; nullptr for one made otherwise.
const SceneDocument* DocumentOf(const Template& source);

} // namespace engine::content
