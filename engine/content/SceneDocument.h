#pragma once
// SceneDocument: a scene or template file after it has been read and checked.
// Nothing in it can fail to build: every type is known, every field has the
// right kind, and every reference names an object of the same document.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/ComponentType.h"
#include "engine/core/Field.h"

namespace engine::content {

// A reference by position in SceneDocument::objects; -1 is none.
struct ObjectLink {
  int object = -1;
};
// The component `component` (its index on the object) of object `object`.
struct ComponentLink {
  int object = -1;
  int component = -1;
};

struct SettingValue {
  using Array = std::vector<SettingValue>;
  std::variant<bool, std::int32_t, float, std::string, glm::vec3, ObjectLink, ComponentLink, TemplateRef, Array> value;
};

struct FieldSetting {
  const FieldEntry* entry = nullptr;
  SettingValue value;
};

struct ComponentEntry {
  const ComponentType* type = nullptr;
  std::vector<FieldSetting> fields;
};

struct ObjectEntry {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  glm::vec3 position{0.0F};
  glm::vec3 rotation{0.0F}; // Euler degrees
  glm::vec3 scale{1.0F};
  int parent = -1; // index in SceneDocument::objects, -1 for a root
  std::vector<ComponentEntry> components;
};

struct SceneDocument {
  std::string file; // where it came from, for messages
  // Depth first in file order: every parent comes before its children, and this
  // is the order objects are made and their creation steps run.
  std::vector<ObjectEntry> objects;
};

} // namespace engine::content
