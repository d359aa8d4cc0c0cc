#pragma once
// Template: a recipe for a tree of objects that the game copies into the scene
// (a level layout, a coin picture). Each copy runs the recipe afresh, so copies
// share nothing, and references made inside the recipe point inside their own copy.
//
// The recipe builds the tree with World::CreateObject and AddComponent; the world
// holds back every lifecycle step until the whole tree exists, then runs the
// creation steps before World::Instantiate returns.

#include <functional>
#include <string>
#include <utility>

namespace engine {

class SceneObject;
class World;

class Template {
public:
  using Recipe = std::function<SceneObject&(World&)>;

  Template() = default;
  Template(std::string name, Recipe recipe) : name_(std::move(name)), recipe_(std::move(recipe)) {}

  const std::string& Name() const { return name_; }
  bool IsEmpty() const { return !recipe_; }
  // What it builds from, for tools that read a template without copying it.
  const Recipe& GetRecipe() const { return recipe_; }

private:
  friend class World;
  std::string name_;
  Recipe recipe_;
};

} // namespace engine
