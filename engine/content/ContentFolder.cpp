#include "engine/content/ContentFolder.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "engine/content/SceneBuilder.h"
#include "engine/log/Log.h"
#include "engine/persist/AtomicFile.h"

namespace engine::content {
namespace fs = std::filesystem;

namespace {

// Far above any scene or layout the game has; a bound keeps a hostile file from
// taking the memory.
constexpr std::size_t kContentReadLimit = std::size_t{16} << 20; // bytes

// Whatever is named like a scene file, so that one that cannot be read is reported
// rather than passed over.
std::vector<fs::path> JsonFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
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
    std::error_code statusError;
    const fs::file_type type = fs::status(given, statusError).type();
    if (type == fs::file_type::directory) {
      std::error_code listError;
      const fs::directory_iterator listing(given, listError); // a folder that cannot be listed is of no use
      if (!listError) return fs::path(given);
      error = fmt::format("content folder '{}' cannot be read: {}", given, listError.message());
    } else if (type == fs::file_type::not_found) {
      error = fmt::format("content folder '{}' does not exist", given);
    } else if (statusError) {
      error = fmt::format("content folder '{}' cannot be read: {}", given, statusError.message());
    } else if (type == fs::file_type::regular) {
      error = fmt::format("content folder '{}' is a file, not a folder", given);
    } else {
      error = fmt::format("content folder '{}' is not a folder", given);
    }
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
  ++filesRead_;
  const TextRead read = ReadTextFile(path, kContentReadLimit);
  if (!read.text) return {nullptr, fmt::format("{}: {}", path.string(), read.why)};
  if (seen_ != nullptr) seen_->push_back({path, *read.text});
  auto finder = [this](std::string_view name, std::string& error) { return LoadTemplate(name, error); };
  return ReadSceneText(*read.text, path.string(), kind, finder);
}

// Reads each file again, up to the first that changed. A read anew after a
// change reads them once more, which only an edit costs.
bool ContentFolder::StillAsSeen(const std::vector<FileSeen>& files) {
  for (const FileSeen& file : files) {
    ++filesRead_;
    const TextRead read = ReadTextFile(file.path, kContentReadLimit);
    if (!read.text || *read.text != file.text) return false;
  }
  return true;
}

ReadResult ContentFolder::ReadScene(std::string_view name) {
  if (!IsPlainName(name)) return {nullptr, fmt::format("scene name \"{}\" is not a plain file name", name)};
  const Run run(*this);
  // Inside a wider run, templates that run read already would not be seen
  // again, so such a read could not name all its files: it is neither taken
  // from what was kept nor kept.
  if (runs_ > 1) return ReadFile(root_ / "scenes" / (std::string(name) + ".json"), FileKind::Scene);
  if (const auto kept = scenes_.find(name); kept != scenes_.end() && StillAsSeen(kept->second.files))
    return kept->second.result;
  std::vector<FileSeen> files;
  std::vector<FileSeen>* const outer = std::exchange(seen_, &files);
  ReadResult result = ReadFile(root_ / "scenes" / (std::string(name) + ".json"), FileKind::Scene);
  seen_ = outer;
  // Only a good read is kept: a broken scene is read in full each time, so its
  // message always comes from the files as they are.
  if (result.document)
    scenes_.insert_or_assign(std::string(name), SceneRead{result, std::move(files)});
  else
    scenes_.erase(std::string(name));
  return result;
}

TemplateRef ContentFolder::LoadTemplate(std::string_view name, std::string& error) {
  if (!IsPlainName(name)) {
    error = "not a plain file name";
    return nullptr;
  }
  const Run run(*this);
  const TemplateRead& read = ReadTemplate(std::string(name));
  error = read.error;
  return read.made;
}

const ContentFolder::TemplateRead& ContentFolder::ReadTemplate(const std::string& name) {
  if (auto known = readInRun_.find(name); known != readInRun_.end()) return known->second;
  if (readingTemplates_.contains(name)) {
    // Not kept: the same name is fine once the read that is under way has ended.
    static const TemplateRead kInsideItself{nullptr, "it contains a copy of itself"};
    return kInsideItself;
  }
  TemplateRead read;
  const fs::path path = root_ / "templates" / (name + ".json");
  std::error_code ignored;
  if (fs::status(path, ignored).type() == fs::file_type::not_found) {
    read.error = fmt::format("not in this file, and there is no {}", path.string());
  } else {
    readingTemplates_.insert(name);
    ReadResult result = ReadFile(path, FileKind::Template);
    readingTemplates_.erase(name);
    if (result.document)
      read.made = MakeTemplate(name, std::move(result.document));
    else
      read.error = std::move(result.error);
  }
  return readInRun_.insert_or_assign(name, std::move(read)).first->second;
}

std::vector<std::string> ContentFolder::ValidateAll(const SceneRules& rules) {
  const Run run(*this);
  std::vector<std::string> faults;
  for (const fs::path& file : JsonFilesIn(root_ / "scenes")) {
    const ReadResult result = ReadFile(file, FileKind::Scene);
    if (!result.document) {
      faults.push_back(result.error);
      continue;
    }
    for (std::string& fault : CheckScene(*result.document, rules)) faults.push_back(std::move(fault));
  }
  for (const fs::path& file : JsonFilesIn(root_ / "templates")) {
    const std::string name = file.stem().string();
    if (IsPlainName(name)) {
      const TemplateRead& read = ReadTemplate(name);
      if (!read.made) faults.push_back(read.error);
      if (read.made && DocumentOf(*read.made) != nullptr) {
        if (std::string past = CheckBudgets(*DocumentOf(*read.made)); !past.empty()) faults.push_back(past);
      }
    } else if (ReadResult result = ReadFile(file, FileKind::Template); !result.document) {
      faults.push_back(result.error);
    } else if (std::string past = CheckBudgets(*result.document); !past.empty()) {
      faults.push_back(past);
    }
  }
  return faults;
}

SceneLibrary::Recipe ContentFolder::Prepare(std::string_view name, bool& found) {
  // Anything at the scene's path is this folder's to report, so that a folder or an
  // unreadable file there is named for what it is instead of as no scene at all.
  std::error_code ignored;
  found = IsPlainName(name) && fs::symlink_status(root_ / "scenes" / (std::string(name) + ".json"), ignored).type() !=
                                   fs::file_type::not_found;
  if (!found) return {};
  ReadResult result = ReadScene(name);
  if (!result.document) {
    log::Error(fmt::format("scene: {}; the current scene stays", result.error));
    return {};
  }
  if (const std::string past = CheckBudgets(*result.document); !past.empty()) {
    log::Error(fmt::format("scene: {}; the current scene stays", past));
    return {};
  }
  return [document = std::move(result.document)](World& world) { Build(world, *document); };
}

} // namespace engine::content
