#pragma once
// SoundSynth: the game's sounds, made in code at start-up instead of loaded from
// files, so the game ships no recordings and every build sounds the same.
//
//   for (std::string_view name : engine::audio::SynthClipNames())
//     clips.emplace(name, engine::audio::SynthesizeClip(name));
//
// Each clip is a few envelopes of tones and noise in 16-bit stereo PCM at 44100 Hz,
// interleaved left then right, the format a device back end opens. The same name
// gives the same bytes on every run (the noise comes from a seeded generator of
// our own, not the standard library's). The play-area music is a tune of a few bars
// whose end leads into its start, to be looped; every other clip is a one-shot of
// at most a few seconds. Making them all costs about 20 ms of one core at -O2,
// most of it the music (bench/SoundSynthBench.cpp).

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine::audio {

inline constexpr int kSynthSampleRate = 44100; // frames per second
inline constexpr int kSynthChannels = 2;       // interleaved left, right

struct SynthClip {
  std::vector<std::int16_t> samples; // interleaved stereo, left first
  bool loops = false;                // made to be looped: its end leads into its start

  std::size_t Frames() const { return samples.size() / kSynthChannels; }
  double Seconds() const { return static_cast<double>(Frames()) / kSynthSampleRate; }
};

// The clip names the game's content plays, each with a sound of its own.
std::span<const std::string_view> SynthClipNames();

// The named clip. A name outside SynthClipNames() gets a short neutral blip and
// one log line naming it, so a typo in a scene is heard and read, never silent.
SynthClip SynthesizeClip(std::string_view name);

} // namespace engine::audio
