/*
 * Holds the process-wide pointer to the back end in use, never null because it starts at the
 * built-in recorder and returns to it.
 */
#include "engine/audio/AudioBackend.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/Listener.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace {

HeadlessAudio headlessAudio;
AudioBackend* currentBackend = &headlessAudio;

} // namespace

void HeadlessAudio::OnPlay(const AudioSource& source) {
  // The strings are copied, so an event outlives its source; Volume is logged raw, without the
  // listener's share.
  events_.push_back({AudioEvent::Kind::Play, source.Clip, source.Object().Name(), source.Volume});
}

void HeadlessAudio::OnStop(const AudioSource& source) {
  events_.push_back({AudioEvent::Kind::Stop, source.Clip, source.Object().Name(), source.Volume});
}

void HeadlessAudio::OnListenerVolume(float volume) {
  events_.push_back({AudioEvent::Kind::ListenerVolume, {}, {}, volume});
}

void SetAudioBackend(AudioBackend* backend) {
  currentBackend = backend != nullptr ? backend : &headlessAudio;
  // A new back end would otherwise not know the volume until its next change.
  currentBackend->OnListenerVolume(audio::ListenerVolume());
}

AudioBackend& CurrentAudioBackend() { return *currentBackend; }

namespace audio {
HeadlessAudio& Recorder() { return headlessAudio; }
} // namespace audio

} // namespace engine
