#pragma once
// Fields: the public data members of a component that scene files may set.
//
// A component declares each one next to itself, in its Describe:
//
//   type.Field<&Door::OpenAngle>("OpenAngle");   // float
//   type.Field<&Door::Frame>("Frame");           // Handle<SceneObject>
//   type.Field<&Door::Levels>("Levels");         // std::vector<TemplateRef>
//
// The kind follows from the member's C++ type: bool, std::int32_t, float,
// std::string, glm::vec3, Handle<SceneObject> (a reference to an object),
// Handle<C> for a component type C (a reference to the C on an object),
// TemplateRef, or a std::vector of any of these. A field the file does not name
// keeps the value the constructor gave it. An enum member is written as one of a
// fixed list of names (TypeBuilder::Choice); the reader refuses any other text.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Handle.h"

namespace engine {

class Component;
class ComponentType;
class Template;

// A template named by a scene; shared, since copies of it may be made for as long
// as anything holds the reference.
using TemplateRef = std::shared_ptr<const Template>;

enum class FieldKind : std::uint8_t {
  Bool,
  Int,
  Float,
  String,
  Vector3,
  ObjectReference,
  ComponentReference,
  TemplateReference,
};

// What a kind looks like in a scene file, for messages: "a number", ...
std::string_view DescribeKind(FieldKind kind);

// A value ready for a field: read from the file and, for references, resolved.
struct FieldValue {
  using Array = std::vector<FieldValue>;
  std::variant<bool, std::int32_t, float, std::string, glm::vec3, Handle<SceneObject>, Component*, TemplateRef, Array>
      value;
};

struct FieldEntry {
  std::string name;
  FieldKind kind = FieldKind::Bool;
  bool isArray = false;
  // For component references: the component type the target must carry.
  const ComponentType* (*componentType)() = nullptr;
  // For a text written as one of a fixed list of names: the names; empty for free text.
  std::span<const std::string_view> choices;
  void (*assign)(Component&, const FieldValue&) = nullptr;
};

namespace detail {

template <class M>
struct FieldTraits; // unsupported member type: see the list at the top of this file

template <class M, FieldKind K>
struct ScalarField {
  static constexpr FieldKind kKind = K;
  static constexpr bool kIsArray = false;
  static M Convert(const FieldValue& value) { return std::get<M>(value.value); }
};

template <>
struct FieldTraits<bool> : ScalarField<bool, FieldKind::Bool> {};
template <>
struct FieldTraits<std::int32_t> : ScalarField<std::int32_t, FieldKind::Int> {};
template <>
struct FieldTraits<float> : ScalarField<float, FieldKind::Float> {};
template <>
struct FieldTraits<std::string> : ScalarField<std::string, FieldKind::String> {};
template <>
struct FieldTraits<glm::vec3> : ScalarField<glm::vec3, FieldKind::Vector3> {};
template <>
struct FieldTraits<Handle<SceneObject>> : ScalarField<Handle<SceneObject>, FieldKind::ObjectReference> {};
template <>
struct FieldTraits<TemplateRef> : ScalarField<TemplateRef, FieldKind::TemplateReference> {};

template <class C>
struct FieldTraits<Handle<C>> {
  static constexpr FieldKind kKind = FieldKind::ComponentReference;
  static constexpr bool kIsArray = false;
  static Handle<C> Convert(const FieldValue& value) {
    return Handle<C>(static_cast<C*>(std::get<Component*>(value.value)));
  }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static constexpr FieldKind kKind = FieldTraits<E>::kKind;
  static constexpr bool kIsArray = true;
  static_assert(!FieldTraits<E>::kIsArray, "a field is an array of single values, not of arrays");
  static std::vector<E> Convert(const FieldValue& value) {
    std::vector<E> out;
    for (const FieldValue& element : std::get<FieldValue::Array>(value.value))
      out.push_back(FieldTraits<E>::Convert(element));
    return out;
  }
};

template <class M>
struct ComponentOf {
  using Type = void;
};
template <class C>
struct ComponentOf<Handle<C>> {
  using Type = C;
};
template <class E>
struct ComponentOf<std::vector<E>> {
  using Type = typename ComponentOf<E>::Type;
};

} // namespace detail

} // namespace engine
