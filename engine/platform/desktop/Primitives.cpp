#include "engine/platform/desktop/Primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include <glm/geometric.hpp>

namespace engine::desktop {
namespace {

constexpr int kSegments = 10; // round an axis
constexpr int kRings = 6;     // pole to pole on a sphere
constexpr int kBend = 2;      // along a quarter turn of a rounded edge, corner or cap
constexpr float kQuarter = std::numbers::pi_v<float> / 2.0F;
constexpr float kTurn = 2.0F * std::numbers::pi_v<float>;

using VertexAt = std::function<PrimitiveVertex(float u, float v)>;

// A grid of (columns + 1) x (rows + 1) vertices at u, v in [0, 1], two triangles
// a cell, wound as the vertices come; Finish turns those that face inwards.
void AddPatch(PrimitiveMesh& mesh, int columns, int rows, const VertexAt& at) {
  const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
  for (int row = 0; row <= rows; ++row)
    for (int column = 0; column <= columns; ++column)
      mesh.vertices.push_back(at(static_cast<float>(column) / static_cast<float>(columns),
                                 static_cast<float>(row) / static_cast<float>(rows)));
  const auto stride = static_cast<std::uint32_t>(columns + 1);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const std::uint32_t a = first + static_cast<std::uint32_t>(row) * stride + static_cast<std::uint32_t>(column);
      const std::uint32_t b = a + 1;
      const std::uint32_t c = a + stride;
      const std::uint32_t d = c + 1;
      mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
    }
}

// Every triangle wound so that it shows counter-clockwise on screen seen from
// outside (the side its vertex normals point to): in the world's left-handed axes
// that is a right-hand-rule normal pointing inwards. Judged at a size where every
// part of the shape has area; triangles with none there (a pole, a fan's centre)
// are dropped.
void Finish(PrimitiveMesh& mesh, PrimitiveShape shape, const glm::vec3& referenceSize) {
  std::vector<std::uint32_t> kept;
  kept.reserve(mesh.indices.size());
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    std::array<std::uint32_t, 3> t{mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
    const glm::vec3 p0 = LocalPosition(mesh.vertices[t[0]], shape, referenceSize);
    const glm::vec3 p1 = LocalPosition(mesh.vertices[t[1]], shape, referenceSize);
    const glm::vec3 p2 = LocalPosition(mesh.vertices[t[2]], shape, referenceSize);
    const glm::vec3 face = glm::cross(p1 - p0, p2 - p0);
    if (glm::length(face) < 1e-7F) continue;
    const glm::vec3 outward = mesh.vertices[t[0]].normal + mesh.vertices[t[1]].normal + mesh.vertices[t[2]].normal;
    if (glm::dot(face, outward) > 0.0F) std::swap(t[1], t[2]);
    kept.insert(kept.end(), t.begin(), t.end());
  }
  mesh.indices = std::move(kept);
}

glm::vec3 Axis(int k) {
  glm::vec3 axis{0.0F};
  axis[k] = 1.0F;
  return axis;
}

void AddBox(PrimitiveMesh& mesh) {
  for (int k = 0; k < 3; ++k)
    for (const float s : {-1.0F, 1.0F}) {
      const glm::vec3 n = s * Axis(k);
      const glm::vec3 a = Axis((k + 1) % 3);
      const glm::vec3 b = Axis((k + 2) % 3);
      AddPatch(mesh, 1, 1, [&](float u, float v) {
        return PrimitiveVertex{0.5F * (n + (2.0F * u - 1.0F) * a + (2.0F * v - 1.0F) * b), glm::vec3{0.0F}, n};
      });
    }
}

// Flat faces inset by the radius, quarter cylinders along the twelve edges and
// eighth spheres at the corners: every curved part is the radius from a point
// the size places, so it stays round at any size.
void AddRoundedBox(PrimitiveMesh& mesh) {
  for (int k = 0; k < 3; ++k) {
    const glm::vec3 a = Axis((k + 1) % 3);
    const glm::vec3 b = Axis((k + 2) % 3);
    for (const float s : {-1.0F, 1.0F}) {
      const glm::vec3 n = s * Axis(k);
      AddPatch(mesh, 1, 1, [&](float u, float v) {
        const glm::vec3 inPlane = (2.0F * u - 1.0F) * a + (2.0F * v - 1.0F) * b;
        return PrimitiveVertex{0.5F * (n + inPlane), -inPlane, n};
      });
    }
    for (const float sa : {-1.0F, 1.0F})
      for (const float sb : {-1.0F, 1.0F})
        AddPatch(mesh, 1, kBend, [&, k](float u, float v) {
          const float along = 2.0F * u - 1.0F;
          const float angle = v * kQuarter;
          const glm::vec3 side = sa * a + sb * b;
          const glm::vec3 out = sa * std::cos(angle) * a + sb * std::sin(angle) * b;
          return PrimitiveVertex{0.5F * (along * Axis(k) + side), out - side - along * Axis(k), out};
        });
  }
  for (const float sx : {-1.0F, 1.0F})
    for (const float sy : {-1.0F, 1.0F})
      for (const float sz : {-1.0F, 1.0F}) {
        const glm::vec3 corner{sx, sy, sz};
        AddPatch(mesh, kBend, kBend, [&](float u, float v) {
          const float around = u * kQuarter;
          const float down = v * kQuarter;
          const glm::vec3 out{sx * std::sin(down) * std::cos(around), sy * std::cos(down),
                              sz * std::sin(down) * std::sin(around)};
          return PrimitiveVertex{0.5F * corner, out - corner, out};
        });
      }
}

void AddSphere(PrimitiveMesh& mesh) {
  AddPatch(mesh, kSegments, kRings, [](float u, float v) {
    const float around = u * kTurn;
    const float down = v * std::numbers::pi_v<float>;
    const glm::vec3 out{std::sin(down) * std::cos(around), std::cos(down), std::sin(down) * std::sin(around)};
    return PrimitiveVertex{0.5F * out, glm::vec3{0.0F}, out};
  });
}

// A flat disc at height y (of the unit shape) facing `up` (+1 or -1).
void AddDisc(PrimitiveMesh& mesh, float y, float up) {
  AddPatch(mesh, kSegments, 1, [=](float u, float v) {
    const float around = u * kTurn;
    return PrimitiveVertex{
        {0.5F * v * std::cos(around), y, 0.5F * v * std::sin(around)}, glm::vec3{0.0F}, {0.0F, up, 0.0F}};
  });
}

void AddCylinder(PrimitiveMesh& mesh) {
  AddPatch(mesh, kSegments, 1, [](float u, float v) {
    const float around = u * kTurn;
    return PrimitiveVertex{{0.5F * std::cos(around), v - 0.5F, 0.5F * std::sin(around)},
                           glm::vec3{0.0F},
                           {std::cos(around), 0.0F, std::sin(around)}};
  });
  AddDisc(mesh, 0.5F, 1.0F);
  AddDisc(mesh, -0.5F, -1.0F);
}

void AddCone(PrimitiveMesh& mesh) {
  AddPatch(mesh, kSegments, 1, [](float u, float v) {
    const float around = u * kTurn;
    const glm::vec3 rim{0.5F * std::cos(around), -0.5F, 0.5F * std::sin(around)};
    const glm::vec3 tip{0.0F, 0.5F, 0.0F};
    return PrimitiveVertex{rim + v * (tip - rim), glm::vec3{0.0F},
                           glm::normalize(glm::vec3{std::cos(around), 0.5F, std::sin(around)})};
  });
  AddDisc(mesh, -0.5F, -1.0F);
}

// The body's ends and the caps' rims sit a radius in from the ends of the size,
// and the caps reach out by the radius again.
void AddCapsule(PrimitiveMesh& mesh) {
  AddPatch(mesh, kSegments, 1, [](float u, float v) {
    const float around = u * kTurn;
    return PrimitiveVertex{{0.5F * std::cos(around), v - 0.5F, 0.5F * std::sin(around)},
                           {0.0F, v < 0.5F ? 1.0F : -1.0F, 0.0F},
                           {std::cos(around), 0.0F, std::sin(around)}};
  });
  for (const float end : {-1.0F, 1.0F})
    AddPatch(mesh, kSegments, kBend, [=](float u, float v) {
      const float around = u * kTurn;
      const float down = v * kQuarter;
      const glm::vec3 out{std::sin(down) * std::cos(around), end * std::cos(down), std::sin(down) * std::sin(around)};
      return PrimitiveVertex{{0.5F * out.x, 0.5F * end, 0.5F * out.z}, {0.0F, out.y - end, 0.0F}, out};
    });
}

void AddPlane(PrimitiveMesh& mesh) {
  AddPatch(mesh, 1, 1, [](float u, float v) {
    return PrimitiveVertex{{u - 0.5F, 0.0F, v - 0.5F}, glm::vec3{0.0F}, {0.0F, 1.0F, 0.0F}};
  });
}

} // namespace

PrimitiveMesh BuildPrimitive(PrimitiveShape shape) {
  PrimitiveMesh mesh;
  glm::vec3 reference{1.0F};
  switch (shape) {
  case PrimitiveShape::Box:
    AddBox(mesh);
    break;
  case PrimitiveShape::RoundedBox:
    AddRoundedBox(mesh);
    break;
  case PrimitiveShape::Cylinder:
    AddCylinder(mesh);
    break;
  case PrimitiveShape::Sphere:
    AddSphere(mesh);
    break;
  case PrimitiveShape::Capsule:
    AddCapsule(mesh);
    reference = {1.0F, 3.0F, 1.0F};
    break;
  case PrimitiveShape::Plane:
    AddPlane(mesh);
    break;
  case PrimitiveShape::Cone:
    AddCone(mesh);
    break;
  }
  Finish(mesh, shape, reference);
  return mesh;
}

float RoundingRadius(PrimitiveShape shape, const glm::vec3& size) {
  switch (shape) {
  case PrimitiveShape::RoundedBox:
    return std::min({size.x, size.y, size.z}) / 5.0F;
  case PrimitiveShape::Capsule:
    return std::min(std::min(size.x, size.z), size.y) / 2.0F;
  default:
    return 0.0F;
  }
}

bool NormalsFollowSize(PrimitiveShape shape) {
  return shape != PrimitiveShape::RoundedBox && shape != PrimitiveShape::Capsule;
}

} // namespace engine::desktop
