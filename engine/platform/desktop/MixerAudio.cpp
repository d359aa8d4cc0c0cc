#include "engine/platform/desktop/MixerAudio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace engine::desktop {
namespace {

// About 23 ms a buffer at 44100 Hz: short enough that a tap's click is heard with
// the tap, long enough that a busy frame does not starve the device.
constexpr int kBufferFrames = 1024;
// Enough for the game's nine sources; a scene with more sources grows the set.
constexpr int kFirstChannels = 16;

int ToMixerVolume(float volume) {
  const float share = std::isnan(volume) ? 0.0F : std::clamp(volume, 0.0F, 1.0F);
  return static_cast<int>(std::lround(share * MIX_MAX_VOLUME));
}

// Opens SDL's audio and the mixer at the synthesiser's own format with no changes
// allowed, so SDL converts for a device that wants another and the clips' samples
// play as they are. On failure nothing stays open.
bool OpenMixer(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudioDevice(audio::kSynthSampleRate, AUDIO_S16SYS, audio::kSynthChannels, kBufferFrames, nullptr, 0) !=
      0) {
    why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

} // namespace

struct MixerAudio::Device {
  struct Clip {
    audio::SynthClip pcm; // the chunk plays from these samples: they live as long as it
    Mix_Chunk* chunk = nullptr;
  };

  bool dummy = false;
  std::map<std::string, Clip, std::less<>> clips;
  std::unordered_map<const AudioSource*, int> channels; // a source's channel, from its play to its stop
  std::vector<int> freeChannels;
  int channelCount = 0;

  // Made without the mixer: this runs on the opening's thread.
  void Synthesize(std::string_view name) { clips[std::string(name)].pcm = audio::SynthesizeClip(name); }

  static void Load(std::string_view name, Clip& clip) {
    clip.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.pcm.samples.data()),
                                   static_cast<Uint32>(clip.pcm.samples.size() * sizeof(std::int16_t)));
    if (clip.chunk == nullptr)
      log::Error(fmt::format("audio: the clip '{}' cannot be loaded: {}", name, Mix_GetError()));
  }

  Mix_Chunk* ChunkFor(std::string_view name) {
    if (auto found = clips.find(name); found != clips.end()) return found->second.chunk;
    Synthesize(name);
    const auto made = clips.find(name);
    Load(name, made->second);
    return made->second.chunk;
  }

  int ChannelFor(const AudioSource& source) {
    if (auto found = channels.find(&source); found != channels.end()) return found->second;
    if (freeChannels.empty()) {
      const int grown = channelCount == 0 ? kFirstChannels : channelCount * 2;
      Mix_AllocateChannels(grown);
      for (int channel = grown - 1; channel >= channelCount; --channel) freeChannels.push_back(channel);
      channelCount = grown;
    }
    const int channel = freeChannels.back();
    freeChannels.pop_back();
    channels.emplace(&source, channel);
    return channel;
  }
};

// The thread makes the clips and opens SDL's audio and the mixer, nothing more:
// it neither logs (a log sink need not be thread-safe) nor sets hints (SDL's
// are not), and the main thread makes no SDL_mixer call until it has joined it.
// What the main thread does with SDL meanwhile (video, events, the GL context)
// shares nothing with the audio subsystem's start but SDL's own locked queues.
struct MixerAudio::Opening {
  std::thread thread;
  std::atomic<bool> done{false};
  std::unique_ptr<Device> device = std::make_unique<Device>();
  bool opened = false;
  std::string why; // when not opened

  Opening() {
    thread = std::thread([this] {
      for (std::string_view name : audio::SynthClipNames()) device->Synthesize(name);
      opened = OpenMixer(why);
      // SDL frees the per-thread data (its error text) of threads it made itself,
      // and of no others: this one frees its own before it ends.
      SDL_TLSCleanup();
      done.store(true, std::memory_order_release);
    });
  }
  ~Opening() {
    if (thread.joinable()) thread.join();
  }
  Opening(const Opening&) = delete;
  Opening& operator=(const Opening&) = delete;
};

MixerAudio::MixerAudio() = default;

MixerAudio::~MixerAudio() { Close(); }

bool MixerAudio::Open() {
  OpenInBackground();
  return WaitUntilOpen();
}

void MixerAudio::OpenInBackground() {
  if (device_ || opening_) return;
  opening_ = std::make_unique<Opening>();
}

void MixerAudio::Update() {
  if (opening_ && opening_->done.load(std::memory_order_acquire)) TakeOver();
}

bool MixerAudio::WaitUntilOpen() {
  if (opening_) TakeOver();
  return device_ != nullptr;
}

bool MixerAudio::TakeOver() {
  opening_->thread.join();
  std::unique_ptr<Device> device = std::move(opening_->device);
  const bool opened = opening_->opened;
  const std::string why = opening_->why;
  opening_.reset();
  if (!opened) {
    log::Info(fmt::format("audio: no sound device ({}); SDL's dummy driver plays instead, so nothing is heard", why));
    // The override outranks an SDL_AUDIODRIVER in the environment, which may be
    // the very driver that failed.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string dummyWhy;
    const bool fellBack = OpenMixer(dummyWhy);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!fellBack) {
      log::Error(fmt::format("audio: SDL's dummy driver does not open either ({}); the game plays silent", dummyWhy));
      held_.clear();
      return false;
    }
    device->dummy = true;
  }
  device_ = std::move(device);
  for (auto& [name, clip] : device_->clips) Device::Load(name, clip);
  Mix_MasterVolume(ToMixerVolume(listenerVolume_));
  const std::vector<const AudioSource*> held = std::move(held_);
  held_.clear();
  for (const AudioSource* source : held) OnPlay(*source);
  return true;
}

void MixerAudio::Close() {
  held_.clear();
  if (opening_) {
    opening_->thread.join();
    if (opening_->opened) {
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    opening_.reset();
  }
  if (!device_) return;
  Mix_HaltChannel(-1);
  for (auto& [name, clip] : device_->clips) {
    if (clip.chunk != nullptr) Mix_FreeChunk(clip.chunk);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_.reset();
}

bool MixerAudio::IsOpen() const { return device_ != nullptr; }

bool MixerAudio::IsOpening() const { return opening_ != nullptr; }

bool MixerAudio::OnDummyDriver() const { return device_ && device_->dummy; }

void MixerAudio::OnPlay(const AudioSource& source) {
  if (opening_) {
    std::erase(held_, &source);
    held_.push_back(&source);
    return;
  }
  if (!device_) return;
  Mix_Chunk* chunk = device_->ChunkFor(source.Clip);
  if (chunk == nullptr) return;
  const int channel = device_->ChannelFor(source);
  // The source's own share only: the listener's is the master volume, applied once by the mixer.
  Mix_Volume(channel, ToMixerVolume(source.Volume));
  // Playing on the source's channel halts whatever it played there before.
  if (Mix_PlayChannel(channel, chunk, source.Loop ? -1 : 0) < 0) {
    log::Error(fmt::format("audio: '{}' cannot play '{}': {}", source.Object().Name(), source.Clip, Mix_GetError()));
  }
}

void MixerAudio::OnStop(const AudioSource& source) {
  if (opening_) std::erase(held_, &source);
  if (!device_) return;
  const auto found = device_->channels.find(&source);
  if (found == device_->channels.end()) return;
  Mix_HaltChannel(found->second);
  device_->freeChannels.push_back(found->second);
  device_->channels.erase(found);
}

void MixerAudio::OnListenerVolume(float volume) {
  listenerVolume_ = std::isnan(volume) ? 0.0F : std::clamp(volume, 0.0F, 1.0F);
  if (device_) Mix_MasterVolume(ToMixerVolume(listenerVolume_));
}

} // namespace engine::desktop
