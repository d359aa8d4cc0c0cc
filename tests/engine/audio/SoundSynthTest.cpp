#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include <gmock/gmock.h>

#include "engine/audio/SoundSynth.h"
#include "engine/log/Log.h"

namespace engine::testing {
namespace {

using audio::SynthClip;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr double kFullScale = 32767.0;

struct Loudness {
  double rms = 0;
  int peak = 0;
};

Loudness Measure(const SynthClip& clip, int channel) {
  Loudness loudness;
  double sum = 0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < clip.samples.size(); i += 2) {
    sum += static_cast<double>(clip.samples[i]) * clip.samples[i];
    loudness.peak = std::max(loudness.peak, std::abs(static_cast<int>(clip.samples[i])));
  }
  loudness.rms = std::sqrt(sum / static_cast<double>(clip.Frames())) / kFullScale;
  return loudness;
}

std::map<std::string, SynthClip> AllClips() {
  std::map<std::string, SynthClip> clips;
  for (std::string_view name : audio::SynthClipNames()) clips.emplace(name, audio::SynthesizeClip(name));
  return clips;
}

TEST(SoundSynth, KnowsEveryClipTheGameScenePlaysWithoutALogLine) {
  // The clip names of the sound manager's sources in content/scenes/Game.json.
  CaptureSink log;
  for (const char* name : {"level_complete", "level_fail", "play_area", "button", "target_page", "collected", "wrong",
                           "coins_added", "paper_blast"}) {
    EXPECT_THAT(audio::SynthClipNames(), ::testing::Contains(name));
    audio::SynthesizeClip(name);
  }
  EXPECT_THAT(log.Texts(), IsEmpty());
}

TEST(SoundSynth, EveryClipIsStereoAudibleUnclippedAndAFewSecondsAtMost) {
  for (const auto& [name, clip] : AllClips()) {
    SCOPED_TRACE(name);
    ASSERT_EQ(clip.samples.size() % 2, 0U);
    EXPECT_EQ(clip.loops, name == "play_area");
    EXPECT_GT(clip.Seconds(), 0.03);
    EXPECT_LE(clip.Seconds(), clip.loops ? 8.0 : 2.5);
    for (int channel : {0, 1}) {
      const Loudness loudness = Measure(clip, channel);
      EXPECT_GT(loudness.rms, 0.02) << "channel " << channel;
      // Clipping would pin samples at full scale; every clip leaves headroom for others.
      EXPECT_LT(loudness.peak, static_cast<int>(0.8 * kFullScale)) << "channel " << channel;
    }
    if (!clip.loops) {
      // A one-shot starts and ends at rest, or it clicks.
      for (std::size_t i : {std::size_t{0}, std::size_t{1}, clip.samples.size() - 2, clip.samples.size() - 1})
        EXPECT_LT(std::abs(clip.samples[i]), 200) << "sample " << i;
    }
  }
}

TEST(SoundSynth, NoTwoClipsSoundTheSame) {
  const auto clips = AllClips();
  ASSERT_THAT(clips, SizeIs(audio::SynthClipNames().size()));
  for (auto a = clips.begin(); a != clips.end(); ++a) {
    for (auto b = std::next(a); b != clips.end(); ++b) {
      EXPECT_NE(a->second.samples, b->second.samples) << a->first << " and " << b->first;
    }
  }
}

TEST(SoundSynth, MakesTheSameBytesEveryTime) {
  const auto first = AllClips();
  const auto second = AllClips();
  for (const auto& [name, clip] : first) EXPECT_EQ(clip.samples, second.at(name).samples) << name;
}

TEST(SoundSynth, TheMusicsLastSampleLeadsIntoItsFirstWithoutAJump) {
  const SynthClip music = audio::SynthesizeClip("play_area");
  ASSERT_TRUE(music.loops);
  const std::size_t last = music.Frames() - 1;
  for (std::size_t channel : {0U, 1U}) {
    SCOPED_TRACE(channel);
    const int first = music.samples[channel];
    const int end = music.samples[last * 2 + channel];
    // The tune still sounds at the loop point, so a smooth join is not just two silences.
    EXPECT_GT(std::abs(end), 20);
    // A neighbouring step inside the tune near the loop point, for scale.
    const int inside = std::abs(music.samples[(last - 1) * 2 + channel] - end);
    EXPECT_LE(std::abs(first - end), std::max(3 * inside, 60)) << "first " << first << ", last " << end;
  }
}

// How strongly `hz` sounds in the frames [from, to) of both channels together
// (a Hann-windowed single-frequency transform).
double Strength(const SynthClip& clip, double hz, std::size_t from, std::size_t to) {
  double re = 0;
  double im = 0;
  const double count = static_cast<double>(to - from);
  for (std::size_t frame = from; frame < to; ++frame) {
    const double i = static_cast<double>(frame - from);
    const double window = 0.5 - 0.5 * std::cos(2 * M_PI * i / count);
    const double sample = (clip.samples[frame * 2] + clip.samples[frame * 2 + 1]) * window;
    re += sample * std::cos(2 * M_PI * hz * i / audio::kSynthSampleRate);
    im += sample * std::sin(2 * M_PI * hz * i / audio::kSynthSampleRate);
  }
  return std::hypot(re, im) / count;
}

// The tune's last note is a D whose echo starts a quarter of a beat past the
// loop's end: played in a loop, that echo belongs at the start, where the first
// bar plays no D of its own.
TEST(SoundSynth, TheEchoOfTheTunesLastNoteWrapsRoundToTheMusicsStart) {
  const SynthClip music = audio::SynthesizeClip("play_area");
  const std::size_t beat = music.Frames() / 16; // four bars of four beats
  const double d = 440.0 * std::pow(2.0, (74 - 69) / 12.0);
  const double before = Strength(music, d, beat / 50, beat / 5);
  const double during = Strength(music, d, beat * 3 / 10, beat / 2);
  EXPECT_GT(during, 4 * before) << "before the echo " << before << ", during it " << during;
}

TEST(SoundSynth, AnUnknownClipGetsAShortBlipAndOneLineNamingIt) {
  CaptureSink log;
  const SynthClip blip = audio::SynthesizeClip("doorbel");
  ASSERT_THAT(log.Texts(), SizeIs(1));
  EXPECT_THAT(log.Texts()[0], HasSubstr("'doorbel'"));
  EXPECT_FALSE(blip.loops);
  EXPECT_LT(blip.Seconds(), 0.2);
  EXPECT_GT(Measure(blip, 0).rms, 0.02);
  EXPECT_GT(Measure(blip, 1).rms, 0.02);
}

} // namespace
} // namespace engine::testing
