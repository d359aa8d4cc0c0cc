#pragma once
// SceneLibrary: the scenes a world can load, by name. A scene is a recipe that
// fills the world with its objects. Recipes come from code (Add) or from sources
// such as the content folder's scene files (AddSource); code comes first.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

class SceneLibrary {
public:
  using Recipe = std::function<void(World&)>;

  class Source {
  public:
    virtual ~Source() = default;
    // The recipe of scene `name`. Empty when this source has no such scene
    // (found = false), or has it but cannot use it (found = true, the fault logged).
    virtual Recipe Prepare(std::string_view name, bool& found) = 0;
  };

  void Add(std::string name, Recipe recipe);
  // The caller keeps the source alive while the library may use it.
  void AddSource(Source& source);

  // The recipe of `name`, or an empty one after logging why there is none.
  Recipe Prepare(std::string_view name) const;

private:
  std::map<std::string, Recipe, std::less<>> scenes_;
  std::vector<Source*> sources_;
};

} // namespace engine
