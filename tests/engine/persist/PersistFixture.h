#pragma once
// Shared set-up for persistence tests: a fresh folder per test, file helpers, and
// forked children for what a test process cannot do to itself (crash half-way
// through a write, run without root's right to write anywhere, hit a size limit).

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/persist/AtomicFile.h"

namespace engine::testing {

namespace fs = std::filesystem;

// A new empty folder under the system's temporary folder, removed with everything
// in it (whatever its permissions) when the test ends.
class TempFolder {
public:
  TempFolder() {
    static std::atomic<int> counter{0};
    std::random_device random;
    for (;;) {
      path_ = fs::temp_directory_path() / ("shoe-persist-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(counter++) + "-" + std::to_string(random()));
      if (fs::create_directory(path_)) break;
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
      if (entry.is_directory(ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& Path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.insert(entry.path().filename().string());
    return names;
  }

  // Takes away the right to create, rename or remove anything in the folder.
  void MakeReadOnly() const {
    fs::permissions(path_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

private:
  fs::path path_;
};

inline void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write the test file " << path;
}

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

inline std::vector<std::uint8_t> BytesOf(const fs::path& path) {
  std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path);
  EXPECT_TRUE(bytes.has_value()) << path << " cannot be read";
  return bytes.value_or(std::vector<std::uint8_t>{});
}

struct ChildEnd {
  bool exited = false; // ended by _exit/exit rather than a signal
  int code = -1;       // its exit status when it exited
  std::string report;  // what the body returned
};

// The child could not give up root; the test cannot show what it wants to.
inline constexpr int kCannotDropRoot = 97;

// Runs `body` in a forked child and waits for it. The child ends with _exit, so the
// parent's test state is untouched; what the body returns comes back as `report`.
// With `withoutRoot`, a child of root first becomes the unprivileged user, for whom
// file permissions hold.
inline ChildEnd RunInChild(const std::function<std::string()>& body, bool withoutRoot = false) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    if (withoutRoot && ::geteuid() == 0) {
      constexpr gid_t kNobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(kCannotDropRoot);
    }
    const std::string report = body();
    std::size_t sent = 0;
    while (sent < report.size()) {
      const ssize_t result = ::write(channel[1], report.data() + sent, report.size() - sent);
      if (result < 0 && errno == EINTR) continue;
      if (result <= 0) ::_exit(98);
      sent += static_cast<std::size_t>(result);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  ChildEnd end;
  if (pid < 0) {
    ::close(channel[0]);
    return end;
  }
  char buffer[1024];
  for (;;) {
    const ssize_t result = ::read(channel[0], buffer, sizeof buffer);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) break;
    end.report.append(buffer, static_cast<std::size_t>(result));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  end.exited = WIFEXITED(status);
  end.code = end.exited ? WEXITSTATUS(status) : -1;
  return end;
}

} // namespace engine::testing
