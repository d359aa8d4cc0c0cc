#pragma once
// Screenshot: a drawn frame (GlRenderer::ReadPixels) written as a PNG file.
//
//   std::vector<std::uint8_t> rgba;
//   if (renderer.ReadPixels(size, rgba) && !engine::desktop::WritePng("shot.png", size, rgba, error)) ...
//
// The pixels are RGBA8, top row first, exactly size.x * size.y * 4 bytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine::desktop {

// False, with `error` naming the file and what was wrong (a size that does not
// match the pixels, a folder that cannot be written), when no file was written.
bool WritePng(const std::filesystem::path& file, glm::ivec2 size, const std::vector<std::uint8_t>& rgba,
              std::string& error);

} // namespace engine::desktop
