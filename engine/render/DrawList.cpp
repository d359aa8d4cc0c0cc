#include "engine/render/DrawList.h"

#include <cmath>
#include <cstddef>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraView.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/DirectionalLight.h"
#include "engine/ui/CanvasOrder.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

namespace engine {
namespace {

// A shadow reaches a little past the agent's body, as a soft disc would.
constexpr float kShadowPerRadius = 1.5F;
// Particles carry no size or colour of their own; the shop's are coins.
constexpr float kParticleSize = 0.15F; // world units
constexpr glm::vec4 kParticleColor{1.0F, 0.82F, 0.25F, 1.0F};
// An image with no rect (a flying coin) is this square, in reference pixels.
constexpr float kLooseImageSize = 48.0F;

static_assert(static_cast<int>(ImageFill::Horizontal) == static_cast<int>(UiFill::Horizontal) &&
                  static_cast<int>(ImageFill::Radial) == static_cast<int>(UiFill::Radial),
              "UiFill mirrors ImageFill, so a fill method is passed on as it is");

// The component as a T when it is one and takes part in the frame.
template <class T>
const T* ActiveAs(Component& component) {
  if (!component.IsActive() || !component.Type().IsA<T>(component)) return nullptr;
  return static_cast<const T*>(&component);
}

glm::mat4 WorldMatrix(const Pose& pose) {
  glm::mat4 model = glm::mat4_cast(pose.rotation);
  model[0] *= pose.scale.x;
  model[1] *= pose.scale.y;
  model[2] *= pose.scale.z;
  model[3] = glm::vec4(pose.position, 1.0F);
  return model;
}

class Gatherer {
public:
  Gatherer(glm::vec2 screenSize, DrawList& out)
      : screen_(screenSize), scale_(UIRect::CanvasScale(screenSize.x, screenSize.y)), out_(out) {}

  void Walk(const SceneObject& object) {
    if (!object.ActiveInScene()) return; // hides the whole subtree
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
      Component& component = object.ComponentAt(i);
      if (const auto* mesh = ActiveAs<MeshRenderer>(component)) {
        AddMesh(object, *mesh);
      } else if (const auto* light = ActiveAs<DirectionalLight>(component)) {
        if (!lit_) TakeLight(*light);
      } else if (const auto* agent = ActiveAs<NavAgent>(component)) {
        AddShadow(object, *agent);
      } else if (const auto* particles = ActiveAs<ParticleSystem>(component)) {
        AddParticles(*particles);
      }
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Walk(object.Child(i));
  }

  // The canvas in the order the UI hit test reads it (CanvasOrder.h), so what is
  // drawn on top is what a tap reaches.
  void AddCanvas(const World& world) {
    // Kept across frames, so a steady frame allocates nothing.
    static thread_local std::vector<CanvasItem> items;
    CollectCanvas(world, items);
    for (const CanvasItem& item : items) {
      const UIImage* image = nullptr;
      const UIText* text = nullptr;
      for (std::size_t i = 0; i < item.object->ComponentCount(); ++i) {
        Component& component = item.object->ComponentAt(i);
        if (const auto* shownImage = ActiveAs<UIImage>(component)) {
          if (image == nullptr) image = shownImage;
        } else if (const auto* shownText = ActiveAs<UIText>(component)) {
          if (text == nullptr) text = shownText;
        }
      }
      // The rect places its object switched on or not, as the input path has it.
      if (image != nullptr || text != nullptr) AddElement(*item.object, item.rect, image, text);
    }
  }

  // Entries past the last one used go; those before keep their strings' memory.
  void Finish() { out_.ui.resize(ui_); }

private:
  void AddMesh(const SceneObject& object, const MeshRenderer& mesh) {
    out_.meshes.push_back({mesh.Shape, WorldMatrix(object.WorldPose()), mesh.Size, mesh.Rgba()});
  }

  void TakeLight(const DirectionalLight& light) {
    out_.lightDirection = light.WorldDirection();
    out_.lightColor = light.Color;
    lit_ = true;
  }

  void AddShadow(const SceneObject& object, const NavAgent& agent) {
    // The agent keeps its object at the floor's height, so its position is its feet.
    // A radius the agent itself refuses (logged at its creation) casts the default's shadow.
    const float radius = std::isfinite(agent.Radius) && agent.Radius > 0.0F ? agent.Radius : NavAgent::kDefaultRadius;
    out_.shadows.push_back({object.Position(), radius * kShadowPerRadius});
  }

  void AddParticles(const ParticleSystem& system) {
    // ParticleSystem hands out copies only; the scratch keeps the largest pool's room.
    static thread_local std::vector<Particle> scratch;
    if (scratch.size() < system.ParticleCount()) scratch.resize(system.ParticleCount());
    const std::size_t count = system.GetParticles(scratch);
    for (std::size_t i = 0; i < count; ++i)
      out_.sprites.push_back({system.WorldPositionOf(scratch[i]), kParticleSize, kParticleColor});
  }

  void AddElement(const SceneObject& object, const UIRect* rect, const UIImage* image, const UIText* text) {
    // Screen points, top-left corner and size, as shown: the object's scale applied.
    glm::vec2 topLeft;
    glm::vec2 shown;
    const glm::vec2 grow = UIRect::ShownScale(object);
    if (rect != nullptr) {
      const UIRect::Rect placed = rect->ShownRect(screen_.x, screen_.y);
      topLeft = {placed.x, screen_.y - (placed.y + placed.height)};
      shown = {placed.width, placed.height};
    } else if (text == nullptr) {
      // A loose image stands at its position on the reference canvas, y up.
      const glm::vec3 at = object.Position();
      shown = glm::vec2(kLooseImageSize * scale_) * grow;
      topLeft = UIRect::CanvasToScreen({at.x, at.y}, screen_) - shown * 0.5F;
    } else {
      return; // a text needs a rect to stand in
    }

    if (image != nullptr) {
      UiDraw& draw = Next(UiKind::Image, topLeft, shown, glm::vec4(image->Color, 1.0F));
      draw.sprite.assign(image->Sprite);
      draw.fill = image->FillAmount;
      draw.fillMethod = static_cast<UiFill>(image->FillMethod);
      const UIButton* button = object.GetComponent<UIButton>();
      draw.pressed = button != nullptr && button->Pressed();
    }
    if (text != nullptr && rect != nullptr) {
      UiDraw& draw = Next(UiKind::Text, topLeft, shown, glm::vec4(text->Color, 1.0F));
      draw.text.assign(text->Text);
      const float fontSize = text->FontSize * scale_ * grow.y;
      draw.fontSize = std::isfinite(fontSize) && fontSize > 0.0F ? fontSize : 0.0F;
    }
  }

  // The next canvas entry, reset but for its strings' memory.
  UiDraw& Next(UiKind kind, glm::vec2 topLeft, glm::vec2 size, glm::vec4 color) {
    if (ui_ == out_.ui.size()) out_.ui.emplace_back();
    UiDraw& draw = out_.ui[ui_++];
    draw.kind = kind;
    draw.x = topLeft.x;
    draw.y = topLeft.y;
    draw.width = size.x;
    draw.height = size.y;
    draw.color = color;
    draw.sprite.clear();
    draw.fill = 1.0F;
    draw.fillMethod = UiFill::Horizontal;
    draw.pressed = false;
    draw.text.clear();
    draw.fontSize = 0.0F;
    return draw;
  }

  glm::vec2 screen_;
  float scale_;
  DrawList& out_;
  std::size_t ui_ = 0;
  bool lit_ = false; // the first light in scene order is the one drawn
};

} // namespace

void DrawList::Clear() {
  meshes.clear();
  shadows.clear();
  sprites.clear();
  ui.clear();
}

void GatherDrawList(const World& world, glm::vec2 screenSize, DrawList& out) {
  out.meshes.clear();
  out.shadows.clear();
  out.sprites.clear();
  // The canvas entries are overwritten in place rather than cleared, so a text
  // that stays as long keeps its memory from frame to frame.
  out.screenSize = screenSize;
  // A scene without a light of its own (or whose light went) is drawn in the default one.
  out.lightDirection = DirectionalLight::kDefaultDirection;
  out.lightColor = DirectionalLight::kDefaultColor;

  out.hasCamera = false;
  if (const Handle<Camera> main = Camera::Main(world)) {
    const Pose pose = main->Object().WorldPose();
    // The same view the input path and the bot build, on the screen given.
    const CameraView view(main->UsedLens(), pose.position, pose.rotation, screenSize);
    out.hasCamera = true;
    out.viewProjection = view.ViewProjection();
    out.cameraPosition = pose.position;
    out.cameraForward = glm::normalize(pose.rotation) * glm::vec3(0.0F, 0.0F, 1.0F);
  }

  Gatherer gatherer(screenSize, out);
  for (std::size_t i = 0; i < world.RootCount(); ++i) gatherer.Walk(world.Root(i));
  gatherer.AddCanvas(world);
  gatherer.Finish();
}

} // namespace engine
