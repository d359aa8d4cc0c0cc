/*
 * Opens a hidden SDL window with a current OpenGL 3.3 core context and tears both down again. Open
 * starts from a closed state, records each resource as it gets it, and hands any later failure to
 * Close, which releases just what was recorded.
 */
#include "engine/platform/desktop/GlWindow.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <fmt/format.h>

namespace engine::desktop {

void KeepGlDriverLoaded() {
  static bool pinned = false;
  if (pinned) return;
  pinned = true;
  // RTLD_NOLOAD loads nothing new; with RTLD_NODELETE it marks each library already in the process
  // as never to be unloaded. This runs once, so the driver must be loaded by then.
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t /*size*/, void* /*data*/) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
          (void)dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

void RequestGlContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

struct GlWindow::Sdl {
  bool video = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

GlWindow::GlWindow() : sdl_(std::make_unique<Sdl>()) {}

GlWindow::~GlWindow() { Close(); }

bool GlWindow::Open(glm::ivec2 size, std::string& error) {
  Close();
  if (size.x <= 0 || size.y <= 0) {
    error = fmt::format("window: a hidden window of {}x{} cannot be opened", size.x, size.y);
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = fmt::format("window: no video ({})", SDL_GetError());
    return false;
  }
  sdl_->video = true;
  // SDL reads these attributes when it creates the window and context, so they must be set first.
  RequestGlContext();
  sdl_->window = SDL_CreateWindow("Shoe Shop", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.x, size.y,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (sdl_->window != nullptr) sdl_->context = SDL_GL_CreateContext(sdl_->window);
  // A failed window leaves the context null, so this branch also covers that case.
  if (sdl_->context == nullptr || SDL_GL_MakeCurrent(sdl_->window, sdl_->context) != 0) {
    // The message is built before Close, whose SDL calls could replace the error text.
    error = fmt::format("window: no OpenGL 3.3 core context ({})", SDL_GetError());
    Close();
    return false;
  }
  KeepGlDriverLoaded();
  return true;
}

glm::ivec2 GlWindow::Size() const {
  glm::ivec2 size{0};
  // Gives pixels, which can exceed the requested size on high-density displays; 0x0 when closed.
  if (sdl_->window != nullptr) SDL_GL_GetDrawableSize(sdl_->window, &size.x, &size.y);
  return size;
}

void GlWindow::Close() {
  // Released in reverse order of creation; the reset below makes a repeated Close harmless.
  if (sdl_->context != nullptr) SDL_GL_DeleteContext(sdl_->context);
  if (sdl_->window != nullptr) SDL_DestroyWindow(sdl_->window);
  if (sdl_->video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  *sdl_ = Sdl{};
}

} // namespace engine::desktop
