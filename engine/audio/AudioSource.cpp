#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Listener.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioSource);

// The world ends without lifecycle steps; a device must still hear that the
// source is gone, or it keeps playing for an object that no longer exists.
AudioSource::~AudioSource() { Stop(); }

void AudioSource::Play() {
  if (!Enabled() || !Object().ActiveInScene()) {
    log::Error(fmt::format("audio: '{}' cannot play '{}': the source is not active", Object().Name(), Clip));
    return;
  }
  if (Clip.empty()) {
    log::Error(fmt::format("audio: '{}' has no clip to play", Object().Name()));
    return;
  }
  playing_ = true;
  CurrentAudioBackend().OnPlay(*this);
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  CurrentAudioBackend().OnStop(*this);
}

float AudioSource::EffectiveVolume() const {
  const float own = std::isnan(Volume) ? 0.0F : std::clamp(Volume, 0.0F, 1.0F);
  return own * audio::ListenerVolume();
}

void AudioSource::OnDeactivate() { Stop(); }

} // namespace engine
