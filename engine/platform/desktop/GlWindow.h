#pragma once
// GlWindow: a hidden window holding an OpenGL 3.3 core context, current on the
// calling thread: somewhere for a GlRenderer to draw when no one is to see it
// (benchmarks, pictures written without a display). The game's own window is
// DesktopBackend's.
//
//   engine::desktop::GlWindow window;
//   if (!window.Open({720, 1280}, error)) ...   // SDL's offscreen driver needs no display
//   renderer.Init(error); renderer.Draw(list, window.Size()); ...
//   renderer.Shutdown(); window.Close();        // the renderer first, while the context lives

#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace engine::desktop {

// Keeps the OpenGL driver that the first context loaded in memory for the rest of
// the process. Unloaded with the video subsystem, the driver's own lasting
// allocations would look lost to the leak checker, from code it can no longer
// name, and a second window would load it all again. Call after a context is made;
// later calls do nothing.
void KeepGlDriverLoaded();

// Asks SDL for what every window of ours draws with: an OpenGL 3.3 core context,
// double-buffered, with a 24-bit depth buffer. Call before the window is made.
void RequestGlContext();

class GlWindow {
public:
  GlWindow();
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // False, with `error` saying why, when no window or no 3.3 core context can be
  // had; nothing stays open then. [Limit: size x and y > 0]
  bool Open(glm::ivec2 size, std::string& error);
  // Pixels of the frame, which may differ from the points asked on a high-density display.
  glm::ivec2 Size() const;
  void Close();

private:
  struct Sdl;
  std::unique_ptr<Sdl> sdl_;
};

} // namespace engine::desktop
