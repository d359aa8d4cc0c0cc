#include "engine/platform/desktop/DesktopBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include <SDL.h>
#include <fmt/format.h>
#include <unistd.h>

#include "engine/audio/AudioBackend.h"
#include "engine/camera/Screen.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/InputState.h"
#include "engine/log/Log.h"
#include "engine/platform/desktop/GlRenderer.h"
#include "engine/platform/desktop/GlWindow.h"
#include "engine/platform/desktop/MixerAudio.h"
#include "engine/platform/desktop/SdlHaptics.h"
#include "engine/platform/desktop/SdlInput.h"
#include "engine/render/DrawList.h"

namespace engine::desktop {
namespace {

// Caught at static initialisation, before main: the fallback start of the
// process where /proc cannot tell it.
const auto kLoadedAt = std::chrono::steady_clock::now();

// Seconds since the process started: the kernel's start time where /proc has it
// (to its 10 ms tick), else since this library was initialised.
double SecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  timespec boot{};
  if (std::getline(stat, line) && clock_gettime(CLOCK_BOOTTIME, &boot) == 0) {
    // The command's name, in brackets, may hold spaces: count fields after it.
    const std::size_t close = line.rfind(')');
    if (close != std::string::npos) {
      std::istringstream fields(line.substr(close + 2));
      std::string field;
      // The first field after the name is field 3; starttime is field 22.
      for (int i = 3; i < 22 && fields >> field; ++i) {
      }
      unsigned long long ticks = 0;
      const long perSecond = sysconf(_SC_CLK_TCK);
      if (fields >> ticks && perSecond > 0) {
        const double since = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9 -
                             static_cast<double>(ticks) / static_cast<double>(perSecond);
        // A clock that disagrees with the kernel's (a time namespace) is no use.
        if (since >= 0.0 && since < 3600.0) return since;
      }
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kLoadedAt).count();
}

bool HasDisplay() { return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr; }

} // namespace

struct DesktopBackend::Devices {
  explicit Devices(InputState& input) : sdlInput(input) {}

  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoOpen = false;
  bool rendererOpen = false;
  bool audioOpen = false;
  bool vsync = false;
  GlRenderer renderer;
  MixerAudio audio;
  SdlHaptics haptics;
  SdlInput sdlInput;
  DrawList list;
};

DesktopBackend::DesktopBackend(WindowSettings settings, InputState& input)
    : settings_(settings), devices_(std::make_unique<Devices>(input)) {
  if (settings_.size.x <= 0 || settings_.size.y <= 0) {
    log::Error(fmt::format("window: a size of {}x{} cannot be opened; opening {}x{}", settings_.size.x,
                           settings_.size.y, screen::kHeadlessWidth, screen::kHeadlessHeight));
    settings_.size = {screen::kHeadlessWidth, screen::kHeadlessHeight};
  }
}

// A backend left open still gives the devices back before they die.
DesktopBackend::~DesktopBackend() { Close(); }

bool DesktopBackend::Init(World& /*world*/) {
  Devices& d = *devices_;
  if (d.videoOpen) return true;
  if (settings_.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error_ = HasDisplay() ? fmt::format("window: no window can be opened: {}", SDL_GetError())
                          : fmt::format("window: no display to open a window on ({}; DISPLAY and WAYLAND_DISPLAY "
                                        "are not set): play with --headless, or write a picture with "
                                        "--screenshot, which needs none",
                                        SDL_GetError());
    Close();
    return false;
  }
  d.videoOpen = true;
  // SDL falls back to its offscreen driver when it finds no display: a window
  // nobody sees is no window, unless offscreen is what was asked for.
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!settings_.offscreen && (driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
    error_ = fmt::format("window: no display to open a window on (SDL found only its {} driver{}): play with "
                         "--headless, or write a picture with --screenshot, which needs none",
                         driver, HasDisplay() ? "" : "; DISPLAY and WAYLAND_DISPLAY are not set");
    Close();
    return false;
  }

  RequestGlContext();

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= settings_.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  d.window = SDL_CreateWindow("Shoe Shop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings_.size.x,
                              settings_.size.y, flags);
  if (d.window == nullptr) {
    error_ = fmt::format("window: the window cannot be made: {}", SDL_GetError());
    Close();
    return false;
  }
  d.context = SDL_GL_CreateContext(d.window);
  if (d.context == nullptr) {
    error_ = fmt::format("window: no OpenGL 3.3 core context: {}", SDL_GetError());
    Close();
    return false;
  }
  KeepGlDriverLoaded();
  d.vsync = !settings_.offscreen && SDL_GL_SetSwapInterval(1) == 0;
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(d.window);
  displayRate_ =
      display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  log::Debug(fmt::format("window: {} driver, {}x{} points, {} Hz{}", driver, settings_.size.x, settings_.size.y,
                         displayRate_, d.vsync ? ", vsync" : ""));
  std::string why;
  if (!d.renderer.Init(why)) {
    error_ = fmt::format("window: nothing can be drawn: {}", why);
    Close();
    return false;
  }
  d.rendererOpen = true;

  FollowWindowSize();
  d.sdlInput.DetectTouch();
  d.haptics.Open();
  SetHapticDevice(&d.haptics);
  // Last of the SDL subsystems: the sound device opens on a thread of its own
  // while the scene loads and the first frame is drawn, and NewFrame takes it
  // over when it is ready; the music the scene starts at its load is held till then.
  // SDL counts its subsystems without a lock, so none may start or stop here
  // until that takeover.
  d.audio.OpenInBackground();
  SetAudioBackend(&d.audio);
  d.audioOpen = true;
  framed_ = false;
  return true;
}

void DesktopBackend::FollowWindowSize() {
  if (settings_.watchOnly) return;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(devices_->window, &width, &height);
  // A minimised window reports 0x0: the screen keeps the last size it had.
  if (width > 0 && height > 0 && (width != screen::Width() || height != screen::Height()))
    screen::SetSize(width, height);
}

double DesktopBackend::Now() const {
  if (clock_) return clock_();
  if (settings_.offscreen) return offscreenNow_;
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

bool DesktopBackend::NewFrame(World& world) {
  Devices& d = *devices_;
  if (d.window == nullptr) return false;
  const Uint32 id = SDL_GetWindowID(d.window);
  bool closed = false;
  bool leftFocus = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      closed = true;
    } else if (event.type == SDL_WINDOWEVENT) {
      if (event.window.windowID != id) continue;
      switch (event.window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        closed = true;
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        FollowWindowSize();
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        d.sdlInput.ReleaseModifiers();
        leftFocus = true;
        break;
      default:
        break;
      }
    } else if (!settings_.watchOnly) {
      d.sdlInput.Handle(event);
    }
  }
  if (closed) return false;
  if (leftFocus && focusLost_ && !settings_.watchOnly) focusLost_(world);

  if (settings_.offscreen && !clock_) offscreenNow_ += kOffscreenStep;
  const double now = Now();
  frameSeconds_ =
      framed_ ? static_cast<float>(std::clamp(now - lastFrameAt_, 0.0, double{kMaxFrameSeconds})) : kOffscreenStep;
  lastFrameAt_ = now;
  framed_ = true;
  d.haptics.Update();
  d.audio.Update();
  return true;
}

void DesktopBackend::Present(World& world) {
  Devices& d = *devices_;
  if (!d.rendererOpen) return;
  const glm::ivec2 drawable = DrawableSize();
  if (drawable.x > 0 && drawable.y > 0) {
    GatherDrawList(world, screen::Size(), d.list);
    d.renderer.Draw(d.list, drawable);
  }
  SDL_GL_SwapWindow(d.window);
  if (coldStart_ == 0.0) {
    coldStart_ = SecondsSinceProcessStart();
    log::Debug(fmt::format("window: first frame shown {:.0f} ms after the process started", coldStart_ * 1000.0));
  }
  Pace();
}

// A window is paced to the display's rate: vsync does it where the driver honours
// it (the swap then waits, and nothing is left to wait here); where it does not, a
// window would spin as fast as it can draw. Offscreen and with a given clock
// nothing waits.
void DesktopBackend::Pace() {
  if (settings_.offscreen || clock_) return;
  const double left = 1.0 / displayRate_ - (Now() - lastPacedAt_);
  if (left > 0.002) SDL_Delay(static_cast<Uint32>(left * 1000.0));
  lastPacedAt_ = Now();
}

void DesktopBackend::Shutdown(World& /*world*/) { Close(); }

void DesktopBackend::Close() {
  Devices& d = *devices_;
  if (d.audioOpen) {
    SetAudioBackend(nullptr);
    d.audio.Close();
    d.audioOpen = false;
  }
  if (d.videoOpen) {
    SetHapticDevice(nullptr);
    d.haptics.Close();
  }
  if (d.rendererOpen) {
    d.renderer.Shutdown();
    d.rendererOpen = false;
  }
  if (d.context != nullptr) {
    SDL_GL_DeleteContext(d.context);
    d.context = nullptr;
  }
  if (d.window != nullptr) {
    SDL_DestroyWindow(d.window);
    d.window = nullptr;
  }
  if (d.videoOpen) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    d.videoOpen = false;
  }
  if (settings_.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

std::uint32_t DesktopBackend::WindowId() const {
  return devices_->window != nullptr ? SDL_GetWindowID(devices_->window) : 0;
}

glm::ivec2 DesktopBackend::WindowSize() const {
  glm::ivec2 size{0};
  if (devices_->window != nullptr) SDL_GetWindowSize(devices_->window, &size.x, &size.y);
  return size;
}

glm::ivec2 DesktopBackend::DrawableSize() const {
  glm::ivec2 size{0};
  if (devices_->window != nullptr) SDL_GL_GetDrawableSize(devices_->window, &size.x, &size.y);
  return size;
}

int DesktopBackend::LastDrawCalls() const { return devices_->renderer.LastDrawCalls(); }

bool DesktopBackend::ReadFrame(std::vector<std::uint8_t>& rgba) const {
  return devices_->rendererOpen && devices_->renderer.ReadPixels(DrawableSize(), rgba);
}

} // namespace engine::desktop
