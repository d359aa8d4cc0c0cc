#include "engine/content/ContentFolder.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "engine/content/SceneBuilder.h"
#include "engine/log/Log.h"

namespace engine::content {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> JsonFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

} // namespace

bool IsPlainName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.size() > 100) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
           c == '-' || c == '.';
  });
}

ContentFolder::ContentFolder(fs::path root) : root_(std::move(root)) {}

std::optional<fs::path> ContentFolder::Locate(const std::string& given, std::string& error) {
  std::error_code ignored;
  if (!given.empty()) {
    if (fs::is_directory(given, ignored)) return fs::path(given);
    error = fmt::format("content folder '{}' does not exist", given);
    return std::nullopt;
  }
  const fs::path executable = fs::read_symlink("/proc/self/exe", ignored);
  const fs::path beside = executable.parent_path();
  for (const fs::path& candidate : {beside / "content", beside / ".." / "share" / "shoeshop" / "content"})
    if (fs::is_directory(candidate, ignored)) return fs::weakly_canonical(candidate, ignored);
  error = fmt::format("no content folder next to {} (looked for content/ and ../share/shoeshop/content/); "
                      "give one with --content",
                      executable.string());
  return std::nullopt;
}

ReadResult ContentFolder::ReadFile(const fs::path& path, FileKind kind) {
  const std::optional<std::string> text = ReadText(path);
  if (!text) return {nullptr, fmt::format("{}: cannot be read", path.string())};
  auto finder = [this](std::string_view name, std::string& error) { return LoadTemplate(name, error); };
  return ReadSceneText(*text, path.string(), kind, finder);
}

ReadResult ContentFolder::ReadScene(std::string_view name) {
  if (!IsPlainName(name)) return {nullptr, fmt::format("scene name \"{}\" is not a plain file name", name)};
  return ReadFile(root_ / "scenes" / (std::string(name) + ".json"), FileKind::Scene);
}

TemplateRef ContentFolder::LoadTemplate(std::string_view name, std::string& error) {
  if (!IsPlainName(name)) {
    error = "not a plain file name";
    return nullptr;
  }
  const fs::path path = root_ / "templates" / (std::string(name) + ".json");
  std::error_code ignored;
  if (!fs::is_regular_file(path, ignored)) {
    error = fmt::format("not in this file, and there is no {}", path.string());
    return nullptr;
  }
  if (!readingTemplates_.emplace(name).second) {
    error = "it contains a copy of itself";
    return nullptr;
  }
  ReadResult result = ReadFile(path, FileKind::Template);
  readingTemplates_.erase(readingTemplates_.find(name));
  if (!result.document) {
    error = result.error;
    return nullptr;
  }
  return MakeTemplate(std::string(name), std::move(result.document));
}

std::vector<std::string> ContentFolder::ValidateAll() {
  std::vector<std::string> faults;
  for (const fs::path& file : JsonFilesIn(root_ / "scenes"))
    if (ReadResult result = ReadFile(file, FileKind::Scene); !result.document) faults.push_back(result.error);
  for (const fs::path& file : JsonFilesIn(root_ / "templates"))
    if (ReadResult result = ReadFile(file, FileKind::Template); !result.document) faults.push_back(result.error);
  return faults;
}

SceneLibrary::Recipe ContentFolder::Prepare(std::string_view name, bool& found) {
  std::error_code ignored;
  found = IsPlainName(name) && fs::is_regular_file(root_ / "scenes" / (std::string(name) + ".json"), ignored);
  if (!found) return {};
  ReadResult result = ReadScene(name);
  if (!result.document) {
    log::Error(fmt::format("scene: {}; the current scene stays", result.error));
    return {};
  }
  return [document = std::move(result.document)](World& world) { Build(world, *document); };
}

} // namespace engine::content
