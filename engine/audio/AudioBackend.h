#pragma once
// AudioBackend: where the audio layer's requests go. A device back end plugs in
// later; until then (and in every test) the headless one records each request.
//
//   MyDevice device;
//   engine::SetAudioBackend(&device);   // the caller keeps ownership
//   ...
//   engine::SetAudioBackend(nullptr);   // back to the headless recorder, before `device` dies
//
// Requests arrive in the order the game makes them. OnPlay for a source that is
// already playing means "start it again from the beginning": the back end replaces
// the sound it plays for that source, it does not layer a second one.

#include <string>
#include <vector>

namespace engine {

class AudioSource;

class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  // The source stays alive at least until the matching OnStop.
  virtual void OnPlay(const AudioSource& source) = 0;
  virtual void OnStop(const AudioSource& source) = 0;
  // The listener's volume in [0, 1], after every change and when this back end is installed.
  virtual void OnListenerVolume(float volume) = 0;
};

struct AudioEvent {
  enum class Kind { Play, Stop, ListenerVolume };
  Kind kind = Kind::Play;
  std::string clip;   // empty for ListenerVolume
  std::string object; // the source's object name; empty for ListenerVolume
  float volume = 0;   // the source's Volume, or the listener volume
  bool operator==(const AudioEvent&) const = default;
};

// Records every request in order, for tests and headless runs.
class HeadlessAudio final : public AudioBackend {
public:
  void OnPlay(const AudioSource& source) override;
  void OnStop(const AudioSource& source) override;
  void OnListenerVolume(float volume) override;

  const std::vector<AudioEvent>& Events() const { return events_; }
  void Clear() { events_.clear(); }

private:
  std::vector<AudioEvent> events_;
};

// nullptr restores the built-in headless back end. The new back end is told the
// current listener volume at once. Swap while nothing plays (at start-up, between
// tests): a stop goes to the back end current at that moment, not to the one that
// started the sound.
void SetAudioBackend(AudioBackend* backend);
AudioBackend& CurrentAudioBackend();

namespace audio {
// The built-in headless back end; it records only while it is the current one.
HeadlessAudio& Recorder();
} // namespace audio

} // namespace engine
