#pragma once
// GlRenderer: draws a frame's draw list with OpenGL 3.3 core. Set up once on the
// thread that holds the context, then once a frame:
//
//   engine::desktop::GlRenderer renderer;
//   if (!renderer.Init(error)) ...                  // the context must be current
//   renderer.Draw(list, framebufferPixels);          // then swap the window
//   renderer.Shutdown();                             // before the context goes
//
// What a frame draws, in this order: the clear colour; the opaque meshes, one
// instanced draw per shape; the soft shadows on the floor; the translucent meshes,
// far to near; the particles as camera-facing dots; the canvas over everything,
// images and texts in their order, one draw for each run of one look. The meshes are lit by the list's one
// directional light and its ambient.
//
// The scene is projected with the list's viewProjection exactly as it stands, so a
// tap reaches what is drawn under it. The canvas maps the list's screen points
// onto the whole framebuffer, and texts are baked at the framebuffer's pixel size
// of their font size, so they stay crisp on a window of any size.
//
// Draws nothing before a successful Init or after Shutdown. OpenGL types stay in
// the source file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/DrawList.h"

namespace engine::desktop {

class GlRenderer {
public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Needs the calling thread's current OpenGL 3.3 core context. False, with `error`
  // saying why (an older context, a shader that does not build), when it cannot draw.
  bool Init(std::string& error);
  void Draw(const DrawList& list, glm::ivec2 framebufferPixels);
  int LastDrawCalls() const;
  // The frame last drawn, RGBA8, top row first.
  bool ReadPixels(glm::ivec2 size, std::vector<std::uint8_t>& rgba) const;
  void Shutdown();

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace engine::desktop
