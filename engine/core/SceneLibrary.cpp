#include "engine/core/SceneLibrary.h"

#include <utility>

namespace engine {

void SceneLibrary::Add(std::string name, Recipe recipe) { scenes_[std::move(name)] = std::move(recipe); }

const SceneLibrary::Recipe* SceneLibrary::Find(std::string_view name) const {
  auto it = scenes_.find(name);
  return it != scenes_.end() ? &it->second : nullptr;
}

} // namespace engine
