/*
 * Keeps two process-wide tables: method names turned into numbers, and the list of component types
 * that lookups by name search. Types enter the list as they are built, which may happen during
 * static initialization, so each table is a function-local static that exists from its first use.
 * Nothing here locks.
 */
#include "engine/core/ComponentType.h"

#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace engine {
namespace {

struct MethodNames {
  std::unordered_map<std::string, MethodId> ids;
  std::vector<std::string> names{""}; // id 0 is "no method"
};

MethodNames& Names() {
  static MethodNames names;
  return names;
}

std::vector<const ComponentType*>& Types() {
  static std::vector<const ComponentType*> types;
  return types;
}

} // namespace

MethodId InternMethodName(std::string_view name) {
  MethodNames& names = Names();
  // The new id is the length of the list before the append, so names[id] is the name: the first
  // one gets 1, the next 2. A repeated name keeps its id and appends nothing.
  auto [it, inserted] = names.ids.try_emplace(std::string(name), static_cast<MethodId>(names.names.size()));
  if (inserted) names.names.emplace_back(name);
  return it->second;
}

// The view points into the stored string, and interning a new name may move that string, so use or
// copy the view before then. An unknown id gives an empty view.
std::string_view MethodNameOf(MethodId id) {
  const MethodNames& names = Names();
  return id < names.names.size() ? std::string_view(names.names[id]) : std::string_view();
}

const MethodEntry* ComponentType::FindMethod(MethodId id) const {
  for (const MethodEntry& entry : methods_)
    if (entry.id == id) return &entry;
  return nullptr;
}

const FieldEntry* ComponentType::FindField(std::string_view name) const {
  for (const FieldEntry& entry : fields_)
    if (entry.name == name) return &entry;
  return nullptr;
}

std::unique_ptr<Component> ComponentType::Create() const { return create_ != nullptr ? create_() : nullptr; }

const std::vector<const ComponentType*>& ComponentType::All() { return Types(); }

const ComponentType* ComponentType::Find(std::string_view name) {
  for (const ComponentType* type : Types())
    if (type->name_ == name) return type;
  return nullptr;
}

// Build calls this last, after Describe may have replaced the demangled name, so the name checked
// is the final one.
void ComponentType::Register(const ComponentType* type) {
  // Scene files name types: two classes answering to one name would make the
  // file mean whichever registered first.
  assert(Find(type->name_) == nullptr && "two component classes have the same type name; rename one in Describe");
  Types().push_back(type);
}

// A reset function must not be the first use of a component type, since that would grow the list
// during this walk.
void ComponentType::ResetAllStatics() {
  for (const ComponentType* type : Types())
    if (type->resetStatics_ != nullptr) type->resetStatics_();
}

std::string_view DescribeKind(FieldKind kind) {
  switch (kind) {
  case FieldKind::Bool:
    return "true or false";
  case FieldKind::Int:
    return "a whole number";
  case FieldKind::Float:
    return "a number";
  case FieldKind::String:
    return "a text";
  case FieldKind::Vector3:
    return "three numbers [x, y, z]";
  case FieldKind::ObjectReference:
    return "a reference to an object {\"ref\": \"#id\" or \"Path/To/Object\"}, or null";
  case FieldKind::ComponentReference:
    return "a reference to an object carrying the component {\"ref\": ...}, or null";
  case FieldKind::TemplateReference:
    return "a reference to a template {\"template\": \"Name\"}, or null";
  }
  return "a value";
}

namespace detail {
std::string DemangledName(const char* mangled) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
  // mangled name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}
} // namespace detail

} // namespace engine
