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
// or, so that a window's first frame does not wait for the sound device (where
// no sound card answers, SDL takes about 100 ms to find that out):
//
//   audio.OpenInBackground();
//   engine::SetAudioBackend(&audio);
//   ...                  // each frame:
//   audio.Update();      // takes the device over once it is open
//
// Until it is taken over the mixer holds what it is asked: each source's play in
// order (a stop takes it back) and the listener volume, and plays them then.
//
// The device runs at 44100 Hz, stereo, 16-bit, the synthesiser's own format, so a
// clip plays from its samples as they are. Each source plays on a channel of its
// own, kept from its first play to its stop: playing it again replaces its sound,
// and two sources never cut each other off. A source plays at its Volume; the
// listener volume is the mixer's master volume, over every channel at once.
// A clip the synthesiser does not know is made (as its blip) the first time a
// source asks for it.

#include <memory>
#include <vector>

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
  // The same opening on a thread of its own; the game goes on meanwhile.
  void OpenInBackground();
  // Takes over a background opening that has ended; nothing otherwise. Only this
  // and WaitUntilOpen take over, so what is asked before either is always held.
  void Update();
  // Waits for a background opening to end and takes it over; Open's answer.
  bool WaitUntilOpen();
  // Stops every sound, frees the clips and closes the device, waiting first for
  // an opening under way. Safe to repeat.
  void Close();
  bool IsOpen() const;    // open and taken over
  bool IsOpening() const; // a background opening not yet taken over
  // True when no sound device could be opened and SDL's dummy driver took its place.
  bool OnDummyDriver() const;

  void OnPlay(const AudioSource& source) override;
  void OnStop(const AudioSource& source) override;
  void OnListenerVolume(float volume) override;

private:
  struct Device;
  struct Opening;
  bool TakeOver();

  std::unique_ptr<Device> device_;
  std::unique_ptr<Opening> opening_;
  std::vector<const AudioSource*> held_; // plays asked for while opening, in order
  float listenerVolume_ = 1.0F;
};

} // namespace engine::desktop
