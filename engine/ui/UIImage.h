#pragma once
// UIImage: a sprite on the canvas, tinted, and filled in part for bars such as a
// customer's patience or the level's timer.
//
// FillAmount is the share of the sprite that shows, 0 (none) to 1 (all). Set it
// through SetFillAmount, which keeps it in range; a scene value out of range is
// logged and clamped when the image is created. FillMethod is how the rest is cut
// off: "Horizontal" shows the left part of the width, "Radial" a sector swept
// clockwise from the top (a dial, for a patience bar round a face); scene files
// write one of kFillMethodNames, and any other name is refused when the file is read.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class ImageFill : std::uint8_t { Horizontal, Radial };

// How scene files write each fill method, in the order of the enum.
inline constexpr std::array<std::string_view, 2> kFillMethodNames = {"Horizontal", "Radial"};

class UIImage : public Component {
public:
  static void Describe(TypeBuilder<UIImage>& type) {
    type.Name("UIImage");
    type.Field<&UIImage::Sprite>("Sprite");
    type.Field<&UIImage::Color>("Color");
    type.Field<&UIImage::FillAmount>("FillAmount");
    type.Choice<&UIImage::FillMethod, kFillMethodNames>("FillMethod");
    type.Method<&UIImage::SetFillAmount>("SetFillAmount");
  }

  // Clamped to [0, 1]; NaN becomes 0, so a bar computed from a division by zero shows empty.
  void SetFillAmount(float amount);

  void OnCreate() override;

  std::string Sprite;       // the sprite's name, as the content has it
  glm::vec3 Color{1, 1, 1}; // tint: red, green, blue in 0..1
  float FillAmount = 1.0F;  // [Limit: 0..1] read freely; write through SetFillAmount
  ImageFill FillMethod = ImageFill::Horizontal;
};

} // namespace engine
