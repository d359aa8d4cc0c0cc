#pragma once
// SoundManager: the game's nine audio sources, one per kind of event. Parts play
// or stop them through Instance. The sound switch does not touch them: it sets
// the global listener volume.

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace game {

class SoundManager : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<SoundManager>& type);
  static inline engine::Handle<SoundManager> Instance;

  engine::Handle<engine::AudioSource> LevelComplete;
  engine::Handle<engine::AudioSource> LevelFail;
  engine::Handle<engine::AudioSource> PlayArea; // the play-area music
  engine::Handle<engine::AudioSource> ButtonSound;
  engine::Handle<engine::AudioSource> TargetPageSound;
  engine::Handle<engine::AudioSource> Collected;
  engine::Handle<engine::AudioSource> Wrong;
  engine::Handle<engine::AudioSource> CoinsAdded;
  engine::Handle<engine::AudioSource> PaperBlast;

  void OnCreate() override { Instance = this; }

  void ButtonSound_play() { Play(ButtonSound); }
  void TargetPageSound_play() { Play(TargetPageSound); }
  void LevelComplete_play() { Play(LevelComplete); }
  void LevelFail_play() { Play(LevelFail); }
  void PlayArea_play() { Play(PlayArea); }
  void PlayArea_Stop() {
    if (engine::AudioSource* source = PlayArea.Get()) source->Stop();
  }
  void Collected_Play() { Play(Collected); }
  void Wrong_Play() { Play(Wrong); }
  void CoinsAdded_Play() { Play(CoinsAdded); }
  void PaperBlast_Play() { Play(PaperBlast); }

  // Plays a source from the start; a source the scene did not set is skipped.
  static void Play(const engine::Handle<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.Get()) s->Play();
  }
};

} // namespace game
