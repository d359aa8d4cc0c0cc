/*
 * Compiles a vertex and a fragment shader and links them into one OpenGL program, handing back the
 * driver's log through error when a step fails. LinkProgram stops at the first failure and deletes
 * what it had made before returning 0.
 */
#include "engine/platform/desktop/GlProgram.h"

#include <array>

#include <epoxy/gl.h>
#include <fmt/format.h>

namespace engine::desktop {
namespace {

// 0 can stand for failure because OpenGL gives no shader that name; error is written only then.
GLuint Compile(GLenum type, const char* source, std::string_view name, std::string& error) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  std::array<char, 2048> text{};
  glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
  error = fmt::format("renderer: the {} {} shader does not build: {}", name,
                      type == GL_VERTEX_SHADER ? "vertex" : "fragment", text.data());
  glDeleteShader(shader);
  return 0;
}

} // namespace

unsigned int LinkProgram(const char* vertex, const char* fragment, std::string_view name, std::string& error) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name, error);
  if (vs == 0) return 0;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, name, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here and live as long as the program, so
  // deleting the program later frees them too.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  std::array<char, 2048> text{};
  glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
  error = fmt::format("renderer: the {} shaders do not link: {}", name, text.data());
  glDeleteProgram(program);
  return 0;
}

} // namespace engine::desktop
