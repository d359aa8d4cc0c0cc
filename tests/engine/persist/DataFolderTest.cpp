/*
 * Checks how LocateDataFolder picks and creates the data folder: a given path wins, then an
 * absolute XDG_DATA_HOME, then HOME, and a refusal comes back as nullopt with the reason in the
 * error string. The tests point the variables into a TempFolder, so nothing lands in the real
 * user's folders. An Environment must stay alive while the lookup runs, because its destructor
 * puts the old variables back.
 */
#include <cstdlib>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/persist/DataFolder.h"
#include "tests/engine/persist/PersistFixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;

// Sets environment variables for one test and puts the old values back after it.
class Environment {
public:
  Environment() {
    // Values are copied into strings because the pointer from getenv may go stale once setenv or
    // unsetenv changes the variable.
    for (const char* name : kNames)
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, std::string(value));
  }
  ~Environment() {
    // Both names are cleared first: a variable that was unset before has no entry in saved_, so
    // restoring alone would leave the test's value behind.
    for (const char* name : kNames) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // nullopt removes the variable while "" sets it to an empty value, two states the tests tell
  // apart.
  void Set(const char* name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }

private:
  static constexpr const char* kNames[] = {"XDG_DATA_HOME", "HOME"};
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST(DataFolder, IsTheGivenFolderElseTheUsersDataFolderAndIsCreated) {
  TempFolder root;
  const std::string xdg = (root / "xdg").string();
  const std::string home = (root / "home").string();
  struct Case {
    const char* label;
    std::string given;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> homeVariable;
    fs::path expected;
  };
  const Case cases[] = {
      {"given, nested and missing", (root / "given" / "deeper").string(), xdg, home, root / "given" / "deeper"},
      {"XDG_DATA_HOME", "", xdg, home, root / "xdg" / "shoeshop"},
      {"HOME when XDG_DATA_HOME is unset", "", std::nullopt, home, root / "home" / ".local" / "share" / "shoeshop"},
      {"HOME when XDG_DATA_HOME is empty", "", "", home, root / "home" / ".local" / "share" / "shoeshop"},
      {"HOME when XDG_DATA_HOME is relative", "", "relative/data", home,
       root / "home" / ".local" / "share" / "shoeshop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Environment environment;
    environment.Set("XDG_DATA_HOME", c.xdgDataHome);
    environment.Set("HOME", c.homeVariable);
    std::string error;
    const std::optional<fs::path> folder = LocateDataFolder(c.given, error);
    ASSERT_TRUE(folder.has_value()) << error;
    EXPECT_EQ(*folder, c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected));
    EXPECT_EQ(error, "");
  }
}

TEST(DataFolder, ThatCannotBeMadeIsRefusedWithThePath) {
  TempFolder root;
  WriteBytes(root / "file", Bytes("not a folder"));
  Environment environment;
  environment.Set("XDG_DATA_HOME", (root / "file").string());
  environment.Set("HOME", std::nullopt);
  // A regular file stands where a parent folder is needed, so creation fails even for root, whom
  // permissions would not stop. The empty path reaches the same file through XDG_DATA_HOME.
  for (const std::string& given : {(root / "file" / "data").string(), std::string()}) {
    SCOPED_TRACE(given);
    std::string error;
    EXPECT_EQ(LocateDataFolder(given, error), std::nullopt);
    EXPECT_THAT(error, HasSubstr((root / "file").string()));
    EXPECT_THAT(error, HasSubstr("cannot be created"));
  }

  environment.Set("XDG_DATA_HOME", std::nullopt);
  std::string error;
  EXPECT_EQ(LocateDataFolder("", error), std::nullopt);
  EXPECT_THAT(error, HasSubstr("neither XDG_DATA_HOME nor HOME"));
}

TEST(DataFolderDeathTest, AskedForBeforeItIsSetTellsTheCallerToSetIt) {
  // A fresh process: other tests of this program have set the folder already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With NDEBUG defined this macro just runs the statement and expects no death.
  EXPECT_DEBUG_DEATH(DataFolder(), "call engine::SetDataFolder");
}

} // namespace
} // namespace engine::testing
