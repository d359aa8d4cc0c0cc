// The font atlas on the CPU: what it keeps baked as texts change size frame
// after frame, as entrance tweens and a high-density screen make them do.

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/platform/desktop/FontAtlas.h"

namespace {

using engine::desktop::FontAtlas;

class FontAtlasTest : public ::testing::Test {
protected:
  FontAtlasTest() {
    std::string error;
    loaded_ = font_.Load(SHOE_FONT_FILE, error);
  }

  // The quads of `text` at `pixels`, and whether any came out.
  std::vector<FontAtlas::Quad> Lay(const std::string& text, float pixels) {
    std::vector<FontAtlas::Quad> quads;
    font_.Layout(text, pixels, quads);
    return quads;
  }

  engine::CaptureSink log_;
  FontAtlas font_;
  bool loaded_ = false;
};

// Four HUD texts at fixed sizes and one whose size sweeps from small to large
// and back, as an entrance tween scales it, on a screen of two pixels a point:
// every frame draws every text, the atlas keeps only what recent frames asked
// for, and it is rebuilt now and then, not every other frame.
TEST_F(FontAtlasTest, ATextChangingSizeEveryFrameIsAlwaysDrawnAndTheAtlasStaysBounded) {
  ASSERT_TRUE(loaded_);
  const std::vector<float> hud{36.0F, 48.0F, 72.0F, 96.0F};
  std::vector<float> sweep;
  for (int round = 0; round < 2; ++round)
    for (int pixels = 12; pixels <= 160; pixels += 2)
      sweep.push_back(static_cast<float>(round == 0 ? pixels : 172 - pixels));
  const std::uint64_t loaded = font_.Rebuilds();
  for (std::size_t frame = 0; frame < sweep.size(); ++frame) {
    font_.BeginFrame();
    for (float pixels : hud) EXPECT_FALSE(Lay("Level 10", pixels).empty()) << pixels << " px, frame " << frame;
    EXPECT_FALSE(Lay("Perfect!", sweep[frame]).empty()) << sweep[frame] << " px, frame " << frame;
  }
  EXPECT_LE(font_.SizesBaked(), 40);
  EXPECT_LE(font_.Rebuilds() - loaded, sweep.size() / 5);
  EXPECT_TRUE(log_.Lines().empty()) << log_.Texts().front();
}

// A frame that asks for more than the tallest atlas holds: the sizes that do
// not fit are said once each and not drawn, the others are, and later frames
// asking for the same do not rebuild the atlas to try once more.
TEST_F(FontAtlasTest, ASizeThatCannotFitIsSaidOnceAndNotTriedAgainEveryFrame) {
  ASSERT_TRUE(loaded_);
  const auto frame = [this] {
    font_.BeginFrame();
    std::vector<int> refused;
    for (int pixels = 256; pixels >= 160; pixels -= 16)
      if (Lay("Shoe", static_cast<float>(pixels)).empty()) refused.push_back(pixels);
    return refused;
  };
  const std::vector<int> refused = frame();
  ASSERT_FALSE(refused.empty());
  ASSERT_LT(refused.size(), 7U) << "some sizes fit";
  const std::uint64_t rebuilds = font_.Rebuilds();
  EXPECT_EQ(frame(), refused);
  EXPECT_EQ(frame(), refused);
  EXPECT_EQ(font_.Rebuilds(), rebuilds);
  std::vector<std::string> said;
  for (int pixels : refused)
    said.push_back(fmt::format("font: no room in the atlas for text of {} px; it is not drawn", pixels));
  EXPECT_EQ(log_.Texts(), said);
}

} // namespace
