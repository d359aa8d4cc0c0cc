/*
 * Plays a fixed chain of steps. OnStart starts the walk, the end of the walk calls
 * TweenCompleted_1, and that queues ShowNow and PlayNow side by side. Each step looks up its own
 * handles when it runs, so one missing reference does not stop the later steps. The start time is
 * kept for the log lines alone.
 */
#include "presentation/ConceptVideo.h"

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"
#include "engine/tween/Tweener.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ConceptVideo);

void ConceptVideo::Describe(engine::TypeBuilder<ConceptVideo>& type) {
  type.Name("ConceptVideo");
  type.Field<&ConceptVideo::Player>("Player");
  type.Field<&ConceptVideo::Customer>("Customer");
  type.Field<&ConceptVideo::Reception>("Reception");
  type.Field<&ConceptVideo::MoveCustomerPos>("MoveCustomerPos");
  type.Field<&ConceptVideo::HideShoes>("HideShoes");
  type.Field<&ConceptVideo::ShowShoes>("ShowShoes");
  // These three names are the strings passed to CallLater and onComplete below, so a rename must
  // change both places.
  type.Method<&ConceptVideo::TweenCompleted_1>("TweenCompleted_1");
  type.Method<&ConceptVideo::ShowNow>("ShowNow");
  type.Method<&ConceptVideo::PlayNow>("PlayNow");
}

void ConceptVideo::Missing(const char* field, const char* consequence) const {
  engine::log::Error(fmt::format("promo: ConceptVideo on '{}' has no {}; {}", Object().Name(), field, consequence));
}

void ConceptVideo::Said(const char* what) const {
  engine::log::Info(fmt::format("promo: {} at {:.2f} s", what, Time().Time() - startTime_));
}

void ConceptVideo::OnStart() {
  startTime_ = Time().Time();
  engine::Animator* customer = Customer.Get();
  const engine::SceneObject* spot = MoveCustomerPos.Get();
  // The walk needs both references; when both are missing, the log names only Customer.
  if (customer == nullptr || spot == nullptr) {
    Missing(customer == nullptr ? "Customer" : "MoveCustomerPos", "no one walks, and the rest keeps its times");
    // Stands in for the tween's completion: 5 s + 2 s calls the arrival step at 7 s, as the walk
    // would have.
    CallLater("TweenCompleted_1", kWalkDelay + kWalkSeconds);
    return;
  }
  // The tween moves the customer's object, but its completion goes to this object, which has
  // TweenCompleted_1.
  Tweens().Start({.kind = engine::TweenKind::MoveTo,
                  .target = &customer->Object(),
                  .values = spot->Position(),
                  .duration = kWalkSeconds,
                  .delay = kWalkDelay,
                  .ease = engine::Ease::Linear,
                  .onComplete = "TweenCompleted_1",
                  .onCompleteTarget = &Object()});
}

void ConceptVideo::TweenCompleted_1() {
  Said("the customer has arrived");
  if (engine::Animator* customer = Customer.Get()) customer->SetInteger("Equals", 1);
  // Both delays count from the arrival and neither call waits for the other, so changing
  // kShowDelay does not shift PlayNow.
  CallLater("ShowNow", kShowDelay);
  CallLater("PlayNow", kPlayDelay);
}

void ConceptVideo::ShowNow() {
  Said("the shoe display changes");
  // The two handles are checked separately: with HideShoes missing, ShowShoes still appears.
  if (engine::SceneObject* shown = HideShoes.Get())
    shown->SetActive(false);
  else
    Missing("HideShoes", "nothing to hide at the display change");
  if (engine::SceneObject* hidden = ShowShoes.Get())
    hidden->SetActive(true);
  else
    Missing("ShowShoes", "nothing to show at the display change");
}

void ConceptVideo::PlayNow() {
  Said("the assistant and the receptionist start");
  if (engine::Animator* player = Player.Get())
    player->SetInteger("Equals", 1);
  else
    Missing("Player", "the assistant does not start");
  if (engine::Animator* reception = Reception.Get())
    reception->SetInteger("Equals", 1);
  else
    Missing("Reception", "the receptionist does not start");
}

} // namespace game
