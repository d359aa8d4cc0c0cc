#pragma once
// AudioSource: plays one named clip from its object.
//
// Set Clip (and Loop, Volume) in the scene, then call Play() and Stop() from game
// code, a UI button or a delayed call. Headless, a clip has no known length, so it
// plays until it is stopped, looped or not; a device back end ends a clip that does
// not loop by itself later. Deactivation and removal stop the source, and so does
// the end of its world: no sound outlives the object it comes from.
//
// Requests go to the current AudioBackend (AudioBackend.h).

#include <string>

#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
  static void Describe(TypeBuilder<AudioSource>& type) {
    type.Name("AudioSource");
    type.Field<&AudioSource::Clip>("Clip");
    type.Field<&AudioSource::Loop>("Loop");
    type.Field<&AudioSource::Volume>("Volume");
    type.Method<&AudioSource::Play>("Play");
    type.Method<&AudioSource::Stop>("Stop");
  }

  AudioSource() = default;
  ~AudioSource() override;

  // Starts the clip from its beginning, also when it already plays. A source that
  // is disabled, on an object not active in the scene, or without a clip logs why
  // and stays as it was.
  void Play();
  // Does nothing when the source is not playing.
  void Stop();
  bool IsPlaying() const { return playing_; }

  // What a device should play at: Volume clamped to [0, 1], times the listener volume.
  float EffectiveVolume() const;

  void OnDeactivate() override;

  std::string Clip;    // the clip's name, as the content has it
  bool Loop = false;   // for device back ends; headless, every clip plays until stopped
  float Volume = 1.0F; // [Limit: 0..1] the clip's share of the listener volume

private:
  bool playing_ = false;
};

} // namespace engine
