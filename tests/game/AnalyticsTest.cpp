/*
 * Plays the game scene through the fixture and reads back the lines two analytics services wrote,
 * to check which events reached which service and in what form. A test may write a save, then
 * starts the scene, steps it through play to a result, and picks the level events out of each
 * file. The social service needs 30 frames to get ready, so the tests that expect its events run
 * 40 frames before the event they look for.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/analytics/SocialService.h"
#include "game/AnalyticsHandler.h"
#include "game/GameManager.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;

class Analytics : public GameTest {
protected:
  // The event names in the lines of one service's file, in order.
  static std::vector<std::string> Events(const std::vector<std::string>& lines) {
    // A name runs from its prefix to the next double quote, so a line holding "Ingame:level:7"
    // gives Ingame:level:7. Lines with none of the three prefixes add nothing, which keeps other
    // events out of the comparisons.
    std::vector<std::string> events;
    for (const std::string& line : lines)
      for (const char* name : {"Ingame:level:", "LevelComplete:level:", "LevelFailed:level:"})
        if (auto at = line.find(name); at != std::string::npos) {
          const auto end = line.find('"', at);
          events.push_back(line.substr(at, end - at));
        }
    return events;
  }
};

TEST_F(Analytics, TheLevelStartReachesTheDesignServiceWhileTheSocialOneIsStillStarting) {
  // Level events carry the second saved value, the levels played (7), and not the layout number
  // (2).
  WriteSave({2, 7, 0, 1, 1});
  Start();
  Frames(1);
  EXPECT_THAT(Events(DesignLines()), ::testing::ElementsAre("Ingame:level:7"));
  EXPECT_TRUE(Events(SocialLines()).empty()) << "dropped: the social service reports ready 30 frames later";
  Frames(40);
  EXPECT_TRUE(engine::analytics::SocialService::Instance().IsInitialised());
}

TEST_F(Analytics, CompletionCarriesTheRaisedCountAndFailureTheSame) {
  WriteSave({2, 7, 0, 1, 1});
  Start();
  Frames(40); // the social service is ready now
  Win();
  // The complete page comes six seconds after the win and raises the count from 7 to 8 before its
  // event goes out; the extra 0.1 s clears that frame.
  Seconds(6.1);
  EXPECT_THAT(Events(DesignLines()), ::testing::ElementsAre("Ingame:level:7", "LevelComplete:level:8"));
  EXPECT_THAT(Events(SocialLines()), ::testing::ElementsAre("LevelComplete:level:8"));

  Click("Canvas/LevelCompletePage/NextLevelButton");
  Frames(41);
  Lose();
  Seconds(4.1);
  EXPECT_THAT(Events(DesignLines()), ::testing::ElementsAre("Ingame:level:7", "LevelComplete:level:8", "Ingame:level:8",
                                                            "LevelFailed:level:8"));
}

TEST_F(Analytics, ARelayInAReloadedSceneRemovesItselfAndEventsGoOutOnce) {
  Start();
  Frames(1);
  const engine::Handle<AnalyticsHandler> first = AnalyticsHandler::Instance;
  world.ReloadScene();
  // The first frame ends with the reload and the second is the new scene's first, in which its
  // start event goes out.
  Frames(2);
  EXPECT_EQ(AnalyticsHandler::Instance, first);
  int relays = 0;
  for (std::size_t i = 0; i < world.RootCount(); ++i)
    if (world.Root(i).GetComponent<AnalyticsHandler>() != nullptr) ++relays;
  EXPECT_EQ(relays, 1) << "the second relay component removed itself";
  // Without a save both starts are level 1, so two scene loads give exactly two lines.
  EXPECT_THAT(Events(DesignLines()), ::testing::ElementsAre("Ingame:level:1", "Ingame:level:1"));
}

TEST_F(Analytics, AMissingHandlerIsSkippedAndTheOtherServiceStillServed) {
  Start();
  Frames(40);
  world.Remove(*AppEventsHandler::Instance);
  // The handle is checked only after a frame has run, which gives the removal time to take effect.
  Frames(1);
  ASSERT_FALSE(AppEventsHandler::Instance);
  AnalyticsHandler::Instance->LogEvent("Probe:");
  EXPECT_THAT(DesignLines().back(), HasSubstr("Probe:"));

  world.Remove(*DesignEventsHandler::Instance);
  Frames(1);
  AnalyticsHandler::Instance->LogEvent("Probe2:", 3); // neither handler: nothing happens, nothing breaks
  // "Probe2:" does not contain "Probe:", so this match proves the last line is still the earlier
  // event.
  EXPECT_THAT(DesignLines().back(), HasSubstr("Probe:"));
}

TEST_F(Analytics, EachFormCarriesItsValueAndParametersToBothServices) {
  WriteSave({2, 7, 0, 1, 1});
  Start();
  Frames(40); // the social service is ready now
  Win();
  Seconds(6.1); // the complete page sends the game's own event, of one argument
  AnalyticsHandler::Instance->LogEvent("LevelComplete:level:", 8); // the form of two, kept for other callers

  const std::vector<std::string> social = SocialLines();
  const std::vector<std::string> design = DesignLines();
  // The unsigned size() - 2 below would wrap on a shorter list.
  ASSERT_GE(social.size(), 2U);
  ASSERT_GE(design.size(), 2U);
  const auto args = [](const std::string& line) { return Json::parse(line, nullptr, false).value("args", Json()); };
  const Json socialOne = args(social[social.size() - 2]);
  const Json socialTwo = args(social.back());
  const Json designOne = args(design[design.size() - 2]);
  const Json designTwo = args(design.back());

  EXPECT_EQ(socialOne, Json::parse(R"({"name": "LevelComplete:level:8", "valueToSum": 1.0, "parameters": {}})"));
  EXPECT_EQ(socialTwo, Json::parse(R"({"name": "LevelComplete:level:", "valueToSum": 1.0,
                                       "parameters": {"LevelComplete:level:": 8}})"));
  // Json equality treats 1 and 1.0 as equal, so the number's type needs a check of its own.
  EXPECT_TRUE(socialOne.value("valueToSum", Json()).is_number_float());
  EXPECT_TRUE(socialTwo.value("parameters", Json::object()).value("LevelComplete:level:", Json()).is_number_integer());
  EXPECT_EQ(designOne, Json::parse(R"({"eventId": "LevelComplete:level:8"})")) << "no value";
  EXPECT_EQ(designTwo, Json::parse(R"({"eventId": "LevelComplete:level:", "value": 8.0})"));
  EXPECT_TRUE(designTwo.value("value", Json()).is_number_float());
}

} // namespace
} // namespace game::testing
