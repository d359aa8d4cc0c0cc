/*
 * Registers the nine audio sources and their play and stop methods with the engine by name; the
 * methods themselves are inline in the header. There, OnCreate stores the manager in Instance, so
 * a second manager would take the first one's place. The hook registered at the end of Describe
 * empties Instance again.
 */
#include "game/SoundManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SoundManager);

void SoundManager::Describe(engine::TypeBuilder<SoundManager>& type) {
  type.Name("SoundManager");
  type.Field<&SoundManager::LevelComplete>("LevelComplete");
  type.Field<&SoundManager::LevelFail>("LevelFail");
  type.Field<&SoundManager::PlayArea>("PlayArea");
  type.Field<&SoundManager::ButtonSound>("ButtonSound");
  type.Field<&SoundManager::TargetPageSound>("TargetPageSound");
  type.Field<&SoundManager::Collected>("Collected");
  type.Field<&SoundManager::Wrong>("Wrong");
  type.Field<&SoundManager::CoinsAdded>("CoinsAdded");
  type.Field<&SoundManager::PaperBlast>("PaperBlast");
  type.Method<&SoundManager::ButtonSound_play>("ButtonSound_play");
  type.Method<&SoundManager::TargetPageSound_play>("TargetPageSound_play");
  type.Method<&SoundManager::LevelComplete_play>("LevelComplete_play");
  type.Method<&SoundManager::LevelFail_play>("LevelFail_play");
  type.Method<&SoundManager::PlayArea_play>("PlayArea_play");
  type.Method<&SoundManager::PlayArea_Stop>("PlayArea_Stop");
  type.Method<&SoundManager::Collected_Play>("Collected_Play");
  type.Method<&SoundManager::Wrong_Play>("Wrong_Play");
  type.Method<&SoundManager::CoinsAdded_Play>("CoinsAdded_Play");
  type.Method<&SoundManager::PaperBlast_Play>("PaperBlast_Play");
  // Instance is static and belongs to no single manager object, so it needs a reset of its own.
  type.Statics([] { Instance = nullptr; });
}

} // namespace game
