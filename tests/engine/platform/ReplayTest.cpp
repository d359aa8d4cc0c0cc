// A game recorded at its input and its frame times plays back the same; a record
// that parts from the game says where and what first differs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "engine/camera/Screen.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputRecord.h"
#include "engine/input/InputStage.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Log.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/ReplayBackend.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Follows the pointer while it is held, scaled by the frame's game seconds and the
// screen's width, and counts double taps: a game whose state hangs on every event's
// frame, on the frame times, on the real clock and on the screen's size.
class Follower : public Component {
public:
  static void Describe(TypeBuilder<Follower>& type) { type.Name("ReplayFollower"); }
  void OnFrame() override {
    const InputState& input = Input();
    if (input.PointerHeld())
      Object().SetLocalPosition(
          Object().LocalPosition() +
          glm::vec3(input.PointerPosition().x / static_cast<float>(screen::Width()), input.PointerPosition().y, 0.0F) *
              GetWorld().GetClock().DeltaTime());
    for (int i = 0; i < input.TouchCount(); ++i)
      if (input.GetTouch(i).tapCount >= 2 && input.GetTouch(i).phase == TouchPhase::Began) ++doubleTaps;
  }
  int doubleTaps = 0;
};

DigestList DigestOf(World& world) {
  SceneObject* walker = world.Find("Walker");
  const glm::vec3 at = walker->LocalPosition();
  return {{"Walker/position", fmt::format("{:.3f},{:.3f}", at.x, at.y)},
          {"Walker/doubleTaps", fmt::format("{}", walker->GetComponent<Follower>()->doubleTaps)}};
}

// One run of the little game: a fresh world, played by the backend given.
struct LittleGame {
  LittleGame() {
    world.AddStage(StageSlot::Input, input);
    world.CreateObject("Walker").AddComponent<Follower>();
  }
  ~LittleGame() { world.RemoveStage(input); }
  InputStage input;
  World world;
};

ScriptedInput Gestures() {
  ScriptedInput script;
  script.Drag({100, 900}, {600, 300}, 20).Wait(3).Tap({50, 50}).Tap({52, 51}).Wait(10).Drag({700, 10}, {10, 1000}, 7);
  return script;
}

class ReplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    screen::SetSize(720, 1280);
    folder = fs::temp_directory_path() / fmt::format("replay-test-{}", ::getpid());
    fs::create_directories(folder);
    path = (folder / "game.rec").string();
  }
  void TearDown() override {
    screen::ResetSize();
    fs::remove_all(folder);
  }

  // Records the gestures at frame times that vary as a window's do, a digest every 10 frames.
  DigestList Record() {
    LittleGame run;
    RecordHeader header;
    header.build = "test";
    header.content = "none";
    header.scene = "little";
    header.window = {screen::Width(), screen::Height()};
    RecordWriter writer;
    EXPECT_TRUE(writer.Open(path, header));
    run.input.Record(&writer);
    ScriptedInput script = Gestures();
    for (int frame = 1; frame <= 80; ++frame) {
      script.FeedNextFrame(run.input.State());
      if (frame == 30) {
        screen::SetSize(1080, 1920);
        writer.FocusLost();
        ++focusLost;
      }
      run.world.Frame(frame % 7 == 0 ? 0.05F : 1.0F / 60.0F);
      if (frame % 10 == 0)
        writer.Digest(run.world.GetClock().Frame(), run.world.GetClock().Time(), DigestOf(run.world));
    }
    writer.Close();
    screen::SetSize(720, 1280);
    return DigestOf(run.world);
  }

  // Plays the record back in a fresh world; the last digest and the backend's verdict.
  struct Replayed {
    DigestList last;
    std::optional<ReplayBackend::Difference> difference;
    std::uint64_t matched = 0;
    std::uint64_t frames = 0;
    int focusLost = 0;
    std::string error;
  };
  Replayed Replay(const std::string& bytes) {
    LittleGame run;
    RecordReader reader;
    EXPECT_TRUE(reader.OpenBytes(bytes)) << reader.Error();
    DigestList digest;
    ReplayBackend replay(reader, run.input.State(), [&digest](World& world) -> const DigestList& {
      digest = DigestOf(world);
      return digest;
    });
    Replayed result;
    replay.OnFocusLost([&result](World&) { ++result.focusLost; });
    EXPECT_TRUE(replay.Init(run.world));
    while (replay.NewFrame(run.world)) {
      run.world.Frame(replay.FrameSeconds());
      replay.Present(run.world);
    }
    replay.Shutdown(run.world);
    result.last = DigestOf(run.world);
    result.difference = replay.FirstDifference();
    result.matched = replay.DigestsMatched();
    result.frames = replay.FramesPlayed();
    result.error = replay.Error();
    return result;
  }

  std::string RecordedBytes() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  CaptureSink log;
  fs::path folder;
  std::string path;
  int focusLost = 0;
};

TEST_F(ReplayTest, ARecordedGamePlaysBackFrameForFrame) {
  const DigestList recorded = Record();
  ASSERT_EQ(recorded[1].value, "1") << "the gestures make one double tap";
  const Replayed replayed = Replay(RecordedBytes());
  EXPECT_FALSE(replayed.difference) << replayed.difference->Text();
  EXPECT_EQ(replayed.matched, 8U);
  EXPECT_EQ(replayed.frames, 80U);
  EXPECT_EQ(replayed.error, "");
  EXPECT_EQ(replayed.focusLost, focusLost);
  EXPECT_EQ(replayed.last, recorded);
}

// One event a frame late: the replay stops at the first digest after it and names
// the item that differs first, with both values.
TEST_F(ReplayTest, AnEventMovedByOneFrameIsNamedAtTheFirstDigestAfterIt) {
  Record();
  std::string bytes = RecordedBytes();
  // The first tap's touch down, moved past its lift: no tap, so no double tap.
  std::istringstream lines(bytes);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  std::size_t tap = 0;
  for (std::size_t i = 0, downs = 0; i < all.size() && tap == 0; ++i)
    if (all[i].find(" td:") != std::string::npos && ++downs == 2) tap = i; // the drag, then the first tap
  ASSERT_NE(tap, 0U);
  const std::size_t cut = all[tap].find(" td:");
  const std::size_t end = all[tap].find(' ', cut + 1);
  const std::string event = all[tap].substr(cut, end == std::string::npos ? std::string::npos : end - cut);
  all[tap].erase(cut, event.size());
  all[tap + 1] += event;
  std::string moved;
  for (const std::string& line : all) moved += line + "\n";

  const Replayed replayed = Replay(moved);
  ASSERT_TRUE(replayed.difference);
  // The first finger drives the pointer: the walker parts first, at the digest after the tap.
  EXPECT_EQ(replayed.difference->frame, 30U);
  EXPECT_EQ(replayed.difference->item, "Walker/position");
  EXPECT_NE(replayed.difference->found, replayed.difference->recorded);
  EXPECT_EQ(replayed.difference->Text(), fmt::format("frame 30 (0.633 s): Walker/position {}, recorded {}",
                                                     replayed.difference->found, replayed.difference->recorded));
  EXPECT_LT(replayed.frames, 80U) << "the replay stops at the difference";
}

} // namespace
} // namespace engine::testing
