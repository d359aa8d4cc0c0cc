/*
 * Builds small scenes in code and checks the mesh the navigation stage makes of them: when it is
 * built, kept or dropped, what nearest point and path length queries answer, and which boxes are
 * left out or refuse the whole build. A test places surfaces and obstacles in the world, lets a
 * query or EnsureBuilt build the mesh, then measures the answer against the known boxes. The mesh
 * is a snapshot: a box added or switched off after a build goes unseen until Invalidate or a scene
 * load, so the order of those calls matters. Refusals are read back from the captured log and from
 * BuildFailure.
 */
#include <gtest/gtest.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <glm/geometric.hpp>
#include <gmock/gmock.h>

#include "tests/engine/nav/NavFixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;

using NavMeshTest = NavFixture;

// The radius agents keep from obstacles, less one cell of voxel rounding.
constexpr float kClearance = 0.3F - 0.1F;

// Grows the shelf's outline by `clearance` on each side and tests x and z alone, so a point on top
// of the shelf counts as inside too. With kClearance of 0.2 the half sides become 4.2 and 0.7,
// which covers z from 1.3 to 2.7; a point exactly on the border is outside.
bool InsideShelfWithClearance(const glm::vec3& point, float clearance) {
  return std::abs(point.x - kShelfCenter.x) < kShelfSize.x * 0.5F + clearance &&
         std::abs(point.z - kShelfCenter.z) < kShelfSize.z * 0.5F + clearance;
}

TEST_F(NavMeshTest, IsBuiltAtTheFirstNeedAndDroppedWhenTheSceneIsReplaced) {
  world.Scenes().Add("Shop", [this](World&) { AddShop(); });
  world.Scenes().Add("Empty", [](World&) {});
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  // Loading alone builds nothing; the query on the next line is the first need.
  EXPECT_FALSE(navigation.Built());
  ASSERT_TRUE(navigation.NearestPoint(world, {0.0F, kFloorY, -3.0F}).has_value());
  EXPECT_TRUE(navigation.Built());

  ASSERT_TRUE(world.LoadSceneNow("Empty"));
  // Read before the next query, because a query is itself a need that starts a build.
  EXPECT_FALSE(navigation.Built());
  // Nothing of the old floor remains to stand on.
  EXPECT_FALSE(navigation.NearestPoint(world, {0.0F, kFloorY, -3.0F}).has_value());
}

TEST_F(NavMeshTest, InvalidateBuildsAgainFromTheSceneAsItIsThen) {
  AddFloor();
  const glm::vec3 spot(3.0F, kFloorY, -3.0F);
  ASSERT_TRUE(navigation.EnsureBuilt(world));
  // Added after the build, so the next query still answers from the old mesh and finds open floor
  // at the crate's very centre. Once invalidated, the same query must land beyond the crate's half
  // side of 0.5 plus the clearance of 0.2.
  AddObstacle("Crate", spot, {1.0F, 1.0F, 1.0F});
  EXPECT_NEAR(glm::distance(*navigation.NearestPoint(world, spot), spot), 0.0F, 0.01F);
  navigation.Invalidate();
  EXPECT_GT(glm::distance(*navigation.NearestPoint(world, spot), spot), 0.5F + kClearance);
}

// One query and where it should land. The tolerance is 0.01 where the point already stands over
// open mesh, and 0.12, a little over one 0.1 cell, where the answer is an edge that voxel rounding
// may shift.
struct NearestCase {
  const char* what;
  glm::vec3 point;
  glm::vec3 expected; // xz; y is always the floor's
  float tolerance;
};

TEST_F(NavMeshTest, NearestPointLiesOnTheFloorAndOffEveryObstacle) {
  AddShop();
  // Works out at 2 - 0.5 = 1.5, so both shelf cases expect z 1.2, one agent radius of 0.3 in front
  // of it.
  const float shelfFront = kShelfCenter.z - kShelfSize.z * 0.5F;
  const NearestCase cases[] = {
      {"open floor", {-4.0F, kFloorY, -3.0F}, {-4.0F, 0.0F, -3.0F}, 0.01F},
      {"above the open floor", {-4.0F, kFloorY + 1.5F, -3.0F}, {-4.0F, 0.0F, -3.0F}, 0.01F},
      {"just off the floor's edge", {7.5F, kFloorY, -3.0F}, {7.0F - 0.3F, 0.0F, -3.0F}, 0.12F},
      {"on top of the shelf, near its front",
       {0.0F, kShelfCenter.y + 0.6F, shelfFront + 0.1F},
       {0.0F, 0.0F, shelfFront - 0.3F},
       0.12F},
      {"hugging the shelf's front", {0.0F, kFloorY, shelfFront - 0.05F}, {0.0F, 0.0F, shelfFront - 0.3F}, 0.12F},
  };
  for (const NearestCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<glm::vec3> nearest = navigation.NearestPoint(world, c.point);
    ASSERT_TRUE(nearest.has_value());
    EXPECT_NEAR(nearest->x, c.expected.x, c.tolerance);
    EXPECT_NEAR(nearest->z, c.expected.z, c.tolerance);
    EXPECT_NEAR(nearest->y, kFloorY, 0.01F);
    // Tighter than the tolerance above for the shelf cases: 1.2 + 0.12 would let z reach 1.32,
    // while this check stops it at 1.3.
    EXPECT_FALSE(InsideShelfWithClearance(*nearest, kClearance));
  }
  // The floor ends at x 7, so this point lies 23 past it, beyond the reach of the query, which
  // then answers with nothing instead of a far edge.
  EXPECT_FALSE(navigation.NearestPoint(world, {30.0F, kFloorY, 0.0F}).has_value());
}

// What a benchmark of the mesh library alone loads: the mesh this stage walks, so
// the library's own nearest point is the stage's, on open floor and by the shelf.
TEST_F(NavMeshTest, MeshDataLoadsIntoTheLibraryAloneAsTheMeshTheStageWalks) {
  AddShop();
  // Asking for the data is not a need: it stays empty until something else has built the mesh.
  EXPECT_TRUE(navigation.MeshData().empty());
  ASSERT_TRUE(navigation.EnsureBuilt(world));
  // Declared before the mesh and the query so that it is destroyed after them; the mesh points
  // into these bytes for as long as it lives.
  std::vector<unsigned char> data = navigation.MeshData();
  // Flags 0: the mesh reads the vector's bytes in place and leaves them to it.
  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(dtAllocNavMesh(), dtFreeNavMesh);
  ASSERT_TRUE(dtStatusSucceed(mesh->init(data.data(), static_cast<int>(data.size()), 0)));
  dtNavMeshQuery query;
  ASSERT_TRUE(dtStatusSucceed(query.init(mesh.get(), 256)));
  const dtQueryFilter filter;
  // Half extents: the search box reaches 2 to either side in x and z, and 4 up and down.
  const float extents[3] = {2.0F, 4.0F, 2.0F};
  const float shelfFront = kShelfCenter.z - kShelfSize.z * 0.5F;
  for (const glm::vec3& point : {glm::vec3(-4.0F, kFloorY, -3.0F), glm::vec3(0.0F, kFloorY, shelfFront - 0.05F)}) {
    dtPolyRef ref = 0;
    glm::vec3 alone{0.0F};
    // The library takes a point as three floats in a row, which the address of a vector's x gives
    // it.
    ASSERT_TRUE(dtStatusSucceed(query.findNearestPoly(&point.x, extents, &filter, &ref, &alone.x)));
    // The call also succeeds when no polygon lies in the box and then leaves the reference 0, so
    // the status alone would not prove that a point was found.
    ASSERT_NE(ref, 0U);
    const std::optional<glm::vec3> stage = navigation.NearestPoint(world, point);
    ASSERT_TRUE(stage.has_value());
    // Height is not compared: the library answers on the mesh surface, which floats above the
    // floor, while the stage answers at the floor's own height.
    EXPECT_NEAR(alone.x, stage->x, 1e-4F);
    EXPECT_NEAR(alone.z, stage->z, 1e-4F);
  }
  // Takes the data away at once, without waiting for the next build.
  navigation.Invalidate();
  EXPECT_TRUE(navigation.MeshData().empty());
}

TEST_F(NavMeshTest, APointTakesTheHeightOfTheFloorItStandsOn) {
  AddFloor();
  // A gallery over one corner of the floor, with head room beneath it.
  constexpr float kGalleryY = kFloorY + 2.6F;
  SceneObject& gallery = world.CreateObject("Gallery");
  // The slab is 0.2 thick, so a centre 0.1 below kGalleryY puts its top exactly there.
  gallery.SetPosition({4.0F, kGalleryY - 0.1F, 3.0F});
  gallery.AddComponent<NavMeshSurface>().Size = {4.0F, 0.2F, 4.0F};
  const struct {
    glm::vec3 point;
    float floorY;
  } cases[] = {
      {{4.0F, kGalleryY + 0.5F, 3.0F}, kGalleryY},
      {{4.0F, kFloorY + 0.5F, 3.0F}, kFloorY},
      {{-4.0F, kFloorY + 0.5F, -3.0F}, kFloorY},
  };
  for (const auto& c : cases) {
    // A short reach keeps the two storeys apart. Even a full 1 up and down from the point 0.5
    // above the gallery stops 2.1 above the floor, and from the point beneath it stops 1.1 short
    // of the gallery.
    const std::optional<glm::vec3> nearest = navigation.NearestPoint(world, c.point, {0.5F, 1.0F, 0.5F});
    ASSERT_TRUE(nearest.has_value()) << c.point.y;
    EXPECT_NEAR(nearest->y, c.floorY, 0.01F) << c.point.y;
  }
}

TEST_F(NavMeshTest, NoWalkableIslandFormsOnTopOfAnObstacle) {
  AddFloor();
  // Each wide enough on top for an agent to stand; one turned, one low enough to step onto.
  SceneObject& counter = AddObstacle("Counter", {-3.0F, kFloorY + 0.5F, -3.0F}, {3.0F, 1.0F, 3.0F});
  // The turn makes this box's sides run across the voxel grid, where the other two lie along it.
  SceneObject& table = AddObstacle("Table", {3.0F, kFloorY + 0.2F, -3.0F}, {3.0F, 0.4F, 3.0F});
  table.SetEulerAngles({0.0F, 45.0F, 0.0F});
  SceneObject& step = AddObstacle("Step", {0.0F, kFloorY + 0.1F, 3.0F}, {3.0F, 0.2F, 3.0F});
  for (SceneObject* obstacle : {&counter, &table, &step}) {
    SCOPED_TRACE(obstacle->Name());
    // The middle of the top face is the spot where an island would be nearest, at distance 0, so
    // the query would pick it if one had formed.
    const glm::vec3 top =
        obstacle->Position() + glm::vec3(0.0F, obstacle->GetComponent<NavMeshObstacle>()->Size.y * 0.5F, 0.0F);
    const std::optional<glm::vec3> nearest = navigation.NearestPoint(world, top);
    ASSERT_TRUE(nearest.has_value());
    EXPECT_NEAR(nearest->y, kFloorY, 0.01F);
    // In the obstacle's own frame the turn is undone, so one test fits all three: each is 3 by 3,
    // and the larger of x and z must pass the half side of 1.5 plus the clearance, 1.7 in all.
    const glm::vec3 local = obstacle->WorldPose().InverseTransformPoint(*nearest);
    EXPECT_GT(std::max(std::abs(local.x), std::abs(local.z)), 1.5F + kClearance);
  }
}

TEST_F(NavMeshTest, ATurnedObstacleCarvesItsTurnedOutline) {
  AddFloor();
  // A 6 x 0.4 plank turned a quarter round lies along z: a point 2 along z from its
  // centre is inside it, a point 2 along x is open floor.
  AddObstacle("Plank", {0.0F, kFloorY + 0.5F, 0.0F}, {6.0F, 1.0F, 0.4F}).SetEulerAngles({0.0F, 90.0F, 0.0F});
  ASSERT_TRUE(navigation.EnsureBuilt(world));
  // The two checks together prove the turn. Were the plank carved unturned, it would span x from
  // -3 to 3, so this point would be open floor and the next one inside it. The bound is half the
  // plank's 0.4 thickness plus the clearance.
  EXPECT_GT(glm::distance(*navigation.NearestPoint(world, {0.0F, kFloorY, 2.0F}), glm::vec3(0.0F, kFloorY, 2.0F)),
            0.2F + kClearance);
  EXPECT_NEAR(glm::distance(*navigation.NearestPoint(world, {2.0F, kFloorY, 0.0F}), glm::vec3(2.0F, kFloorY, 0.0F)),
              0.0F, 0.01F);
}

TEST_F(NavMeshTest, PathLengthGoesRoundAnObstacleAndIsNoneWhereNoPathJoins) {
  AddShop();
  const glm::vec3 front(0.0F, kFloorY, -1.0F);
  const glm::vec3 behind(0.0F, kFloorY, 5.0F);
  const glm::vec3 aside(5.0F, kFloorY, -1.0F);
  // Nothing stands between these two, so the length is the straight 5 along x.
  EXPECT_NEAR(*navigation.PathLength(world, front, aside), 5.0F, 0.05F);
  // Round the nearer end of the 8-long shelf: at least 2 x hypot(4.3, 1.5 .. 3) long.
  const float round = *navigation.PathLength(world, front, behind);
  // About 9.11, well over the straight 6 through the shelf, so a path that ignored it fails here;
  // the upper bound catches a needless detour.
  EXPECT_GT(round, 2.0F * std::hypot(4.3F, 1.5F));
  EXPECT_LT(round, 12.0F);

  // A second floor, apart from the first, is on the mesh but joined to nothing.
  SceneObject& island = world.CreateObject("Island");
  island.SetPosition({30.0F, kFloorY, 0.0F});
  island.AddComponent<NavMeshSurface>().Size = {3.0F, 0.0F, 3.0F};
  // The path queries above have already built the mesh, so without this the island would not be on
  // it.
  navigation.Invalidate();
  // Shows that the island can be stood on; otherwise the missing path below could just mean that
  // no mesh lies near its end.
  ASSERT_TRUE(navigation.NearestPoint(world, {30.0F, kFloorY, 0.0F}).has_value());
  EXPECT_FALSE(navigation.PathLength(world, front, {30.0F, kFloorY, 0.0F}).has_value());
}

TEST_F(NavMeshTest, InactiveSurfacesAndObstaclesAreLeftOut) {
  SceneObject& floor = AddFloor();
  SceneObject& crate = AddObstacle("Crate", {3.0F, kFloorY, -3.0F}, {1.0F, 1.0F, 1.0F});
  // The two ways of leaving a box out are tried side by side: here the whole object is inactive,
  // further down only the surface component is disabled.
  crate.SetActive(false);
  SceneObject& stage = world.CreateObject("Stage");
  stage.SetPosition({30.0F, kFloorY, 0.0F});
  stage.AddComponent<NavMeshSurface>().Size = {3.0F, 0.0F, 3.0F};
  stage.GetComponent<NavMeshSurface>()->SetEnabled(false);
  (void)floor;
  // This is the centre of the inactive crate; an answer at the point itself shows that nothing was
  // carved there.
  EXPECT_NEAR(glm::distance(*navigation.NearestPoint(world, {3.0F, kFloorY, -3.0F}), glm::vec3(3.0F, kFloorY, -3.0F)),
              0.0F, 0.01F);
  EXPECT_FALSE(navigation.NearestPoint(world, {30.0F, kFloorY, 0.0F}).has_value());
}

TEST_F(NavMeshTest, ASceneWithoutFloorSaysSoOnce) {
  world.Scenes().Add("Bare", [](World&) {});
  ASSERT_TRUE(world.LoadSceneNow("Bare"));
  // Two direct calls, then an agent stepped for three frames: each may need the mesh again, yet
  // the line may appear only once in the log.
  EXPECT_FALSE(navigation.EnsureBuilt(world));
  EXPECT_FALSE(navigation.EnsureBuilt(world));
  AddAgent("Walker", {0.0F, 0.0F, 0.0F});
  runner.RunFrames(3);
  EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                          [](const CaptureSink::Line& line) {
                            return line.text ==
                                   "navigation: scene 'Bare' has no active NavMeshSurface; agents cannot walk";
                          }),
            1);
}

TEST_F(NavMeshTest, AnImpossibleBoxIsNamedAndLeftOut) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  AddFloor();
  SceneObject& bad = world.CreateObject("Rug");
  bad.SetPosition({30.0F, kFloorY, 0.0F});
  // A box with a size that makes no sense is skipped and the rest of the scene still builds,
  // unlike the boxes past the build's limits, which refuse the whole mesh. The good floor is
  // therefore enough for EnsureBuilt to succeed.
  bad.AddComponent<NavMeshSurface>().Size = {-3.0F, 0.0F, 3.0F};
  AddObstacle("Ghost", {3.0F, kFloorY, -3.0F}, {kNaN, 1.0F, 1.0F});
  ASSERT_TRUE(navigation.EnsureBuilt(world));
  EXPECT_TRUE(log.Contains("navigation: surface 'Rug' has size (-3, 0, 3) (each must be a number, x and z above 0, y "
                           "at least 0); left out of the mesh"));
  EXPECT_TRUE(log.Contains("navigation: obstacle 'Ghost' has size (nan, 1, 1) (each must be a number, x and z above "
                           "0, y at least 0); left out of the mesh"));
  EXPECT_FALSE(navigation.NearestPoint(world, {30.0F, kFloorY, 0.0F}).has_value());
  EXPECT_TRUE(navigation.NearestPoint(world, {3.0F, kFloorY, -3.0F}).has_value());
}

// Floors and obstacles the mesh library cannot take (it wrote out of its grid, or
// asked for tens of gigabytes): each is refused before the library sees it, named
// with the limit it passes, once, and the scene is not built again at each need.
struct HostileCase {
  // Shown as the trace label when a case fails. The `message` below is matched as a part of the
  // logged line, so a case may stop in mid sentence.
  const char* what;
  const char* name;    // the object named
  glm::vec3 position;  // of the hostile object
  glm::vec3 scale;     // of the hostile object
  glm::vec3 size;      // of its box
  bool obstacle;       // else an extra floor
  const char* message; // the end of the line
};

TEST_F(NavMeshTest, AFloorOrObstacleBeyondTheBuildsLimitsIsRefusedOnceByName) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // The reaches are corners: a floor of 1e30 centred at 0 starts at -5e+29. The grid sizes are the
  // extent over the 0.1 cell plus 2, so 1000 gives 10002. The far floor stretches z from -6 to
  // 401, 407 units or 4072 cells, and 142 x 4072 is 578224, past the budget although both floors
  // are small.
  const HostileCase cases[] = {
      {"a floor of 1e30",
       "Vast",
       {0, 0, 0},
       {1, 1, 1},
       {1e30F, 0, 1e30F},
       false,
       "surface 'Vast' reaches (-5e+29, 0, -5e+29), past the 10000 world units from the origin on each axis that a "
       "floor or obstacle may reach; no mesh is built"},
      {"a floor scaled 1e30",
       "Stretched",
       {0, 0, 0},
       {1e30F, 1, 1},
       {2, 0, 2},
       false,
       "surface 'Stretched' reaches (-1e+30, 0, -1), past the 10000"},
      {"a floor centred at 1e38",
       "Faraway",
       {1e38F, 0, 0},
       {1, 1, 1},
       {2, 0, 2},
       false,
       "surface 'Faraway' reaches (1e+38, 0, -1), past the 10000"},
      {"an obstacle of 1e38",
       "Monolith",
       {0, 0, 0},
       {1, 1, 1},
       {1e38F, 1, 1},
       true,
       "obstacle 'Monolith' reaches (-5e+37, -0.5, -0.5), past the 10000"},
      {"an obstacle as tall as a float goes",
       "Tower",
       {0, 0, 0},
       {1, 1, 1},
       {1, 1e38F, 1},
       true,
       "obstacle 'Tower' reaches (-0.5, -5e+37, -0.5), past the 10000"},
      {"an obstacle scaled without end",
       "Endless",
       {0, 0, 0},
       {kInf, 1, 1},
       {1, 1, 1},
       true,
       "obstacle 'Endless' has a position, turn or scale that is not a finite number; no mesh is built"},
      {"a floor of 1000",
       "Hall",
       {0, 0, 0},
       {1, 1, 1},
       {1000, 0, 1000},
       false,
       "surface 'Hall' stretches the mesh's grid to 10002 x 10002 cells, past the budget of 250000 cells (a floor "
       "of 50 by 50 world units at cell size 0.1); no mesh is built"},
      {"an obstacle scaled 1000",
       "Crate",
       {0, 0, 0},
       {1000, 1, 1000},
       {1, 1, 1},
       true,
       "obstacle 'Crate' stretches the mesh's grid to 10002 x 10002 cells"},
      {"a far floor that widens the grid",
       "Annex",
       {0, 0, 400},
       {1, 1, 1},
       {2, 0, 2},
       false,
       "surface 'Annex' stretches the mesh's grid to 142 x 4072 cells"},
  };
  for (const HostileCase& hostile : cases) {
    SCOPED_TRACE(hostile.what);
    // The world and its log are shared by the cases, so the count at the end must start from an
    // empty log.
    log.Clear();
    // Captures by reference, which holds because the scene is loaded within the same turn of the
    // loop, while `hostile` still names this case.
    world.Scenes().Add("Shop", [&](World&) {
      AddFloor();
      SceneObject& object = world.CreateObject(hostile.name);
      object.SetPosition(hostile.position);
      object.SetLocalScale(hostile.scale);
      if (hostile.obstacle)
        object.AddComponent<NavMeshObstacle>().Size = hostile.size;
      else
        object.AddComponent<NavMeshSurface>().Size = hostile.size;
    });
    ASSERT_TRUE(world.LoadSceneNow("Shop"));
    EXPECT_FALSE(navigation.EnsureBuilt(world));
    EXPECT_THAT(navigation.BuildFailure(), HasSubstr(hostile.message));
    // The point lies on the good floor, so this shows that one hostile box costs the scene its
    // whole mesh.
    EXPECT_FALSE(navigation.NearestPoint(world, {0.0F, kFloorY, 0.0F}).has_value());
    AddAgent("Walker", {0.0F, kFloorY, 0.0F});
    runner.RunFrames(3);
    // By now EnsureBuilt, a query and an agent over three frames have each met the refusal; it
    // must have been logged by the first alone.
    EXPECT_EQ(std::count_if(
                  log.Lines().begin(), log.Lines().end(),
                  [&](const CaptureSink::Line& line) { return line.text.find(hostile.message) != std::string::npos; }),
              1);
  }
}

TEST_F(NavMeshTest, ARefusedSceneIsBuiltAgainOnceItChanges) {
  AddFloor();
  SceneObject& hall = world.CreateObject("Hall");
  hall.AddComponent<NavMeshSurface>().Size = {1000.0F, 0.0F, 1000.0F};
  ASSERT_FALSE(navigation.EnsureBuilt(world));
  // A refusal is remembered as a mesh is: switching off the cause changes nothing until Invalidate
  // clears the way for a new try.
  hall.SetActive(false);
  EXPECT_FALSE(navigation.EnsureBuilt(world)); // not told of the change: still refused
  navigation.Invalidate();
  EXPECT_TRUE(navigation.EnsureBuilt(world));
  // A build that succeeds also wipes the text of the earlier refusal.
  EXPECT_EQ(navigation.BuildFailure(), "");
}

// The largest floor the budget allows still builds: the limits refuse hostile
// scenes, not big shops.
TEST_F(NavMeshTest, AFloorJustWithinTheGridBudgetBuilds) {
  // 49.7 over the 0.1 cell plus 2 is about 499 cells a side, some 249000 in all against the budget
  // of 250000.
  AddFloor({49.7F, 0.0F, 49.7F});
  EXPECT_TRUE(navigation.EnsureBuilt(world));
}

TEST(NavigationSettings, ImpossibleSettingsAreNamedAndTheDefaultsUsed) {
  // Must stand before the navigation, whose constructor writes the lines checked below.
  CaptureSink log;
  Navigation::Settings settings;
  settings.cellSize = 0.0F;
  settings.agentRadius = std::numeric_limits<float>::quiet_NaN();
  settings.maxAgents = 0;
  Navigation navigation(settings);
  EXPECT_TRUE(log.Contains("navigation: setting cellSize is 0 (it must be above 0); using 0.1"));
  EXPECT_TRUE(log.Contains("navigation: setting agentRadius is nan (it must be at least 0); using 0.3"));
  EXPECT_TRUE(log.Contains("navigation: setting maxAgents is 0 (it must be at least 1); using 64"));

  // Without NavFixture the stage has to be added and removed by hand. The build that follows shows
  // that the replaced values are really used, since the cell size given was 0.
  World world;
  world.AddStage(StageSlot::Simulation, navigation);
  SceneObject& floor = world.CreateObject("Floor");
  floor.AddComponent<NavMeshSurface>().Size = {4.0F, 0.0F, 4.0F};
  EXPECT_TRUE(navigation.EnsureBuilt(world));
  world.RemoveStage(navigation);
}

} // namespace
} // namespace engine::testing
