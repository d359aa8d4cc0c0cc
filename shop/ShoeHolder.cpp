/*
 * Turns a 1-based shoe index into a child of a holder object and switches that child on or off.
 * Show and Hide go through Model, which checks the range before it calls Child and passes a failed
 * lookup to ReportOnce. HideAll and ShownIndex count over the children themselves, so they need no
 * range check. The set behind Reported is shared by all callers and grows until ForgetReported
 * empties it.
 */
#include "shop/ShoeHolder.h"

#include <set>
#include <string>
#include <tuple>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace game::shoe_holder {

namespace {

// Who, holder name, index: one line for each, for the run.
std::set<std::tuple<std::string, std::string, std::int32_t>>& Reported() {
  static std::set<std::tuple<std::string, std::string, std::int32_t>> reported;
  return reported;
}

void ReportOnce(std::string_view who, const engine::SceneObject* holder, std::int32_t index) {
  // A missing holder is one fault whatever the index asked for.
  std::string holderName = holder != nullptr ? holder->Name() : std::string();
  // A triple that is already in the set makes emplace report false, which ends the call without a
  // line. A null holder stores index 0, so one caller asking for shoe 2 and then shoe 5 logs once.
  if (!Reported().emplace(std::string(who), holderName, holder != nullptr ? index : 0).second) return;
  if (holder == nullptr) {
    engine::log::Error("shop: " + std::string(who) + " is not set; skipped");
    return;
  }
  engine::log::Error("shop: " + std::string(who) + " '" + holderName + "' has no model for shoe " +
                     std::to_string(index) + " (" + std::to_string(holder->ChildCount()) + " models); skipped");
}

} // namespace

engine::SceneObject* Model(engine::SceneObject* holder, std::int32_t index, std::string_view who) {
  // The lower bound matters as much as the upper: 0 would pass the upper test and then wrap to a
  // huge child number in the subtraction below.
  if (holder == nullptr || index < 1 || static_cast<std::size_t>(index) > holder->ChildCount()) {
    ReportOnce(who, holder, index);
    return nullptr;
  }
  return &holder->Child(static_cast<std::size_t>(index) - 1);
}

void Show(engine::SceneObject* holder, std::int32_t index, std::string_view who) {
  if (engine::SceneObject* model = Model(holder, index, who)) model->SetActive(true);
}

void Hide(engine::SceneObject* holder, std::int32_t index, std::string_view who) {
  if (engine::SceneObject* model = Model(holder, index, who)) model->SetActive(false);
}

void HideAll(engine::SceneObject* holder, std::string_view who) {
  if (holder == nullptr) {
    ReportOnce(who, holder, 0);
    return;
  }
  for (std::size_t i = 0; i < holder->ChildCount(); ++i) holder->Child(i).SetActive(false);
}

std::int32_t ShownIndex(const engine::SceneObject* holder) {
  if (holder == nullptr) return 0;
  for (std::size_t i = 0; i < holder->ChildCount(); ++i)
    if (holder->Child(i).ActiveSelf()) return static_cast<std::int32_t>(i) + 1;
  return 0;
}

void ForgetReported() { Reported().clear(); }

} // namespace game::shoe_holder
