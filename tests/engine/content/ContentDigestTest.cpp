/*
 * Checks that the digest of a content folder stays the same for the same files and differs after
 * each kind of change. One parameterised test writes a small folder, takes the digest twice,
 * applies the change and takes it again. A separate test covers a folder that does not exist.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "engine/content/ContentDigest.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// Opening the file empties it, so writing to an existing path replaces its text. Binary mode keeps
// the bytes exactly as given.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct Change {
  const char* name;
  std::function<void(const fs::path&)> apply;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of `Change`; failures
// then print the name.
void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class ContentDigestChange : public ::testing::TestWithParam<Change> {};

// Any change to what a game reads changes the digest; nothing else does.
TEST_P(ContentDigestChange, ChangesTheDigest) {
  const fs::path root = fs::temp_directory_path() / fmt::format("digest-{}", GetParam().name);
  // A failed ASSERT returns before the removal at the end, so an earlier run may have left files
  // here.
  fs::remove_all(root);
  Write(root / "scenes/Game.json", R"({"objects": []})");
  Write(root / "templates/Level1.json", R"({"a": 1})");
  Write(root / "settings/analytics.json", "{}");
  std::string error;
  const std::optional<std::string> before = content::ContentDigest(root, error);
  ASSERT_TRUE(before) << error;
  EXPECT_EQ(before->size(), 16U);
  EXPECT_EQ(content::ContentDigest(root, error), before) << "the same files give the same digest";
  GetParam().apply(root);
  const std::optional<std::string> after = content::ContentDigest(root, error);
  ASSERT_TRUE(after) << error;
  EXPECT_NE(after, before);
  fs::remove_all(root);
}

// The rename leaves every byte of content alone and the added file is empty, so names and the
// presence of a file must count too. Each name becomes part of a test's name and of its folder, so
// it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Folders, ContentDigestChange,
    ::testing::Values(Change{"OneByte", [](const fs::path& root) { Write(root / "templates/Level1.json", R"({"a": 2})"); }},
                      Change{"AFileRenamed",
                             [](const fs::path& root) {
                               fs::rename(root / "templates/Level1.json", root / "templates/Level2.json");
                             }},
                      Change{"AFileAdded", [](const fs::path& root) { Write(root / "templates/Level3.json", ""); }},
                      Change{"BytesMovedBetweenFiles",
                             [](const fs::path& root) {
                               Write(root / "scenes/Game.json", R"({"objects": [])");
                               Write(root / "settings/analytics.json", "]{}");
                             }}),
    [](const ::testing::TestParamInfo<Change>& change) { return change.param.name; });

// Failure is an empty result, with the path given in `error`.
TEST(ContentDigest, AFolderThatIsNotThereIsNamed) {
  std::string error;
  EXPECT_FALSE(content::ContentDigest("/nonexistent/content", error));
  EXPECT_NE(error.find("/nonexistent/content cannot be read"), std::string::npos) << error;
}

} // namespace
} // namespace engine::testing
