#pragma once
// Building the renderer's OpenGL programs from their shaders' texts, with the
// driver's own words when one does not build. Needs a current context.

#include <string>
#include <string_view>

namespace engine::desktop {

// The program (an OpenGL name, never 0) made of the two shaders; on failure 0,
// nothing left behind, and `error` says which of `name`'s shaders failed, or
// that they do not link, and what the driver said.
unsigned int LinkProgram(const char* vertex, const char* fragment, std::string_view name, std::string& error);

} // namespace engine::desktop
