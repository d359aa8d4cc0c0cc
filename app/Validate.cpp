// `shoeshop --validate [--content DIR]`: every scene and template file of the
// content folder read and checked, with the game's own rules for what a scene
// must hold; one line per fault. `shoeshop --version`: which build and which
// content a run would play, as a record names them.

#include <iostream>

#include <fmt/format.h>

#include "app/BuildIdentity.h"
#include "app/Commands.h"
#include "app/Session.h"
#include "engine/content/ContentFolder.h"
#include "engine/log/Log.h"
#include "game/ContentRules.h"

namespace app {

int RunVersion(const Options& options) {
  const std::optional<std::filesystem::path> root = LocateContent(options);
  if (!root) return 2;
  const engine::content::ContentFolder content(*root);
  std::cout << fmt::format("shoeshop {}\ncontent {}\n", kBuildIdentity, ContentDigestOf(content));
  return 0;
}

int RunValidate(const Options& options) {
  const std::optional<std::filesystem::path> root = LocateContent(options);
  if (!root) return 2;
  engine::content::ContentFolder content(*root);
  const std::vector<std::string> faults = content.ValidateAll(game::ContentRules());
  for (const std::string& fault : faults) engine::log::Error(fault);
  if (!faults.empty()) {
    engine::log::Error(fmt::format("validate: {} broken file(s) in {}", faults.size(), content.Root().string()));
    return 1;
  }
  engine::log::Info(fmt::format("validate: every file in {} is good", content.Root().string()));
  return 0;
}

} // namespace app
