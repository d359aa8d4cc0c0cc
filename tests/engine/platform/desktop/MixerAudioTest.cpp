#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <fmt/format.h>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Listener.h"
#include "engine/platform/desktop/MixerAudio.h"
#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using desktop::MixerAudio;

constexpr std::size_t kBytesPerFrame = 4; // 16-bit stereo
constexpr double kBytesPerSecond = 44100.0 * kBytesPerFrame;
// What the driver may have mixed before a request but not yet written when it was
// made: the buffer in its hands and one in the file's own buffer, with room to spare.
constexpr std::size_t kSettleBytes = 4 * 1024 * kBytesPerFrame;
// The button clip's peak, as the synthesiser scales it: 0.6 of full scale.
constexpr int kButtonPeak = 19660;

// Environment variables set for one test and put back after it.
class ScopedEnv {
public:
  void Set(const char* name, const std::string& value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
      saved_.emplace(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    }
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// The mixer opened on SDL's disk driver, which writes what it mixes to a file in a
// temporary folder: the file's samples tell what a listener would hear.
class MixerAudioTest : public EngineTest {
protected:
  MixerAudioTest()
      : folder_(std::filesystem::temp_directory_path() /
                fmt::format("mixer-audio-{}-{}", getpid(),
                            ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        file_(folder_ / "mixed.raw") {
    std::filesystem::create_directories(folder_);
    env_.Set("SDL_AUDIODRIVER", "disk");
    env_.Set("SDL_DISKAUDIOFILE", file_.string());
    // A millisecond a buffer instead of the buffer's own 23: the driver writes about
    // twenty times faster than real time, so a second of sound is a short wait.
    env_.Set("SDL_DISKAUDIODELAY", "1");
    audio::SetListenerVolume(1.0F);
  }
  ~MixerAudioTest() override {
    SetAudioBackend(nullptr);
    mixer.Close();
    audio::SetListenerVolume(1.0F);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void OpenAndInstall() {
    ASSERT_TRUE(mixer.Open());
    SetAudioBackend(&mixer);
  }

  AudioSource& Source(const char* clip, bool loop = false, float volume = 1.0F) {
    auto& source = world.CreateObject(clip).AddComponent<AudioSource>();
    source.Clip = clip;
    source.Loop = loop;
    source.Volume = volume;
    return source;
  }

  // The loudest sample, of either channel, in `seconds` of the mixed output that
  // begins `after` seconds past what the driver had written when this was called.
  // It waits for the driver to write that far: the audio thread runs on the clock.
  int PeakAhead(double after, double seconds) {
    std::size_t from = Written() + kSettleBytes + static_cast<std::size_t>(after * kBytesPerSecond);
    from -= from % kBytesPerFrame;
    const std::size_t bytes = static_cast<std::size_t>(seconds * kBytesPerSecond) / kBytesPerFrame * kBytesPerFrame;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Written() < from + bytes) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the disk driver wrote only " << Written() << " of " << from + bytes << " bytes";
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<std::int16_t> samples(bytes / sizeof(std::int16_t));
    std::ifstream in(file_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(bytes));
    int peak = 0;
    for (const std::int16_t sample : samples) peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
  }

  int LinesContaining(std::string_view text) const {
    int count = 0;
    for (const std::string& line : log.Texts()) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  }

  MixerAudio mixer;

private:
  std::size_t Written() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(file_, error);
    return error ? 0 : static_cast<std::size_t>(size);
  }

  ScopedEnv env_;
  std::filesystem::path folder_;
  std::filesystem::path file_;
};

TEST_F(MixerAudioTest, APlayedSoundIsMixedLoudAndAStoppedOneFallsSilent) {
  OpenAndInstall();
  EXPECT_FALSE(mixer.OnDummyDriver());
  EXPECT_EQ(PeakAhead(0.0, 0.1), 0);

  AudioSource& fanfare = Source("level_complete");
  fanfare.Play();
  EXPECT_GT(PeakAhead(0.0, 0.2), 3000);
  fanfare.Stop();
  EXPECT_EQ(PeakAhead(0.0, 0.2), 0);
  EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
}

TEST_F(MixerAudioTest, ASourcePlayedAgainReplacesItsOwnSoundAndNoOthers) {
  OpenAndInstall();
  AudioSource& music = Source("play_area", true);
  AudioSource& effect = Source("level_complete");
  effect.Play();
  // Again with a 70 ms click: the two-second fanfare must not go on under it.
  effect.Clip = "button";
  effect.Play();
  EXPECT_EQ(PeakAhead(0.3, 0.2), 0);

  music.Play();
  effect.Play();
  EXPECT_GT(PeakAhead(0.3, 0.2), 1000) << "the click cut the music off";
}

TEST_F(MixerAudioTest, TheSourceVolumeScalesItsChannelAndTheListenerVolumeIsTheMasterVolume) {
  OpenAndInstall();
  struct Case {
    float source;
    float listener;
    double share; // of the clip's own peak
  };
  // A looping click measured over a few of its loops shows its whole peak.
  for (const Case& c : {Case{1.0F, 1.0F, 1.0}, Case{0.5F, 1.0F, 0.5}, Case{1.0F, 0.5F, 0.5}, Case{0.5F, 0.5F, 0.25},
                        Case{1.0F, 0.0F, 0.0}, Case{1.0F, 1.0F, 1.0}}) {
    SCOPED_TRACE(fmt::format("source {}, listener {}", c.source, c.listener));
    AudioSource& click = Source("button", true, c.source);
    audio::SetListenerVolume(c.listener);
    click.Play();
    EXPECT_NEAR(PeakAhead(0.0, 0.2), kButtonPeak * c.share, kButtonPeak * 0.03);
    click.Stop();
  }
}

TEST_F(MixerAudioTest, ALoopingSourceKeepsSoundingAndAOneShotEnds) {
  OpenAndInstall();
  AudioSource& once = Source("button");
  once.Play();
  EXPECT_EQ(PeakAhead(0.3, 0.2), 0);

  AudioSource& click = Source("button", true);
  click.Play();
  EXPECT_GT(PeakAhead(0.3, 0.2), kButtonPeak / 2);
  // The music, past the end of its first time through.
  AudioSource& music = Source("play_area", true);
  click.Stop();
  music.Play();
  EXPECT_GT(PeakAhead(7.2, 0.3), 1000);
}

TEST_F(MixerAudioTest, AnUnknownClipPlaysItsBlipAndIsNamedOnce) {
  OpenAndInstall();
  // Looping, so the short blip is still there to be heard once the driver has caught up.
  AudioSource& source = Source("doorbel", true);
  source.Play();
  source.Play();
  EXPECT_GT(PeakAhead(0.0, 0.1), 1000);
  EXPECT_EQ(LinesContaining("'doorbel'"), 1);
}

// Opened in the background, the mixer holds what it is asked until it is taken
// over: the plays in order, less those stopped, and the listener's volume.
TEST_F(MixerAudioTest, WhatIsAskedWhileTheDeviceOpensPlaysWhenItIsTakenOverAndAStoppedSoundDoesNot) {
  mixer.OpenInBackground();
  SetAudioBackend(&mixer);
  AudioSource& fanfare = Source("level_complete", true);
  AudioSource& click = Source("button", true);
  fanfare.Play();
  click.Play();
  fanfare.Stop();
  audio::SetListenerVolume(0.5F);
  EXPECT_TRUE(mixer.IsOpening());
  EXPECT_FALSE(mixer.IsOpen());
  ASSERT_TRUE(mixer.WaitUntilOpen());
  EXPECT_FALSE(mixer.IsOpening());
  EXPECT_NEAR(PeakAhead(0.0, 0.2), kButtonPeak * 0.5, kButtonPeak * 0.03) << "the click alone, at half";
  click.Stop();
  EXPECT_EQ(PeakAhead(0.0, 0.2), 0);

  // Closed before it was ever taken over, it leaves nothing open.
  SetAudioBackend(nullptr);
  mixer.Close();
  mixer.OpenInBackground();
  mixer.Close();
  EXPECT_FALSE(mixer.IsOpening());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0U);
  EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
}

TEST_F(MixerAudioTest, WithoutASoundDeviceTheDummyDriverIsTakenAndSaidOnce) {
  ScopedEnv env;
  env.Set("SDL_AUDIODRIVER", "no-such-driver");
  OpenAndInstall();
  EXPECT_TRUE(mixer.IsOpen());
  EXPECT_TRUE(mixer.OnDummyDriver());
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
  AudioSource& source = Source("button");
  source.Play();
  source.Stop();
  audio::SetListenerVolume(0.5F);
  EXPECT_EQ(LinesContaining("dummy"), 1);
  EXPECT_EQ(log.Texts().size(), 1U);

  SetAudioBackend(nullptr);
  mixer.Close();
  EXPECT_FALSE(mixer.IsOpen());
  // The fallback was for that one opening: a driver that works is used again.
  env.Set("SDL_AUDIODRIVER", "disk");
  ASSERT_TRUE(mixer.Open());
  EXPECT_FALSE(mixer.OnDummyDriver());
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
  EXPECT_EQ(LinesContaining("dummy"), 1);
}

} // namespace
} // namespace engine::testing
