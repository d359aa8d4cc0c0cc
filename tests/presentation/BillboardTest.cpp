/*
 * Checks that both billboard components turn their object to the camera, and that a speech bubble
 * grows to its designed scale whenever it is shown. The facing tests run over a table pairing a
 * component's name with the call that adds it, so one test body covers both. The bubble tests
 * share a fixture that builds one hidden bubble; a test shows it and then hands over to a common
 * check that steps the frames itself.
 */
#include <gtest/gtest.h>

#include <functional>

#include <glm/geometric.hpp>

#include "engine/tween/Ease.h"
#include "presentation/LookAtCamera.h"
#include "presentation/SpeechBubbleLookAt.h"
#include "tests/presentation/PresentationFixture.h"

namespace game::testing {
namespace {

// Moves `target` by `step` (world units) in each per-frame step.
class Mover : public engine::Component {
public:
  Mover(engine::SceneObject& moved, glm::vec3 perFrame) : target(&moved), step(perFrame) {}
  void OnFrame() override { target->SetPosition(target->Position() + step); }
  engine::Handle<engine::SceneObject> target;
  glm::vec3 step;
};

using AddBillboard = std::function<void(engine::SceneObject&)>;

struct Kind {
  const char* name;
  AddBillboard add;
};

const Kind kKinds[] = {
    {"LookAtCamera", [](engine::SceneObject& object) { object.AddComponent<LookAtCamera>(); }},
    {"SpeechBubbleLookAt", [](engine::SceneObject& object) { object.AddComponent<SpeechBubbleLookAt>(); }},
};

class Billboards : public PresentationTest {};

// The movers are made after the billboard, so their per-frame steps come after
// it in scene order: only a facing after every per-frame step sees where they went.
TEST_F(Billboards, ABillboardOnAMovingCharacterFacesTheCameraFromWhereTheCharacterNowIs) {
  const struct {
    const char* what;
    glm::vec3 characterStep;
    glm::vec3 cameraStep;
  } cases[] = {
      {"the character walks", {0.5F, 0.0F, 0.25F}, {0.0F, 0.0F, 0.0F}},
      {"the camera pans", {0.0F, 0.0F, 0.0F}, {-0.5F, 0.0F, 0.5F}},
      {"both move", {0.3F, 0.1F, -0.4F}, {-0.5F, 0.0F, 0.5F}},
  };
  for (const Kind& kind : kKinds) {
    for (const auto& each : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + each.what);
      // The cases share one fixture, so the class-wide fields are reset by hand. This comes before
      // MakeGameManager, which sets GameManager::Instance, so that the reset cannot undo it.
      engine::ComponentType::ResetAllStatics();
      engine::SceneObject& camera = MakeGameManager({4.0F, 10.0F, -6.0F});
      engine::SceneObject& character = world.CreateObject("Customer");
      // The parent's 70 degree turn must not show in the bubble's world facing. It also swings the
      // local z offset of 0.3, so the bubble does not stand straight above the character.
      character.SetEulerAngles({0.0F, 70.0F, 0.0F});
      engine::SceneObject& bubble = world.CreateObject("SpeechBubble", &character);
      bubble.SetLocalPosition({0.0F, 2.2F, 0.3F});
      kind.add(bubble);
      character.AddComponent<Mover>(character, each.characterStep);
      // The camera's own object stays off (its GameManager must not start a level),
      // so another object moves it.
      engine::SceneObject& cameraman = world.CreateObject("Cameraman");
      cameraman.AddComponent<Mover>(camera, each.cameraStep);

      for (int frame = 0; frame < 3; ++frame) {
        Frames(1);
        // Both positions are read after the frame. In the pan case the camera is at (3.5, 10,
        // -5.5) after frame 0; a facing worked out before the movers ran would still aim at (4,
        // 10, -6).
        const glm::vec3 toCamera = glm::normalize(camera.Position() - bubble.Position());
        EXPECT_TRUE(Near(bubble.Forward(), toCamera)) << "frame " << frame;
        // World up kept: the bubble's right-hand side stays level.
        EXPECT_NEAR((bubble.Rotation() * glm::vec3(1.0F, 0.0F, 0.0F)).y, 0.0F, 1e-5F);
        EXPECT_GT((bubble.Rotation() * glm::vec3(0.0F, 1.0F, 0.0F)).y, 0.0F);
      }
      world.Remove(character);
      world.Remove(cameraman);
      world.Remove(camera);
      Frames(1);
    }
  }
}

TEST_F(Billboards, WithoutAGameManagerABillboardKeepsItsTurnAndSaysSoOnce) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    // The whole log is compared below, so the first component's line must be gone before the
    // second one's turn.
    log.Clear();
    engine::SceneObject& label = world.CreateObject("Label");
    label.SetEulerAngles({0.0F, 30.0F, 0.0F});
    kind.add(label);
    Frames(3);
    EXPECT_TRUE(Near(label.EulerAngles(), {0.0F, 30.0F, 0.0F}, 1e-3F));
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"billboard: no game manager to face for 'Label'; it keeps the turn it has"});
    world.Remove(label);
    Frames(1);
  }
}

class SpeechBubbles : public PresentationTest {
protected:
  static constexpr glm::vec3 kDesigned{2.0F, 3.0F, 4.0F};

  // The bubble is switched off before the component is added, so SetActive(true) in a test is its
  // first showing.
  SpeechBubbles() {
    MakeGameManager({0.0F, 10.0F, -10.0F});
    bubble.SetActive(false);
    bubble.SetLocalScale(kDesigned);
    bubble.AddComponent<SpeechBubbleLookAt>();
  }

  // The scale `frames` frames of 1/60 s real time into a pop-in.
  static glm::vec3 PoppedAfter(int frames) {
    // 15 frames of 1/60 s make 0.25 s, so frame 15 gives the curve its end input of 1. At an eased
    // value of 0.5 the scale would be (1.05, 1.55, 4).
    const float eased = engine::Evaluate(engine::Ease::EaseOutBack, static_cast<float>(frames) / 15.0F);
    const glm::vec2 xy = glm::vec2(0.1F) + (glm::vec2(kDesigned) - glm::vec2(0.1F)) * eased;
    return {xy, kDesigned.z};
  }

  // Checks the pop-in from its first frame to its end, 15 frames of 1/60 s later.
  void ExpectPopIn() {
    // Call this straight after the showing, with no frame between: the activation itself must set
    // the small scale.
    EXPECT_TRUE(Near(bubble.LocalScale(), {0.1F, 0.1F, kDesigned.z})) << "at once";
    for (int frame = 1; frame <= 15; ++frame) {
      Frames(1);
      EXPECT_TRUE(Near(bubble.LocalScale(), PoppedAfter(frame))) << "frame " << frame;
    }
    // Exact, not Near: the last step must land on the designed scale with no rounding left from
    // the curve.
    EXPECT_EQ(bubble.LocalScale(), kDesigned);
    Frames(5);
    EXPECT_EQ(bubble.LocalScale(), kDesigned);
  }

  engine::SceneObject& bubble = world.CreateObject("SpeechBubble");
};

TEST_F(SpeechBubbles, EachShowingPopsInFromATenthOnRealTimeWhateverTheTimeScale) {
  // At 0 the game clock stands still, and at 3 a pop-in on game time would be over in 5 frames;
  // both must still take 15.
  for (const float scale : {1.0F, 0.0F, 0.25F, 3.0F}) {
    SCOPED_TRACE(::testing::Message() << "time scale " << scale);
    world.GetClock().SetTimeScale(scale);
    bubble.SetActive(true);
    ExpectPopIn();
    bubble.SetActive(false);
  }
}

TEST_F(SpeechBubbles, ABubbleHiddenMidPopSettlesAtItsDesignedScaleAndPopsInAgainWhenShown) {
  for (const int hiddenAfter : {1, 7, 14}) {
    SCOPED_TRACE(::testing::Message() << "hidden after " << hiddenAfter << " frames");
    bubble.SetActive(true);
    Frames(static_cast<std::uint64_t>(hiddenAfter));
    bubble.SetActive(false);
    // No frame runs between the hiding and this check, so the hiding itself must restore the
    // scale.
    EXPECT_EQ(bubble.LocalScale(), kDesigned);
    Frames(2);
    bubble.SetActive(true);
    ExpectPopIn();
    bubble.SetActive(false);
  }
}

TEST_F(SpeechBubbles, ABubbleShownWithItsParentPopsInToo) {
  engine::SceneObject& customer = world.CreateObject("Customer");
  customer.SetActive(false);
  bubble.SetParent(&customer, false);
  // With its parent off the bubble is not in the scene yet; the parent's activation is what shows
  // it.
  bubble.SetActive(true);
  customer.SetActive(true);
  ExpectPopIn();
}

} // namespace
} // namespace game::testing
