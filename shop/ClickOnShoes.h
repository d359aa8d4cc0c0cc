#pragma once
// ClickOnShoes: a shoe on the display shelf. A tap (a press that began on its
// collider, released without the pointer having left it) sends the assistant to
// take it, unless a box is carried; a refused tap sounds and buzzes like an
// accepted one.

#include <cstdint>

#include "shop/TapTarget.h"

namespace game {

class ClickOnShoes : public TapTarget {
public:
  static void Describe(engine::TypeBuilder<ClickOnShoes>& type);

  std::int32_t ShoeIndex = 0;
  bool HelpShoesClickable = false; // may be pressed while a tutorial is present

  // A ShoeIndex below 1 is logged here; that shoe's taps then start no walk.
  void OnCreate() override;

private:
  bool PressCondition() const override;
  void Released() override;
};

} // namespace game
