/*
 * Switches page objects on and off and keeps the clock and GameManager's static flags in step with
 * them. Ordinary switches call HideAllPages and then SetPage, while pausing touches only the pause
 * page. A result request sets its flag at once and shows its page later through a delayed call:
 * ShowLevelCompletePage leads through ShowLC_Page to ShowLC after 6 seconds, ShowLevelFailPage to
 * ShowLF_Page after 4.
 */
#include "ui/UIManager.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "game/GameManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(UIManager);

namespace {
// These are indexes into AllPages, so the scene's list has to keep this order.
enum Page : std::size_t { kIngame = 0, kTarget = 1, kLevelComplete = 2, kLevelFail = 3, kPause = 4 };
} // namespace

void UIManager::Describe(engine::TypeBuilder<UIManager>& type) {
  type.Name("UIManager");
  type.Field<&UIManager::AllPages>("AllPages");
  type.Method<&UIManager::HideAllPages>("HideAllPages");
  type.Method<&UIManager::ShowIngamePage>("ShowIngamePage");
  type.Method<&UIManager::ShowTargetPage>("ShowTargetPage");
  type.Method<&UIManager::ShowPausePage>("ShowPausePage");
  type.Method<&UIManager::HidePausePage>("HidePausePage");
  type.Method<&UIManager::ShowLevelCompletePage>("ShowLevelCompletePage");
  type.Method<&UIManager::ShowLevelFailPage>("ShowLevelFailPage");
  type.Method<&UIManager::ShowLC_Page>("ShowLC_Page");
  // CallLater reaches ShowLC and ShowLF_Page through their registered names; a rename has to
  // change the string in both places.
  type.Method<&UIManager::ShowLC>("ShowLC");
  type.Method<&UIManager::ShowLF_Page>("ShowLF_Page");
  type.Statics([] { Instance = nullptr; });
}

void UIManager::OnCreate() {
  Instance = this;
  HideAllPages();
}

void UIManager::SetPage(std::size_t index, bool active) {
  // An index past the end and an unset entry both become null here, so one error covers them.
  engine::SceneObject* page = index < AllPages.size() ? AllPages[index].Get() : nullptr;
  if (page == nullptr) {
    engine::log::Error(fmt::format("pages: page {} is not set in AllPages", index));
    return;
  }
  page->SetActive(active);
}

// Hiding the pause page by a page switch ends the pause with it: a result page
// that comes due in the frame of a pause press would otherwise leave game time
// stopped with no page left to start it, freezing the count-up and, through a
// reload, the next level's timer and arrivals.
void UIManager::HideAllPages() {
  for (const auto& page : AllPages)
    if (engine::SceneObject* p = page.Get()) p->SetActive(false);
  GetWorld().GetClock().SetTimeScale(1.0F);
}

void UIManager::ShowIngamePage() {
  GameManager::GameRunning = true;
  HideAllPages();
  SetPage(kIngame, true);
}

void UIManager::ShowTargetPage() {
  HideAllPages();
  SetPage(kTarget, true);
}

void UIManager::ShowPausePage() {
  GetWorld().GetClock().SetTimeScale(0.0F);
  // HideAllPages is not used here: it would take the HUD away and set the time scale back to 1.
  SetPage(kPause, true);
  GameManager::GameRunning = false;
}

void UIManager::HidePausePage() {
  GetWorld().GetClock().SetTimeScale(1.0F);
  SetPage(kPause, false);
  GameManager::GameRunning = true;
}

void UIManager::ShowLevelCompletePage() {
  // The first result wins. A fail request that arrives during the 6 seconds after a win returns
  // here, and so does a second win, which would otherwise schedule the page twice.
  if (GameManager::LevelCompletedBool || GameManager::LevelFailedBool) return;
  GameManager::GameRunning = false;
  GameManager::LevelCompletedBool = true;
  ShowLC_Page();
}

void UIManager::ShowLC_Page() {
  if (GameManager* manager = GameManager::Instance.Get()) StartSequence(manager->ShowConfiteEffect());
  // The wait counts from this call, alongside the effect started above. It runs on game time, so a
  // pause lengthens it.
  CallLater("ShowLC", 6.0F);
}

void UIManager::ShowLevelFailPage() {
  if (GameManager::LevelCompletedBool || GameManager::LevelFailedBool) return;
  GameManager::GameRunning = false;
  GameManager::LevelFailedBool = true;
  CallLater("ShowLF_Page", 4.0F);
}

void UIManager::ShowLC() {
  engine::log::Info("pages: level complete");
  HideAllPages();
  SetPage(kLevelComplete, true);
}

void UIManager::ShowLF_Page() {
  engine::log::Info("pages: level failed");
  HideAllPages();
  SetPage(kLevelFail, true);
}

} // namespace game
