#pragma once
// ContentFolder: the game's data on disk, found by name.
//
//   <root>/scenes/<Name>.json      scenes, loaded with World::LoadScene("Name")
//   <root>/templates/<Name>.json   templates, copied into scenes that name them
//
// Names are plain file names (letters, digits, space, '_', '-', '.'), never paths,
// so a name written in a scene cannot reach outside the folder.
//
// Set up once: ContentFolder content(root); world.Scenes().AddSource(content);

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/SceneCheck.h"
#include "engine/content/SceneReader.h"
#include "engine/core/SceneLibrary.h"

namespace engine::content {

class ContentFolder final : public SceneLibrary::Source {
public:
  explicit ContentFolder(std::filesystem::path root);

  // The folder given (when `given` is not empty), else the content folder next to
  // the running executable (beside it, or in ../share/shoeshop for an install).
  // On failure returns nothing and says why in `error`.
  static std::optional<std::filesystem::path> Locate(const std::string& given, std::string& error);

  const std::filesystem::path& Root() const { return root_; }

  // Each reads a template file at most once, however often the files it reads name
  // it; the next call reads again, so an edited file is seen on the next load.
  // ReadScene keeps what a good read of a scene made: when every file it read is
  // read again with the same text, the same scene is given again without parsing
  // any of them, so a level's reload of the game scene costs its file reads alone.
  ReadResult ReadScene(std::string_view name);
  TemplateRef LoadTemplate(std::string_view name, std::string& error);

  // Reads and checks every scene and template file, each once: each must read, keep
  // to the budgets of SceneCheck.h, and (scenes) hold what CheckScene asks of them
  // under `rules`. One message per fault, none when all are good.
  std::vector<std::string> ValidateAll(const SceneRules& rules = {});

  SceneLibrary::Recipe Prepare(std::string_view name, bool& found) override;

  // Files read from disk since this folder was made.
  std::size_t FilesRead() const { return filesRead_; }

private:
  struct TemplateRead {
    TemplateRef made; // null when it could not be read
    std::string error;
  };
  // One load or one validation: the outermost call opens it, and the templates read
  // in it are forgotten when it closes.
  class Run {
  public:
    explicit Run(ContentFolder& folder) : folder_(folder) { ++folder_.runs_; }
    ~Run() {
      if (--folder_.runs_ == 0) folder_.readInRun_.clear();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

  private:
    ContentFolder& folder_;
  };

  // A good read names every file it needs (one missing or unreadable fails it),
  // so these texts are all it depends on.
  struct FileSeen {
    std::filesystem::path path;
    std::string text;
  };
  struct SceneRead {
    ReadResult result;
    std::vector<FileSeen> files; // the scene's own first
  };

  ReadResult ReadFile(const std::filesystem::path& path, FileKind kind);
  const TemplateRead& ReadTemplate(const std::string& name);
  bool StillAsSeen(const std::vector<FileSeen>& files);

  std::filesystem::path root_;
  std::set<std::string, std::less<>> readingTemplates_; // names being read, to refuse a template inside itself
  std::map<std::string, TemplateRead, std::less<>> readInRun_;
  std::vector<FileSeen>* seen_ = nullptr; // while a scene is read: every file its read looks at
  std::map<std::string, SceneRead, std::less<>> scenes_;
  int runs_ = 0;
  std::size_t filesRead_ = 0;
};

// True for a name that can stand for a file in the content folder.
bool IsPlainName(std::string_view name);

} // namespace engine::content
