/*
 * Finds a scene's recipe by name, first among those added from code, then from each source in the
 * order added.
 */
#include "engine/core/SceneLibrary.h"

#include <utility>

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace engine {

void SceneLibrary::Add(std::string name, Recipe recipe) { scenes_[std::move(name)] = std::move(recipe); }

void SceneLibrary::AddSource(Source& source) { sources_.push_back(&source); }

SceneLibrary::Recipe SceneLibrary::Prepare(std::string_view name) const {
  if (auto it = scenes_.find(name); it != scenes_.end()) return it->second;
  for (Source* source : sources_) {
    bool found = false;
    Recipe recipe = source->Prepare(name, found);
    // A found but empty recipe also ends the search, so later sources are not asked.
    if (found) return recipe;
  }
  log::Error(fmt::format("scene: no scene named '{}'; the current scene stays", name));
  return {};
}

} // namespace engine
