#pragma once
// Session: one game as every command that plays runs it: the content folder, the
// data folder, the seeded random numbers, the engine's stages, the world and the
// analytics, set up in that order; and, with --record, the game written down as it
// is played.
//
//   app::Session session(options);              // Ready() false: it said why
//   session.StartRecording(header window size)  // before the scene loads
//   session.World().LoadSceneNow(options.scene);
//   each frame: ... world.Frame(seconds); session.AfterFrame();
//   session.StopRecording();                    // the record's end
//
// The record takes a digest of the world after the first frame of every level,
// after the frame it is decided, every few seconds of game time between
// (game::DigestSchedule) and at the end; a lost focus is written with the frame
// it came before (FocusHandler).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "app/Options.h"
#include "engine/analytics/ServicesStage.h"
#include "engine/content/ContentFolder.h"
#include "engine/core/World.h"
#include "engine/input/InputRecord.h"
#include "engine/platform/EngineStages.h"
#include "game/GameRecorder.h"
#include "game/LevelDraws.h"

namespace app {

// Points the game's data folder at `given` (the user's own when empty); false,
// having said why, when it cannot be used.
bool UseDataFolder(const std::string& given);
// The content folder given, or the one beside the executable; nothing, having said why.
std::optional<std::filesystem::path> LocateContent(const Options& options);

class Session {
public:
  // `dataDir` replaces the options' data folder (a replay's fresh one, the monkey's own).
  explicit Session(const Options& options, std::optional<std::string> dataDir = std::nullopt);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Ready() const { return ready_; }
  engine::World& World() { return world_; }
  engine::EngineStages& Stages() { return stages_; }
  engine::content::ContentFolder& Content() { return *content_; }

  // Opens the options' --record file, if any, with what the game starts from:
  // the content's digest, the build, the seed, the scene, the screen's size, the
  // progress and the data folder's files the game reads. False, having said why.
  bool StartRecording();
  bool Recording() const { return recorder_.IsOpen(); }
  // After each frame: writes the digest when one is due.
  void AfterFrame();
  // The final digest and the record's end.
  void StopRecording();
  // Pauses as leaving the window does (PauseOnLeave), writing it down first.
  std::function<void(engine::World&)> FocusHandler();

private:
  const Options& options_;
  std::unique_ptr<engine::content::ContentFolder> content_;
  // Before the world: its scene's colliders and agents leave these stages as it goes.
  engine::EngineStages stages_;
  game::LevelDraws draws_;
  engine::World world_;
  engine::analytics::ServicesStage analytics_;
  game::GameRecorder recorder_;
  bool ready_ = false;
};

// The content digest the record carries; empty (said in the log) when it cannot be taken.
std::string ContentDigestOf(const engine::content::ContentFolder& content);
// Names of the data folder's files that a game reads when it starts.
const std::vector<std::string>& StartFiles();

} // namespace app
