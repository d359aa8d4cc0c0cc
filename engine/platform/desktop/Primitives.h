#pragma once
// Primitives: the seven unit shapes a mesh renderer names, built once as vertex
// data a drawing back end uploads, and drawn at any size without rebuilding.
//
//   const engine::desktop::PrimitiveMesh box = engine::desktop::BuildPrimitive(PrimitiveShape::Box);
//   // per vertex, at a renderer's size:
//   glm::vec3 p = engine::desktop::LocalPosition(box.vertices[i], PrimitiveShape::Box, size);
//
// A vertex is two parts: one that grows with the renderer's size, and one that
// grows with the shape's rounding radius. That is what keeps a rounded box's edges
// and a capsule's ends round however the size stretches them: their curved parts
// are offsets of a radius, not of the size. The vertex shader does the same sum as
// LocalPosition, so the two must stay alike.
//
// Shapes fill the box of `size` centred on the origin, as engine/render/DrawList.h
// defines each. Triangles show counter-clockwise on screen seen from outside
// (OpenGL's front faces, with the world's x right, y up and z forward). The look is
// low-poly on purpose: ten segments round an axis, a right angle bent in two
// steps, which also keeps a crowd of figures cheap for a software renderer.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/MeshRenderer.h"

namespace engine::desktop {

struct PrimitiveVertex {
  glm::vec3 scaled{0.0F};  // times the size
  glm::vec3 rounded{0.0F}; // times the rounding radius
  glm::vec3 normal{0.0F, 1.0F, 0.0F};
};

struct PrimitiveMesh {
  std::vector<PrimitiveVertex> vertices;
  std::vector<std::uint32_t> indices; // triangles
};

PrimitiveMesh BuildPrimitive(PrimitiveShape shape);

// The radius the rounded part of a vertex is multiplied by: a fifth of a rounded
// box's smallest extent, half a capsule's thinner width (no more than half its
// height, so a capsule shorter than it is wide is a flattened ball, never inside
// out); 0 for shapes with no rounding.
float RoundingRadius(PrimitiveShape shape, const glm::vec3& size);

// Whether a shape's normals stretch with its size (a box, an ellipsoid), or are
// already right at every size because its curved parts follow the radius.
bool NormalsFollowSize(PrimitiveShape shape);

inline glm::vec3 LocalPosition(const PrimitiveVertex& vertex, PrimitiveShape shape, const glm::vec3& size) {
  return vertex.scaled * size + vertex.rounded * RoundingRadius(shape, size);
}

} // namespace engine::desktop
