#pragma once
// DrawList: everything one frame shows, gathered from a world without any drawing
// library: the main camera's view, the light, every shown mesh with its world
// matrix and colour, the soft shadows under characters, the particles, and the
// canvas. A back end draws a list as it stands; headless programs never gather one.
//
//   engine::DrawList list;
//   engine::GatherDrawList(world, engine::screen::Size(), list);   // after World::Frame
//   renderer.Draw(list, framebufferSize);
//
// The list is filled in place and keeps its capacity, so a steady frame allocates
// nothing. Screen points are the screen's own: pixels, origin top-left, y down, on
// the screen size given (the one engine/camera/Screen.h reports, so that a tap on a
// drawn thing reaches it through the same camera arithmetic).

#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class World;

// One shown mesh. Each shape fills the box of `size` centred on the object's origin,
// in the object's own axes:
//   Box, Sphere   the box itself, and the ellipsoid within it
//   RoundedBox    the box with its edges rounded by a fifth of its smallest extent
//   Cylinder      axis along y, its ends at -y/2 and +y/2
//   Capsule       axis along y, hemispherical ends of radius min(x, z) / 2, at most
//                 half its height (never squashed: a back end builds it from a
//                 cylinder and two caps)
//   Plane         the x-z rectangle at y 0, facing +y (size y is not used)
//   Cone          axis along y, its base at -y/2, its tip at +y/2
struct MeshDraw {
  PrimitiveShape shape = PrimitiveShape::Box;
  glm::mat4 model{1.0F}; // the object's world matrix (position, rotation, scale)
  glm::vec3 size{1.0F};  // the renderer's Size, local units
  glm::vec4 color{1.0F}; // red, green, blue, alpha in 0..1
};

// A soft dark disc on the floor under a character.
struct ShadowDraw {
  glm::vec3 center{0.0F}; // world, on the floor
  float radius = 0.0F;    // world units
};

// A camera-facing square: one live particle.
struct SpriteDraw {
  glm::vec3 center{0.0F}; // world
  float size = 0.0F;      // world units, edge length
  glm::vec4 color{1.0F};
};

enum class UiKind : std::uint8_t { Image, Text };
enum class UiFill : std::uint8_t { Horizontal, Radial }; // how an image's fill amount cuts it

// One canvas element, in drawing order: back to front by layer, then scene order
// (CanvasOrder.h), the order the UI hit test reads front to back.
struct UiDraw {
  UiKind kind = UiKind::Image;
  // Where it stands on the screen, as shown (UIRect::ShownRect: moved by its
  // transform, its scale applied about the rect's middle): screen points, origin
  // top-left, y down.
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;
  glm::vec4 color{1.0F};
  // Image: the sprite's name as the content has it (a back end gives each a look),
  // how much of it shows and how the rest is cut off, and a held button's press.
  std::string sprite;
  float fill = 1.0F;
  UiFill fillMethod = UiFill::Horizontal;
  bool pressed = false;
  // Text: what it says and its size in screen pixels, centred in the rect.
  std::string text;
  float fontSize = 0.0F;
};

struct DrawList {
  bool hasCamera = false; // without a main camera only the canvas is drawn
  glm::mat4 viewProjection{1.0F};
  glm::vec3 cameraPosition{0.0F};
  glm::vec3 cameraForward{0.0F, 0.0F, 1.0F};
  glm::vec2 screenSize{0.0F}; // the screen the list was gathered for
  // The way the light travels, world, and its colour: the scene's first DirectionalLight,
  // or these defaults when it has none.
  glm::vec3 lightDirection{DirectionalLight::kDefaultDirection};
  glm::vec3 lightColor{DirectionalLight::kDefaultColor};
  glm::vec3 ambient{0.35F};
  glm::vec3 clearColor{0.85F, 0.9F, 0.95F};
  std::vector<MeshDraw> meshes;
  std::vector<ShadowDraw> shadows;
  std::vector<SpriteDraw> sprites;
  std::vector<UiDraw> ui;

  // Empties every list, keeping capacity.
  void Clear();
};

// Fills `out` with what `world` shows now on a screen of `screenSize` pixels.
// [Limit: screenSize x and y > 0]
void GatherDrawList(const World& world, glm::vec2 screenSize, DrawList& out);

} // namespace engine
