// `shoeshop --replay FILE [--window [WxH]] [--data-dir D] [--until S] [--force]`:
// a recorded game played again, headless or watched in a window, from the data
// folder's files the record started from, in a fresh folder unless --data-dir
// says which. At every digest of the record the world is compared, and the first
// difference ends the replay with code 3 and says where and what.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "app/BuildIdentity.h"
#include "app/Commands.h"
#include "app/PauseOnLeave.h"
#include "app/Session.h"
#include "app/Window.h"
#include "engine/content/ContentFolder.h"
#include "engine/input/InputRecord.h"
#include "engine/log/Log.h"
#include "engine/platform/ReplayBackend.h"
#include "engine/platform/desktop/DesktopBackend.h"
#include "game/StateDigest.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// What of the record does not match this game; empty when all does.
std::vector<std::string> Mismatches(const engine::RecordHeader& header, const Options& options) {
  std::vector<std::string> found;
  if (header.build != kBuildIdentity)
    found.push_back(fmt::format("it was made by build {}; this is build {}", header.build, kBuildIdentity));
  if (const std::optional<fs::path> root = LocateContent(options)) {
    const std::string digest = ContentDigestOf(engine::content::ContentFolder(*root));
    if (header.content != digest)
      found.push_back(
          fmt::format("it was made with content {}; {} is content {}", header.content, root->string(), digest));
  }
  return found;
}

// Writes the files the record started from into `folder`; only files the game
// reads at its start, so a record cannot write anything else anywhere.
bool PrepareDataFolder(const fs::path& folder, const engine::RecordHeader& header) {
  std::error_code code;
  fs::create_directories(folder, code);
  const std::vector<std::string>& allowed = StartFiles();
  for (const std::string& name : allowed) fs::remove(folder / name, code);
  for (const auto& [name, bytes] : header.files) {
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      engine::log::Error(fmt::format("replay: the record starts from a file '{}', which the game does not read", name));
      return false;
    }
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      engine::log::Error(fmt::format("replay: {} cannot be written", (folder / name).string()));
      return false;
    }
  }
  return true;
}

int Play(Session& session, engine::ReplayBackend& replay, engine::desktop::DesktopBackend* window,
         const std::string& scene) {
  engine::World& world = session.World();
  const auto loop = [&]() {
    while (replay.NewFrame(world)) {
      world.Frame(replay.FrameSeconds());
      replay.Present(world);
    }
    return 0;
  };
  if (window != nullptr) return InWindow(session, *window, replay, scene, loop);
  if (!replay.Init(world) || !world.LoadSceneNow(scene)) return 2;
  loop();
  replay.Shutdown(world);
  return 0;
}

} // namespace

int RunReplay(const Options& options) {
  engine::RecordReader record;
  if (!record.Open(options.replay)) {
    engine::log::Error(record.Error());
    return 2;
  }
  const engine::RecordHeader& header = record.Header();
  const std::vector<std::string> mismatches = Mismatches(header, options);
  for (const std::string& mismatch : mismatches)
    engine::log::Error(fmt::format("replay: {}: {}", options.replay, mismatch));
  if (!mismatches.empty() && !options.force) {
    engine::log::Error("replay: refused; --force plays it anyway and says where it first differs");
    return 2;
  }

  const bool ownFolder = options.dataDir.empty();
  const fs::path folder =
      ownFolder ? fs::temp_directory_path() / fmt::format("shoeshop-replay-{}", static_cast<long>(::getpid()))
                : fs::path(options.dataDir);
  int result = 2;
  if (PrepareDataFolder(folder, header)) {
    Options played = options;
    played.seed = header.seed;
    played.scene = header.scene;
    Session session(played, folder.string());
    if (session.Ready()) {
      std::optional<engine::desktop::DesktopBackend> window;
      if (options.windowGiven)
        window.emplace(engine::desktop::WindowSettings{.size = options.windowSizeGiven ? options.window : header.window,
                                                       .watchOnly = true},
                       session.Stages().input.State());
      game::StateDigest digest(game::StateDigest::Reading::Changes); // kept from one digest to the next
      engine::ReplayBackend replay(
          record, session.Stages().input.State(),
          [&digest](engine::World& world) -> const engine::DigestList& {
            digest.Take(world);
            return digest.Items();
          },
          window ? &*window : nullptr);
      replay.OnFocusLost(PauseOnLeave);
      if (options.untilGiven) replay.Until(options.until);
      result = Play(session, replay, window ? &*window : nullptr, header.scene);
      engine::World& world = session.World();
      const std::string summary = fmt::format("{} frames, {:.3f} s of game time, {} digests matched",
                                              replay.FramesPlayed(), world.GetClock().Time(), replay.DigestsMatched());
      if (result != 0) {
        // A window that did not open, a scene that did not load: said already.
      } else if (const auto& difference = replay.FirstDifference()) {
        std::cout << "replay: differs at " << difference->Text() << " (after " << summary << ")\n";
        result = 3;
      } else if (!replay.Error().empty() && !record.BrokeOff()) {
        std::cout << "replay: " << replay.Error() << "; played up to there: " << summary << "\n";
        result = 1;
      } else {
        const char* end = replay.ReachedTheEnd() ? "to the record's end"
                          : record.BrokeOff()    ? "to where the record breaks off (a game killed or crashed)"
                                                 : "to --until";
        std::cout << "replay: matches " << end << ": " << summary << "\n";
      }
    }
  }
  if (ownFolder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  return result;
}

} // namespace app
