#pragma once
// UIText: a line of text on the canvas, such as a score, a timer or a label.
// Game code changes it with SetText; a renderer draws it later at the object's UIRect.

#include <string>
#include <utility>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class UIText : public Component {
public:
  static void Describe(TypeBuilder<UIText>& type) {
    type.Name("UIText");
    type.Field<&UIText::Text>("Text");
    type.Field<&UIText::FontSize>("FontSize");
    type.Field<&UIText::Color>("Color");
  }

  void SetText(std::string text) { Text = std::move(text); }
  const std::string& GetText() const { return Text; }

  std::string Text;
  float FontSize = 32.0F;   // pixels; [Limit: > 0]
  glm::vec3 Color{1, 1, 1}; // red, green, blue in 0..1
};

} // namespace engine
