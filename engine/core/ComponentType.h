#pragma once
// What the engine knows about one component class: its type name, which frame
// steps it takes part in, its callable methods by name, and how to reset its
// class-wide fields.
//
// A component class declares all of it once, next to itself:
//
//   class Door : public engine::Component {
//    public:
//     static void Describe(engine::TypeBuilder<Door>& type) {
//       type.Name("Door");
//       type.Method<&Door::Open>("Open");            // void Open()
//       type.Method<&Door::SetAngle>("SetAngle");    // void SetAngle(float)
//       type.Statics([] { Instance = nullptr; });    // class-wide fields, reset by tests
//     }
//   };
//
// Fields (see Field.h) are what scene files may set:
//
//       type.Field<&Door::OpenAngle>("OpenAngle");
//
// Delayed calls, tween callbacks, UI buttons and scene files all find methods and
// fields through this one registry. A class without Describe gets its C++ name,
// no fields and no methods. A class that scene files create by name also needs
// ENGINE_REGISTER_COMPONENT(Door) in its source file, so the registry knows it
// before any scene is read.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Field.h"

namespace engine {

class Component;

// A method name turned into a number once, so per-frame callbacks compare integers.
using MethodId = std::uint32_t;
MethodId InternMethodName(std::string_view name);
std::string_view MethodNameOf(MethodId id);

struct MethodEntry {
  MethodId id = 0;
  void (*call)(Component&) = nullptr;             // set for void M()
  void (*callFloat)(Component&, float) = nullptr; // set for void M(float)
};

// The one ComponentType of T, built on first use (defined in ComponentTypeImpl.h).
template <class T>
const ComponentType& TypeOf();

class ComponentType {
public:
  const std::string& Name() const { return name_; }
  bool TakesFrameStep() const { return takesFrameStep_; }
  bool TakesAfterFrameStep() const { return takesAfterFrameStep_; }
  const MethodEntry* FindMethod(MethodId id) const;
  const std::vector<MethodEntry>& Methods() const { return methods_; }
  const FieldEntry* FindField(std::string_view name) const;
  const std::vector<FieldEntry>& Fields() const { return fields_; }
  // Makes a component with the constructor's defaults; nullptr for a type that
  // cannot be made without arguments (and so cannot come from a scene file).
  std::unique_ptr<Component> Create() const;
  bool CanCreate() const { return create_ != nullptr; }

  // Whether components of this type are T (or derive from it). A dynamic_cast
  // compares type names and a scene asks the same question every frame; the answer
  // never changes for one type, so each is found once, on `sample` (a component of
  // this type), and kept.
  template <class T>
  bool IsA(Component& sample) const {
    static const char key = 0; // one address for each T
    for (const auto& [asked, answer] : isA_)
      if (asked == &key) return answer;
    const bool answer = dynamic_cast<T*>(&sample) != nullptr;
    isA_.emplace_back(&key, answer);
    return answer;
  }

  // Every type described so far, in the order they were first used.
  static const std::vector<const ComponentType*>& All();
  static const ComponentType* Find(std::string_view name);
  // Resets the class-wide fields of every described type that declared them.
  static void ResetAllStatics();

private:
  template <class T>
  friend class TypeBuilder;

  std::string name_;
  bool takesFrameStep_ = false;
  bool takesAfterFrameStep_ = false;
  std::vector<MethodEntry> methods_;
  std::vector<FieldEntry> fields_;
  std::unique_ptr<Component> (*create_)() = nullptr;
  void (*resetStatics_)() = nullptr;
  mutable std::vector<std::pair<const void*, bool>> isA_;

  static void Register(const ComponentType* type);
};

template <class T>
class TypeBuilder {
public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  TypeBuilder& Name(std::string_view name) {
    type_.name_ = std::string(name);
    return *this;
  }

  // Registers `M`, a public member function taking nothing or one float.
  template <auto M>
  TypeBuilder& Method(std::string_view name) {
    MethodEntry entry;
    entry.id = InternMethodName(name);
    if constexpr (std::is_invocable_v<decltype(M), T&>) {
      entry.call = [](Component& c) { (static_cast<T&>(c).*M)(); };
    } else {
      static_assert(std::is_invocable_v<decltype(M), T&, float>, "a callable method takes no argument or one float");
      entry.callFloat = [](Component& c, float value) { (static_cast<T&>(c).*M)(value); };
    }
    type_.methods_.push_back(entry);
    return *this;
  }

  // Registers the public data member `M` as a scene setting named `name`.
  template <auto M>
  TypeBuilder& Field(std::string_view name) {
    using Member = std::remove_cvref_t<decltype(std::declval<T&>().*M)>;
    using Traits = detail::FieldTraits<Member>;
    FieldEntry entry;
    entry.name = std::string(name);
    entry.kind = Traits::kKind;
    entry.isArray = Traits::kIsArray;
    if constexpr (Traits::kKind == FieldKind::ComponentReference) {
      using Target = typename detail::ComponentOf<Member>::Type;
      entry.componentType = []() -> const ComponentType* { return &TypeOf<Target>(); };
    }
    entry.assign = [](Component& c, const FieldValue& value) { static_cast<T&>(c).*M = Traits::Convert(value); };
    type_.fields_.push_back(std::move(entry));
    return *this;
  }

  // Registers the enum member `M` as a scene setting written as a name: the
  // enumerator of value i is written Names[i], a static array of texts. Any
  // other text in a file is refused at load, with the names it could have been.
  template <auto M, const auto& Names>
  TypeBuilder& Choice(std::string_view name) {
    using Member = std::remove_cvref_t<decltype(std::declval<T&>().*M)>;
    static_assert(std::is_enum_v<Member>, "a choice is an enum member");
    FieldEntry entry;
    entry.name = std::string(name);
    entry.kind = FieldKind::String;
    entry.choices = std::span<const std::string_view>(Names);
    entry.assign = [](Component& c, const FieldValue& value) {
      const std::string& text = std::get<std::string>(value.value);
      for (std::size_t i = 0; i < std::size(Names); ++i)
        if (Names[i] == text) static_cast<T&>(c).*M = static_cast<Member>(i);
    };
    type_.fields_.push_back(std::move(entry));
    return *this;
  }

  TypeBuilder& Statics(void (*reset)()) {
    type_.resetStatics_ = reset;
    return *this;
  }

  // Fills `type` for T; defined in ComponentTypeImpl.h.
  static bool Build(ComponentType& type);

private:
  ComponentType& type_;
};

namespace detail {
std::string DemangledName(const char* mangled);

template <class T>
concept Describable = requires(TypeBuilder<T>& builder) {
  T::Describe(builder);
};
} // namespace detail

// Makes the registry know T from program start, in T's source file:
//   ENGINE_REGISTER_COMPONENT(Door);
#define ENGINE_REGISTER_COMPONENT(T)                                                                                   \
  [[maybe_unused]] static const ::engine::ComponentType& engineRegistered_##T = ::engine::TypeOf<T>()

} // namespace engine
