#pragma once
// FuzzSupport: what every fuzz target shares. Each target feeds libFuzzer's input
// to one reader of outside data the way the game reaches it, and checks the
// reader's promises on the result; a broken promise aborts, so libFuzzer keeps the
// input as a crash like any other.
//
// Targets write their input to a scratch folder made once per process under the
// temporary folder ($TMPDIR; scripts/fuzz.sh points it into build-fuzz), reused
// for every input, so an input costs the file work of the real path and no more.
//
// The engine log is silent while fuzzing (millions of lines otherwise); set
// SHOE_FUZZ_LOG=1 to see it when replaying one input.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace fuzz {

// Silences the engine log unless SHOE_FUZZ_LOG is set. Call once, first.
void QuietLog();

// An empty folder of this process, made on first use and removed at exit.
const std::filesystem::path& ScratchFolder(std::string_view target);

// Replaces the whole file; aborts when it cannot (the scratch folder is ours).
void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// The file's bytes, or nothing when it does not exist.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
// Removes everything inside `folder`, keeping the folder.
void EmptyFolder(const std::filesystem::path& folder);

// Aborts with `promise` on stderr when `kept` is false.
void Require(bool kept, std::string_view promise);

} // namespace fuzz
