#pragma once
// SceneLibrary: the scenes a world can load, by name. A scene is a recipe that
// fills the world with its objects; until scene files arrive, recipes are code.

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class World;

class SceneLibrary {
public:
  using Recipe = std::function<void(World&)>;

  void Add(std::string name, Recipe recipe);
  const Recipe* Find(std::string_view name) const;

private:
  std::map<std::string, Recipe, std::less<>> scenes_;
};

} // namespace engine
