/*
 * Keeps one process-wide volume, stored in its clamped form before the back end is told.
 */
#include "engine/audio/Listener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioBackend.h"

namespace engine::audio {
namespace {

float listenerVolume = 1.0F;

} // namespace

void SetListenerVolume(float volume) {
  // NaN fails both of clamp's comparisons and would pass through.
  listenerVolume = std::isnan(volume) ? 0.0F : std::clamp(volume, 0.0F, 1.0F);
  CurrentAudioBackend().OnListenerVolume(listenerVolume);
}

float ListenerVolume() { return listenerVolume; }

} // namespace engine::audio
