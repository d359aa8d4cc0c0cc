#pragma once
// MixerAudio: the audio layer's requests played through SDL2_mixer, with the sounds
// the synthesiser makes (engine/audio/SoundSynth.h).
//
//   engine::desktop::MixerAudio audio;
//   if (audio.Open()) engine::SetAudioBackend(&audio);
//   ...
//   engine::SetAudioBackend(nullptr);
//   audio.Close();
//
// The device runs at 44100 Hz, stereo, 16-bit, the synthesiser's own format, so a
// clip plays from its samples as they are. Each source plays on a channel of its
// own, kept from its first play to its stop: playing it again replaces its sound,
// and two sources never cut each other off. A source plays at its Volume; the
// listener volume is the mixer's master volume, over every channel at once.
// A clip the synthesiser does not know is made (as its blip) the first time a
// source asks for it.

#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine::desktop {

class MixerAudio final : public engine::AudioBackend {
public:
  MixerAudio();
  ~MixerAudio() override; // closes if still open
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  // Opens the sound device (without one: SDL's dummy driver, said once in the log)
  // and makes the game's sounds; false only when even that fails. Install it with
  // engine::SetAudioBackend(&audio) after Open, and uninstall before Close.
  bool Open();
  // Stops every sound, frees the clips and closes the device. Safe to repeat.
  void Close();
  bool IsOpen() const;
  // True when no sound device could be opened and SDL's dummy driver took its place.
  bool OnDummyDriver() const;

  void OnPlay(const AudioSource& source) override;
  void OnStop(const AudioSource& source) override;
  void OnListenerVolume(float volume) override;

private:
  struct Device;
  std::unique_ptr<Device> device_;
  float listenerVolume_ = 1.0F;
};

} // namespace engine::desktop
