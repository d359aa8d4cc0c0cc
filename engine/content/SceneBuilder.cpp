/*
 * Turns a document into live objects in two passes: the first makes objects and components and
 * records their pointers by document index, the second assigns the fields. A link can therefore
 * name an object that comes later in the document. Templates reuse the same Build through a recipe
 * that shares ownership of the document.
 */
#include "engine/content/SceneBuilder.h"

#include <cassert>

#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace engine::content {
namespace {

// Mirrors the document's indexes: components[i][c] was made from component c of object i, which is
// how links and the field pass find it.
struct Built {
  std::vector<SceneObject*> objects;
  std::vector<std::vector<Component*>> components;
};

FieldValue Resolve(const SettingValue& entry, const Built& built);

// Visitor over the kinds of setting value. Links become pointers or handles into `built`, arrays
// are resolved element by element, and the template overload passes everything else through
// unchanged.
struct Resolver {
  const Built& built;
  FieldValue operator()(const ObjectLink& link) const {
    // A negative index is a link to nothing and gives an empty handle.
    if (link.object < 0) return {Handle<SceneObject>()};
    return {Handle<SceneObject>(built.objects[static_cast<std::size_t>(link.object)])};
  }
  FieldValue operator()(const ComponentLink& link) const {
    if (link.object < 0) return {static_cast<Component*>(nullptr)};
    return {built.components[static_cast<std::size_t>(link.object)][static_cast<std::size_t>(link.component)]};
  }
  FieldValue operator()(const SettingValue::Array& array) const {
    FieldValue::Array out;
    out.reserve(array.size());
    for (const SettingValue& element : array) out.push_back(Resolve(element, built));
    return {std::move(out)};
  }
  template <class Scalar>
  FieldValue operator()(const Scalar& scalar) const {
    return {scalar};
  }
};

FieldValue Resolve(const SettingValue& entry, const Built& built) { return std::visit(Resolver{built}, entry.value); }

} // namespace

SceneObject* Build(World& world, const SceneDocument& document) {
  World::BuildScope scope(world);
  Built built;
  built.objects.reserve(document.objects.size());
  built.components.resize(document.objects.size());
  for (const ObjectEntry& entry : document.objects) {
    // Looks only among the objects made so far, so a parent must stand before its children in the
    // document.
    SceneObject* parent = entry.parent >= 0 ? built.objects[static_cast<std::size_t>(entry.parent)] : nullptr;
    SceneObject& object = world.CreateObject(entry.name, parent);
    object.SetTag(entry.tag);
    object.SetActive(entry.active);
    object.SetLocalPosition(entry.position);
    object.SetLocalEulerAngles(entry.rotation);
    object.SetLocalScale(entry.scale);
    // The current object is not pushed yet, so the size is its own index: 2 while the third entry
    // is built.
    auto& components = built.components[built.objects.size()];
    for (const ComponentEntry& component : entry.components) {
      Component* added = object.AddComponent(*component.type);
      assert(added != nullptr && "the reader accepts only types that can be made without arguments");
      components.push_back(added);
    }
    built.objects.push_back(&object);
  }
  for (std::size_t i = 0; i < document.objects.size(); ++i) {
    const auto& components = document.objects[i].components;
    for (std::size_t c = 0; c < components.size(); ++c)
      for (const FieldSetting& field : components[c].fields)
        field.entry->assign(*built.components[i][c], Resolve(field.value, built));
  }
  return built.objects.empty() ? nullptr : built.objects.front();
}

namespace {
// A named recipe, so that DocumentOf can find the document inside a template.
struct DocumentRecipe {
  std::shared_ptr<const SceneDocument> document;
  SceneObject& operator()(World& world) const { return *Build(world, *document); }
};
} // namespace

TemplateRef MakeTemplate(std::string name, std::shared_ptr<const SceneDocument> document) {
  assert(!document->objects.empty() && "a template document has one root");
  return std::make_shared<const Template>(std::move(name), DocumentRecipe{std::move(document)});
}

const SceneDocument* DocumentOf(const Template& source) {
  // target gives null when the recipe holds another type of callable.
  const auto* recipe = source.GetRecipe().target<DocumentRecipe>();
  return recipe != nullptr ? recipe->document.get() : nullptr;
}

} // namespace engine::content
