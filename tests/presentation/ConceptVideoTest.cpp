/*
 * Plays the promo frame by frame and compares what it shows with a timeline counted from its start
 * step: the customer walks from 5 s to 7 s, the shoe display changes at 7.8 s, and the other two
 * characters start at 8 s. Four tests build a small corner of objects in code; the last loads the
 * promo scene and puts it through the same timeline. References have to be in place before the
 * first frame, because the promo starts in it. Where several cases share one world, it is emptied
 * after each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/content/ContentFolder.h"
#include "engine/render/MeshRenderer.h"
#include "presentation/ConceptVideo.h"
#include "tests/presentation/PresentationFixture.h"

namespace game::testing {
namespace {

class ConceptVideoTest : public PresentationTest {
protected:
  // The state values 0 and 1 are the two values of the integer Equals that the tests look for: 0
  // until the character's moment comes, 1 after it.
  engine::Animator& MakeCharacter(const char* name, const glm::vec3& position) {
    engine::SceneObject& character = world.CreateObject(name);
    character.SetPosition(position);
    auto& animator = character.AddComponent<engine::Animator>();
    animator.States = {"Idle", "Busy"};
    animator.StateValues = {0, 1};
    return animator;
  }

  // A shop corner in code: the three characters, the spot, the two displays.
  ConceptVideo& MakeCorner(const glm::vec3& customerStart, const glm::vec3& spot) {
    // The component is added first and its references filled in afterwards. That works because no
    // frame runs in between; a caller that wants one missing must likewise clear it before the
    // first frame.
    ConceptVideo& video = world.CreateObject("ConceptVideo").AddComponent<ConceptVideo>();
    video.Player = &MakeCharacter("Assistant", {-1.0F, 0.0F, 3.0F});
    video.Customer = &MakeCharacter("Customer", customerStart);
    video.Reception = &MakeCharacter("Receptionist", {1.5F, 0.0F, 4.0F});
    video.MoveCustomerPos = &world.CreateObject("MoveCustomerPos");
    video.MoveCustomerPos->SetPosition(spot);
    video.HideShoes = &world.CreateObject("LastSeason");
    video.ShowShoes = &world.CreateObject("NewArrivals");
    // The new display starts hidden, so its appearing at 7.8 s can be told from its having been
    // there all along.
    video.ShowShoes->SetActive(false);
    return video;
  }

  // What the promo shows at one moment.
  struct Seen {
    glm::vec3 customer;
    std::int32_t customerEquals;
    bool oldShoes;
    bool newShoes;
    std::int32_t playerEquals;
    std::int32_t receptionEquals;
  };
  // Reads through all the references but the spot, so they must be set. The test that clears the
  // customer and the receptionist reads single values instead.
  static Seen Look(const ConceptVideo& video) {
    return {video.Customer->Object().Position(), video.Customer->GetInteger("Equals"),
            video.HideShoes->ActiveSelf(),       video.ShowShoes->ActiveSelf(),
            video.Player->GetInteger("Equals"),  video.Reception->GetInteger("Equals")};
  }

  // Plays the promo from its start step and checks it at each moment, in game
  // seconds since the start step, at `timeScale`. `start` and `spot` are where the
  // customer stands and where it walks to.
  void ExpectTimeline(const ConceptVideo& video, float timeScale) {
    world.GetClock().SetTimeScale(timeScale);
    // The start position is read before any frame has run, so this must be called on a promo that
    // has not yet started.
    const glm::vec3 start = video.Customer->Object().Position();
    const glm::vec3 spot = video.MoveCustomerPos->Position();
    const auto at = [&](float seconds) { return glm::mix(start, spot, seconds); };
    // The last frame before each moment, in game seconds.
    const double step = static_cast<double>(timeScale) / 60.0;
    // The share of the two-second walk done one frame before its end: (2 - 1/60) / 2 = 0.9917 at
    // normal speed, and (2 - 1/30) / 2 = 0.9833 at double speed, where a frame covers twice the
    // game time.
    const float walked = static_cast<float>((2.0 - step) / 2.0);
    // Each change is checked on the frame before it and on its own frame, so coming one frame
    // early or late fails. Within the walk the position is linear in time: at 5.5 s a quarter of
    // the way is done, (5.5 - 5) / 2 = 0.25.
    const struct {
      double seconds;
      Seen seen;
    } moments[] = {
        {0.0, {start, 0, true, false, 0, 0}},
        {5.0, {start, 0, true, false, 0, 0}},
        {5.5, {at(0.25F), 0, true, false, 0, 0}},
        {6.0, {at(0.5F), 0, true, false, 0, 0}},
        {7.0 - step, {at(walked), 0, true, false, 0, 0}},
        {7.0, {spot, 1, true, false, 0, 0}},
        {7.8 - step, {spot, 1, true, false, 0, 0}},
        {7.8, {spot, 1, false, true, 0, 0}},
        {8.0 - step, {spot, 1, false, true, 0, 0}},
        {8.0, {spot, 1, false, true, 1, 1}},
        {12.0, {spot, 1, false, true, 1, 1}},
    };
    Frames(1); // the start step
    // Taken after the start step's frame, so that frame is moment zero and the first row runs no
    // further frames.
    const double started = world.GetClock().Time();
    for (const auto& moment : moments) {
      // The loop below allows 1e-6 s of rounding in the summed clock. Without it a time a hair
      // under the moment would cost one frame more, and the checks just before a change would see
      // the change.
      SCOPED_TRACE(::testing::Message() << moment.seconds << " s");
      while (world.GetClock().Time() - started + 1e-6 < moment.seconds) Frames(1);
      const Seen seen = Look(video);
      EXPECT_TRUE(Near(seen.customer, moment.seen.customer, 1e-3F));
      EXPECT_EQ(seen.customerEquals, moment.seen.customerEquals);
      EXPECT_EQ(seen.oldShoes, moment.seen.oldShoes);
      EXPECT_EQ(seen.newShoes, moment.seen.newShoes);
      EXPECT_EQ(seen.playerEquals, moment.seen.playerEquals);
      EXPECT_EQ(seen.receptionEquals, moment.seen.receptionEquals);
    }
  }
};

TEST_F(ConceptVideoTest, TheWalkStartsAtFiveSecondsAndTakesTwoWhateverTheDistanceThenTheDisplayAndTheOthers) {
  const struct {
    const char* what;
    glm::vec3 start;
    glm::vec3 spot;
    float timeScale;
  } cases[] = {
      {"across the shop", {-3.0F, 0.0F, -1.0F}, {1.5F, 0.0F, 2.5F}, 1.0F},
      {"one step", {0.0F, 0.0F, 0.0F}, {0.2F, 0.0F, 0.1F}, 1.0F},
      {"a long way", {-40.0F, 0.0F, 0.0F}, {40.0F, 0.0F, 10.0F}, 1.0F},
      {"at double speed", {-3.0F, 0.0F, -1.0F}, {1.5F, 0.0F, 2.5F}, 2.0F},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    ExpectTimeline(MakeCorner(each.start, each.spot), each.timeScale);
    // Goes from the last root down, so the indices still to come stay valid if a removal shortens
    // the list.
    for (std::size_t i = world.RootCount(); i-- > 0;) world.Remove(world.Root(i));
    Frames(1);
  }
  // Four cases with three messages each. Any further line, such as one about a missing reference,
  // breaks the count.
  EXPECT_EQ(log.Lines().size(), 12U) << ::testing::PrintToString(log.Texts());
}

TEST_F(ConceptVideoTest, EachStepSaysWhenItCameInGameSecondsSinceTheStart) {
  MakeCorner({0.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 0.0F});
  // The start step comes on the clock's first frame, at 1/60 s: the times count from it.
  Frames(600);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"promo: the customer has arrived at 7.00 s",
                                                   "promo: the shoe display changes at 7.80 s",
                                                   "promo: the assistant and the receptionist start at 8.00 s"}));
}

TEST_F(ConceptVideoTest, WithoutACustomerTheRestKeepsItsTimesAndEachMissingReferenceIsSaid) {
  ConceptVideo& video = MakeCorner({0.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 0.0F});
  video.Customer = nullptr;
  video.Reception = nullptr;
  // Held apart from the video so that the display can be watched by itself: its change must not
  // depend on the missing customer.
  engine::SceneObject& newShoes = *video.ShowShoes;
  Frames(1);
  // After the start frame, 467 frames make 7.783 s, just short of the change. The next one makes
  // 468 / 60 = 7.8 s, and twelve more make 480 / 60 = 8 s.
  Frames(467);
  EXPECT_FALSE(newShoes.ActiveSelf());
  Frames(1);
  EXPECT_TRUE(newShoes.ActiveSelf());
  Frames(12);
  EXPECT_EQ(video.Player->GetInteger("Equals"), 1);
  // The order matters: the missing customer is reported at the start, the missing receptionist
  // only when its turn comes at 8 s. The arrival is still logged at 7 s although no one walks.
  EXPECT_EQ(log.Texts(),
            (std::vector<std::string>{
                "promo: ConceptVideo on 'ConceptVideo' has no Customer; no one walks, and the rest keeps its times",
                "promo: the customer has arrived at 7.00 s", "promo: the shoe display changes at 7.80 s",
                "promo: the assistant and the receptionist start at 8.00 s",
                "promo: ConceptVideo on 'ConceptVideo' has no Reception; the receptionist does not start"}));
}

TEST_F(ConceptVideoTest, SwitchedOffBeforeEightSecondsThePromoDoesNothingMoreThenOrWhenShownAgain) {
  const glm::vec3 start{-3.0F, 0.0F, -1.0F};
  const glm::vec3 spot{1.5F, 0.0F, 2.5F};
  // Two cases end with the customer on the spot though the promo was cut before the arrival.
  // Switching the scene off in mid-walk finishes the walk at once, while switching off the promo's
  // object alone lets the walk run on. In both, the arrival is logged but the display never
  // changes.
  const struct {
    const char* what;
    double offAt; // game seconds since the start step
    bool wholeScene;
    Seen seen;
    bool arrivalSaid;
  } cases[] = {
      {"the scene, before the walk", 3.0, true, {start, 0, true, false, 0, 0}, false},
      {"the scene, mid-walk: the walk settles on the spot", 6.0, true, {spot, 1, true, false, 0, 0}, true},
      {"the scene, after the arrival", 7.5, true, {spot, 1, true, false, 0, 0}, true},
      {"the scene, after the display change", 7.9, true, {spot, 1, false, true, 0, 0}, true},
      {"this object alone: the customer's walk is not its own", 3.0, false, {spot, 1, true, false, 0, 0}, true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    ConceptVideo& video = MakeCorner(start, spot);
    // The whole corner under one root, which switches the scene.
    engine::SceneObject& scene = world.CreateObject("Promo");
    while (world.RootCount() > 1) world.Root(0).SetParent(&scene);
    // In the last case only the promo's own object goes off, so the characters and displays stay
    // active under the scene.
    engine::SceneObject& switched = each.wholeScene ? scene : video.Object();
    log.Clear();
    Frames(1); // the start step
    const double started = world.GetClock().Time();
    const auto runTo = [&](double seconds) {
      while (world.GetClock().Time() - started + 1e-6 < seconds) Frames(1);
    };
    const auto expectCut = [&](const char* when) {
      SCOPED_TRACE(when);
      const Seen seen = Look(video);
      EXPECT_TRUE(Near(seen.customer, each.seen.customer, 1e-3F));
      EXPECT_EQ(seen.customerEquals, each.seen.customerEquals);
      EXPECT_EQ(seen.oldShoes, each.seen.oldShoes);
      EXPECT_EQ(seen.newShoes, each.seen.newShoes);
      // These two are 0 in every case, since the latest cut, at 7.9 s, still comes before the 8 s
      // step.
      EXPECT_EQ(seen.playerEquals, 0);
      EXPECT_EQ(seen.receptionEquals, 0);
      EXPECT_EQ(log.Contains("the customer has arrived"), each.arrivalSaid);
      EXPECT_EQ(log.Contains("the shoe display changes"), each.seen.newShoes);
      EXPECT_FALSE(log.Contains("the assistant and the receptionist start"));
    };
    runTo(each.offAt);
    switched.SetActive(false);
    // Runs well past 8 s, so a step still pending after the cut would have shown itself by now.
    runTo(12.0);
    expectCut("switched off");
    switched.SetActive(true);
    // Eight more seconds leave room for a promo that began again on being shown: its walk would
    // start about 17 s and its display change about 19.8 s.
    runTo(20.0);
    expectCut("shown again");
    for (std::size_t i = world.RootCount(); i-- > 0;) world.Remove(world.Root(i));
    Frames(1);
  }
}

class PromoScene : public ConceptVideoTest {
protected:
  // The constructor's body runs after the members are built, so the content folder is ready here
  // although it is declared below.
  PromoScene() { world.Scenes().AddSource(content); }
  engine::content::ContentFolder content{SHOE_CONTENT_DIR};
};

TEST_F(PromoScene, ThePromoScenePlaysTheSequenceOnItsOwnCharactersAndDisplays) {
  ASSERT_TRUE(world.LoadSceneNow("promo")) << ::testing::PrintToString(log.Texts());
  std::vector<ConceptVideo*> videos;
  for (std::size_t i = 0; i < world.RootCount(); ++i) world.Root(i).GetComponents(videos);
  ASSERT_EQ(videos.size(), 1U);
  const ConceptVideo& video = *videos.front();
  // Later lines and Look follow these references without checking them, so a missing one has to
  // stop the test here.
  ASSERT_TRUE(video.Player && video.Customer && video.Reception && video.MoveCustomerPos && video.HideShoes &&
              video.ShowShoes);
  EXPECT_TRUE(engine::Camera::Main(world));
  // Each display holds a few shoes to be seen, and the spot is not seen.
  for (const engine::SceneObject* display : {video.HideShoes.Get(), video.ShowShoes.Get()}) {
    SCOPED_TRACE(display->Name());
    EXPECT_GE(display->ChildCount(), 2U);
    for (std::size_t i = 0; i < display->ChildCount(); ++i)
      EXPECT_NE(display->Child(i).GetComponent<engine::MeshRenderer>(), nullptr);
  }
  ASSERT_NE(video.MoveCustomerPos->GetComponent<engine::MeshRenderer>(), nullptr);
  EXPECT_FALSE(video.MoveCustomerPos->GetComponent<engine::MeshRenderer>()->Enabled());
  // The customer must stand more than one unit from the spot, or the walk would hardly be seen.
  EXPECT_GT(glm::distance(video.Customer->Object().Position(), video.MoveCustomerPos->Position()), 1.0F);

  const engine::Animator* characters[] = {video.Player.Get(), video.Customer.Get(), video.Reception.Get()};
  // The states are noted before the timeline runs, to be compared with those at its end, 12 s in.
  // This shows that setting Equals really moves each character to another state.
  std::vector<std::string> before;
  for (const engine::Animator* character : characters) {
    EXPECT_EQ(character->Parameter, "Equals");
    before.push_back(character->CurrentState());
  }
  ExpectTimeline(video, 1.0F);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NE(characters[i]->CurrentState(), before[i]) << characters[i]->Object().Name();
  // Covers the loading of the scene as well as the playing, since the log has been captured since
  // the fixture was built.
  for (const auto& line : log.Lines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
}

} // namespace
} // namespace game::testing
