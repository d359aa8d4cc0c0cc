#pragma once
// FontAtlas: one TrueType font's glyphs baked into a single-channel atlas, at
// each pixel size asked for, so text is drawn crisp at its own size instead of
// one baked size stretched. CPU only: the renderer uploads the pixels whenever
// TakeChanged says they changed.
//
//   FontAtlas font;
//   if (!font.Load(SHOE_FONT_FILE, error)) ...
//   font.Layout("Level 1", 36.0F, quads);   // bakes 36 px on first use
//   if (font.TakeChanged()) upload(font.Pixels(), font.Width(), font.Height());
//
// A size is the font's em in pixels, as a font size is everywhere else, so a
// capital stands about 0.73 of it. Sizes are whole pixels (a fractional one
// rounds), from 1 to kMaxPixels. Texts that grow or shrink on screen ask for a
// new size nearly every frame, so the atlas cannot keep all it ever baked: when
// a new size does not fit, the sizes not asked for since the last BeginFrame are
// dropped and the rest baked again, in an atlas grown tall enough to leave half
// of it free for the sizes to come (8192 rows at most). A size that cannot fit
// even then is said once and not drawn. Each rebuild moves glyphs, so the quads
// laid out before it are stale; Rebuilds counts them. Characters are Latin-1
// (text is UTF-8); any other one is drawn as '?'.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace engine::desktop {

class FontAtlas {
public:
  static constexpr int kMaxPixels = 256;

  struct Quad {
    glm::vec2 min{0.0F}; // pixels from the pen's start on the baseline, y down
    glm::vec2 max{0.0F};
    glm::vec2 uvMin{0.0F};
    glm::vec2 uvMax{0.0F};
  };
  struct Line {
    float width = 0.0F;   // pixels, from the pen's start to its end
    float ascent = 0.0F;  // pixels above the baseline
    float descent = 0.0F; // pixels below it (positive)
  };

  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  bool Load(const std::filesystem::path& file, std::string& error);
  bool Loaded() const { return !file_.empty(); }

  // Starts a frame: the sizes laid out from here on are the ones a rebuild keeps.
  void BeginFrame() { ++frame_; }

  // Appends one quad per drawn glyph of `text` (one line) at `pixels`, and returns
  // the line's measures. [Limit: pixels > 0]
  Line Layout(std::string_view text, float pixels, std::vector<Quad>& out);

  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Whether the pixels changed since the last call.
  bool TakeChanged();
  // How many times the glyphs have moved: quads laid out before a change of
  // this count point at the wrong pixels.
  std::uint64_t Rebuilds() const { return rebuilds_; }
  int SizesBaked() const { return static_cast<int>(sizes_.size()); }

private:
  struct Baked;
  Baked* SizeOf(int pixels);
  bool Pack(Baked& size);
  void Restart(int height);
  bool PackAllAt(int height);
  std::size_t UsedArea() const; // pixels the baked glyphs take, padding included

  std::vector<unsigned char> file_;
  std::vector<std::uint8_t> pixels_;
  int width_ = 1024;
  int height_ = 512;
  bool changed_ = false;
  std::uint64_t rebuilds_ = 0;
  std::uint64_t frame_ = 0;
  std::map<int, std::unique_ptr<Baked>> sizes_;
  std::set<int> refused_; // sizes a frame could not fit even at the tallest atlas
  float ascent_ = 0.0F;   // font units
  float descent_ = 0.0F;
  struct FontInfo;
  std::unique_ptr<FontInfo> info_;
};

} // namespace engine::desktop
