/*
 * Checks a frame's dimensions against its byte count before stb_image_write encodes it, so the
 * encoder cannot read past the end of the vector.
 */
#include "engine/platform/desktop/Screenshot.h"

#include <fmt/format.h>
#include <stb_image_write.h>

namespace engine::desktop {

bool WritePng(const std::filesystem::path& file, glm::ivec2 size, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
  if (size.x <= 0 || size.y <= 0) {
    error = fmt::format("screenshot: '{}': a picture of {}x{} pixels has nothing in it", file.string(), size.x, size.y);
    return false;
  }
  // Each side is widened before multiplying, so the product is not computed in int; 2x3 pixels
  // need 24 bytes.
  const std::size_t expected = static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4U;
  if (rgba.size() != expected) {
    error = fmt::format("screenshot: '{}': {} bytes of pixels for {}x{} RGBA, which needs {}", file.string(),
                        rgba.size(), size.x, size.y, expected);
    return false;
  }
  // Rows are packed, so the stride is four bytes a pixel.
  if (stbi_write_png(file.string().c_str(), size.x, size.y, 4, rgba.data(), size.x * 4) == 0) {
    error = fmt::format("screenshot: cannot write '{}'", file.string());
    return false;
  }
  return true;
}

} // namespace engine::desktop
