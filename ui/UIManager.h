#pragma once
// UIManager: switches the pages of the game's canvas — 0 the HUD, 1 the target
// page, 2 level complete, 3 level fail, 4 pause. At most one page shows at a
// time, except the pause page, which lies over the HUD. It owns the delays
// between a level's result and its page, and holds the time scale at 0 while
// the pause page is open and at 1 otherwise: every switch that hides all pages
// closes the pause too.

#include <vector>

#include "engine/core/Component.h"

namespace game {

class UIManager : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<UIManager>& type);

  std::vector<engine::Handle<engine::SceneObject>> AllPages;
  static inline engine::Handle<UIManager> Instance;

  void OnCreate() override;

  void HideAllPages();
  void ShowIngamePage();
  void ShowTargetPage();
  void ShowPausePage();
  void HidePausePage();
  // A level gets one result: a request after the first changes nothing.
  void ShowLevelCompletePage();
  void ShowLevelFailPage();
  void ShowLC_Page();
  void ShowLC();
  void ShowLF_Page();

private:
  void SetPage(std::size_t index, bool active);
};

} // namespace game
