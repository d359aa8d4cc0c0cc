/*
 * Sets up one game in dependency order and, on request, records it. The constructor finds the
 * content and data folders first and gives up there if either fails, leaving ready_ false and no
 * content folder, so Ready() must be tested first. One seed goes to both the random numbers and
 * the level draws. StartRecording writes down the starting state and hooks the input stage to the
 * recorder's writer, AfterFrame feeds the recorder, and StopRecording unhooks and closes it,
 * called by the player of the game or by the destructor.
 */
#include "app/Session.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "app/BuildIdentity.h"
#include "app/PauseOnLeave.h"
#include "engine/analytics/AnalyticsSettings.h"
#include "engine/analytics/DesignService.h"
#include "engine/analytics/SocialService.h"
#include "engine/camera/Screen.h"
#include "engine/content/ContentDigest.h"
#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "engine/persist/DataFolder.h"
#include "game/SaveData.h"
#include "game/SaveFile.h"

namespace app {
namespace {

void StartAnalytics(const engine::content::ContentFolder& content, engine::World& world,
                    engine::analytics::ServicesStage& stage) {
  const auto file = content.Root() / "settings" / "analytics.json";
  engine::analytics::SettingsResult loaded = engine::analytics::LoadAnalyticsSettings(file);
  if (!loaded.settings) engine::log::Error(fmt::format("analytics: {}; going on with the defaults", loaded.error));
  const engine::analytics::AnalyticsSettings settings =
      loaded.settings.value_or(engine::analytics::AnalyticsSettings{});
  // Both services are given engine::DataFolder(), so UseDataFolder must have succeeded before this
  // runs; the constructor sees to that.
  engine::analytics::SocialService::Instance().Configure(engine::DataFolder(), settings);
  engine::analytics::DesignService::Instance().Configure(engine::DataFolder(), settings);
  world.AddStage(engine::StageSlot::Input, stage);
}

// The file's bytes, when it is a regular file no larger than a record keeps.
std::optional<std::string> ReadStartFile(const std::filesystem::path& path) {
  std::error_code code;
  if (!std::filesystem::is_regular_file(path, code)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, code);
  if (code || size > engine::RecordHeader::kMaxStartFileBytes) {
    engine::log::Error(fmt::format("record: {} is larger than a record keeps ({} bytes); the record starts without it",
                                   path.string(), engine::RecordHeader::kMaxStartFileBytes));
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

bool UseDataFolder(const std::string& given) {
  std::string error;
  const auto folder = engine::LocateDataFolder(given, error);
  if (!folder) {
    engine::log::Error(error);
    return false;
  }
  // Reached only on success, so a failed lookup leaves the folder set before in place.
  engine::SetDataFolder(*folder);
  return true;
}

std::optional<std::filesystem::path> LocateContent(const Options& options) {
  std::string error;
  auto root = engine::content::ContentFolder::Locate(options.content, error);
  if (!root) engine::log::Error(error);
  return root;
}

const std::vector<std::string>& StartFiles() {
  static const std::vector<std::string> names = {"Common.gamedata_1", "Common.gamedata_1.bak", "preferences.json"};
  return names;
}

std::string ContentDigestOf(const engine::content::ContentFolder& content) {
  std::string error;
  const std::optional<std::string> digest = engine::content::ContentDigest(content.Root(), error);
  if (!digest) engine::log::Error(error);
  // A failed digest becomes the text "unknown", so the version command and the record header still
  // get a value.
  return digest.value_or("unknown");
}

// options_ keeps a reference, so the caller's Options must outlive the session. A dataDir that is
// given but empty still overrides options.dataDir, and so means the user's own folder.
Session::Session(const Options& options, std::optional<std::string> dataDir) : options_(options), draws_(options.seed) {
  const std::optional<std::filesystem::path> root = LocateContent(options);
  if (!root || !UseDataFolder(dataDir.value_or(options.dataDir))) return;
  content_ = std::make_unique<engine::content::ContentFolder>(*root);
  engine::Random::Seed(options.seed);
  world_.Scenes().AddSource(*content_);
  StartAnalytics(*content_, world_, analytics_);
  stages_.AddTo(world_);
  world_.AddStage(engine::StageSlot::Input, draws_);
  ready_ = true;
}

Session::~Session() {
  StopRecording();
  // recorder_ is declared after stages_ and so destroyed before it; the input stage must not keep
  // a pointer to its writer, even when StopRecording returned early.
  stages_.input.Record(nullptr);
}

bool Session::StartRecording() {
  // Without --record this is a success, so InWindow goes on to load the scene.
  if (options_.record.empty()) return true;
  engine::RecordHeader header;
  header.build = kBuildIdentity;
  header.content = ContentDigestOf(*content_);
  header.seed = options_.seed;
  header.scene = options_.scene;
  header.window = {engine::screen::Width(), engine::screen::Height()};
  for (const std::string& name : StartFiles())
    if (std::optional<std::string> bytes = ReadStartFile(engine::DataFolder() / name))
      header.files.emplace(name, std::move(*bytes));
  const game::SaveFile::Inspection seen = game::SaveFile::Inspect(game::SaveData::FilePath());
  // header.start is filled only from a save that reads as Good; missing, unreadable or damaged
  // progress leaves it as constructed and recording goes on.
  if (seen.state == game::SaveFile::FileState::Good)
    header.start = {{"CurrentLevel", seen.data.CurrentLevel},
                    {"TotalLevelsPlayed", seen.data.TotalLevelsPlayed},
                    {"GameCoins", seen.data.GameCoins},
                    {"Sound", seen.data.Sound},
                    {"Haptics", seen.data.Haptics}};
  if (!recorder_.Open(options_.record, header)) {
    engine::log::Error(recorder_.Writer().Error());
    return false;
  }
  stages_.input.Record(&recorder_.Writer());
  engine::log::Info(fmt::format("record: writing the game to {}", options_.record));
  return true;
}

void Session::AfterFrame() { recorder_.AfterFrame(world_); }

void Session::StopRecording() {
  if (!recorder_.IsOpen()) return;
  stages_.input.Record(nullptr);
  recorder_.Close(world_);
  // The error is read after Close, so a failure while the record is being ended is reported too.
  const engine::RecordWriter& writer = recorder_.Writer();
  if (!writer.Error().empty())
    engine::log::Error(writer.Error());
  else
    engine::log::Info(fmt::format("record: {} frames written to {}", writer.Frames(), options_.record));
}

std::function<void(engine::World&)> Session::FocusHandler() {
  // The handler captures this, so it must not be called once the session is gone.
  return [this](engine::World& world) {
    recorder_.Writer().FocusLost();
    PauseOnLeave(world);
  };
}

} // namespace app
