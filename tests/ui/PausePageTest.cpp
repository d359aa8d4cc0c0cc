/*
 * Plays the pause page through the running game: a save is written, the game starts from it,
 * controls are pressed by their scene paths, and the outcome is read back from the page, the
 * clock, the audio listener, the haptics recorder and the save file. The braces of GameData hold
 * the level, the number the HUD shows, the coins, and the sound and haptics switches, in that
 * order. The recorder keeps what earlier presses left, so it is cleared before the press whose
 * feedback counts.
 */
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/Listener.h"
#include "engine/haptics/Haptics.h"
#include "game/GameManager.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PausePage : public GameTest {
protected:
  // The save has to be on disk before Start, which brings the game up from it. Clearing the
  // recorder just before the click leaves the pause button's own haptic as its first entry.
  void OpenPause(const GameData& saved) {
    WriteSave(saved);
    Start();
    Seconds(0.7); // the pause button has popped in (its ScaleMeNow: 0.4 s, then 0.3 s), so a tap reaches it
    engine::haptics::Recorder().Clear();
    Click("Canvas/IngamePage/PauseButton");
  }
  bool SoundOffMark() const { return ShownAt("Canvas/PausePage/SoundButton/SoundImage/OffMark"); }
  bool HapticsOffMark() const { return ShownAt("Canvas/PausePage/HapticsButton/HapticsImage/OffMark"); }
  const std::vector<engine::HapticKind>& Haptics() const { return engine::haptics::Recorder().Played(); }
};

TEST_F(PausePage, ThePauseControlStopsGameTimeAndOpensThePageOverTheHud) {
  OpenPause({2, 4, 0, 1, 1});
  EXPECT_TRUE(ShownAt("Canvas/PausePage"));
  EXPECT_TRUE(ShownAt("Canvas/IngamePage"));
  EXPECT_EQ(world.GetClock().TimeScale(), 0.0F);
  EXPECT_FALSE(GameManager::GameRunning);
  EXPECT_THAT(Haptics(), ElementsAre(engine::HapticKind::Selection));

  Click("Canvas/PausePage/CloseButton");
  EXPECT_FALSE(ShownAt("Canvas/PausePage"));
  EXPECT_TRUE(ShownAt("Canvas/IngamePage"));
  EXPECT_EQ(world.GetClock().TimeScale(), 1.0F);
  EXPECT_TRUE(GameManager::GameRunning);
}

TEST_F(PausePage, OffMarksShowTheStoredSwitchesAndTheListenerFollowsSound) {
  struct Case {
    std::int32_t sound, haptics;
    bool soundMark, hapticsMark;
    float volume;
  };
  // The value 7 tells the two readings apart: the mark shows for it as it does for 0, while the
  // listener keeps full volume as it does for 1.
  for (const Case& c : {Case{0, 1, true, false, 0.0F}, Case{1, 0, false, true, 1.0F}, Case{7, 1, true, false, 1.0F}}) {
    SCOPED_TRACE(c.sound);
    OpenPause({2, 4, 0, c.sound, c.haptics});
    EXPECT_EQ(SoundOffMark(), c.soundMark);
    EXPECT_EQ(HapticsOffMark(), c.hapticsMark);
    EXPECT_EQ(engine::audio::ListenerVolume(), c.volume);
  }
}

TEST_F(PausePage, TheSoundSwitchSilencesAtOnceAndSaves) {
  OpenPause({2, 4, 0, 1, 1});
  engine::haptics::Recorder().Clear();
  Click("Canvas/PausePage/SoundButton");
  EXPECT_TRUE(SoundOffMark());
  EXPECT_EQ(engine::audio::ListenerVolume(), 0.0F);
  EXPECT_EQ(ReadSave().Sound, 0);
  EXPECT_THAT(Haptics(), ElementsAre(engine::HapticKind::Selection));
  Click("Canvas/PausePage/SoundButton");
  EXPECT_FALSE(SoundOffMark());
  EXPECT_EQ(engine::audio::ListenerVolume(), 1.0F);
  EXPECT_EQ(ReadSave().Sound, 1);
}

// The page shows 7 as off, so a press has to turn it on: 1 is stored and the mark goes. Plain
// arithmetic such as 1 - 7 would store -6.
TEST_F(PausePage, AStoredSwitchValueOtherThanZeroOrOneBecomesOneOnAPress) {
  OpenPause({2, 4, 0, 7, 1});
  Click("Canvas/PausePage/SoundButton");
  EXPECT_EQ(ReadSave().Sound, 1);
  EXPECT_FALSE(SoundOffMark());
}

TEST_F(PausePage, TheHapticsSwitchGatesItsOwnSelectionHapticWithTheNewValue) {
  OpenPause({2, 4, 0, 1, 1});
  engine::haptics::Recorder().Clear();
  Click("Canvas/PausePage/HapticsButton");
  EXPECT_THAT(Haptics(), IsEmpty()) << "turned off first, so its own feedback is dropped";
  EXPECT_TRUE(HapticsOffMark());
  EXPECT_EQ(ReadSave().Haptics, 0);
  Click("Canvas/PausePage/CloseButton");
  Click("Canvas/IngamePage/PauseButton");
  EXPECT_THAT(Haptics(), IsEmpty()) << "every request is dropped while haptics are off";
  // The new value counts before the haptic is asked for, so this press is felt. One entry also
  // shows that the earlier requests were dropped, not queued.
  Click("Canvas/PausePage/HapticsButton");
  EXPECT_THAT(Haptics(), ElementsAre(engine::HapticKind::Selection));
  EXPECT_EQ(ReadSave().Haptics, 1);
}

TEST_F(PausePage, RestartReplaysTheSameLevelAtNormalSpeedWithoutSaving) {
  OpenPause({2, 4, 500, 1, 1});
  Click("Canvas/PausePage/RestartButton");
  // Checked before another frame runs: the press itself brings the speed back.
  EXPECT_EQ(world.GetClock().TimeScale(), 1.0F);
  Frames(1);
  EXPECT_EQ(TextAt("Canvas/IngamePage/LevelText"), "Level 4");
  EXPECT_EQ(ReadSave(), (GameData{2, 4, 500, 1, 1}));
  EXPECT_FALSE(ShownAt("Canvas/PausePage"));
  EXPECT_TRUE(GameManager::GameRunning);
}

TEST_F(PausePage, OpeningThePageRereadsTheSaveFile) {
  OpenPause({2, 4, 0, 1, 1});
  // The page has to close first, because the file is read again when it opens.
  Click("Canvas/PausePage/CloseButton");
  WriteSave({2, 4, 0, 0, 1}); // changed behind the game's back
  Click("Canvas/IngamePage/PauseButton");
  EXPECT_EQ(GameManager::Instance->Sound, 0);
  EXPECT_TRUE(SoundOffMark());
}

// The file gone while the game runs (removed by hand, a cleaner app) costs no
// progress: the page's read finds the values the game holds and writes them again.
TEST_F(PausePage, OpeningThePageAfterTheSaveFileWentMissingKeepsAndWritesTheProgress) {
  const GameData progress{3, 7, 450, 1, 0};
  OpenPause(progress);
  Click("Canvas/PausePage/CloseButton");
  std::filesystem::remove(SavePath());
  // The .bak copy goes too, so the progress can come only from what the game holds in memory.
  std::filesystem::remove(SavePath().string() + ".bak");
  Click("Canvas/IngamePage/PauseButton");
  EXPECT_EQ(GameManager::Instance->GameCoins, 450);
  EXPECT_EQ(GameManager::Instance->CurrentLevel, 3);
  EXPECT_EQ(ReadSave(), progress);
  EXPECT_FALSE(log.Contains("Default Game Data Pushed"));
  EXPECT_TRUE(log.Contains("went missing while the game ran; the progress the game holds is written again"));
}

TEST_F(PausePage, OpeningThePageKeepsTheCorrectionOfASavedLevelOutsideTheLayouts) {
  struct Case {
    std::int32_t saved, corrected, savedAfterWin;
  };
  // A win moves on from the corrected level: 11 becomes 2 and is saved as 3. Had opening the page
  // brought 11 back, the win would not count from 2.
  for (const Case& c : {Case{11, 2, 3}, Case{0, 1, 2}, Case{-4, 1, 2}}) {
    SCOPED_TRACE(c.saved);
    OpenPause({c.saved, 4, 0, 1, 1});
    EXPECT_EQ(GameManager::Instance->CurrentLevel, c.corrected) << "the file still holds the bad level";
    // Closing sets the time scale back to 1, so the win plays out in moving game time.
    Click("Canvas/PausePage/CloseButton");
    Win();
    ASSERT_TRUE(runner.RunUntil([&] { return ShownAt("Canvas/LevelCompletePage"); }, 10.0));
    EXPECT_EQ(ReadSave().CurrentLevel, c.savedAfterWin);
  }
}

} // namespace
} // namespace game::testing
