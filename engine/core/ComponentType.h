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
// Delayed calls, tween callbacks, and later UI buttons and scene files all find
// methods through this one registry. A class without Describe gets its C++ name
// and no methods.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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

class ComponentType {
public:
  const std::string& Name() const { return name_; }
  bool TakesFrameStep() const { return takesFrameStep_; }
  bool TakesAfterFrameStep() const { return takesAfterFrameStep_; }
  const MethodEntry* FindMethod(MethodId id) const;
  const std::vector<MethodEntry>& Methods() const { return methods_; }

  // Every type described so far, in the order they were first used.
  static const std::vector<const ComponentType*>& All();
  // Resets the class-wide fields of every described type that declared them.
  static void ResetAllStatics();

private:
  template <class T>
  friend class TypeBuilder;

  std::string name_;
  bool takesFrameStep_ = false;
  bool takesAfterFrameStep_ = false;
  std::vector<MethodEntry> methods_;
  void (*resetStatics_)() = nullptr;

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

// The one ComponentType of T, built on first use (defined in ComponentTypeImpl.h).
template <class T>
const ComponentType& TypeOf();

} // namespace engine
