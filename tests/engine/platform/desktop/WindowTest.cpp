// The window back end under SDL's offscreen driver: SDL events pushed as a
// window system would send them, frames run through NewFrame, World::Frame and
// Present, with a clock the test moves.

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "app/PauseOnLeave.h"
#include "bot/Autoplayer.h"
#include "engine/audio/AudioBackend.h"
#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/content/ContentDigest.h"
#include "engine/input/InputRecord.h"
#include "engine/input/InputStage.h"
#include "engine/input/InputState.h"
#include "engine/persist/AtomicFile.h"
#include "engine/platform/desktop/DesktopBackend.h"
#include "engine/platform/desktop/MixerAudio.h"
#include "engine/platform/desktop/SdlHaptics.h"
#include "engine/platform/desktop/SdlInput.h"
#include "engine/ui/UIRect.h"
#include "game/GameManager.h"
#include "game/GameRecorder.h"
#include "shop/CustomerScript.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

using engine::TouchPhase;
using engine::desktop::DesktopBackend;
using engine::desktop::SdlInput;

constexpr double kStep = 1.0 / 60.0;

class WindowTest : public GameTest {
protected:
  WindowTest() : backend({.size = {720, 1280}, .offscreen = true}, stages.input.State()) {
    backend.UseClock([this] { return now; });
  }

  void SetUp() override {
    ASSERT_TRUE(backend.Init(world)) << backend.Error();
    backend.OnFocusLost(app::PauseOnLeave);
  }

  void TearDown() override {
    backend.Shutdown(world);
    engine::screen::ResetSize();
  }

  // One frame through the back end, `seconds` of real time after the last;
  // false when the back end ended the loop.
  bool Frame(double seconds = kStep) {
    now += seconds;
    if (!backend.NewFrame(world)) return false;
    world.Frame(backend.FrameSeconds());
    backend.Present(world);
    return true;
  }

  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  void PushWindow(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = backend.WindowId();
    event.window.event = static_cast<Uint8>(what);
    Push(event);
  }
  // A finger at `at`, screen points, on touch device 7 unless said.
  void PushFinger(Uint32 type, SDL_FingerID finger, glm::vec2 at, SDL_TouchID device = 7) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = device;
    event.tfinger.fingerId = finger;
    event.tfinger.x = at.x / engine::screen::Size().x;
    event.tfinger.y = at.y / engine::screen::Size().y;
    event.tfinger.windowID = backend.WindowId();
    Push(event);
  }
  void PushButton(Uint32 type, glm::ivec2 at, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = backend.WindowId();
    event.button.which = which;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = at.x;
    event.button.y = at.y;
    Push(event);
  }
  void PushMotion(glm::ivec2 to, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = backend.WindowId();
    event.motion.which = which;
    event.motion.x = to.x;
    event.motion.y = to.y;
    Push(event);
  }
  void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event event{};
    event.type = type;
    event.key.windowID = backend.WindowId();
    event.key.keysym.sym = key;
    Push(event);
  }

  const engine::InputState& Input() { return stages.input.State(); }

  std::vector<std::uint8_t> SaveBytes() const {
    return engine::ReadWholeFile(SavePath()).value_or(std::vector<std::uint8_t>{});
  }

  double now = 0.0;
  DesktopBackend backend;
};

void ExpectNear(glm::vec2 actual, glm::vec2 expected, const char* what) {
  EXPECT_LT(glm::distance(actual, expected), 0.01F)
      << what << ": (" << actual.x << ", " << actual.y << "), not (" << expected.x << ", " << expected.y << ")";
}

// ---- Input ---------------------------------------------------------------------

TEST_F(WindowTest, AFingerDownMovedAndUpIsATouchWithThosePhasesAtItsScreenPoints) {
  PushFinger(SDL_FINGERDOWN, 90001, {180, 320});
  ASSERT_TRUE(Frame());
  ASSERT_EQ(Input().TouchCount(), 1);
  const int id = Input().GetTouch(0).fingerId;
  EXPECT_EQ(Input().GetTouch(0).phase, TouchPhase::Began);
  ExpectNear(Input().GetTouch(0).position, {180, 320}, "down");
  EXPECT_TRUE(Input().PointerWentDown()) << "the first finger is the primary pointer";
  EXPECT_TRUE(Input().SupportsTouch()) << "a finger shows the window has touch";

  PushFinger(SDL_FINGERMOTION, 90001, {200, 300});
  ASSERT_TRUE(Frame());
  ASSERT_EQ(Input().TouchCount(), 1);
  EXPECT_EQ(Input().GetTouch(0).fingerId, id);
  EXPECT_EQ(Input().GetTouch(0).phase, TouchPhase::Moved);
  ExpectNear(Input().GetTouch(0).deltaPosition, {20, -20}, "movement");

  // A second finger of the same device is a touch of its own, with another id.
  PushFinger(SDL_FINGERDOWN, 90002, {500, 900});
  PushFinger(SDL_FINGERUP, 90001, {210, 300});
  ASSERT_TRUE(Frame());
  ASSERT_EQ(Input().TouchCount(), 2);
  EXPECT_EQ(Input().GetTouch(0).phase, TouchPhase::Ended);
  ExpectNear(Input().GetTouch(0).position, {210, 300}, "up");
  EXPECT_EQ(Input().GetTouch(1).phase, TouchPhase::Began);
  EXPECT_NE(Input().GetTouch(1).fingerId, id);
  EXPECT_TRUE(Input().PointerWentUp());

  PushFinger(SDL_FINGERUP, 90002, {500, 900});
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Input().TouchCount(), 0);

  // Two devices may number their fingers alike: each is a touch of its own.
  PushFinger(SDL_FINGERDOWN, 5, {100, 100});
  PushFinger(SDL_FINGERDOWN, 5, {600, 1100}, 8);
  ASSERT_TRUE(Frame());
  ASSERT_EQ(Input().TouchCount(), 2);
  EXPECT_NE(Input().GetTouch(0).fingerId, Input().GetTouch(1).fingerId);
}

TEST_F(WindowTest, TheMouseDrivesThePrimaryPointerAndIsOneTouch) {
  PushMotion({40, 50});
  ASSERT_TRUE(Frame());
  ExpectNear(Input().PointerPosition(), {40, 50}, "hover");
  EXPECT_FALSE(Input().PointerHeld());
  EXPECT_EQ(Input().TouchCount(), 0) << "a mouse not pressed is no finger";

  PushButton(SDL_MOUSEBUTTONDOWN, {100, 200});
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(Input().PointerWentDown());
  ASSERT_EQ(Input().TouchCount(), 1);
  EXPECT_EQ(Input().GetTouch(0).fingerId, SdlInput::kMouseFinger);
  EXPECT_EQ(Input().GetTouch(0).phase, TouchPhase::Began);

  PushMotion({130, 260});
  ASSERT_TRUE(Frame());
  ExpectNear(Input().PointerPosition(), {130, 260}, "drag");
  ExpectNear(Input().GetTouch(0).deltaPosition, {30, 60}, "drag movement");

  PushButton(SDL_MOUSEBUTTONUP, {130, 260});
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(Input().PointerWentUp());
  EXPECT_EQ(Input().GetTouch(0).phase, TouchPhase::Ended);

  // What SDL makes up from a finger is not the mouse: the finger is there as itself.
  PushButton(SDL_MOUSEBUTTONDOWN, {300, 300}, SDL_TOUCH_MOUSEID);
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(Input().PointerWentDown());
  EXPECT_EQ(Input().TouchCount(), 0);
}

TEST_F(WindowTest, TheWheelIsTheScrollAxisPositiveAwayFromTheUser) {
  struct Case {
    Sint32 y;
    float precise;
    Uint32 direction;
    float notches;
  };
  for (const Case& c : {Case{1, 0.0F, SDL_MOUSEWHEEL_NORMAL, 1.0F}, Case{-2, 0.0F, SDL_MOUSEWHEEL_NORMAL, -2.0F},
                        Case{1, 0.0F, SDL_MOUSEWHEEL_FLIPPED, -1.0F}, Case{0, 0.25F, SDL_MOUSEWHEEL_NORMAL, 0.25F}}) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = backend.WindowId();
    event.wheel.y = c.y;
    event.wheel.preciseY = c.precise != 0.0F ? c.precise : static_cast<float>(c.y);
    event.wheel.direction = c.direction;
    Push(event);
    ASSERT_TRUE(Frame());
    EXPECT_FLOAT_EQ(Input().ScrollWheel(), c.notches) << "y " << c.y << " direction " << c.direction;
    ASSERT_TRUE(Frame());
    EXPECT_FLOAT_EQ(Input().ScrollWheel(), 0.0F) << "a notch is turned on one frame only";
  }
}

TEST_F(WindowTest, CtrlWhileDraggingTheMouseMakesASecondFingerMirroredAboutAPointBesideIt) {
  ASSERT_FALSE(Input().SupportsTouch());
  PushKey(SDL_KEYDOWN, SDLK_LCTRL);
  PushButton(SDL_MOUSEBUTTONDOWN, {300, 600});
  ASSERT_TRUE(Frame());
  ASSERT_EQ(Input().TouchCount(), 2) << "both fingers go down together, apart as real ones would";
  EXPECT_EQ(Input().GetTouch(1).fingerId, SdlInput::kMirrorFinger);
  ExpectNear(Input().GetTouch(1).position, {300 + 2 * SdlInput::kMirrorHalfSpan, 600}, "mirrored finger");

  // Mirrored about the point half way between them, (375, 600).
  PushMotion({340, 610});
  ASSERT_TRUE(Frame());
  ExpectNear(Input().GetTouch(0).position, {340, 610}, "mouse finger");
  ExpectNear(Input().GetTouch(1).position, {410, 590}, "mirrored finger");

  PushMotion({400, 600});
  ASSERT_TRUE(Frame());
  ExpectNear(Input().GetTouch(1).position, {350, 600}, "mirrored finger moved");
  EXPECT_EQ(Input().GetTouch(1).phase, TouchPhase::Moved);

  // Letting Ctrl go ends the pinch; the drag goes on with one finger.
  PushKey(SDL_KEYUP, SDLK_LCTRL);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Input().GetTouch(1).phase, TouchPhase::Ended);
  PushMotion({420, 600});
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Input().TouchCount(), 1);
  PushButton(SDL_MOUSEBUTTONUP, {420, 600});
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Input().TouchCount(), 0);

  // With a touch screen the fingers pinch by themselves.
  stages.input.State().SetSupportsTouch(true);
  PushKey(SDL_KEYDOWN, SDLK_RCTRL);
  PushButton(SDL_MOUSEBUTTONDOWN, {300, 600});
  ASSERT_TRUE(Frame());
  PushMotion({340, 600});
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Input().TouchCount(), 1);
}

// Ctrl pressed in the middle of a drag pinches from where the mouse is; either
// Ctrl holds the pinch, and a window that loses the keyboard ends it, since the
// Ctrl's release then goes elsewhere.
TEST_F(WindowTest, CtrlPressedMidDragPinchesWhileEitherCtrlIsHeldAndUntilTheWindowLosesTheKeyboard) {
  PushButton(SDL_MOUSEBUTTONDOWN, {300, 600});
  PushMotion({320, 600});
  PushKey(SDL_KEYDOWN, SDLK_LCTRL);
  PushMotion({340, 600});
  ASSERT_TRUE(Frame());
  ASSERT_EQ(Input().TouchCount(), 2);
  ExpectNear(Input().GetTouch(1).position, {320 + 2 * SdlInput::kMirrorHalfSpan - 20, 600},
             "mirrored about the point beside where Ctrl went down");

  PushKey(SDL_KEYDOWN, SDLK_RCTRL);
  PushKey(SDL_KEYUP, SDLK_LCTRL);
  PushMotion({350, 600});
  ASSERT_TRUE(Frame());
  ASSERT_EQ(Input().TouchCount(), 2) << "the right Ctrl still holds the pinch";
  EXPECT_EQ(Input().GetTouch(1).phase, TouchPhase::Moved);

  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(Frame());
  ASSERT_EQ(Input().TouchCount(), 2);
  EXPECT_EQ(Input().GetTouch(1).phase, TouchPhase::Ended);
}

// Near the screen's right edge the mirrored finger goes down on the mouse's left.
TEST_F(WindowTest, CtrlNearTheRightEdgePutsTheMirroredFingerOnTheLeft) {
  PushKey(SDL_KEYDOWN, SDLK_LCTRL);
  PushButton(SDL_MOUSEBUTTONDOWN, {700, 600});
  ASSERT_TRUE(Frame());
  ASSERT_EQ(Input().TouchCount(), 2);
  ExpectNear(Input().GetTouch(1).position, {700 - 2 * SdlInput::kMirrorHalfSpan, 600}, "mirrored finger");
}

// The mouse's pinch zooms the shop's camera as two fingers would: a little for a
// little travel, the whole range from size 5 to 1 over 300 pixels.
TEST_F(WindowTest, TheMousesPinchZoomsTheShopCameraInProportionToItsTravel) {
  struct Case {
    int travel; // pixels, away from the point between the fingers
    float size;
  };
  for (const Case& c : {Case{30, 5.0F / 1.4F}, Case{150, 5.0F / 3.0F}, Case{300, 1.0F}, Case{400, 1.0F}}) {
    SCOPED_TRACE(c.travel);
    StartLevel(2);
    const engine::Handle<engine::Camera> camera = engine::Camera::Main(world);
    ASSERT_TRUE(camera);
    ASSERT_FLOAT_EQ(camera->OrthographicSize, 5.0F);
    PushKey(SDL_KEYDOWN, SDLK_LCTRL);
    PushButton(SDL_MOUSEBUTTONDOWN, {450, 1150});
    ASSERT_TRUE(Frame());
    for (int step = 1; step <= 10; ++step) {
      PushMotion({450 - c.travel * step / 10, 1150});
      ASSERT_TRUE(Frame());
    }
    EXPECT_NEAR(camera->OrthographicSize, c.size, 0.02F);
    PushButton(SDL_MOUSEBUTTONUP, {450 - c.travel, 1150});
    PushKey(SDL_KEYUP, SDLK_LCTRL);
    ASSERT_TRUE(Frame());
  }
}

// ---- The window and its loop ----------------------------------------------------

TEST_F(WindowTest, TheGameIsToldTheRealFrameTimeClampedForAStall) {
  struct Case {
    double real;
    float told;
  };
  // The first frame is told one step however long the start took: loading is no stall.
  for (const Case& c : {Case{2.0, static_cast<float>(kStep)}, Case{kStep, static_cast<float>(kStep)}, Case{0.05, 0.05F},
                        Case{0.25, DesktopBackend::kMaxFrameSeconds}, Case{30.0, DesktopBackend::kMaxFrameSeconds}}) {
    const double before = world.GetClock().Time();
    ASSERT_TRUE(Frame(c.real));
    EXPECT_FLOAT_EQ(backend.FrameSeconds(), c.told) << c.real << " s of real time";
    EXPECT_NEAR(world.GetClock().Time() - before, c.told, 1e-6) << "game time after " << c.real << " s";
  }
}

// The sound device opens beside the first frames, which take it over once it is open.
TEST_F(WindowTest, TheFramesTakeOverTheSoundDeviceOnceItHasOpenedBesideThem) {
  auto* mixer = dynamic_cast<engine::desktop::MixerAudio*>(&engine::CurrentAudioBackend());
  ASSERT_NE(mixer, nullptr) << "the mixer is installed at once";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!mixer->IsOpen() && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(Frame());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(mixer->IsOpen());
  EXPECT_FALSE(mixer->IsOpening());
}

TEST_F(WindowTest, ClosingTheWindowEndsTheLoop) {
  for (const bool quit : {false, true}) {
    ASSERT_TRUE(Frame());
    if (quit) {
      SDL_Event event{};
      event.type = SDL_QUIT;
      Push(event);
    } else {
      PushWindow(SDL_WINDOWEVENT_CLOSE);
    }
    EXPECT_FALSE(Frame()) << (quit ? "quit" : "window closed");
  }
}

TEST_F(WindowTest, LosingFocusDuringALevelShowsThePausePageAndLeavesTheSaveFileAsItWas) {
  StartLevel(2);
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(GameManager::GameRunning);
  const std::vector<std::uint8_t> saved = SaveBytes();
  ASSERT_FALSE(saved.empty());
  const double gameTime = world.GetClock().Time();

  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(ShownAt("Canvas/PausePage"));
  EXPECT_TRUE(ShownAt("Canvas/IngamePage")) << "the pause page lies over the HUD";
  EXPECT_FALSE(GameManager::GameRunning);
  ASSERT_TRUE(Frame(0.5));
  EXPECT_DOUBLE_EQ(world.GetClock().Time(), gameTime) << "game time stands still from the frame focus went";
  EXPECT_EQ(SaveBytes(), saved);

  // Back again with the pause page up, or with the level decided: nothing more.
  PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(ShownAt("Canvas/PausePage"));
  Click("Canvas/PausePage/CloseButton");
  ASSERT_TRUE(GameManager::GameRunning);
  Win();
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(ShownAt("Canvas/PausePage")) << "a decided level is not paused";
}

TEST_F(WindowTest, AResizedWindowKeepsTheScreenAtItsSizeAndTheCanvasInProportion) {
  StartLevel(2);
  ASSERT_TRUE(Frame());
  const auto* pause = At("Canvas/IngamePage/PauseButton").GetComponent<engine::UIRect>();
  ASSERT_NE(pause, nullptr);
  const glm::vec2 centre = pause->ScreenCentre();

  SDL_SetWindowSize(SDL_GetWindowFromID(backend.WindowId()), 360, 640);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(backend.WindowSize(), glm::ivec2(360, 640));
  ExpectNear(engine::screen::Size(), {360, 640}, "screen");
  ExpectNear(pause->ScreenCentre(), centre * 0.5F, "the pause button's centre at half size");
  EXPECT_EQ(backend.DrawableSize(), glm::ivec2(360, 640));
}

// The bot picks its taps from the screen as it is drawn; each goes in as SDL
// finger events, down on one frame and up on the next, and nothing else drives
// the game.
TEST_F(WindowTest, ALevelPlayedThroughSdlEventsReachesItsResultPage) {
  StartLevel(1);
  bot::Autoplayer player({.skill = 1.0, .seed = 2, .step = static_cast<float>(kStep)});
  engine::InputState scratch; // the bot's own queue, thrown away: its taps go in as SDL events
  SDL_FingerID finger = 1;
  std::optional<glm::vec2> lift;
  bool shown = false;
  for (int frame = 0; frame < 90 * 60 && !shown; ++frame) {
    if (lift) {
      PushFinger(SDL_FINGERUP, finger++, *lift);
      lift.reset();
    }
    const std::uint64_t taps = player.TapCount();
    player.BeforeFrame(world, scratch);
    scratch.Apply(now);
    if (player.TapCount() != taps) {
      PushFinger(SDL_FINGERDOWN, finger, player.Taps().back().at);
      lift = player.Taps().back().at;
    }
    ASSERT_TRUE(Frame());
    shown = ShownAt("Canvas/LevelCompletePage");
  }
  EXPECT_TRUE(shown) << "no result page after " << player.TapCount() << " taps";
  EXPECT_TRUE(GameManager::LevelCompletedBool);
  EXPECT_GE(player.TapCount(), 5U);
}

// ---- Haptics -------------------------------------------------------------------

// Without a device that rumbles (none under the offscreen driver) each pulse is a
// debug line when it comes due, so the lines show the pattern's timing.
TEST(SdlHapticsTest, EachPulseComesDueAfterThePulseBeforeAndTheGapAndANewPatternReplacesTheRest) {
  engine::CaptureSink log;
  engine::log::SetDebug(true);
  double now = 0.0;
  engine::desktop::SdlHaptics haptics([&now] { return now; });
  const auto pulses = [&log] {
    std::vector<std::string> lines;
    for (const auto& line : log.Lines())
      if (line.level == engine::LogLevel::Debug) lines.push_back(line.text);
    return lines;
  };

  haptics.Play(engine::HapticKind::Success, engine::PatternOf(engine::HapticKind::Success));
  EXPECT_EQ(pulses(), std::vector<std::string>{"haptics: success pulse 1 of 2: 0.030 s at 0.50"});
  now = 0.03 + engine::kPulseGapSeconds - 0.005;
  haptics.Update();
  EXPECT_EQ(pulses().size(), 1U) << "the second pulse waits for the first and the gap";
  now = 0.03 + engine::kPulseGapSeconds + 0.001;
  haptics.Update();
  EXPECT_EQ(pulses().back(), "haptics: success pulse 2 of 2: 0.040 s at 1.00");
  EXPECT_EQ(haptics.Pending(), 0U);

  log.Clear();
  haptics.Play(engine::HapticKind::Failure, engine::PatternOf(engine::HapticKind::Failure));
  now += 0.01;
  haptics.Play(engine::HapticKind::Selection, engine::PatternOf(engine::HapticKind::Selection));
  now += 1.0;
  haptics.Update();
  EXPECT_EQ(pulses(), (std::vector<std::string>{"haptics: failure pulse 1 of 3: 0.050 s at 1.00",
                                                "haptics: selection pulse 1 of 1: 0.010 s at 0.30"}));

  engine::log::SetDebug(false);
  log.Clear();
  haptics.Play(engine::HapticKind::HeavyImpact, engine::PatternOf(engine::HapticKind::HeavyImpact));
  EXPECT_TRUE(log.Lines().empty()) << "debug lines are off unless asked for";
}

// ---- Recording -----------------------------------------------------------------

// A game played through the window's own events, written down as the game writes
// it: frame times as a window's vary, a tap on the customer, the focus lost and the
// pause page closed by a click. The command-line replay (this folder's
// CMakeLists.txt) plays the file that SHOE_WINDOW_RECORD names again headless and
// compares it, and its progress file with the one this game left beside it.
TEST_F(WindowTest, AGamePlayedThroughTheWindowIsWrittenDownFrameByFrame) {
  const char* given = std::getenv("SHOE_WINDOW_RECORD");
  const std::filesystem::path path = given != nullptr ? std::filesystem::path(given) : dataFolder / "window.rec";
  std::filesystem::create_directories(path.parent_path());
  std::string error;
  engine::RecordHeader header{.build = "window-test", .seed = 1, .scene = "Game", .window = {720, 1280}};
  header.content = engine::content::ContentDigest(SHOE_CONTENT_DIR, error).value_or(error);
  game::GameRecorder recorder;
  engine::RecordWriter& writer = recorder.Writer();
  ASSERT_TRUE(recorder.Open(path.string(), header)) << writer.Error();
  stages.input.Record(&writer);
  backend.OnFocusLost([&writer](engine::World& w) {
    writer.FocusLost();
    app::PauseOnLeave(w);
  });
  int frames = 0;
  const auto play = [&](double seconds) {
    for (double played = 0.0; played < seconds; ++frames) {
      const double step = frames % 3 == 0 ? 1.0 / 30.0 : frames % 3 == 1 ? 1.0 / 60.0 : 1.0 / 45.0;
      played += step;
      if (!Frame(step)) return;
      recorder.AfterFrame(world);
    }
  };
  const auto click = [&](glm::vec2 at) {
    const glm::ivec2 point{static_cast<int>(at.x), static_cast<int>(at.y)};
    PushMotion(point);
    PushButton(SDL_MOUSEBUTTONDOWN, point);
    play(0.05);
    PushButton(SDL_MOUSEBUTTONUP, point);
    play(0.05);
  };

  Start();
  play(8.0); // the tutorial's customer walks in and waits
  const std::vector<CustomerScript*> customers = All<CustomerScript>();
  ASSERT_FALSE(customers.empty());
  click(ScreenPointOf(customers.front()->Object()));
  play(2.0);
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  play(1.0);
  ASSERT_TRUE(ShownAt("Canvas/PausePage")) << "losing the focus pauses";
  click(At("Canvas/PausePage/CloseButton").GetComponent<engine::UIRect>()->ScreenCentre());
  play(3.0);
  EXPECT_FALSE(ShownAt("Canvas/PausePage")) << "the close button's click resumes";
  EXPECT_GE(customers.front()->CustomerStatus, 2) << "the tap greeted the customer, who follows";

  stages.input.Record(nullptr);
  recorder.Close(world);
  ASSERT_EQ(writer.Error(), "");
  std::filesystem::copy_file(SavePath(), path.string() + ".save", std::filesystem::copy_options::overwrite_existing);

  engine::RecordReader reader;
  ASSERT_TRUE(reader.Open(path.string())) << reader.Error();
  int read = 0;
  int focus = 0;
  int digests = 0;
  while (reader.Next())
    if (reader.Kind() == engine::RecordReader::EntryKind::Frame) {
      ++read;
      focus += reader.Frame().focusLost ? 1 : 0;
    } else {
      ++digests;
    }
  EXPECT_TRUE(reader.Ended()) << reader.Error();
  EXPECT_EQ(read, frames);
  EXPECT_EQ(focus, 1);
  EXPECT_GE(digests, 3);
}

} // namespace
} // namespace game::testing
