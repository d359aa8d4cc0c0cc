#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <tuple>

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace engine::audio {
namespace {

constexpr double kRate = kSynthSampleRate;
constexpr double kTau = 6.283185307179586;
// Peaks as shares of full scale: the music under one sound at its loudest stays
// below full scale, so the mixer never has to clip the pair.
constexpr float kMusicPeak = 0.32F;
constexpr float kEffectPeak = 0.65F;

// The standard library's generators and distributions may differ between library
// versions; this one is ours, so the same seed is the same noise everywhere.
class NoiseSource {
public:
  explicit NoiseSource(std::uint32_t seed) : state_(seed != 0 ? seed : 1U) {}
  float Next() { // [-1, 1)
    state_ ^= state_ << 13U;
    state_ ^= state_ >> 17U;
    state_ ^= state_ << 5U;
    return static_cast<float>(state_ >> 8U) * (2.0F / 16777216.0F) - 1.0F;
  }
  float Between(float low, float high) { return low + (high - low) * (Next() * 0.5F + 0.5F); }

private:
  std::uint32_t state_;
};

// A table lookup costs a fraction of a std::sin, and a start-up makes millions
// of samples.
constexpr int kSineSize = 4096;
const std::array<float, kSineSize + 1> kSineTable = [] {
  std::array<float, kSineSize + 1> values{};
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<float>(std::sin(kTau * static_cast<double>(i) / kSineSize));
  return values;
}();

float Sine(double phase) { // phase in [0, 1)
  const double position = phase * kSineSize;
  const int index = static_cast<int>(position);
  const float fraction = static_cast<float>(position - index);
  const float* at = kSineTable.data() + index;
  return at[0] + (at[1] - at[0]) * fraction;
}

// Softens the step of a saw or square wave over one sample, so high notes do not
// alias into a hiss.
float PolyBlep(double phase, double step) {
  if (phase < step) {
    const double t = phase / step;
    return static_cast<float>(t + t - t * t - 1.0);
  }
  if (phase > 1.0 - step) {
    const double t = (phase - 1.0) / step;
    return static_cast<float>(t * t + t + t + 1.0);
  }
  return 0.0F;
}

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Note {
  double start = 0.0;   // seconds from the clip's start
  double length = 0.1;  // seconds; the envelope is back at zero by then
  double freq = 440.0;  // Hz at the start
  double glideTo = 0.0; // Hz at the end, reached along an even pitch slide; 0 keeps freq
  Wave wave = Wave::Sine;
  float attack = 0.004F; // seconds to full level
  float decay = 0.2F;    // seconds for the level to fall to about a third after the attack
  float gain = 0.5F;
  float pan = 0.0F;      // -1 left .. 1 right
  float lowpass = 0.0F;  // Hz, one pole; 0 for none
  float highpass = 0.0F; // Hz, one pole; 0 for none
};

float OnePole(float cutoff) { return 1.0F - static_cast<float>(std::exp(-kTau * cutoff / kRate)); }

class Mix {
public:
  explicit Mix(double seconds) : left_(static_cast<std::size_t>(std::lround(seconds * kRate))), right_(left_.size()) {}
  // A looping mix wraps whatever runs past its end round to its start, as it will
  // sound when played again.
  Mix(std::size_t frames, bool loops) : left_(frames), right_(frames), loops_(loops) {}

  void Add(const Note& note, NoiseSource& noise) { Place(Voice(note, noise), note.start, note.gain, note.pan); }

  // Adds `voice` at `start` seconds, `gain` loud, panned -1 (left) .. 1 (right).
  void Place(const std::vector<float>& voice, double start, float gain, float pan) {
    const float leftGain = gain * (1.0F - pan) * 0.5F;
    const float rightGain = gain * (1.0F + pan) * 0.5F;
    std::size_t at = static_cast<std::size_t>(std::lround(start * kRate));
    if (loops_ && !left_.empty()) at %= left_.size(); // an echo of the last note starts past the end
    std::size_t from = 0;
    while (from < voice.size() && at < left_.size()) {
      const std::size_t count = std::min(voice.size() - from, left_.size() - at);
      for (std::size_t i = 0; i < count; ++i) {
        left_[at + i] += voice[from + i] * leftGain;
        right_[at + i] += voice[from + i] * rightGain;
      }
      from += count;
      if (!loops_) break;
      at = 0;
    }
  }

  // The note's sound at full gain, centred. A tone of the same shape and pitch is
  // made once and placed wherever it plays: tunes repeat their notes, and making
  // each only once more than halves the music's cost. Noise is made afresh
  // each time, so no two bursts of it are the same.
  const std::vector<float>& Voice(const Note& note, NoiseSource& noise) {
    if (note.wave == Wave::Noise) {
      Render(note, noise, scratch_);
      return scratch_;
    }
    const VoiceKey key{note.wave,   note.freq,  note.glideTo, note.length,
                       note.attack, note.decay, note.lowpass, note.highpass};
    auto [found, isNew] = voices_.try_emplace(key);
    if (isNew) Render(note, noise, found->second);
    return found->second;
  }

  // Scales to `peak` of full scale, so every clip sits at its intended loudness
  // whatever its voices add up to, and none clips.
  SynthClip ToClip(float peak, bool loops) const {
    float highest = 0.0F;
    for (std::size_t i = 0; i < left_.size(); ++i)
      highest = std::max({highest, std::abs(left_[i]), std::abs(right_[i])});
    const float scale = highest > 0.0F ? peak * 32767.0F / highest : 0.0F;
    SynthClip clip;
    clip.loops = loops;
    clip.samples.resize(left_.size() * kSynthChannels);
    for (std::size_t i = 0; i < left_.size(); ++i) {
      clip.samples[2 * i] = Round(left_[i] * scale);
      clip.samples[2 * i + 1] = Round(right_[i] * scale);
    }
    return clip;
  }

private:
  // To the nearest, halves away from zero; the scale keeps every value within 16 bits.
  static std::int16_t Round(float value) { return static_cast<std::int16_t>(value + (value < 0.0F ? -0.5F : 0.5F)); }

  static void Render(const Note& note, NoiseSource& noise, std::vector<float>& voice) {
    const auto frames = static_cast<std::size_t>(std::lround(note.length * kRate));
    voice.resize(frames);
    const double glide =
        note.glideTo > 0.0 && frames > 0 ? std::pow(note.glideTo / note.freq, 1.0 / static_cast<double>(frames)) : 1.0;
    switch (note.wave) {
    case Wave::Sine:
      Oscillate<Wave::Sine>(voice, note.freq, glide, noise);
      break;
    case Wave::Triangle:
      Oscillate<Wave::Triangle>(voice, note.freq, glide, noise);
      break;
    case Wave::Square:
      Oscillate<Wave::Square>(voice, note.freq, glide, noise);
      break;
    case Wave::Saw:
      Oscillate<Wave::Saw>(voice, note.freq, glide, noise);
      break;
    case Wave::Noise:
      Oscillate<Wave::Noise>(voice, note.freq, glide, noise);
      break;
    }
    if (note.lowpass > 0.0F) {
      const float low = OnePole(note.lowpass);
      float state = 0.0F;
      for (float& value : voice) value = state += (value - state) * low;
    }
    if (note.highpass > 0.0F) {
      const float high = OnePole(note.highpass);
      float state = 0.0F;
      for (float& value : voice) {
        state += (value - state) * high;
        value -= state;
      }
    }
    const auto attack = std::min(frames, std::max<std::size_t>(1, static_cast<std::size_t>(note.attack * kRate)));
    for (std::size_t i = 0; i < attack; ++i) voice[i] *= static_cast<float>(i) / static_cast<float>(attack);
    const float decayPerFrame = std::exp(-1.0F / (note.decay * static_cast<float>(kRate)));
    float level = 1.0F;
    for (std::size_t i = attack; i < frames; ++i) {
      voice[i] *= level;
      level *= decayPerFrame;
    }
    // The last few milliseconds fade to silence, so no note ends on a click and a
    // loop whose notes all end within it starts again where it ended.
    const std::size_t release = std::min<std::size_t>(frames / 2, static_cast<std::size_t>(0.006 * kRate));
    for (std::size_t i = frames - release; i < frames; ++i)
      voice[i] *= static_cast<float>(frames - 1 - i) / static_cast<float>(release);
  }

  // Fills `voice` with the raw wave, pitch sliding by `glide` a frame. A steady
  // pitch finds each frame's phase from its index rather than from the frame
  // before, which lets the processor work on many frames at once.
  template <Wave kWave>
  static void Oscillate(std::vector<float>& voice, double freq, double glide, NoiseSource& noise) {
    if constexpr (kWave == Wave::Noise) {
      for (float& value : voice) value = noise.Next();
    } else if (glide == 1.0) {
      const double step = freq / kRate;
      for (std::size_t i = 0; i < voice.size(); ++i) {
        const double turns = static_cast<double>(i) * step;
        voice[i] = Sample<kWave>(turns - static_cast<double>(static_cast<std::int32_t>(turns)), step);
      }
    } else {
      double phase = 0.0;
      for (float& value : voice) {
        const double step = freq / kRate;
        value = Sample<kWave>(phase, step);
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
        freq *= glide;
      }
    }
  }

  // One frame of a periodic wave at `phase` in [0, 1), `step` turns a frame.
  template <Wave kWave>
  static float Sample(double phase, double step) {
    if constexpr (kWave == Wave::Sine) {
      return Sine(phase);
    } else if constexpr (kWave == Wave::Triangle) {
      return static_cast<float>(1.0 - 4.0 * std::abs(phase - 0.5));
    } else if constexpr (kWave == Wave::Square) {
      return (phase < 0.5 ? 1.0F : -1.0F) + PolyBlep(phase, step) -
             PolyBlep(phase < 0.5 ? phase + 0.5 : phase - 0.5, step);
    } else {
      return static_cast<float>(2.0 * phase - 1.0) - PolyBlep(phase, step);
    }
  }

  // Everything of a note but where, how loud and to which side it plays.
  struct VoiceKey {
    Wave wave;
    double freq, glideTo, length;
    float attack, decay, lowpass, highpass;
    auto operator<=>(const VoiceKey&) const = default;
  };

  std::vector<float> left_;
  std::vector<float> right_;
  bool loops_ = false;
  std::map<VoiceKey, std::vector<float>> voices_;
  std::vector<float> scratch_; // the latest noise burst, its memory reused
};

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A struck bell: a few inharmonic partials, the higher ones dying sooner.
void AddBell(Mix& mix, NoiseSource& noise, double start, double freq, double length, float gain, float pan) {
  constexpr std::array<std::array<float, 3>, 3> kPartials{
      {{1.0F, 1.0F, 1.0F}, {2.76F, 0.35F, 0.4F}, {5.4F, 0.15F, 0.2F}}};
  for (const auto& [ratio, share, life] : kPartials) {
    mix.Add({.start = start,
             .length = length,
             .freq = freq * ratio,
             .attack = 0.002F,
             .decay = static_cast<float>(length) * 0.3F * life,
             .gain = gain * share,
             .pan = pan},
            noise);
  }
}

SynthClip Button() {
  Mix mix(0.07);
  NoiseSource noise(11);
  mix.Add({.length = 0.012, .wave = Wave::Noise, .attack = 0.0005F, .decay = 0.003F, .gain = 0.6F, .highpass = 2000},
          noise);
  mix.Add({.length = 0.06, .freq = 1800, .glideTo = 1400, .attack = 0.001F, .decay = 0.015F, .gain = 0.5F}, noise);
  mix.Add({.length = 0.05, .freq = 900, .attack = 0.001F, .decay = 0.01F, .gain = 0.3F}, noise);
  return mix.ToClip(0.6F, false);
}

// The right box handed over: the two-note rise of a coin picked up.
SynthClip Collected() {
  Mix mix(0.5);
  NoiseSource noise(12);
  mix.Add({.length = 0.08, .freq = Midi(83), .wave = Wave::Square, .decay = 0.2F, .gain = 0.25F, .lowpass = 5000},
          noise);
  mix.Add({.start = 0.075,
           .length = 0.42,
           .freq = Midi(88),
           .wave = Wave::Square,
           .decay = 0.14F,
           .gain = 0.25F,
           .lowpass = 5000},
          noise);
  mix.Add({.start = 0.075, .length = 0.42, .freq = Midi(100), .decay = 0.1F, .gain = 0.15F}, noise);
  return mix.ToClip(kEffectPeak, false);
}

// Cash counting up: quick bell pips climbing a pentatonic scale over a shimmer.
SynthClip CoinsAdded() {
  Mix mix(0.9);
  NoiseSource noise(13);
  constexpr std::array<int, 8> kPips{84, 86, 88, 91, 93, 96, 98, 100};
  for (std::size_t i = 0; i < kPips.size(); ++i) {
    AddBell(mix, noise, 0.06 * static_cast<double>(i), Midi(kPips[i]), 0.28, 0.3F, i % 2 == 0 ? -0.5F : 0.5F);
  }
  mix.Add({.length = 0.85, .wave = Wave::Noise, .attack = 0.05F, .decay = 0.25F, .gain = 0.06F, .highpass = 7000},
          noise);
  return mix.ToClip(kEffectPeak, false);
}

// The wrong box: two low, rough buzzes, the second lower.
SynthClip Wrong() {
  Mix mix(0.55);
  NoiseSource noise(14);
  constexpr std::array<std::array<double, 2>, 2> kBuzzes{{{0.0, 110.0}, {0.27, 98.0}}};
  for (const auto& [start, freq] : kBuzzes) {
    mix.Add(
        {.start = start, .length = 0.22, .freq = freq, .wave = Wave::Saw, .decay = 1.0F, .gain = 0.4F, .lowpass = 1400},
        noise);
    mix.Add({.start = start,
             .length = 0.22,
             .freq = freq * 1.06,
             .wave = Wave::Saw,
             .decay = 1.0F,
             .gain = 0.3F,
             .lowpass = 1400},
            noise);
    mix.Add({.start = start,
             .length = 0.22,
             .freq = freq / 2,
             .wave = Wave::Square,
             .decay = 1.0F,
             .gain = 0.3F,
             .lowpass = 600},
            noise);
  }
  return mix.ToClip(kEffectPeak, false);
}

// Confetti: a pop with a thump under it, then paper crackling as it falls.
SynthClip PaperBlast() {
  Mix mix(0.8);
  NoiseSource noise(15);
  mix.Add({.length = 0.06, .wave = Wave::Noise, .attack = 0.001F, .decay = 0.012F, .gain = 1.0F, .lowpass = 3500},
          noise);
  mix.Add({.length = 0.14, .freq = 180, .glideTo = 55, .attack = 0.001F, .decay = 0.04F, .gain = 0.8F}, noise);
  NoiseSource scatter(16);
  for (int i = 0; i < 28; ++i) {
    const double start = 0.04 + 0.65 * (static_cast<double>(i) / 28.0) + 0.012 * scatter.Next();
    mix.Add({.start = start,
             .length = 0.012,
             .wave = Wave::Noise,
             .attack = 0.0005F,
             .decay = 0.003F,
             .gain = 0.5F * (1.0F - static_cast<float>(i) / 32.0F),
             .pan = scatter.Between(-0.8F, 0.8F),
             .highpass = 2500},
            noise);
  }
  return mix.ToClip(kEffectPeak, false);
}

// The target page: three bell strikes rising through a fifth and an octave.
SynthClip TargetPage() {
  Mix mix(1.3);
  NoiseSource noise(17);
  constexpr std::array<int, 3> kStrikes{79, 86, 91};
  for (std::size_t i = 0; i < kStrikes.size(); ++i) {
    AddBell(mix, noise, 0.18 * static_cast<double>(i), Midi(kStrikes[i]), 1.3 - 0.18 * static_cast<double>(i), 0.35F,
            -0.3F + 0.3F * static_cast<float>(i));
  }
  return mix.ToClip(kEffectPeak, false);
}

// Level complete: a brassy major arpeggio up to a held chord and a cymbal.
SynthClip LevelComplete() {
  Mix mix(2.0);
  NoiseSource noise(18);
  auto brass = [&](double start, double length, int note, float gain, float decay) {
    mix.Add({.start = start,
             .length = length,
             .freq = Midi(note),
             .wave = Wave::Saw,
             .attack = 0.015F,
             .decay = decay,
             .gain = gain,
             .lowpass = 2600},
            noise);
  };
  constexpr std::array<int, 3> kRise{72, 76, 79};
  for (std::size_t i = 0; i < kRise.size(); ++i) brass(0.14 * static_cast<double>(i), 0.14, kRise[i], 0.35F, 0.4F);
  for (const int note : {72, 76, 79, 84}) brass(0.42, 1.55, note, note == 84 ? 0.35F : 0.2F, 0.7F);
  mix.Add({.start = 0.42,
           .length = 1.5,
           .wave = Wave::Noise,
           .attack = 0.01F,
           .decay = 0.4F,
           .gain = 0.12F,
           .highpass = 5000},
          noise);
  return mix.ToClip(kEffectPeak, false);
}

// Level failed: three sagging steps down, the last sliding away.
SynthClip LevelFail() {
  Mix mix(1.8);
  NoiseSource noise(19);
  constexpr std::array<int, 3> kSteps{67, 66, 65};
  auto horn = [&](double start, double length, double freq, double glideTo, float decay) {
    mix.Add({.start = start,
             .length = length,
             .freq = freq,
             .glideTo = glideTo,
             .wave = Wave::Saw,
             .attack = 0.02F,
             .decay = decay,
             .gain = 0.3F,
             .lowpass = 900},
            noise);
    mix.Add({.start = start,
             .length = length,
             .freq = freq,
             .glideTo = glideTo,
             .wave = Wave::Triangle,
             .attack = 0.02F,
             .decay = decay,
             .gain = 0.3F},
            noise);
  };
  for (std::size_t i = 0; i < kSteps.size(); ++i) horn(0.3 * static_cast<double>(i), 0.28, Midi(kSteps[i]), 0.0, 0.5F);
  horn(0.9, 0.9, Midi(64), Midi(57), 0.6F);
  return mix.ToClip(kEffectPeak, false);
}

// The play-area music: four bars at 140 beats a minute (a beat is a whole 18900
// frames), bass, off-beat chords, a plucked tune with an echo and a hi-hat. Every
// note ends inside the loop and the echo wraps around its end, so played in a loop
// the last sample runs into the first as if the tune went on.
SynthClip PlayArea() {
  constexpr double kBeat = 60.0 / 140.0;
  constexpr double kEcho = kBeat * 0.75;
  constexpr int kBars = 4;
  const auto frames = static_cast<std::size_t>(std::lround(kBars * 4 * kBeat * kRate));
  Mix band(frames, true);
  NoiseSource noise(20);
  struct Bar {
    int root;
    std::array<int, 3> chord;
    std::array<int, 8> melody; // eighths; 0 rests
  };
  constexpr std::array<Bar, kBars> kSong{{
      {48, {60, 64, 67}, {76, 79, 84, 79, 76, 0, 74, 76}},
      {45, {57, 60, 64}, {72, 76, 81, 76, 72, 0, 71, 72}},
      {41, {57, 60, 65}, {69, 72, 77, 72, 76, 74, 72, 69}},
      {43, {55, 59, 62}, {71, 74, 79, 77, 74, 71, 67, 74}},
  }};
  for (int bar = 0; bar < kBars; ++bar) {
    const Bar& b = kSong[static_cast<std::size_t>(bar)];
    for (int beat = 0; beat < 4; ++beat) {
      const double at = (bar * 4 + beat) * kBeat;
      band.Add({.start = at,
                .length = kBeat * 0.9,
                .freq = Midi(b.root + (beat % 2 == 0 ? 0 : 7)),
                .wave = Wave::Triangle,
                .attack = 0.005F,
                .decay = 0.25F,
                .gain = 0.5F},
               noise);
      for (const int note : b.chord) {
        band.Add({.start = at + kBeat / 2,
                  .length = kBeat * 0.3,
                  .freq = Midi(note),
                  .wave = Wave::Square,
                  .decay = 0.08F,
                  .gain = 0.06F,
                  .pan = 0.3F,
                  .lowpass = 1800},
                 noise);
      }
      for (int half = 0; half < 2; ++half) {
        band.Add({.start = at + half * kBeat / 2,
                  .length = 0.04,
                  .wave = Wave::Noise,
                  .attack = 0.001F,
                  .decay = 0.012F,
                  .gain = half == 0 ? 0.08F : 0.14F,
                  .pan = -0.4F,
                  .highpass = 7000},
                 noise);
        const int note = b.melody[static_cast<std::size_t>(beat * 2 + half)];
        if (note == 0) continue;
        const double start = at + half * kBeat / 2;
        const Note pluck{.length = kBeat * 0.48, .freq = Midi(note), .wave = Wave::Triangle, .decay = 0.12F};
        const Note shine{.length = kBeat * 0.48, .freq = Midi(note + 12), .decay = 0.06F};
        // Each note again three quarters of a beat later, softer and to one side
        // then the other: an echo, wrapping round the loop's end like the rest.
        const float side = half == 0 ? -0.35F : 0.35F;
        for (const auto& [when, gain, pan] : {std::tuple{start, 1.0F, 0.0F}, std::tuple{start + kEcho, 0.4F, side}}) {
          band.Place(band.Voice(pluck, noise), when, 0.3F * gain, pan);
          band.Place(band.Voice(shine, noise), when, 0.08F * gain, pan);
        }
      }
    }
  }
  return band.ToClip(kMusicPeak, true);
}

SynthClip Blip() {
  Mix mix(0.08);
  NoiseSource noise(21);
  mix.Add({.length = 0.08, .freq = 660, .attack = 0.003F, .decay = 0.03F, .gain = 0.5F}, noise);
  return mix.ToClip(0.5F, false);
}

struct Maker {
  std::string_view name;
  SynthClip (*make)();
};

constexpr std::array<Maker, 9> kMakers{{
    {"button", Button},
    {"target_page", TargetPage},
    {"collected", Collected},
    {"wrong", Wrong},
    {"coins_added", CoinsAdded},
    {"paper_blast", PaperBlast},
    {"level_complete", LevelComplete},
    {"level_fail", LevelFail},
    {"play_area", PlayArea},
}};

constexpr std::array<std::string_view, kMakers.size()> kNames = [] {
  std::array<std::string_view, kMakers.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kMakers[i].name;
  return names;
}();

} // namespace

std::span<const std::string_view> SynthClipNames() { return kNames; }

SynthClip SynthesizeClip(std::string_view name) {
  for (const Maker& maker : kMakers) {
    if (maker.name == name) return maker.make();
  }
  log::Error(fmt::format("audio: no sound is made for the clip '{}'; it plays a short blip", name));
  return Blip();
}

} // namespace engine::audio
