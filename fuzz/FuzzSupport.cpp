/*
 * Gives fuzz targets a quiet log, a scratch folder, whole-file reading and writing, and a check
 * that ends the process. The folder's path is shared state: the first ScratchFolder call sets it
 * and the exit handler uses it to clean up. Failed folder creation and failed writes both end in
 * Require.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "engine/log/Log.h"

namespace fuzz {
namespace fs = std::filesystem;

namespace {

class SilentSink final : public engine::LogSink {
public:
  void Write(engine::LogLevel, std::string_view) override {}
};

fs::path scratch;

void RemoveScratch() {
  std::error_code ignored;
  if (!scratch.empty()) fs::remove_all(scratch, ignored);
}

} // namespace

void QuietLog() {
  static SilentSink silent;
  const char* wanted = std::getenv("SHOE_FUZZ_LOG");
  if (wanted == nullptr || std::string_view(wanted).empty() || std::string_view(wanted) == "0")
    engine::log::SetSink(&silent);
}

const fs::path& ScratchFolder(std::string_view target) {
  // Only the first call's target shapes the path; a later call with another name gets the same
  // folder.
  if (scratch.empty()) {
    scratch = fs::temp_directory_path() / ("shoeshop-fuzz-" + std::string(target) + "-" + std::to_string(::getpid()));
    std::error_code error;
    fs::remove_all(scratch, error);
    fs::create_directories(scratch, error);
    Require(!error, "the scratch folder can be made");
    std::atexit(RemoveScratch);
  }
  return scratch;
}

void WriteBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails late still shows in the stream state checked
  // next.
  out.close();
  Require(static_cast<bool>(out), "the input can be written to the scratch folder");
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void EmptyFolder(const fs::path& folder) {
  std::error_code ignored;
  // A folder that cannot be opened yields an empty iteration, so nothing is removed and nothing is
  // thrown.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
    fs::remove_all(entry.path(), ignored);
}

void Require(bool kept, std::string_view promise) {
  if (kept) return;
  std::fprintf(stderr, "fuzz: broken promise: %.*s\n", static_cast<int>(promise.size()), promise.data());
  // abort skips atexit handlers, so RemoveScratch does not run after a broken promise.
  std::abort();
}

} // namespace fuzz
