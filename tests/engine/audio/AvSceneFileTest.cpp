/*
 * Loads short JSON scene texts through the content reader and builder, then checks the audio and
 * UI components that come out. One text covers the good path from fields in the file to a button
 * click that runs a component's method. The others hold a mistake and check that it is logged once
 * the scene is built, before anything uses the component.
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "engine/audio/AudioSource.h"
#include "engine/content/SceneBuilder.h"
#include "engine/content/SceneReader.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "tests/engine/audio/AvFixture.h"

namespace engine::testing {

// The scene texts name component types by string, so Till is registered here for "type": "Till" to
// be found.
ENGINE_REGISTER_COMPONENT(Till);

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class AvSceneFiles : public AvTest {
protected:
  // Reads and builds a scene text as a scene load does; false (with the reason logged
  // by the test) when the text does not read.
  ::testing::AssertionResult BuildScene(const char* text) {
    const content::ReadResult read = content::ReadSceneText(
        text, "Menu.json", content::FileKind::Scene, [](std::string_view name, std::string& error) -> TemplateRef {
          // The texts here use no templates, so a reference to one fails the read with its name in
          // the reason.
          error = "no template '" + std::string(name) + "' in this test";
          return nullptr;
        });
    // Nothing is built from a text that does not read; the reader's reason becomes the assertion's
    // message.
    if (read.document == nullptr) return ::testing::AssertionFailure() << read.error;
    content::Build(world, *read.document);
    return ::testing::AssertionSuccess();
  }

  // The caller picks the component type because one object can hold several: "Menu" carries a
  // source and a rect. The reference is mutable so that a test can change a field afterwards.
  template <class T>
  T& On(const char* name) const {
    SceneObject* object = world.Find(name);
    EXPECT_NE(object, nullptr) << name;
    T* component = object != nullptr ? object->GetComponent<T>() : nullptr;
    EXPECT_NE(component, nullptr) << name;
    return *component;
  }
};

// The button's "#menu" refers to the object's "id", not to its name "Menu".
constexpr const char* kMenu = R"({
  "objects": [
    { "name": "Menu", "id": "menu",
      "components": [
        { "type": "Till" },
        { "type": "AudioSource", "fields": { "Clip": "theme", "Loop": true, "Volume": 0.6 } },
        { "type": "UIRect", "fields": { "Anchor": [0.5, 1, 0], "Offset": [0, -40, 0], "Size": [900, 300, 0],
                                        "Pivot": [0.5, 1, 0] } }
      ],
      "children": [
        { "name": "Title", "components": [
            { "type": "UIText", "fields": { "Text": "Shoe Shop", "FontSize": 48, "Color": [1, 0.8, 0.2] } } ] },
        { "name": "Patience", "components": [
            { "type": "UIImage", "fields": { "Sprite": "bar", "Color": [0, 1, 0], "FillAmount": 0.25 } } ] },
        { "name": "OpenButton", "components": [
            { "type": "UIButton", "fields": { "Target": {"ref": "#menu"}, "Method": "Open", "Interactable": false } } ] }
      ] }
  ]
})";

TEST_F(AvSceneFiles, ASceneWithEveryAudioAndUIElementLoadsWithItsFields) {
  ASSERT_TRUE(BuildScene(kMenu));
  EXPECT_THAT(log.Lines(), IsEmpty());

  const auto& source = On<AudioSource>("Menu");
  EXPECT_EQ(source.Clip, "theme");
  EXPECT_TRUE(source.Loop);
  EXPECT_FLOAT_EQ(source.Volume, 0.6F);
  EXPECT_FALSE(source.IsPlaying()) << "a source plays when asked, not at load";

  const auto& rect = On<UIRect>("Menu");
  EXPECT_TRUE(Near(rect.Anchor, {0.5F, 1, 0}));
  EXPECT_TRUE(Near(rect.Offset, {0, -40, 0}));
  EXPECT_TRUE(Near(rect.Size, {900, 300, 0}));
  EXPECT_TRUE(Near(rect.Pivot, {0.5F, 1, 0}));

  const auto& title = On<UIText>("Title");
  EXPECT_EQ(title.GetText(), "Shoe Shop");
  EXPECT_FLOAT_EQ(title.FontSize, 48.0F);
  EXPECT_TRUE(Near(title.Color, {1, 0.8F, 0.2F}));

  const auto& image = On<UIImage>("Patience");
  EXPECT_EQ(image.Sprite, "bar");
  EXPECT_TRUE(Near(image.Color, {0, 1, 0}));
  EXPECT_FLOAT_EQ(image.FillAmount, 0.25F);

  auto& button = On<UIButton>("OpenButton");
  // The reference written in the file must resolve to the built object itself.
  EXPECT_EQ(button.Target.Get(), world.Find("Menu"));
  EXPECT_EQ(button.Method, "Open");
  EXPECT_FALSE(button.Interactable);

  button.Click();
  EXPECT_THAT(Journal(), IsEmpty()) << "the file made it not interactable";
  // With the flag on, the same button reaches Till::Open, which writes the object's name and
  // ":open". This shows that the flag alone held back the first click.
  button.Interactable = true;
  button.Click();
  EXPECT_THAT(Journal(), ElementsAre("Menu:open"));
}

TEST_F(AvSceneFiles, ADesignersTypoInAButtonMethodShowsAtLoad) {
  ASSERT_TRUE(BuildScene(R"({ "objects": [
    { "name": "Menu", "id": "menu", "components": [ { "type": "Till" } ] },
    { "name": "Start", "components": [ { "type": "UIButton", "fields": { "Target": {"ref": "#menu"}, "Method": "Opn" } } ] }
  ] })"));
  // No click happens in this test: the missing method is reported by loading alone.
  EXPECT_THAT(log.Texts(), ElementsAre("ui: button 'Start': no component of 'Menu' has a method 'Opn()'"));
}

TEST_F(AvSceneFiles, AFillAmountOutOfRangeInTheFileIsLoggedAndClamped) {
  ASSERT_TRUE(BuildScene(R"({ "objects": [
    { "name": "Timer", "components": [ { "type": "UIImage", "fields": { "FillAmount": 1.5 } } ] }
  ] })"));
  // The field itself holds the clamped value, 1 in place of 1.5, so code that reads it later never
  // sees the number from the file.
  EXPECT_EQ(On<UIImage>("Timer").FillAmount, 1.0F);
  EXPECT_THAT(log.Texts(), ElementsAre("ui: image 'Timer' has FillAmount 1.5 outside [0, 1]; using 1"));
}

} // namespace
} // namespace engine::testing
