#pragma once
// The two result pages. The complete page (page 2) raises and saves the progress
// as it shows, counts the level's cash up and offers the next level; the fail
// page (page 3) offers the same level again. Both stop the music, play their
// sound, give a haptic and report the result; their buttons reload the scene.

#include "engine/core/Component.h"
#include "engine/ui/UIText.h"

namespace game {

class LevelCompletePage : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<LevelCompletePage>& type);

  engine::Handle<engine::UIText> LevelNumber; // the level just won
  engine::Handle<engine::UIText> GainedCash;  // counted up from 0

  void OnCreate() override;
  void OnActivate() override;
  void changeMotionBlur(float newValue);
  void NextLevel();
};

class LevelFailPage : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<LevelFailPage>& type);

  void OnActivate() override;
  void SameLevel();
};

} // namespace game
