/*
 * Checks a scene document in two ways: rigid bodies and agents are counted from the documents
 * alone, then the scene is placed in a temporary world to see whether its navigation mesh builds
 * and its markers lie near the floor. The second check runs once for each distinct layout template
 * the scene names, or once for the bare scene when it names none. Those runs share one list of
 * what was already said, so that a fault of the scene itself is not repeated for every layout.
 */
#include "engine/content/SceneCheck.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/content/SceneBuilder.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/nav/Navigation.h"

namespace engine::content {
namespace {

// How far round a marker the floor is looked for, to say how far off it is; past
// this it is "nowhere near". World units.
constexpr float kMarkerSearch = 20.0F;

bool IsFloorOrObstacle(const ComponentEntry& component) {
  return component.type->Name() == "NavMeshSurface" || component.type->Name() == "NavMeshObstacle";
}

struct Counts {
  int bodies = 0;
  int agents = 0;
};

// Counts every entry, those on inactive objects too.
Counts CountOf(const SceneDocument& document) {
  Counts counts;
  for (const ObjectEntry& object : document.objects)
    for (const ComponentEntry& component : object.components) {
      if (component.type->Name() == "RigidBody") ++counts.bodies;
      if (component.type->Name() == "NavAgent") ++counts.agents;
    }
  return counts;
}

// The form in which SceneRules lists its fields: the component's type name, a dot, the field's
// name. Both the layout and the marker lookups compare against it.
std::string FieldName(const ComponentEntry& component, const FieldSetting& field) {
  return component.type->Name() + "." + field.entry->name;
}

// Adds each template once and skips null ones, going down into arrays. The search through `out`
// keeps the order of first mention, which decides the order of the layout checks and which
// template a budget message names on a tie.
void TemplatesIn(const SettingValue& value, std::vector<TemplateRef>& out) {
  if (const auto* made = std::get_if<TemplateRef>(&value.value)) {
    if (*made && std::find(out.begin(), out.end(), *made) == out.end()) out.push_back(*made);
  } else if (const auto* array = std::get_if<SettingValue::Array>(&value.value)) {
    for (const SettingValue& element : *array) TemplatesIn(element, out);
  }
}

// The templates the document's fields name, first mention first: of every field, or
// of the fields `only` names.
std::vector<TemplateRef> TemplatesNamed(const SceneDocument& document, const std::vector<std::string>* only) {
  std::vector<TemplateRef> found;
  for (const ObjectEntry& object : document.objects)
    for (const ComponentEntry& component : object.components)
      for (const FieldSetting& field : component.fields)
        if (only == nullptr || std::find(only->begin(), only->end(), FieldName(component, field)) != only->end())
          TemplatesIn(field.value, found);
  return found;
}

// The objects a link or a list of links names, by index in the document.
void ObjectsIn(const SettingValue& value, std::vector<int>& out) {
  if (const auto* link = std::get_if<ObjectLink>(&value.value)) {
    if (link->object >= 0) out.push_back(link->object);
  } else if (const auto* component = std::get_if<ComponentLink>(&value.value)) {
    if (component->object >= 0) out.push_back(component->object);
  } else if (const auto* array = std::get_if<SettingValue::Array>(&value.value)) {
    for (const SettingValue& element : *array) ObjectsIn(element, out);
  }
}

// Climbs the parents to a root, whose own parent is negative, putting each name in front: Handle
// under Door under House gives "House/Door/Handle".
std::string PathOf(const SceneDocument& document, int index) {
  std::string path = document.objects[static_cast<std::size_t>(index)].name;
  for (int up = document.objects[static_cast<std::size_t>(index)].parent; up >= 0;
       up = document.objects[static_cast<std::size_t>(up)].parent)
    path = document.objects[static_cast<std::size_t>(up)].name + "/" + path;
  return path;
}

// A marker: the object `target` that field `field` of a component on `holder` names.
struct Marker {
  // Both indexes count within this document. The pointer also tells the scene's own markers from
  // the layout's when CheckPlaced compares it with the scene.
  const SceneDocument* document;
  int holder;
  std::string field;
  int target;
};

// A field holding a list of three links gives three markers, each checked by itself; links to
// nothing give none.
void MarkersIn(const SceneDocument& document, const SceneRules& rules, std::vector<Marker>& out) {
  const auto& wanted = rules.walkTargetFields;
  for (std::size_t i = 0; i < document.objects.size(); ++i)
    for (const ComponentEntry& component : document.objects[i].components)
      for (const FieldSetting& field : component.fields) {
        const std::string name = FieldName(component, field);
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end()) continue;
        std::vector<int> targets;
        ObjectsIn(field.value, targets);
        for (const int target : targets) out.push_back({&document, static_cast<int>(i), name, target});
      }
}

// The document's objects with their transforms, and of their components only the
// floors and obstacles: what the navigation mesh is built from.
std::vector<SceneObject*> Place(World& world, const SceneDocument& document) {
  // Stays parallel to document.objects, so that a parent index and later a marker's target can be
  // used on it directly.
  std::vector<SceneObject*> made;
  made.reserve(document.objects.size());
  for (const ObjectEntry& entry : document.objects) {
    SceneObject* parent = entry.parent >= 0 ? made[static_cast<std::size_t>(entry.parent)] : nullptr;
    SceneObject& object = world.CreateObject(entry.name, parent);
    object.SetActive(entry.active);
    object.SetLocalPosition(entry.position);
    object.SetLocalEulerAngles(entry.rotation);
    object.SetLocalScale(entry.scale);
    for (const ComponentEntry& component : entry.components) {
      if (!IsFloorOrObstacle(component)) continue;
      Component* added = object.AddComponent(*component.type);
      // Only vector settings are carried over; other fields of a floor or obstacle keep what the
      // component starts with.
      for (const FieldSetting& field : component.fields)
        if (const auto* vector = std::get_if<glm::vec3>(&field.value.value)) field.entry->assign(*added, {*vector});
    }
    made.push_back(&object);
  }
  return made;
}

bool HasFloorOrObstacle(const SceneDocument& document) {
  return std::any_of(document.objects.begin(), document.objects.end(), [](const ObjectEntry& object) {
    return std::any_of(object.components.begin(), object.components.end(), IsFloorOrObstacle);
  });
}

// The scene with `layout` (when not null) placed in it: its mesh, and every marker.
// A marker of the scene's own, or a refusal of its mesh, is said once, with the
// first layout it fails with; `said` keeps which.
void CheckPlaced(const SceneDocument& scene, const Template* layout, const SceneRules& rules,
                 std::vector<std::string>& faults, std::vector<std::string>& said) {
  // Null also for a layout that was not made from a document; such a layout adds no objects or
  // markers here, though messages still name it.
  const SceneDocument* placed = layout != nullptr ? DocumentOf(*layout) : nullptr;
  std::vector<Marker> markers;
  MarkersIn(scene, rules, markers);
  if (placed != nullptr) MarkersIn(*placed, rules, markers);
  // Spares the world and the mesh when there is nothing to measure; a marker, a floor or an
  // obstacle in either document is enough to go on.
  if (markers.empty() && !HasFloorOrObstacle(scene) && (placed == nullptr || !HasFloorOrObstacle(*placed))) return;

  const std::string with = layout != nullptr ? fmt::format(" (with layout '{}' placed)", layout->Name()) : "";
  // Declared before the world so that it outlives it, as the world is given it as a stage until
  // the end of this function.
  Navigation navigation;
  World world;
  world.AddStage(StageSlot::Simulation, navigation);
  std::vector<SceneObject*> sceneObjects;
  std::vector<SceneObject*> layoutObjects;
  {
    // Both documents go into one build, and the scope closes before the mesh is asked for, so the
    // creation steps of all floors and obstacles have run by then.
    const World::BuildScope scope(world);
    sceneObjects = Place(world, scene);
    if (placed != nullptr) layoutObjects = Place(world, *placed);
  }
  bool built = false;
  {
    // What the build says is this check's to report, once, with the file.
    const CaptureSink heard;
    built = navigation.EnsureBuilt(world);
    for (const CaptureSink::Line& line : heard.Lines()) {
      if (line.level != LogLevel::Error) continue;
      // The check's world has no scene name: the file stands for it.
      std::string text = line.text;
      // Turns "scene '': x" into "x" and "scene '' x" into "the scene x".
      for (const auto& [unnamed, plain] : {std::pair{"scene '': ", ""}, std::pair{"scene '' ", "the scene "}})
        if (const auto at = text.find(unnamed); at != std::string::npos) text.replace(at, std::strlen(unnamed), plain);
      // A refusal the scene's own floor earns is the same with every layout: said once.
      if (std::find(said.begin(), said.end(), text) != said.end()) continue;
      // Kept without the file and layout, which are added only to the fault: with the layout in
      // it, the same refusal would look new for every layout.
      said.push_back(text);
      faults.push_back(fmt::format("{}{}: {}", scene.file, with, text));
    }
  }
  if (built) {
    for (const Marker& marker : markers) {
      // A target is an index into its own document, so the list must be the one placed from that
      // document.
      const auto& objects = marker.document == &scene ? sceneObjects : layoutObjects;
      // Asked of the placed object, because the position in the document is relative to the
      // parent.
      const glm::vec3 at = objects[static_cast<std::size_t>(marker.target)]->Position();
      // The search reaches much less far up and down than sideways, so a marker hanging 10 above
      // its floor counts as having none, although the message quotes only the sideways reach.
      const std::optional<glm::vec3> floor =
          navigation.NearestPoint(world, at, glm::vec3(kMarkerSearch, 4.0F, kMarkerSearch));
      const float off = floor ? glm::distance(*floor, at) : 0.0F;
      // With an arrival of 0.5, a marker 0.5 off passes and one 0.6 off is reported. `off` is 0
      // when no floor was found, so the distance alone would let that case through.
      if (floor && off <= rules.arrival) continue;
      if (marker.document == &scene) {
        // Only the scene's own markers need a key, because they come back with every layout; a
        // layout's markers are seen in one run only, as the layouts are distinct.
        std::string key = fmt::format("{} {} {}", marker.holder, marker.field, marker.target);
        if (std::find(said.begin(), said.end(), key) != said.end()) continue;
        said.push_back(std::move(key));
      }
      const std::string how = floor ? fmt::format("{:.2f} from the walkable floor", off)
                                    : fmt::format("with no walkable floor within {}", kMarkerSearch);
      faults.push_back(fmt::format("{}{}: object '{}': {} names '{}' at ({:g}, {:g}, {:g}), {}; a character sent there "
                                   "stops short of it and never arrives (the floor must lie within {})",
                                   marker.document->file, with, PathOf(*marker.document, marker.holder), marker.field,
                                   PathOf(*marker.document, marker.target), at.x, at.y, at.z, how, rules.arrival));
    }
  }
  world.RemoveStage(navigation);
}

} // namespace

// Adds the largest single template to the scene's own count, not the sum of all: with 10 bodies of
// its own and templates of 4 and 7, it weighs 17. The largest for bodies and for agents may be
// different templates. Returns one message at most, bodies before agents, and an empty string when
// both fit.
std::string CheckBudgets(const SceneDocument& scene) {
  const Counts own = CountOf(scene);
  Counts most;
  std::string mostBodies;
  std::string mostAgents;
  // Goes one level deep: templates named inside these templates are not counted.
  for (const TemplateRef& named : TemplatesNamed(scene, nullptr)) {
    const SceneDocument* document = DocumentOf(*named);
    if (document == nullptr) continue;
    const Counts counts = CountOf(*document);
    if (counts.bodies > most.bodies) {
      most.bodies = counts.bodies;
      mostBodies = named->Name();
    }
    if (counts.agents > most.agents) {
      most.agents = counts.agents;
      mostAgents = named->Name();
    }
  }
  auto past = [&](int mine, int placed, const std::string& from, int budget, const char* what) -> std::string {
    // Reaching the budget exactly is still allowed.
    if (mine + placed <= budget) return {};
    const std::string of = placed > 0 ? fmt::format(" and {} of template '{}'", placed, from) : "";
    return fmt::format("{}: {} {} ({} of its own{}), past the budget of {} a scene may have", scene.file, mine + placed,
                       what, mine, of, budget);
  };
  std::string bodies = past(own.bodies, most.bodies, mostBodies, kMaxRigidBodies, "rigid bodies");
  if (!bodies.empty()) return bodies;
  return past(own.agents, most.agents, mostAgents, kMaxNavAgents, "navigation agents");
}

std::vector<std::string> CheckScene(const SceneDocument& scene, const SceneRules& rules) {
  std::vector<std::string> faults;
  if (std::string past = CheckBudgets(scene); !past.empty()) {
    // Past a budget, building its mesh could be the very cost the budget keeps away.
    faults.push_back(std::move(past));
    return faults;
  }
  // Only the fields the rules list as layout fields count here, whereas the budget check looks at
  // the templates of every field.
  const std::vector<TemplateRef> layouts = TemplatesNamed(scene, &rules.layoutFields);
  std::vector<std::string> said;
  // The bare scene is checked only when it names no layout, since its markers may stand on floor
  // that a layout brings.
  if (layouts.empty()) CheckPlaced(scene, nullptr, rules, faults, said);
  for (const TemplateRef& layout : layouts) CheckPlaced(scene, layout.get(), rules, faults, said);
  return faults;
}

} // namespace engine::content
