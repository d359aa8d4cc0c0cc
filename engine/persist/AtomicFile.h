#pragma once
// Whole-file writes that a crash, a full disk or a power cut cannot half-do: the
// bytes go to a temporary file beside the target, reach the disk, and only then
// replace the target in one rename. Readers see the old file or the new one,
// never a mix, never an empty file.
//
//   WriteOutcome outcome = WriteFileAtomically(folder / "GameData.dat", bytes, /*keepBackup=*/true);
//   if (!outcome.ok) log::Error("save: " + outcome.error);
//
// The temporary file is `<path>.tmp`; one writer per path at a time (the game's
// main thread). A crash can leave a stale `<path>.tmp`; the next write replaces it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace engine {

struct WriteOutcome {
  bool ok = false;
  std::string error;  // "could not write <path>: <reason>", empty when ok
  std::string reason; // the step that failed, its file and the system's message, empty when ok
};

// With `keepBackup`, an existing `path` is first copied whole to `path` + ".bak", so
// that one of the two holds complete content at every instant. On failure `path`
// keeps its old content and the temporary file is gone; the one exception is a
// folder that cannot be flushed after the rename: `path` then holds the new bytes,
// but a power cut could still bring back the old ones, so the write is not ok.
WriteOutcome WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                 bool keepBackup);

// Whole-file reads that neither block nor run out of memory, whatever sits at the
// path: only a regular file is read (a FIFO, a device such as /dev/zero or a socket
// is refused without being read from, and never blocks the open), and only when it
// holds at most `limit` bytes. Links are followed, so a link to a device is refused
// as the device. The save file reads with its own small limit (game/SaveFile.h);
// preferences, backups and tests use the default.
inline constexpr std::size_t kDefaultReadLimit = std::size_t{1} << 20; // bytes; far above any file the game keeps

// Why a file that opened was not read; compares equal to the `error` ReadWholeFile gives.
enum class ReadRefusal { Fifo = 1, Device, Socket, TooLarge };
std::error_code make_error_code(ReadRefusal refusal);

// Nothing when the file cannot be opened or read, or is refused as above.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path);
// The same, saying why in `error`: no_such_file_or_directory for a missing file,
// is_a_directory for a folder, a ReadRefusal, or the system's reason.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::error_code& error,
                                                       std::size_t limit = kDefaultReadLimit);

// A text file read as above, or why not in words for a message after the file's name:
// "does not exist", "is a folder, not a file", or "cannot be read: " and the reason.
struct TextRead {
  std::optional<std::string> text;
  std::string why; // empty when read
};
TextRead ReadTextFile(const std::filesystem::path& path, std::size_t limit = kDefaultReadLimit);

// The backup kept beside `path` by WriteFileAtomically.
std::filesystem::path BackupPathOf(const std::filesystem::path& path);

namespace testing_hooks {
// The exit status of a process stopped by the hook below.
inline constexpr int kAtomicWriteAbortExitCode = 86;
// From then on, the process ends with _exit(kAtomicWriteAbortExitCode) as soon as
// `bytes` bytes of a temporary file are written, as a crash would. For a forked
// child in a test: there is no way back.
void SetAtomicWriteAbortAfter(std::size_t bytes);
} // namespace testing_hooks

} // namespace engine

namespace std {
template <>
struct is_error_code_enum<engine::ReadRefusal> : true_type {};
} // namespace std
