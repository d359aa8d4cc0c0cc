/*
 * Turns the text of one scene or template file into a SceneDocument, or into a message about the
 * first fault met. ReadSceneText parses the JSON and gives it to a Reader, which gathers ids,
 * reads the templates kept in the file, then the root objects. Scene and templates alike pass
 * through ReadDocument: Collect lays out the objects, then ReadComponents fills their fields. A
 * field naming a template leads back into ReadDocument, or out through the finder, so reading is
 * recursive and a count per thread bounds it. Faults are thrown from any depth and become error
 * text in ReadSceneText.
 */
#include "engine/content/SceneReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content/JsonError.h"
#include "engine/content/SceneBuilder.h"

namespace engine::content {
namespace {

using Json = nlohmann::json;

// Thrown inside the reader only, caught at its boundary: reading is not per-frame work.
struct Fault {
  // Complete as it stands: Fail has already put the file and the place in front, so the catch
  // passes it on unchanged.
  std::string message;
};

// Quotes a faulty value in a message, at most 40 bytes long: a dump of 40 stays whole, one of 41
// becomes its first 37 and three dots. Without the cut, a wrong value that is a large list would
// fill the message.
std::string Shown(const Json& value) {
  std::string text = value.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// The less<> makes lookups transparent, so a key is compared without first being built into
// another string type. Adding a key here only stops it being refused; Collect must also read it.
const std::set<std::string, std::less<>> kObjectKeys = {"name",     "id",    "tag",        "active",  "position",
                                                        "rotation", "scale", "components", "children"};
const std::set<std::string, std::less<>> kComponentKeys = {"type", "fields"};
const std::set<std::string, std::less<>> kFileKeys = {"objects", "templates"};

// A template is read where a field first names it, and its own fields may name the
// next, inside this file or in another, so a chain of templates recurses as deep as
// it is long. This counts the templates being read at this moment, across files.
constexpr int kMaxTemplateNesting = 32;
// One count for the thread rather than one per Reader: if a finder reads another file on this
// thread, the Reader for that file starts from the depth already reached.
thread_local int templatesBeingRead = 0;

// Counts one template as being read for as long as it lives, when there is room.
class TemplateNesting {
public:
  // With 31 being read, one more is counted and makes 32; the next finds no room, leaves the count
  // alone and reports TooDeep.
  TemplateNesting() : counted_(templatesBeingRead < kMaxTemplateNesting) {
    if (counted_) ++templatesBeingRead;
  }
  // Runs on a thrown Fault as well, so a failed read gives back its levels and the next read on
  // this thread starts from the right depth. Only a guard that added one takes one away.
  ~TemplateNesting() {
    if (counted_) --templatesBeingRead;
  }
  // A copy would lower the count a second time for a single raise.
  TemplateNesting(const TemplateNesting&) = delete;
  TemplateNesting& operator=(const TemplateNesting&) = delete;

  bool TooDeep() const { return !counted_; }

private:
  bool counted_;
};

std::string NestingMessage() {
  return fmt::format("templates that copy templates nest deeper than {} levels, the most a file may have",
                     kMaxTemplateNesting);
}

// The set is sorted, so the list comes out in alphabetical order: the component keys read "fields,
// type".
std::string Known(const std::set<std::string, std::less<>>& keys) {
  std::string list;
  for (const std::string& key : keys) list += (list.empty() ? "" : ", ") + key;
  return list;
}

// Reads one file and is used once. The caches and id tables cover the whole file, while whatever
// belongs to a single scene or template lives in a Document, so a template can be read in the
// middle of another document's fields.
class Reader {
public:
  Reader(const std::string& file, const Json& root, const TemplateFinder& finder)
      : file_(file), root_(root), finder_(finder) {}

  std::shared_ptr<const SceneDocument> ReadFile(FileKind kind) {
    if (!root_.is_object()) Fail("", fmt::format("expected a JSON object with \"objects\", found {}", Shown(root_)));
    CheckKeys(root_, kFileKeys, "", "file");
    // Must come before any document is read: templates are read ahead of the scene, and a
    // reference in one may name an id that only the scene holds.
    ScanIds(root_);
    if (auto it = root_.find("templates"); it != root_.end()) {
      if (!it->is_object()) Fail("", "\"templates\" must be an object of name: object");
      // The returned template is not needed here, as templates_ keeps it. The loop makes sure that
      // a template no field names is checked too; one already read through another's field comes
      // straight from the map.
      for (const auto& [name, node] : it->items()) MakeInlineTemplate(name);
    }
    const auto objects = root_.find("objects");
    if (objects == root_.end() || !objects->is_array()) Fail("", "expected \"objects\": [ ... ] with the root objects");
    if (kind == FileKind::Template && objects->size() != 1)
      Fail("", fmt::format("a template file holds exactly one root object, found {}", objects->size()));
    // Pointers into root_, which stays unchanged for the whole read.
    std::vector<const Json*> roots;
    for (const Json& node : *objects) roots.push_back(&node);
    return ReadDocument(roots, "");
  }

private:
  // The working state of one scene or template. scene.objects, nodes and paths run in parallel:
  // index i is the same object in each, and the two maps give that index. Only the scene outlives
  // the read.
  struct Document {
    SceneDocument scene;
    std::vector<const Json*> nodes;
    std::vector<std::string> paths;
    // Ids of this document alone, which keeps a reference from resolving to an object of another
    // one; idsInFile_ is the table that spans the file.
    std::map<std::string, int, std::less<>> ids;
    std::map<std::string, int, std::less<>> byPath;
    std::string where; // "" for the scene, "template 'Coin', " inside a template
  };

  // Every id written anywhere in the file, so a reference across a scene and a
  // template can be told apart from a reference to nothing.
  void ScanIds(const Json& node) {
    if (node.is_object()) {
      // An id that is not a text is passed over here; Collect refuses it with a message that can
      // name the object.
      if (auto id = node.find("id"); id != node.end() && id->is_string()) anyIds_.insert(id->get<std::string>());
      for (const auto& [key, value] : node.items())
        if (key != "fields") ScanIds(value);
    } else if (node.is_array()) {
      for (const Json& element : node) ScanIds(element);
    }
  }

  // Never returns, which lets callers use a value right after checking it. With an empty `where`
  // the message is "file: what", otherwise "file: where: what".
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw Fault{where.empty() ? fmt::format("{}: {}", file_, what) : fmt::format("{}: {}: {}", file_, where, what)};
  }

  void CheckKeys(const Json& node, const std::set<std::string, std::less<>>& known, const std::string& where,
                 const char* what) const {
    for (const auto& [key, value] : node.items())
      if (!known.contains(key)) Fail(where, fmt::format("unknown {} key \"{}\" (known: {})", what, key, Known(known)));
  }

  // Builds on a local Document, so a nested call for a template leaves the outer one untouched.
  // Both passes must finish in this order: fields in the second look up ids, paths and component
  // types that the first records.
  std::shared_ptr<const SceneDocument> ReadDocument(const std::vector<const Json*>& roots, const std::string& where) {
    Document document;
    document.where = where;
    document.scene.file = file_;
    // Parent -1 with an empty path marks a root.
    for (const Json* node : roots) Collect(document, *node, -1, "");
    for (std::size_t i = 0; i < document.nodes.size(); ++i) ReadComponents(document, static_cast<int>(i));
    return std::make_shared<const SceneDocument>(std::move(document.scene));
  }

  // Inside a template the text is, for example, "template 'Coin', object 'Coin/Rim'"; in the scene
  // the part before "object" is empty.
  std::string ObjectWhere(const Document& document, const std::string& path) const {
    return fmt::format("{}object '{}'", document.where, path);
  }

  // Whole numbers and fractions are both accepted, so [0, 90, 0] and [0.0, 90.5, 0.0] both pass.
  // Serves the object's own transform and Vector3 fields alike.
  glm::vec3 ReadVector(const Json& value, const std::string& where, const std::string& what) const {
    if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
        !value[2].is_number())
      Fail(where, fmt::format("{}: expected {}, found {}", what, DescribeKind(FieldKind::Vector3), Shown(value)));
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
  }

  // First pass: the tree, names, ids and component types; fields wait for the
  // second pass, when every object that a reference may name is known.
  void Collect(Document& document, const Json& node, int parent, const std::string& parentPath) {
    // Until the name is known to be good the object has no path of its own, so faults up to there
    // are placed at its parent, or at "objects" for a root.
    const std::string context = parentPath.empty() ? document.where + "objects" : ObjectWhere(document, parentPath);
    if (!node.is_object()) Fail(context, fmt::format("expected an object {{\"name\": ...}}, found {}", Shown(node)));
    const auto name = node.find("name");
    if (name == node.end() || !name->is_string() || name->get<std::string>().empty())
      Fail(context, "an object needs a \"name\" that is a non-empty text");
    const std::string path =
        parentPath.empty() ? name->get<std::string>() : parentPath + "/" + name->get<std::string>();
    const std::string where = ObjectWhere(document, path);
    CheckKeys(node, kObjectKeys, where, "object");

    ObjectEntry built;
    built.name = name->get<std::string>();
    built.parent = parent;
    if (auto it = node.find("tag"); it != node.end()) {
      if (!it->is_string()) Fail(where, fmt::format("tag: expected a text, found {}", Shown(*it)));
      built.tag = it->get<std::string>();
    }
    if (auto it = node.find("active"); it != node.end()) {
      if (!it->is_boolean()) Fail(where, fmt::format("active: expected true or false, found {}", Shown(*it)));
      built.active = it->get<bool>();
    }
    if (auto it = node.find("position"); it != node.end()) built.position = ReadVector(*it, where, "position");
    if (auto it = node.find("rotation"); it != node.end()) built.rotation = ReadVector(*it, where, "rotation");
    if (auto it = node.find("scale"); it != node.end()) built.scale = ReadVector(*it, where, "scale");

    // The place this object will take once it is pushed below. It is noted in ids and byPath ahead
    // of that, so nothing may be pushed in between.
    const int index = static_cast<int>(document.nodes.size());
    if (auto it = node.find("id"); it != node.end()) {
      if (!it->is_string() || it->get<std::string>().empty())
        Fail(where, fmt::format("id: expected a non-empty text, found {}", Shown(*it)));
      const std::string id = it->get<std::string>();
      // Looks through the whole file, not just this document: an id used in a template cannot be
      // used again in the scene, even though no reference could confuse the two.
      if (auto seen = idsInFile_.find(id); seen != idsInFile_.end())
        Fail(where, fmt::format("duplicate id \"{}\": {} has it already", id, seen->second));
      idsInFile_.emplace(id, where);
      document.ids.emplace(id, index);
    }
    // Siblings may share a name, and try_emplace keeps the first. With two objects "Chair" under
    // "Shop", "Shop/Chair" means the earlier one, and the later needs an id to be referred to.
    document.byPath.try_emplace(path, index);

    if (auto it = node.find("components"); it != node.end()) {
      if (!it->is_array()) Fail(where, "components: expected a list [ {\"type\": ...}, ... ]");
      for (const Json& component : *it) {
        if (!component.is_object() || !component.contains("type") || !component["type"].is_string())
          Fail(where, fmt::format("a component needs a \"type\" that is a text, found {}", Shown(component)));
        const std::string typeName = component["type"].get<std::string>();
        CheckKeys(component, kComponentKeys, where + ": component " + typeName, "component");
        const ComponentType* type = ComponentType::Find(typeName);
        if (type == nullptr) Fail(where, fmt::format("unknown component type \"{}\"", typeName));
        if (!type->CanCreate()) Fail(where, fmt::format("component type \"{}\" cannot be made from a file", typeName));
        // Adds one entry for each component in file order, with no fields yet. ReadComponents
        // pairs entries with the JSON by position, so none may be skipped.
        built.components.push_back({type, {}});
      }
    }
    // Pushed before the children are visited, which puts a parent ahead of its children and makes
    // `index` right for them as their parent.
    document.scene.objects.push_back(std::move(built));
    document.nodes.push_back(&node);
    document.paths.push_back(path);

    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) Fail(where, "children: expected a list of objects");
      for (const Json& child : *it) Collect(document, child, index, path);
    }
  }

  // Second pass for one object. Kinds of the "components" list and its elements were checked by
  // Collect and are not checked again here.
  void ReadComponents(Document& document, int index) {
    const Json& node = *document.nodes[static_cast<std::size_t>(index)];
    const auto components = node.find("components");
    if (components == node.end()) return;
    const std::string where = ObjectWhere(document, document.paths[static_cast<std::size_t>(index)]);
    std::size_t c = 0;
    for (const Json& component : *components) {
      // The step of c sits here, before the `continue`, so a component without fields still uses
      // up its entry. The reference stays good while fields are read, because this pass adds no
      // objects or components to the document.
      ComponentEntry& built = document.scene.objects[static_cast<std::size_t>(index)].components[c++];
      const auto fields = component.find("fields");
      if (fields == component.end()) continue;
      if (!fields->is_object())
        Fail(where, fmt::format("{}: \"fields\" must be an object of name: value", built.type->Name()));
      for (const auto& [name, value] : fields->items()) {
        const FieldEntry* entry = built.type->FindField(name);
        const std::string what = fmt::format("{}.{}", built.type->Name(), name);
        if (entry == nullptr) Fail(where, fmt::format("{}: unknown field of {}", what, built.type->Name()));
        // Only fields written in the file get a setting; one left out has no entry at all, rather
        // than a default value.
        built.fields.push_back({entry, ReadField(document, *entry, value, where, what)});
      }
    }
  }

  // The list is handled here, its elements in ReadValue, each named with its index, as in
  // "Type.Field[2]". An empty list is accepted; null in place of a list is refused, though null
  // may be an element where the kind is a reference.
  SettingValue ReadField(Document& document, const FieldEntry& entry, const Json& value, const std::string& where,
                         const std::string& what) {
    if (!entry.isArray) return ReadValue(document, entry, value, where, what);
    if (!value.is_array())
      Fail(where, fmt::format("{}: expected a list of {}, found {}", what, DescribeKind(entry.kind), Shown(value)));
    SettingValue::Array array;
    for (std::size_t i = 0; i < value.size(); ++i)
      array.push_back(ReadValue(document, entry, value[i], where, fmt::format("{}[{}]", what, i)));
    return {std::move(array)};
  }

  [[noreturn]] void Expected(const FieldEntry& entry, const Json& value, const std::string& where,
                             const std::string& what) const {
    Fail(where, fmt::format("{}: expected {}, found {}", what, DescribeKind(entry.kind), Shown(value)));
  }

  // Each case puts in the variant the type that belongs to the field's kind, so code reading a
  // setting can rely on entry.kind to know what it holds.
  SettingValue ReadValue(Document& document, const FieldEntry& entry, const Json& value, const std::string& where,
                         const std::string& what) {
    switch (entry.kind) {
    case FieldKind::Bool:
      if (!value.is_boolean()) Expected(entry, value, where, what);
      return {value.get<bool>()};
    case FieldKind::Int: {
      // A number written with a fraction or exponent is a float to the JSON library, so 90.0 is
      // refused here although its value is whole.
      if (!value.is_number_integer()) Expected(entry, value, where, what);
      // The parser keeps non-negative whole numbers as unsigned. They are compared as such, since
      // one above the signed 64-bit range would turn negative if taken as int64 and could seem to
      // fit. 2147483647 passes, 2147483648 does not; -2147483648 is the lowest accepted.
      const bool fits = value.is_number_unsigned()
                            ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)
                            : value.get<std::int64_t>() >= INT32_MIN && value.get<std::int64_t>() <= INT32_MAX;
      if (!fits) Fail(where, fmt::format("{}: {} does not fit a 32-bit whole number", what, Shown(value)));
      return {static_cast<std::int32_t>(value.get<std::int64_t>())};
    }
    case FieldKind::Float: {
      if (!value.is_number()) Expected(entry, value, where, what);
      // Taken as a double so that the range can be tested before narrowing: 1e39 is an ordinary
      // double but beyond the largest float, about 3.4e38. Whole numbers are accepted too.
      const double number = value.get<double>();
      if (std::abs(number) > static_cast<double>(std::numeric_limits<float>::max()))
        Fail(where, fmt::format("{}: {} is too large", what, Shown(value)));
      return {static_cast<float>(number)};
    }
    case FieldKind::String:
      if (!value.is_string()) Expected(entry, value, where, what);
      // No choices means any text will do. Otherwise the match is exact, including upper and lower
      // case.
      if (!entry.choices.empty() &&
          std::find(entry.choices.begin(), entry.choices.end(), value.get<std::string>()) == entry.choices.end()) {
        std::string names;
        for (const std::string_view choice : entry.choices)
          names += fmt::format("{}\"{}\"", names.empty() ? "" : ", ", choice);
        Fail(where, fmt::format("{}: unknown value {} (known: {})", what, Shown(value), names));
      }
      return {value.get<std::string>()};
    case FieldKind::Vector3:
      return {ReadVector(value, where, what)};
    case FieldKind::ObjectReference:
      return {ObjectLink{ReadReference(document, entry, value, where, what)}};
    case FieldKind::ComponentReference:
      return {ReadComponentReference(document, entry, value, where, what)};
    case FieldKind::TemplateReference:
      return {ReadTemplateReference(entry, value, where, what)};
    }
    // Reached only when the kind matches none of the cases. Expected does not return, so no path
    // leaves the function without a value.
    Expected(entry, value, where, what);
  }

  // Gives the index of the named object in this document, or -1 for null. The object may stand
  // later in the file than the field, as the first pass has already listed it.
  int ReadReference(const Document& document, const FieldEntry& entry, const Json& value, const std::string& where,
                    const std::string& what) const {
    if (value.is_null()) return -1;
    // Exactly one key is allowed, so a second key beside "ref" is a fault and not silently
    // ignored.
    if (!value.is_object() || value.size() != 1 || !value.contains("ref") || !value["ref"].is_string())
      Expected(entry, value, where, what);
    const std::string target = value["ref"].get<std::string>();
    if (target.starts_with('#')) {
      const std::string id = target.substr(1);
      if (auto it = document.ids.find(id); it != document.ids.end()) return it->second;
      // Asked only once the document's own ids have failed, and only to choose the message: the id
      // stands elsewhere in the file, or nowhere.
      if (anyIds_.contains(id))
        Fail(where,
             fmt::format("{}: \"{}\" is outside this {}; a reference names an object of its own {}", what, target,
                         document.where.empty() ? "scene" : "template", document.where.empty() ? "scene" : "template"));
      Fail(where, fmt::format("{}: reference to nothing: no object has the id \"{}\"", what, id));
    }
    // The path is matched whole, from a root down. For an object "Shelf" under "Shop", "Shelf"
    // alone finds nothing unless a root has that name.
    if (auto it = document.byPath.find(target); it != document.byPath.end()) return it->second;
    Fail(where, fmt::format("{}: reference to nothing: no object at the path \"{}\"", what, target));
  }

  // Resolves the object first, then its component. Null gives a link of -1 and -1.
  ComponentLink ReadComponentReference(const Document& document, const FieldEntry& entry, const Json& value,
                                       const std::string& where, const std::string& what) const {
    const int object = ReadReference(document, entry, value, where, what);
    if (object < 0) return {};
    const ComponentType* wanted = entry.componentType();
    const auto& components = document.scene.objects[static_cast<std::size_t>(object)].components;
    // Takes the first component of exactly the wanted type, so with two of them on one object the
    // second cannot be named. The list is complete by now, even where its fields are still unread.
    for (std::size_t c = 0; c < components.size(); ++c)
      if (components[c].type == wanted) return {object, static_cast<int>(c)};
    Fail(where, fmt::format("{}: object '{}' carries no {} component", what,
                            document.paths[static_cast<std::size_t>(object)], wanted->Name()));
  }

  // Templates of this file come first, so one kept here hides a template file of the same name.
  // The finder is asked only when this file has none.
  TemplateRef ReadTemplateReference(const FieldEntry& entry, const Json& value, const std::string& where,
                                    const std::string& what) {
    if (value.is_null()) return nullptr;
    if (!value.is_object() || value.size() != 1 || !value.contains("template") || !value["template"].is_string())
      Expected(entry, value, where, what);
    const std::string name = value["template"].get<std::string>();
    if (TemplateRef inlineTemplate = MakeInlineTemplate(name)) return inlineTemplate;
    // Lives until the return, so the finder's whole call counts as one level. A template of this
    // file is counted in MakeInlineTemplate instead, and so not twice.
    const TemplateNesting nesting;
    if (nesting.TooDeep()) Fail(where, fmt::format("{}: template \"{}\": {}", what, name, NestingMessage()));
    std::string error;
    // The finder may be empty; a name not in this file then ends as "not found".
    TemplateRef found = finder_ ? finder_(name, error) : nullptr;
    if (!found) Fail(where, fmt::format("{}: template \"{}\": {}", what, name, error.empty() ? "not found" : error));
    return found;
  }

  // The template of this file named `name`, read once; nullptr if the file has none.
  TemplateRef MakeInlineTemplate(const std::string& name) {
    // Fields that name the same template share the one object made the first time.
    if (auto made = templates_.find(name); made != templates_.end()) return made->second;
    const auto section = root_.find("templates");
    if (section == root_.end() || !section->is_object() || !section->contains(name)) return nullptr;
    const std::string where = fmt::format("template '{}', ", name);
    // making_ holds the names begun and not yet finished. If A has a field naming B and B one
    // naming A, the second request for A finds it there and stops with a clear message, where
    // recursion would otherwise run on to the nesting limit.
    if (!making_.insert(name).second) Fail("", fmt::format("template '{}' contains a copy of itself", name));
    const TemplateNesting nesting;
    if (nesting.TooDeep()) Fail("", fmt::format("template '{}': {}", name, NestingMessage()));
    // The key is known to exist from the check above, which matters because [] on a constant JSON
    // object must not be given a missing key. The template's object is the single root of its
    // document.
    auto document = ReadDocument({&(*section)[name]}, where);
    // A Fault skips this line, which does not matter, as the Reader ends with it.
    making_.erase(name);
    TemplateRef made = MakeTemplate(name, std::move(document));
    templates_.emplace(name, made);
    return made;
  }

  // This and the next two are references: the caller must keep the file name, the JSON and the
  // finder alive while the Reader works, as ReadSceneText does.
  const std::string& file_;
  const Json& root_;
  const TemplateFinder& finder_;
  std::map<std::string, std::string, std::less<>> idsInFile_; // id -> where it stands
  // Finished templates only; a name moves here from making_ when its document is complete.
  std::map<std::string, TemplateRef, std::less<>> templates_;
  std::set<std::string, std::less<>> making_;
  // Filled by ScanIds before reading starts and used for wording messages, never to resolve a
  // reference.
  std::set<std::string, std::less<>> anyIds_;
};

} // namespace

// The boundary for the reader's exceptions: a Fault or a JSON library exception comes back as text
// with a null document. When a finder calls this for a file named by another, that text can go
// into its `error`, and the outer message then wraps it.
ReadResult ReadSceneText(std::string_view text, const std::string& file, FileKind kind, const TemplateFinder& finder) {
  Json root;
  if (const std::optional<JsonError> error = ParseJson(text, root)) return {nullptr, error->Message(file)};
  try {
    // The Reader is made anew for each file, so ids need to be unique only within one file.
    Reader reader(file, root, finder);
    return {reader.ReadFile(kind), {}};
  } catch (const Fault& fault) {
    return {nullptr, fault.message};
  } catch (const Json::exception& error) {
    // The reader checks every value's kind before it takes it; this is the net under that.
    return {nullptr, fmt::format("{}: cannot be read: {}", file, error.what())};
  }
}

} // namespace engine::content
