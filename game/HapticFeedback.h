#pragma once
// HapticFeedback: the haptics front of the game, one request per kind. Every
// request passes the game's own gate, which drops it while the haptics switch
// (GameManager::Haptics) is 0; the switch is read at each request, so a change
// counts from the next one.

#include "engine/core/Component.h"
#include "engine/haptics/Haptics.h"

namespace game {

class HapticFeedback : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<HapticFeedback>& type);

  void Selection() { Dispatch(engine::HapticKind::Selection); }
  void Success() { Dispatch(engine::HapticKind::Success); }
  void Warning() { Dispatch(engine::HapticKind::Warning); }
  void Failure() { Dispatch(engine::HapticKind::Failure); }
  void LightImpact() { Dispatch(engine::HapticKind::LightImpact); }
  void MediumImpact() { Dispatch(engine::HapticKind::MediumImpact); }
  void HeavyImpact() { Dispatch(engine::HapticKind::HeavyImpact); }

  // The gate, then engine::haptics::Play: plays `kind` unless haptics are off;
  // a kind outside the seven plays nothing.
  static void Dispatch(engine::HapticKind kind);
};

// A request through GameManager::Instance->VibrationManager, as callers make
// them; a scene without a game manager or front gets no feedback.
void RequestHaptic(engine::HapticKind kind);

} // namespace game
