/*
 * Bakes a TrueType font's glyphs into one single-channel image with stb_truetype and lays lines of
 * text out as quads into it. Layout rounds the size, has SizeOf find or bake it, then turns
 * characters into quads whose texture coordinates depend on the atlas's current height. When Pack
 * finds no room, SizeOf drops the sizes this frame has not asked for and packs the rest again,
 * which moves glyphs under quads already handed out. Load has to succeed first, since packing
 * reads the font's bytes kept in file_.
 */
#include "engine/platform/desktop/FontAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <stb_truetype.h>

#include "engine/log/Log.h"

namespace engine::desktop {
namespace {

constexpr int kFirstChar = 32;
// 224 characters, codes 32 to 255; a character's entry in a baked size is its code minus 32.
constexpr int kCharCount = 256 - kFirstChar;
constexpr int kPadding = 1; // pixels between glyphs, so filtering never bleeds a neighbour in
constexpr int kMaxHeight = 8192;

// The next character of UTF-8 text; a broken sequence reads as one '?'.
std::uint32_t NextCodepoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  // extra is how many continuation bytes the lead promises. For the bytes C3 A9 the lead leaves 3,
  // and (3 << 6) | 0x29 gives 233, an e with an acute accent.
  int extra = 0;
  std::uint32_t code = 0;
  if ((lead & 0xE0U) == 0xC0U) {
    extra = 1;
    code = lead & 0x1FU;
  } else if ((lead & 0xF0U) == 0xE0U) {
    extra = 2;
    code = lead & 0x0FU;
  } else if ((lead & 0xF8U) == 0xF0U) {
    extra = 3;
    code = lead & 0x07U;
  } else {
    return '?';
  }
  for (int i = 0; i < extra; ++i) {
    // The offending byte is left unread, so the next call starts on it and a cut sequence does not
    // swallow the character after it.
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0U) != 0x80U) return '?';
    code = (code << 6U) | (static_cast<unsigned char>(text[at++]) & 0x3FU);
  }
  return code;
}

} // namespace

struct FontAtlas::FontInfo {
  stbtt_fontinfo font{};
  stbtt_pack_context pack{};
  bool packing = false;
};

struct FontAtlas::Baked {
  int pixels = 0;
  std::uint64_t frame = 0; // the last frame that asked for it
  std::array<stbtt_packedchar, kCharCount> chars{};
};

FontAtlas::FontAtlas() : info_(std::make_unique<FontInfo>()) {}

FontAtlas::~FontAtlas() {
  if (info_->packing) stbtt_PackEnd(&info_->pack);
}

bool FontAtlas::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that did not open leaves the stream failed, and is then reported like an empty one.
  if (!in.good() && !in.eof()) bytes.clear();
  if (bytes.empty()) {
    error = "font: cannot read '" + file.string() + "'";
    return false;
  }
  // The font's table directory is 12 bytes; anything shorter, or a file whose
  // first font cannot be found, is refused before the parser reads into it.
  const int offset = bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(bytes.data(), 0) : -1;
  if (offset < 0 || stbtt_InitFont(&info_->font, bytes.data(), offset) == 0) {
    file_.clear(); // the font's info no longer points at the bytes of an earlier load
    error = "font: '" + file.string() + "' is not a TrueType font";
    return false;
  }
  file_ = std::move(bytes); // the font's info points into these bytes; moving a vector keeps its buffer
  int ascent = 0;
  int descent = 0;
  int gap = 0;
  stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent);
  descent_ = static_cast<float>(descent);
  sizes_.clear();
  refused_.clear();
  Restart(height_);
  return true;
}

// Begins an empty atlas; glyph positions baked before are void until Pack runs again. The packer
// holds the address of the pixels, so it is begun only after pixels_ has its new size.
void FontAtlas::Restart(int height) {
  if (info_->packing) stbtt_PackEnd(&info_->pack);
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  info_->packing = stbtt_PackBegin(&info_->pack, pixels_.data(), width_, height_, 0, kPadding, nullptr) != 0;
  changed_ = true;
  ++rebuilds_;
}

bool FontAtlas::Pack(Baked& size) {
  if (!info_->packing) return false;
  // STBTT_POINT_SIZE makes the size the em's, matching the scale Layout takes from
  // stbtt_ScaleForMappingEmToPixels.
  return stbtt_PackFontRange(&info_->pack, file_.data(), 0, STBTT_POINT_SIZE(static_cast<float>(size.pixels)),
                             kFirstChar, kCharCount, size.chars.data()) != 0;
}

std::size_t FontAtlas::UsedArea() const {
  std::size_t area = 0;
  for (const auto& [_, size] : sizes_)
    for (const stbtt_packedchar& glyph : size->chars)
      area += static_cast<std::size_t>(glyph.x1 - glyph.x0 + kPadding) *
              static_cast<std::size_t>(glyph.y1 - glyph.y0 + kPadding);
  return area;
}

bool FontAtlas::PackAllAt(int height) {
  Restart(height);
  bool all = true;
  for (auto& [_, size] : sizes_) all = all && Pack(*size);
  return all;
}

FontAtlas::Baked* FontAtlas::SizeOf(int pixels) {
  if (const auto found = sizes_.find(pixels); found != sizes_.end()) {
    // Marking a size on every request is what keeps it through a rebuild later in the same frame.
    found->second->frame = frame_;
    return found->second.get();
  }
  if (refused_.contains(pixels)) return nullptr;
  auto baked = std::make_unique<Baked>();
  baked->pixels = pixels;
  baked->frame = frame_;
  Baked* added = sizes_.emplace(pixels, std::move(baked)).first->second.get();
  changed_ = true;
  if (Pack(*added)) return added;
  // Out of room: keep only what this frame uses, at a height that leaves half the
  // atlas free, so a text growing frame by frame does not rebuild it every frame.
  std::erase_if(sizes_, [this](const auto& entry) { return entry.second->frame != frame_; });
  const int before = height_;
  // From 512 rows the tries are 512, 1024, 2048, 4096 and 8192. At 512 the atlas has 524288
  // pixels, so glyphs taking more than 262144 move on to the next height; at 8192 fitting is
  // enough.
  for (int height = height_; height <= kMaxHeight; height *= 2) {
    if (!PackAllAt(height)) continue;
    if (height < kMaxHeight && 2 * UsedArea() > static_cast<std::size_t>(width_) * static_cast<std::size_t>(height))
      continue;
    return added;
  }
  log::Error(fmt::format("font: no room in the atlas for text of {} px; it is not drawn", pixels));
  refused_.insert(pixels);
  sizes_.erase(pixels);
  // The failed tries left the atlas laid out around the refused size, so the surviving sizes are
  // packed again, starting from the height it had before.
  int height = before;
  while (!PackAllAt(height) && height < kMaxHeight) height *= 2;
  return nullptr;
}

FontAtlas::Line FontAtlas::Layout(std::string_view text, float pixels, std::vector<Quad>& out) {
  Line line;
  if (!Loaded() || !(pixels > 0.0F)) return line;
  const int whole = std::clamp(static_cast<int>(std::lround(pixels)), 1, kMaxPixels);
  Baked* size = SizeOf(whole);
  if (size == nullptr) return line;
  const float scale = stbtt_ScaleForMappingEmToPixels(&info_->font, static_cast<float>(whole));
  line.ascent = ascent_ * scale;
  // stb_truetype gives the descent as a negative number; Line holds it positive.
  line.descent = -descent_ * scale;
  const float u = 1.0F / static_cast<float>(width_);
  const float v = 1.0F / static_cast<float>(height_);
  float pen = 0.0F;
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t code = NextCodepoint(text, at);
    if (code < kFirstChar || code >= kFirstChar + kCharCount) code = '?';
    const stbtt_packedchar& glyph = size->chars[code - kFirstChar];
    // A space has no pixels: it adds no quad and only moves the pen.
    if (glyph.x1 > glyph.x0 && glyph.y1 > glyph.y0)
      out.push_back(Quad{{pen + glyph.xoff, glyph.yoff},
                         {pen + glyph.xoff2, glyph.yoff2},
                         {static_cast<float>(glyph.x0) * u, static_cast<float>(glyph.y0) * v},
                         {static_cast<float>(glyph.x1) * u, static_cast<float>(glyph.y1) * v}});
    pen += glyph.xadvance;
  }
  line.width = pen;
  return line;
}

bool FontAtlas::TakeChanged() {
  const bool was = changed_;
  changed_ = false;
  return was;
}

} // namespace engine::desktop
