// The navigation stage's own life: its settings, and the mesh and crowd it drops
// and builds again with the scene.
#include "engine/nav/Navigation.h"

#include <cassert>
#include <cmath>

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/nav/NavigationImpl.h"

namespace engine {

// The crowd and query point into the mesh, so they go before it. Entries stay in the list with
// index -1, which lets the agents outlive the mesh; each agent still alive also loses its path and
// velocity.
void Navigation::Impl::Drop() {
  crowd.reset();
  query.reset();
  mesh.reset();
  floors.clear();
  for (Entry& entry : agents) {
    entry.crowdIndex = -1;
    if (NavAgent* agent = entry.agent.Get()) {
      agent->crowdIndex_ = -1;
      agent->hasPath_ = false;
      agent->velocity_ = glm::vec3(0.0F);
    }
  }
}

// Matches by address; null means the agent has no entry.
Navigation::Impl::Entry* Navigation::Impl::EntryOf(const NavAgent& agent) {
  for (Entry& entry : agents)
    if (entry.agent.Get() == &agent) return &entry;
  return nullptr;
}

namespace {

// Settings a build can use: each impossible one logged and replaced by its default.
Navigation::Settings Checked(const Navigation::Settings& wanted) {
  const Navigation::Settings defaults;
  Navigation::Settings used = wanted;
  auto check = [](float& value, float fallback, bool good, const char* name, const char* rule) {
    // The finite test catches infinity, which passes a check such as "above 0". NaN already fails
    // the comparison.
    if (good && std::isfinite(value)) return;
    log::Error(fmt::format("navigation: setting {} is {} (it must be {}); using {}", name, value, rule, fallback));
    value = fallback;
  };
  check(used.cellSize, defaults.cellSize, wanted.cellSize > 0.0F, "cellSize", "above 0");
  check(used.cellHeight, defaults.cellHeight, wanted.cellHeight > 0.0F, "cellHeight", "above 0");
  check(used.agentRadius, defaults.agentRadius, wanted.agentRadius >= 0.0F, "agentRadius", "at least 0");
  check(used.agentHeight, defaults.agentHeight, wanted.agentHeight > 0.0F, "agentHeight", "above 0");
  check(used.agentMaxClimb, defaults.agentMaxClimb, wanted.agentMaxClimb >= 0.0F, "agentMaxClimb", "at least 0");
  check(used.agentMaxSlope, defaults.agentMaxSlope, wanted.agentMaxSlope >= 0.0F && wanted.agentMaxSlope < 90.0F,
        "agentMaxSlope", "from 0 to below 90 degrees");
  // An integer can't be NaN or infinite, so maxAgents needs only the range test.
  if (wanted.maxAgents < 1) {
    log::Error(fmt::format("navigation: setting maxAgents is {} (it must be at least 1); using {}", wanted.maxAgents,
                           defaults.maxAgents));
    used.maxAgents = defaults.maxAgents;
  }
  return used;
}

} // namespace

Navigation::Navigation() : Navigation(Settings{}) {}
Navigation::Navigation(const Settings& settings) : impl_(std::make_unique<Impl>()) {
  impl_->settings = Checked(settings);
}
Navigation::~Navigation() = default;

void Navigation::OnSceneUnload(World& /*world*/) { Invalidate(); }

// The crowd's existence marks a finished build. A failure is remembered, so later calls return
// false at once instead of building again every time. Drop runs first so that the build starts
// with no mesh, query or floors left over.
bool Navigation::EnsureBuilt(World& world) {
  if (impl_->crowd) return true;
  if (impl_->buildFailed) return false;
  impl_->Drop();
  impl_->buildFailed = !impl_->Build(world);
  return !impl_->buildFailed;
}

// Clearing buildFailed is what allows another attempt; clearing the logged flags along with it
// lets the next build's problems be reported afresh. Nothing is rebuilt here: that waits for the
// next EnsureBuilt.
void Navigation::Invalidate() {
  impl_->Drop();
  impl_->failureLogged = false;
  impl_->crowdFullLogged = false;
  impl_->buildFailed = false;
  impl_->buildFailure.clear();
}

const std::string& Navigation::BuildFailure() const { return impl_->buildFailure; }

bool Navigation::Built() const { return impl_->crowd != nullptr; }

std::vector<unsigned char> Navigation::MeshData() const {
  if (!impl_->mesh) return {};
  const dtNavMesh& mesh = *impl_->mesh;
  // The assert is checked only in builds without NDEBUG; the test below covers an absent or empty
  // tile in every build.
  assert(mesh.getMaxTiles() == 1 &&
         "Navigation::MeshData copies one tile: a mesh built in tiles needs each tile handed over with its place");
  const dtMeshTile* tile = mesh.getTile(0);
  if (tile == nullptr || tile->data == nullptr || tile->dataSize <= 0) return {};
  // The bytes are copied, so the result stays valid after the mesh is dropped.
  return {tile->data, tile->data + tile->dataSize};
}

} // namespace engine
