/*
 * Draws one frame's DrawList with OpenGL 3.3: meshes, round shadows and particles through the
 * camera, then the canvas's images and texts on top. Init builds the programs, buffers and font;
 * Draw sets the shared state and runs opaque meshes, shadows, translucent meshes, particles and
 * canvas in that order, since blended things need the solid ones' colour and depth beneath them.
 * The passes gather floats in State's vectors and stream them to a buffer. The translucent pass
 * reuses the instance data and uniforms DrawMeshes left behind. Init, Draw, ReadPixels and
 * Shutdown need the context to be current.
 */
#include "engine/platform/desktop/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include <epoxy/gl.h>
#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/log/Log.h"
#include "engine/platform/desktop/FontAtlas.h"
#include "engine/platform/desktop/GlProgram.h"
#include "engine/platform/desktop/Primitives.h"

namespace engine::desktop {
namespace {

constexpr int kShapeCount = static_cast<int>(kShapeNames.size());
// 23 floats an instance, so instance i starts at float 23 * i. PushMesh writes them in this order
// and DrawShape reads them by offset; the two have to change together.
constexpr int kMeshFloats = 16 + 3 + 4; // model, size, colour
constexpr int kSpriteFloats = 4 + 4;    // centre and edge, colour
constexpr int kShadowFloats = 4;        // centre and radius
// Position 2, local 2, rect size 2, texture 2, colour 4, params 4. AddQuad writes them in this
// order, and Init's attributes read them at offsets 0, 2, 4, 6, 8 and 12.
constexpr int kUiFloats = 16;           // per vertex: see UiVertex
constexpr int kShadowSegments = 24;
constexpr float kPressedShade = 0.7F; // a held button's colour, times this
// A mesh with alpha below this is drawn with the translucent ones.
constexpr float kOpaque = 0.999F;

// ---- Shaders -----------------------------------------------------------------

constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aScaled;
layout(location = 1) in vec3 aRounded;
layout(location = 2) in vec3 aNormal;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec3 aSize;
layout(location = 8) in vec4 aColor;
uniform mat4 uViewProjection;
uniform int uRounding;          // 0 none, 1 a rounded box's, 2 a capsule's
uniform bool uNormalsFollowSize;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 vColor;
// Lit at the corners and blended across: on flat faces that is the same colour
// as lighting each pixel, and a software rasteriser spends most of a frame on
// per-pixel work, so the pixel stage only passes the colour on.
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  float radius = 0.0;
  if (uRounding == 1) radius = min(aSize.x, min(aSize.y, aSize.z)) / 5.0;
  else if (uRounding == 2) radius = min(min(aSize.x, aSize.z), aSize.y) / 2.0;
  vec3 local = aScaled * aSize + aRounded * radius;
  gl_Position = uViewProjection * (model * vec4(local, 1.0));
  // The inverse transpose of a scale-and-turn, without inverting: the turn times
  // one over each axis's scale, squared scales divided out of the plain matrix.
  vec3 n = uNormalsFollowSize ? aNormal / max(aSize, vec3(1e-6)) : aNormal;
  mat3 m = mat3(model);
  vec3 squared = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 normal = m * (n / max(squared, vec3(1e-12)));
  float length2 = dot(normal, normal);
  normal = length2 > 0.0 ? normal * inversesqrt(length2) : vec3(0.0);
  float diffuse = max(dot(normal, uToLight), 0.0);
  vColor = vec4(min(aColor.rgb * (uAmbient + uLightColor * diffuse), vec3(1.0)), aColor.a);
}
)";

constexpr const char* kMeshFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The disc lies flat in x and z, lifted 0.01 above its centre so that it does not share its depth
// with a floor at that height. vRim grows from the centre outwards and drives the fade.
constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aDisc;   // x and z on the unit disc, then 0 at the centre to 1 at the rim
layout(location = 1) in vec4 aShadow; // centre, radius
uniform mat4 uViewProjection;
out float vRim;
void main() {
  vec3 p = aShadow.xyz + vec3(aDisc.x * aShadow.w, 0.01, aDisc.y * aShadow.w);
  gl_Position = uViewProjection * vec4(p, 1.0);
  vRim = aDisc.z;
}
)";

// Black at alpha 0.45 out to 35% of the radius, then fading to nothing at the rim. Halfway through
// the fade, at vRim 0.675, smoothstep gives 0.5 and the alpha is 0.225.
constexpr const char* kShadowFragment = R"(#version 330 core
in float vRim;
out vec4 fragColor;
void main() {
  fragColor = vec4(0.0, 0.0, 0.0, 0.45 * (1.0 - smoothstep(0.35, 1.0, vRim)));
}
)";

// The square is spread along the camera's right and up in world space, so it faces the camera
// wherever that turns. vCorner doubles the corner to run from -1 to 1, which puts length 1 at the
// middle of each side.
constexpr const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner; // -0.5 .. 0.5
layout(location = 1) in vec4 aSprite; // centre, edge
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec3 p = aSprite.xyz + (uRight * aCorner.x + uUp * aCorner.y) * aSprite.w;
  gl_Position = uViewProjection * vec4(p, 1.0);
  vCorner = aCorner * 2.0;
  vColor = aColor;
}
)";

// Cuts a soft round dot out of the square: full alpha to 0.55 of the half edge, none from 1 on, so
// the square's corners, at about 1.41, are discarded. The colour is 1.15 times as bright in the
// middle and falls to 0.85 times at the rim.
constexpr const char* kSpriteFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float d = length(vCorner);
  float alpha = vColor.a * (1.0 - smoothstep(0.55, 1.0, d));
  if (alpha < 0.01) discard;
  fragColor = vec4(min(vColor.rgb * (1.15 - 0.3 * d), vec3(1.0)), alpha);
}
)";

// Images are drawn from their distance to the shape's edge, in screen points, so
// their corners stay smooth at any size without textures.
constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition; // screen points
layout(location = 1) in vec2 aLocal;    // points from the rect's top-left
layout(location = 2) in vec2 aSize;     // the rect's width and height, points
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aParams;   // look, fill, fill method, icon
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vSize;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
void main() {
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
  vLocal = aLocal;
  vSize = aSize;
  vUv = aUv;
  vColor = aColor;
  vParams = aParams;
}
)";

// One program a look, the look chosen by LOOK before this text: a software
// rasteriser runs every branch of a shader for every pixel, so a single program
// that branched on the look would pay for all of them on each.
constexpr const char* kUiFragment = R"(
in vec2 vLocal;
in vec2 vSize;
in vec2 vUv;
in vec4 vColor;
in vec4 vParams;
uniform sampler2D uAtlas;
out vec4 fragColor;

float RoundRect(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float Segment(vec2 p, vec2 a, vec2 b, float width) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h) - width;
}
float Coverage(float d) { return clamp(0.5 - d / max(fwidth(d), 1e-3), 0.0, 1.0); }

void main() {
#if LOOK == 0 // a glyph
  float a = vColor.a * texture(uAtlas, vUv).r;
  if (a <= 0.0) discard;
  fragColor = vec4(vColor.rgb, a);
#else
  float fill = vParams.y;
  vec2 p = vLocal - vSize * 0.5;
  if (fill <= 0.0) discard;
  if (vParams.z < 0.5) {
    if (vLocal.x > fill * vSize.x) discard;
  } else { // clockwise from twelve o'clock
    float turn = atan(p.x, -p.y);
    if (turn < 0.0) turn += 6.2831853;
    if (turn > fill * 6.2831853) discard;
  }
  vec2 halfSize = vSize * 0.5;
  float m = min(halfSize.x, halfSize.y);
  vec3 rgb = vColor.rgb;
  float d = 0.0;
#if LOOK == 1 // plain
  d = RoundRect(p, halfSize, 0.0);
#elif LOOK == 2 // panel
  d = RoundRect(p, halfSize, min(0.15 * m, 24.0));
#elif LOOK == 3 // button: a lighter top, a darker lip at the bottom
  d = RoundRect(p, halfSize, 0.35 * m);
  float lip = smoothstep(halfSize.y - 0.22 * m, halfSize.y - 0.18 * m, p.y);
  rgb *= mix(1.0, 0.72, lip);
  rgb = mix(rgb, vec3(1.0), 0.12 * (1.0 - smoothstep(-halfSize.y, 0.0, p.y)));
#elif LOOK == 4 // round button and its icon
  d = length(p) - m;
  float ring = Coverage(abs(length(p) - 0.86 * m) - 0.04 * m);
  float icon = 0.0;
  int which = int(vParams.w + 0.5);
  float w = 0.09 * m;
  if (which == 1) { // pause
    icon = max(Coverage(RoundRect(p - vec2(-0.2 * m, 0.0), vec2(0.09 * m, 0.36 * m), 0.03 * m)),
               Coverage(RoundRect(p - vec2(0.2 * m, 0.0), vec2(0.09 * m, 0.36 * m), 0.03 * m)));
  } else if (which == 2) { // close
    icon = max(Coverage(Segment(p, vec2(-0.32 * m), vec2(0.32 * m), w)),
               Coverage(Segment(p, vec2(-0.32 * m, 0.32 * m), vec2(0.32 * m, -0.32 * m), w)));
  } else if (which == 3) { // sound: a speaker and a wave
    icon = max(Coverage(RoundRect(p - vec2(-0.18 * m, 0.0), vec2(0.16 * m, 0.2 * m), 0.02 * m)),
               Coverage(abs(length(p - vec2(-0.05 * m, 0.0)) - 0.4 * m) - 0.05 * m) *
                   step(0.15 * m, p.x) * step(abs(p.y), 0.3 * m));
  } else if (which == 4) { // haptics: a phone between two buzzes
    icon = max(Coverage(abs(RoundRect(p, vec2(0.2 * m, 0.36 * m), 0.06 * m)) - 0.045 * m),
               max(Coverage(Segment(p, vec2(-0.42 * m, -0.2 * m), vec2(-0.42 * m, 0.2 * m), 0.04 * m)),
                   Coverage(Segment(p, vec2(0.42 * m, -0.2 * m), vec2(0.42 * m, 0.2 * m), 0.04 * m))));
  }
  rgb = mix(rgb, vec3(1.0), max(icon, 0.35 * ring));
#elif LOOK == 5 // coin: a gold disc, a darker rim and a raised middle
  d = length(p) - m;
  float r = length(p) / m;
  rgb *= mix(1.0, 0.7, smoothstep(0.72, 0.8, r));
  rgb = mix(rgb, vec3(1.0, 0.95, 0.7), 0.25 * (1.0 - smoothstep(0.0, 0.5, r)));
#elif LOOK == 6 // bar: a pill
  d = RoundRect(p, halfSize, m);
#else // off mark: a slash across
  d = Segment(p, vec2(-0.7 * m, -0.7 * m), vec2(0.7 * m, 0.7 * m), 0.12 * m);
#endif
  float a = vColor.a * Coverage(d);
  if (a <= 0.0) discard;
  fragColor = vec4(rgb, a);
#endif
}
)";

// How an image looks, from its sprite's name: a shape, an icon on it, and the
// colour the sprite itself has, which the image's tint multiplies as it would a
// picture's (a white tint shows the sprite as it is).
enum class Look : std::uint8_t { Glyph, Plain, Panel, Button, RoundButton, Coin, Bar, OffMark };
// Counted from the last look, so OffMark has to stay last. Init compiles one program for each
// number, and the LOOK tests in kUiFragment follow the order of the enum.
constexpr int kLookCount = static_cast<int>(Look::OffMark) + 1;

struct SpriteLook {
  Look look = Look::Plain;
  // The number the round button's shader tests: 1 pause, 2 close, 3 sound, 4 haptics; 0 draws no
  // icon.
  int icon = 0;
  glm::vec4 color{1.0F};
};

// The first match wins, so a full name stands before the prefix that would also take it:
// "button_next" is green because its test precedes the one for "button", and "bar_back" precedes
// "bar" in the same way.
SpriteLook LookForSprite(std::string_view sprite) {
  if (sprite == "button_next") return {Look::Button, 0, {0.35F, 0.75F, 0.3F, 1.0F}};
  if (sprite.starts_with("button")) return {Look::Button, 0, {0.95F, 0.6F, 0.2F, 1.0F}};
  if (sprite == "bar_back") return {Look::Bar, 0, {0.12F, 0.12F, 0.18F, 0.75F}};
  if (sprite.starts_with("bar")) return {Look::Bar, 0, {0.35F, 0.8F, 0.35F, 1.0F}};
  if (sprite == "pause") return {Look::RoundButton, 1, {0.2F, 0.5F, 0.9F, 1.0F}};
  if (sprite == "close") return {Look::RoundButton, 2, {0.9F, 0.3F, 0.3F, 1.0F}};
  if (sprite == "sound") return {Look::RoundButton, 3, {0.2F, 0.5F, 0.9F, 1.0F}};
  if (sprite == "haptics") return {Look::RoundButton, 4, {0.2F, 0.5F, 0.9F, 1.0F}};
  if (sprite == "coin") return {Look::Coin, 0, {1.0F, 0.8F, 0.2F, 1.0F}};
  if (sprite == "off_mark") return {Look::OffMark, 0, {0.9F, 0.15F, 0.15F, 1.0F}};
  if (sprite == "dim") return {Look::Plain, 0, {0.0F, 0.0F, 0.0F, 0.55F}};
  if (sprite == "panel" || sprite == "bubble") return {Look::Panel, 0, {1.0F, 1.0F, 1.0F, 1.0F}};
  return {}; // a name without a look of its own: a plain rectangle in the tint alone
}

// stride and offset count floats and become bytes here. OpenGL stores the pointer in the bound
// vertex array together with the buffer bound to GL_ARRAY_BUFFER, so both have to be bound before
// the call. A divisor of 1 moves the attribute on once an instance, 0 once a vertex.
void FloatAttribute(GLuint location, int count, int stride, std::size_t offset, bool perInstance) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, count, GL_FLOAT, GL_FALSE, stride * static_cast<int>(sizeof(float)),
                        reinterpret_cast<const void*>(offset * sizeof(float)));
  glVertexAttribDivisor(location, perInstance ? 1U : 0U);
}

void Push(std::vector<float>& out, const glm::vec4& v) { out.insert(out.end(), {v.x, v.y, v.z, v.w}); }

struct ShapeBuffers {
  GLuint vao = 0;
  GLuint vertices = 0;
  GLuint indices = 0;
  GLsizei indexCount = 0;
};

} // namespace

// The OpenGL names the renderer owns, and its working memory. A name of 0 means not made yet,
// which lets Release run on a state that Init only half built.
struct GlRenderer::State {
  // Set as Init's last step and cleared by Release; while it is false Draw draws nothing and
  // ReadPixels returns false.
  bool ready = false;
  int drawCalls = 0;
  // The framebuffer size of the last Draw that went ahead; ReadPixels checks its size against this
  // and finds the top row from it.
  glm::ivec2 lastFrame{0};

  GLuint meshProgram = 0;
  GLuint shadowProgram = 0;
  GLuint spriteProgram = 0;
  struct UiProgram {
    GLuint program = 0;
    // A location stays -1 for a uniform the program does not use, and OpenGL ignores a value set
    // there. So DrawCanvas can set uAtlas for every look, though only the glyph one samples it.
    GLint screen = -1, atlas = -1;
  };
  std::array<UiProgram, kLookCount> uiPrograms{};
  std::array<ShapeBuffers, kShapeCount> shapes{};
  GLuint meshInstances = 0;
  GLuint shadowVao = 0;
  GLuint shadowVertices = 0;
  GLuint shadowIndices = 0;
  GLuint shadowInstances = 0;
  GLuint spriteVao = 0;
  GLuint spriteCorners = 0;
  GLuint spriteInstances = 0;
  GLuint uiVao = 0;
  GLuint uiVertices = 0;
  GLuint atlas = 0;

  struct MeshUniforms {
    GLint viewProjection, rounding, normalsFollowSize, toLight, lightColor, ambient;
  } mesh{};
  GLint shadowViewProjection = -1;
  GLint spriteViewProjection = -1, spriteRight = -1, spriteUp = -1;

  FontAtlas font;
  bool fontWarned = false;
  bool atlasStale = true; // the texture does not hold the font's pixels yet

  // Kept between frames so a steady frame allocates nothing.
  std::array<std::vector<float>, kShapeCount> opaque;
  // Depth along the view, and a pointer into the DrawList's own meshes: good only while that list
  // lives unchanged. DrawMeshes fills it anew, and Draw walks it later in the same frame.
  std::vector<std::pair<float, const MeshDraw*>> translucent;
  std::size_t translucentFirst = 0; // where the translucent meshes start in instanceData
  std::vector<float> translucentData;
  std::vector<float> instanceData;
  std::vector<float> shadowData;
  std::vector<float> spriteData;
  std::vector<float> uiData;
  std::vector<std::pair<Look, std::size_t>> uiRuns; // each look's run of vertices, from its first, in drawing order
  std::vector<FontAtlas::Quad> glyphs;
  struct LaidLine {
    std::size_t firstGlyph = 0; // into glyphs; a line's glyphs run to the next line's first
    float width = 0.0F;
  };
  std::vector<LaidLine> lines;

  void DrawMeshes(const DrawList& list);
  void DrawShape(int shape, std::size_t firstFloat, std::size_t count);
  void DrawShadows(const DrawList& list);
  void DrawSprites(const DrawList& list);
  void DrawCanvas(const DrawList& list, glm::ivec2 framebuffer);
  void FillCanvas(const DrawList& list, float pixelsPerPoint);
  void AddQuad(float x, float y, float w, float h, const glm::vec4& color, const glm::vec4& params, glm::vec2 uv0,
               glm::vec2 uv1, glm::vec2 local0, glm::vec2 local1, glm::vec2 rectSize);
  void AddText(const UiDraw& ui, float pixelsPerPoint);
  void Release();
};

GlRenderer::GlRenderer() : state_(std::make_unique<State>()) {}

// Defined here, where State is a complete type, as unique_ptr needs. It makes no OpenGL calls, so
// the objects are given back by Shutdown, called while the context is still current.
GlRenderer::~GlRenderer() = default;

// A call while ready returns true at once. A failure after building has begun releases what was
// made, so Init can be tried again.
bool GlRenderer::Init(std::string& error) {
  if (state_->ready) return true;
  if (!epoxy_is_desktop_gl()) {
    error = "renderer: the context is OpenGL ES; drawing needs desktop OpenGL 3.3 core";
    return false;
  }
  // epoxy packs the version as major * 10 + minor: 3.3 is 33, and a context of 2.1 gives 21, which
  // the message splits back into 2 and 1.
  const int version = epoxy_gl_version();
  if (version < 33) {
    error = fmt::format("renderer: the context is OpenGL {}.{}; drawing needs 3.3 core", version / 10, version % 10);
    return false;
  }
  State& s = *state_;
  // Each program is built only if the one before it was, so error keeps the words of the first
  // failure and the last look's program alone tells whether all of them exist.
  s.meshProgram = LinkProgram(kMeshVertex, kMeshFragment, "mesh", error);
  if (s.meshProgram != 0) s.shadowProgram = LinkProgram(kShadowVertex, kShadowFragment, "shadow", error);
  if (s.shadowProgram != 0) s.spriteProgram = LinkProgram(kSpriteVertex, kSpriteFragment, "particle", error);
  for (int look = 0; look < kLookCount && s.spriteProgram != 0; ++look) {
    // GLSL wants #version before any other code, so it is joined on here, ahead of the LOOK
    // define, and kUiFragment itself carries none.
    const std::string fragment = fmt::format("#version 330 core\n#define LOOK {}\n{}", look, kUiFragment);
    State::UiProgram& ui = s.uiPrograms[static_cast<std::size_t>(look)];
    ui.program = LinkProgram(kUiVertex, fragment.c_str(), "canvas", error);
    if (ui.program == 0) break;
    ui.screen = glGetUniformLocation(ui.program, "uScreen");
    ui.atlas = glGetUniformLocation(ui.program, "uAtlas");
  }
  if (s.uiPrograms.back().program == 0) {
    s.Release();
    return false;
  }
  s.mesh = {glGetUniformLocation(s.meshProgram, "uViewProjection"),    glGetUniformLocation(s.meshProgram, "uRounding"),
            glGetUniformLocation(s.meshProgram, "uNormalsFollowSize"), glGetUniformLocation(s.meshProgram, "uToLight"),
            glGetUniformLocation(s.meshProgram, "uLightColor"),        glGetUniformLocation(s.meshProgram, "uAmbient")};
  s.shadowViewProjection = glGetUniformLocation(s.shadowProgram, "uViewProjection");
  s.spriteViewProjection = glGetUniformLocation(s.spriteProgram, "uViewProjection");
  s.spriteRight = glGetUniformLocation(s.spriteProgram, "uRight");
  s.spriteUp = glGetUniformLocation(s.spriteProgram, "uUp");

  // One buffer serves the instances of every shape. Where a shape's instances start changes each
  // frame, so their attributes are set in DrawShape and only the fixed vertex ones below.
  glGenBuffers(1, &s.meshInstances);
  for (int shape = 0; shape < kShapeCount; ++shape) {
    const PrimitiveMesh mesh = BuildPrimitive(static_cast<PrimitiveShape>(shape));
    ShapeBuffers& b = s.shapes[static_cast<std::size_t>(shape)];
    glGenVertexArrays(1, &b.vao);
    glBindVertexArray(b.vao);
    glGenBuffers(1, &b.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(PrimitiveVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    // Nine floats are the three vectors aScaled, aRounded and aNormal. If the struct grew or
    // gained padding, the strides and offsets below would read wrong data, so the build stops
    // instead.
    static_assert(sizeof(PrimitiveVertex) == 9 * sizeof(float));
    FloatAttribute(0, 3, 9, 0, false);
    FloatAttribute(1, 3, 9, 3, false);
    FloatAttribute(2, 3, 9, 6, false);
    glGenBuffers(1, &b.indices);
    // The vertex array bound above remembers this binding, so DrawShape gets the indices by
    // binding the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    b.indexCount = static_cast<GLsizei>(mesh.indices.size());
  }

  // Vertex 0 is the centre and 1 to 24 go round the rim; the third float is 0 or 1 and becomes
  // vRim. The last slice, i = 23, has rim 24 and next 1 + 24 % 24 = 1, which closes the circle.
  std::vector<float> disc{0.0F, 0.0F, 0.0F};
  std::vector<std::uint32_t> discIndices;
  for (int i = 0; i < kShadowSegments; ++i) {
    const float turn = 2.0F * 3.14159265F * static_cast<float>(i) / static_cast<float>(kShadowSegments);
    disc.insert(disc.end(), {std::cos(turn), std::sin(turn), 1.0F});
    const auto rim = static_cast<std::uint32_t>(1 + i);
    const auto next = static_cast<std::uint32_t>(1 + (i + 1) % kShadowSegments);
    discIndices.insert(discIndices.end(), {0U, next, rim});
  }
  glGenVertexArrays(1, &s.shadowVao);
  glBindVertexArray(s.shadowVao);
  glGenBuffers(1, &s.shadowVertices);
  glBindBuffer(GL_ARRAY_BUFFER, s.shadowVertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(disc.size() * sizeof(float)), disc.data(), GL_STATIC_DRAW);
  FloatAttribute(0, 3, 3, 0, false);
  glGenBuffers(1, &s.shadowIndices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.shadowIndices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(discIndices.size() * sizeof(std::uint32_t)),
               discIndices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &s.shadowInstances);
  glBindBuffer(GL_ARRAY_BUFFER, s.shadowInstances);
  // The buffer has no storage yet, but the vertex array records its name, so DrawShadows can
  // refill it each frame without setting this again. Particles and the canvas work the same way.
  FloatAttribute(1, 4, kShadowFloats, 0, true);

  // Two triangles forming a square of edge 1 around the origin, so a corner times a particle's
  // size is its offset from the centre.
  const std::array<float, 12> corners{-0.5F, -0.5F, 0.5F, -0.5F, 0.5F, 0.5F, -0.5F, -0.5F, 0.5F, 0.5F, -0.5F, 0.5F};
  glGenVertexArrays(1, &s.spriteVao);
  glBindVertexArray(s.spriteVao);
  glGenBuffers(1, &s.spriteCorners);
  glBindBuffer(GL_ARRAY_BUFFER, s.spriteCorners);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
  FloatAttribute(0, 2, 2, 0, false);
  glGenBuffers(1, &s.spriteInstances);
  glBindBuffer(GL_ARRAY_BUFFER, s.spriteInstances);
  FloatAttribute(1, 4, kSpriteFloats, 0, true);
  FloatAttribute(2, 4, kSpriteFloats, 4, true);

  glGenVertexArrays(1, &s.uiVao);
  glBindVertexArray(s.uiVao);
  glGenBuffers(1, &s.uiVertices);
  glBindBuffer(GL_ARRAY_BUFFER, s.uiVertices);
  FloatAttribute(0, 2, kUiFloats, 0, false);
  FloatAttribute(1, 2, kUiFloats, 2, false);
  FloatAttribute(2, 2, kUiFloats, 4, false);
  FloatAttribute(3, 2, kUiFloats, 6, false);
  FloatAttribute(4, 4, kUiFloats, 8, false);
  FloatAttribute(5, 4, kUiFloats, 12, false);
  glBindVertexArray(0);

  glGenTextures(1, &s.atlas);
  glBindTexture(GL_TEXTURE_2D, s.atlas);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const std::uint8_t blank = 0;
  // Rows of one-byte pixels lie back to back, while OpenGL by default expects each row to start on
  // a multiple of 4 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // One empty pixel gives the texture storage until DrawCanvas uploads the real atlas.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &blank);

  // Without the font the canvas still draws its images; texts are left out.
  std::string fontError;
  // The font outlives Shutdown, so a second Init finds it loaded and keeps its baked sizes;
  // atlasStale then makes DrawCanvas upload them into the new texture.
  if (!s.font.Loaded() && !s.font.Load(SHOE_FONT_FILE, fontError)) log::Error(fontError + "; texts are not drawn");

  // OpenGL holds an error until it is asked for, so one check here covers the setup calls above.
  if (const GLenum failed = glGetError(); failed != GL_NO_ERROR) {
    error = fmt::format("renderer: setting up failed with OpenGL error 0x{:x}", failed);
    s.Release();
    return false;
  }
  s.ready = true;
  return true;
}

// Draws count instances of one shape out of meshInstances, starting at float firstFloat. The
// caller has already chosen the program and set its shared uniforms and the depth and blend state.
// OpenGL 3.3 cannot start an instanced draw at a later instance, so the instance attributes are
// pointed at the start of the run before each draw.
void GlRenderer::State::DrawShape(int shape, std::size_t firstFloat, std::size_t count) {
  if (count == 0) return;
  const ShapeBuffers& b = shapes[static_cast<std::size_t>(shape)];
  const auto kind = static_cast<PrimitiveShape>(shape);
  // These numbers are the ones kMeshVertex tests: 1 takes the radius as a fifth of the smallest
  // side, 2 as half of it. A rounded box of 2 by 1 by 3 gets a radius of 0.2.
  glUniform1i(mesh.rounding, kind == PrimitiveShape::RoundedBox ? 1 : kind == PrimitiveShape::Capsule ? 2 : 0);
  glUniform1i(mesh.normalsFollowSize, NormalsFollowSize(kind) ? 1 : 0);
  glBindVertexArray(b.vao);
  glBindBuffer(GL_ARRAY_BUFFER, meshInstances);
  // A matrix fills four attribute locations, 3 to 6, one column of four floats each. The size
  // follows at float 16 and the colour at 19.
  for (GLuint column = 0; column < 4; ++column)
    FloatAttribute(3 + column, 4, kMeshFloats, firstFloat + column * 4, true);
  FloatAttribute(7, 3, kMeshFloats, firstFloat + 16, true);
  FloatAttribute(8, 4, kMeshFloats, firstFloat + 19, true);
  glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
  ++drawCalls;
}

namespace {
void PushMesh(std::vector<float>& out, const MeshDraw& mesh) {
  // glm stores a matrix column after column, so these 16 floats reach the shader as aModel0 to
  // aModel3 in order.
  const float* m = glm::value_ptr(mesh.model);
  out.insert(out.end(), m, m + 16);
  out.insert(out.end(), {mesh.size.x, mesh.size.y, mesh.size.z});
  Push(out, mesh.color);
}
} // namespace

// Splits the meshes into opaque ones, grouped by shape so that each shape is one draw, and
// translucent ones, sorted by depth. Both go up in one buffer, opaque first, but only the opaque
// are drawn here: Draw does the rest after the shadows, from translucentFirst on.
void GlRenderer::State::DrawMeshes(const DrawList& list) {
  for (auto& shape : opaque) shape.clear();
  translucent.clear();
  for (const MeshDraw& m : list.meshes) {
    if (m.color.a <= 0.0F) continue;
    if (m.color.a < kOpaque) {
      // Column 3 of the model is its position. With a forward of length 1, a mesh 5 ahead and 3 to
      // the side counts as 5 away: the depth along the view, not the straight distance.
      const glm::vec3 at{m.model[3]};
      translucent.emplace_back(glm::dot(at - list.cameraPosition, list.cameraForward), &m);
    } else {
      PushMesh(opaque[static_cast<std::size_t>(m.shape)], m);
    }
  }
  // Far to near, so each blends over what lies behind it; runs of one shape share a draw.
  std::sort(translucent.begin(), translucent.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  instanceData.clear();
  for (const auto& shape : opaque) instanceData.insert(instanceData.end(), shape.begin(), shape.end());
  // In floats, not meshes: after three opaque meshes it is 3 * 23 = 69.
  translucentFirst = instanceData.size();
  for (const auto& [_, m] : translucent) PushMesh(instanceData, *m);
  // Nothing translucent either in this case: translucentFirst equals the empty size, so Draw skips
  // that pass too.
  if (instanceData.empty()) return;

  glUseProgram(meshProgram);
  glUniformMatrix4fv(mesh.viewProjection, 1, GL_FALSE, glm::value_ptr(list.viewProjection));
  const float length = glm::length(list.lightDirection);
  // lightDirection is the way the light travels, and the shader wants a unit vector towards its
  // source. A direction of zero length would divide by zero, so the light then comes from straight
  // above.
  const glm::vec3 toLight = length > 0.0F ? -list.lightDirection / length : glm::vec3{0.0F, 1.0F, 0.0F};
  glUniform3fv(mesh.toLight, 1, glm::value_ptr(toLight));
  glUniform3fv(mesh.lightColor, 1, glm::value_ptr(list.lightColor));
  glUniform3fv(mesh.ambient, 1, glm::value_ptr(list.ambient));
  glBindBuffer(GL_ARRAY_BUFFER, meshInstances);
  // Giving the buffer new storage each frame lets the driver leave the old one to draws that are
  // still reading it, instead of waiting for them.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)), instanceData.data(),
               GL_STREAM_DRAW);

  // The opaque meshes write depth, so their order among themselves does not matter, and the later
  // camera passes test against what they wrote.
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  std::size_t first = 0;
  // instanceData holds the shapes in this same order, so adding up their sizes finds each one's
  // start. A first shape with 46 floats is drawn as 46 / 23 = 2 instances, and the next begins at
  // float 46.
  for (int shape = 0; shape < kShapeCount; ++shape) {
    const std::size_t floats = opaque[static_cast<std::size_t>(shape)].size();
    DrawShape(shape, first, floats / kMeshFloats);
    first += floats;
  }
}

// Draws all shadows of positive radius in one instanced call. Coming after the opaque meshes, the
// discs darken the floor already drawn and are hidden by whatever stands in front of it.
void GlRenderer::State::DrawShadows(const DrawList& list) {
  shadowData.clear();
  for (const ShadowDraw& shadow : list.shadows)
    if (shadow.radius > 0.0F) Push(shadowData, glm::vec4{shadow.center, shadow.radius});
  if (shadowData.empty()) return;
  glUseProgram(shadowProgram);
  glUniformMatrix4fv(shadowViewProjection, 1, GL_FALSE, glm::value_ptr(list.viewProjection));
  glBindVertexArray(shadowVao);
  glBindBuffer(GL_ARRAY_BUFFER, shadowInstances);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowData.size() * sizeof(float)), shadowData.data(),
               GL_STREAM_DRAW);
  glEnable(GL_DEPTH_TEST);
  // Depth is tested but not written, so where two shadows overlap both darken the floor.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pulls the discs' depth a little towards the viewer, so they win over a floor they nearly
  // touch. It is switched off after the draw, or the later passes would be shifted as well.
  glPolygonOffset(-1.0F, -1.0F);
  glDrawElementsInstanced(GL_TRIANGLES, 3 * kShadowSegments, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(shadowData.size() / kShadowFloats));
  ++drawCalls;
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Particles blend in the order the list gives, without sorting. They test depth and do not write
// it, so solid meshes hide them but one particle's clear edge cuts no hole in another.
void GlRenderer::State::DrawSprites(const DrawList& list) {
  spriteData.clear();
  for (const SpriteDraw& sprite : list.sprites) {
    if (!(sprite.size > 0.0F) || sprite.color.a <= 0.0F) continue;
    Push(spriteData, glm::vec4{sprite.center, sprite.size});
    Push(spriteData, sprite.color);
  }
  if (spriteData.empty()) return;
  glm::vec3 forward = list.cameraForward;
  // Normalizing a zero vector would give NaN in every corner, so a missing direction becomes the z
  // axis.
  if (glm::length(forward) < 1e-6F) forward = {0.0F, 0.0F, 1.0F};
  forward = glm::normalize(forward);
  // Straight down (or up) has no right from the world's up; the world's forward serves.
  const glm::vec3 worldUp = std::abs(forward.y) > 0.999F ? glm::vec3{0.0F, 0.0F, 1.0F} : glm::vec3{0.0F, 1.0F, 0.0F};
  // right and up are of length 1 and at right angles to the view. For a forward of (0, 0, 1),
  // right is (1, 0, 0) and up is (0, 1, 0).
  const glm::vec3 right = glm::normalize(glm::cross(worldUp, forward));
  const glm::vec3 up = glm::cross(forward, right);
  glUseProgram(spriteProgram);
  glUniformMatrix4fv(spriteViewProjection, 1, GL_FALSE, glm::value_ptr(list.viewProjection));
  glUniform3fv(spriteRight, 1, glm::value_ptr(right));
  glUniform3fv(spriteUp, 1, glm::value_ptr(up));
  glBindVertexArray(spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, spriteInstances);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteData.size() * sizeof(float)), spriteData.data(),
               GL_STREAM_DRAW);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(spriteData.size() / kSpriteFloats));
  ++drawCalls;
}

// Appends two triangles: 6 vertices of 16 floats, 96 in all. Each corner is 0 or 1 on either axis
// and picks the start or the end of the position, local and uv ranges. Colour, params and rectSize
// are repeated on every vertex, so quads of one look can share a draw whatever their values.
void GlRenderer::State::AddQuad(float x, float y, float w, float h, const glm::vec4& color, const glm::vec4& params,
                                glm::vec2 uv0, glm::vec2 uv1, glm::vec2 local0, glm::vec2 local1, glm::vec2 rectSize) {
  const std::array<glm::vec2, 6> corners{glm::vec2{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  for (const glm::vec2 c : corners) {
    const glm::vec2 local = local0 + (local1 - local0) * c;
    const glm::vec2 uv = uv0 + (uv1 - uv0) * c;
    uiData.insert(uiData.end(), {x + w * c.x, y + h * c.y, local.x, local.y, rectSize.x, rectSize.y, uv.x, uv.y});
    Push(uiData, color);
    Push(uiData, params);
  }
}

// Lines break at '\n' and, where a line is wider than its rect, between words.
// The block is centred in the rect, each line on its own, on whole framebuffer
// pixels so the glyphs land on the pixels they were baked for.
void GlRenderer::State::AddText(const UiDraw& ui, float pixelsPerPoint) {
  if (!font.Loaded()) {
    if (!fontWarned) log::Error("renderer: no font, so texts are not drawn");
    fontWarned = true;
    return;
  }
  // Infinity passes the test for above zero, and rounding it to a whole size has no usable result,
  // so it is turned away here before Layout.
  if (ui.text.empty() || !(ui.fontSize > 0.0F) || !std::isfinite(ui.fontSize)) return;
  // Lines are laid out in framebuffer pixels and turned back to points for AddQuad. At 2 pixels a
  // point, a font size of 24 is baked at 48 and so drawn sharp.
  const float pixels = ui.fontSize * pixelsPerPoint;
  const float maxWidth = ui.width * pixelsPerPoint;
  // Each line keeps the glyphs of the trial that fitted, so a text is laid out
  // once a frame unless it wraps.
  lines.clear();
  glyphs.clear();
  FontAtlas::Line metrics;
  std::string_view rest = ui.text;
  while (true) {
    const std::size_t end = rest.find('\n');
    std::string_view paragraph = rest.substr(0, end);
    // An empty paragraph, as between two '\n' in a row, adds no line and takes no height.
    while (!paragraph.empty()) {
      std::size_t cut = paragraph.size();
      const std::size_t first = glyphs.size();
      // Tries all that is left, then cuts at the last space before the previous cut until the line
      // fits, dropping the glyphs of each failed trial. For "one two three" the cut goes from 13
      // to 7, which tries "one two". A single word wider than the rect has no space to cut at and
      // is kept whole.
      while ((metrics = font.Layout(paragraph.substr(0, cut), pixels, glyphs)).width > maxWidth) {
        const std::size_t space = paragraph.rfind(' ', cut - 1);
        if (space == std::string_view::npos || space == 0) break;
        cut = space;
        glyphs.resize(first);
      }
      lines.push_back({first, metrics.width});
      // Takes the space at the cut away with the line, so the next one starts on a word. The min
      // is for the last line, where cut + 1 would be one past the end.
      paragraph.remove_prefix(std::min(paragraph.size(), cut + 1));
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (lines.empty()) return;
  // Every line of one size has the same ascent and descent.
  const float lineHeight = std::ceil((metrics.ascent + metrics.descent) * 1.1F);
  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  const float centreX = (ui.x + ui.width * 0.5F) * pixelsPerPoint;
  const float top = (ui.y + ui.height * 0.5F) * pixelsPerPoint - blockHeight * 0.5F;
  const glm::vec4 params{static_cast<float>(Look::Glyph), 1.0F, 0.0F, 0.0F};
  // A light text casts a soft dark shadow down and to the right, so the HUD's
  // white texts read over the light floor as well as the dark wall; a dark one
  // casts none, which would only thicken it.
  const bool light = glm::dot(glm::vec3{ui.color}, glm::vec3{0.2126F, 0.7152F, 0.0722F}) >= 0.6F;
  // The shadow's offset in pixels: 2 for text of 48 pixels, and at least 1 so that small text
  // shows one too.
  const float drop = light ? std::max(1.0F, std::round(pixels / 24.0F)) : 0.0F;
  const glm::vec4 shade{0.0F, 0.0F, 0.0F, 0.5F * ui.color.a};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // All lines share one glyph array; a line ends where the next one starts, the last at the
    // array's end.
    const std::size_t last = i + 1 < lines.size() ? lines[i + 1].firstGlyph : glyphs.size();
    const float penX = std::round(centreX - lines[i].width * 0.5F);
    // Centres the span from ascent to descent in the line. With a line height of 44, an ascent of
    // 30 and a descent of 10 the baseline lies (44 + 30 - 10) / 2 = 32 below the line's top,
    // leaving 2 pixels free above and below.
    const float baseline =
        std::round(top + lineHeight * static_cast<float>(i) + (lineHeight + metrics.ascent - metrics.descent) * 0.5F);
    // Pass 0 adds the shadow and pass 1 the text itself; dark text starts at 1. Both land in the
    // same run of vertices, where the later ones are painted over the earlier.
    for (int pass = light ? 0 : 1; pass < 2; ++pass)
      for (std::size_t at = lines[i].firstGlyph; at < last; ++at) {
        const FontAtlas::Quad& g = glyphs[at];
        const float offset = pass == 0 ? drop : 0.0F;
        // The pen advances by fractions of a pixel, so each glyph's x offset is rounded by itself;
        // penX and drop are whole already.
        const float x = (penX + std::round(g.min.x) + offset) / pixelsPerPoint;
        const float y = (baseline + g.min.y + offset) / pixelsPerPoint;
        const glm::vec2 extent = (g.max - g.min) / pixelsPerPoint;
        AddQuad(x, y, extent.x, extent.y, pass == 0 ? shade : ui.color, params, g.uvMin, g.uvMax, glm::vec2{0.0F},
                extent, extent);
      }
  }
}

// Writes the canvas into uiData in the list's order, which is also the painting order, as the
// canvas is drawn without a depth test. It clears both vectors first, so DrawCanvas can run it a
// second time in the same frame.
void GlRenderer::State::FillCanvas(const DrawList& list, float pixelsPerPoint) {
  uiData.clear();
  uiRuns.clear();
  // Neighbours of the same look join one run, and so one draw; a change of look starts a new run
  // at the number of vertices so far. A panel, a text and another panel make three runs, because
  // merging the panels would paint the second one under the text.
  const auto startRun = [this](Look look) {
    if (uiRuns.empty() || uiRuns.back().first != look) uiRuns.emplace_back(look, uiData.size() / kUiFloats);
  };
  for (const UiDraw& ui : list.ui) {
    if (ui.kind == UiKind::Text) {
      startRun(Look::Glyph);
      AddText(ui, pixelsPerPoint);
      continue;
    }
    if (!(ui.width > 0.0F) || !(ui.height > 0.0F)) continue;
    const SpriteLook look = LookForSprite(ui.sprite);
    startRun(look.look);
    glm::vec4 color = ui.color * look.color;
    if (ui.pressed) color = glm::vec4{glm::vec3{color} * kPressedShade, color.a};
    // A fill that is NaN or infinite counts as 0, and the shader discards every pixel of an image
    // with no fill.
    const float fill = std::isfinite(ui.fill) ? std::clamp(ui.fill, 0.0F, 1.0F) : 0.0F;
    const glm::vec4 params{static_cast<float>(look.look), fill, ui.fillMethod == UiFill::Radial ? 1.0F : 0.0F,
                           static_cast<float>(look.icon)};
    const glm::vec2 size{ui.width, ui.height};
    AddQuad(ui.x, ui.y, ui.width, ui.height, color, params, glm::vec2{0.0F}, glm::vec2{0.0F}, glm::vec2{0.0F}, size,
            size);
  }
}

// Lays the canvas out, uploads the atlas if that changed it, and draws run by run. The upload has
// to follow all of the layout, because laying text out is what bakes new glyphs.
void GlRenderer::State::DrawCanvas(const DrawList& list, glm::ivec2 framebuffer) {
  if (list.ui.empty()) return;
  glm::vec2 screen = list.screenSize;
  // A screen without a size is taken to be the framebuffer itself, one point to a pixel.
  if (!(screen.x > 0.0F) || !(screen.y > 0.0F)) screen = glm::vec2{framebuffer};
  // The height alone sets the scale: 2560 pixels over 1280 points gives 2.
  const float pixelsPerPoint = static_cast<float>(framebuffer.y) / screen.y;
  font.BeginFrame();
  const std::uint64_t rebuilds = font.Rebuilds();
  FillCanvas(list, pixelsPerPoint);
  // A size baked late in the frame can rebuild the atlas under the texts laid
  // out before it; laid out again, every size they ask for is already there.
  if (font.Rebuilds() != rebuilds) FillCanvas(list, pixelsPerPoint);
  // TakeChanged stands first so that its flag is cleared even when the texture is stale anyway;
  // the other way round, the next frame would upload the same pixels again.
  if (font.TakeChanged() || atlasStale) {
    atlasStale = false;
    glBindTexture(GL_TEXTURE_2D, atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The texture is specified whole rather than updated in part, since a rebuild can have changed
    // the atlas's height.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.Width(), font.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.Pixels().data());
  }
  if (uiData.empty()) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiData.size() * sizeof(float)), uiData.data(), GL_STREAM_DRAW);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  const std::size_t vertices = uiData.size() / kUiFloats;
  for (std::size_t run = 0; run < uiRuns.size(); ++run) {
    const auto [look, first] = uiRuns[run];
    const std::size_t end = run + 1 < uiRuns.size() ? uiRuns[run + 1].second : vertices;
    if (end == first) continue; // a text with nothing to show
    const UiProgram& ui = uiPrograms[static_cast<std::size_t>(look)];
    glUseProgram(ui.program);
    glUniform2f(ui.screen, screen.x, screen.y);
    glUniform1i(ui.atlas, 0);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
    ++drawCalls;
  }
}

void GlRenderer::Draw(const DrawList& list, glm::ivec2 framebufferPixels) {
  State& s = *state_;
  s.drawCalls = 0;
  if (!s.ready || framebufferPixels.x <= 0 || framebufferPixels.y <= 0) return;
  s.lastFrame = framebufferPixels;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, framebufferPixels.x, framebufferPixels.y);
  glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, 1.0F);
  // glClear obeys the depth mask, and the shadow and particle passes turn it off. With it off, the
  // last frame's depth would stay and hide new meshes.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  // The framebuffer's alpha stays opaque under whatever blends over it.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  // Without a camera the frame is the clear colour with the canvas on it.
  if (list.hasCamera) {
    s.DrawMeshes(list);
    s.DrawShadows(list);
    // DrawMeshes already uploaded these instances and set the program's camera and light, and
    // uniforms stay with their program; only the state the shadows changed is set again. Depth is
    // tested but not written, so a translucent mesh does not hide what is blended after it.
    if (const std::size_t first = s.translucentFirst; first < s.instanceData.size()) {
      glUseProgram(s.meshProgram);
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
      glEnable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      std::size_t run = 0;
      while (run < s.translucent.size()) {
        std::size_t end = run + 1;
        // Joins only neighbours in the far-to-near order: shapes A, A, B, A make three draws.
        // Gathering every A into one would blend the last of them before the B behind it.
        while (end < s.translucent.size() && s.translucent[end].second->shape == s.translucent[run].second->shape)
          ++end;
        s.DrawShape(static_cast<int>(s.translucent[run].second->shape), first + run * kMeshFloats, end - run);
        run = end;
      }
    }
    s.DrawSprites(list);
  }
  s.DrawCanvas(list, framebufferPixels);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

int GlRenderer::LastDrawCalls() const { return state_->drawCalls; }

// Copies the top-left part of the last frame, size pixels large, top row first. A size larger than
// that frame, or a call before anything was drawn, returns false and leaves rgba alone.
bool GlRenderer::ReadPixels(glm::ivec2 size, std::vector<std::uint8_t>& rgba) const {
  const State& s = *state_;
  if (!s.ready || size.x <= 0 || size.y <= 0 || size.x > s.lastFrame.x || size.y > s.lastFrame.y) return false;
  const std::size_t row = static_cast<std::size_t>(size.x) * 4U;
  rgba.resize(row * static_cast<std::size_t>(size.y));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // From the top of the frame: OpenGL counts rows from the bottom.
  glReadPixels(0, s.lastFrame.y - size.y, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // Swaps rows from the outside in: of 5 rows, 0 with 4 and 1 with 3, while the middle one stays.
  for (int y = 0; y < size.y / 2; ++y) {
    std::uint8_t* top = rgba.data() + static_cast<std::size_t>(y) * row;
    std::swap_ranges(top, top + row, rgba.data() + static_cast<std::size_t>(size.y - 1 - y) * row);
  }
  // The image comes out opaque whatever the framebuffer keeps as alpha, if it keeps any.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

// Deletes the objects that exist and zeroes their names, so it can follow a half-finished Init,
// and a second call finds nothing to delete. The font and its pixels stay in memory; atlasStale is
// set because the next texture has to be filled from them.
void GlRenderer::State::Release() {
  for (GLuint* program : {&meshProgram, &shadowProgram, &spriteProgram}) {
    if (*program != 0) glDeleteProgram(*program);
    *program = 0;
  }
  for (UiProgram& program : uiPrograms) {
    if (program.program != 0) glDeleteProgram(program.program);
    program = UiProgram{};
  }
  for (ShapeBuffers& b : shapes) {
    if (b.vao != 0) glDeleteVertexArrays(1, &b.vao);
    if (b.vertices != 0) glDeleteBuffers(1, &b.vertices);
    if (b.indices != 0) glDeleteBuffers(1, &b.indices);
    b = ShapeBuffers{};
  }
  for (GLuint* vao : {&shadowVao, &spriteVao, &uiVao}) {
    if (*vao != 0) glDeleteVertexArrays(1, vao);
    *vao = 0;
  }
  for (GLuint* buffer : {&meshInstances, &shadowVertices, &shadowIndices, &shadowInstances, &spriteCorners,
                         &spriteInstances, &uiVertices}) {
    if (*buffer != 0) glDeleteBuffers(1, buffer);
    *buffer = 0;
  }
  if (atlas != 0) glDeleteTextures(1, &atlas);
  atlas = 0;
  atlasStale = true;
  ready = false;
}

void GlRenderer::Shutdown() {
  // When Init failed it has released its objects already, so not being ready means there is
  // nothing left to delete.
  if (state_->ready) state_->Release();
}

} // namespace engine::desktop
