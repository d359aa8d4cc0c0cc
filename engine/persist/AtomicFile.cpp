#include "engine/persist/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::optional<std::size_t> abortAfter;

std::string SystemMessage(int code) { return std::error_code(code, std::system_category()).message(); }

std::string Reason(std::string_view step, const fs::path& file, int code) {
  return fmt::format("{} {}: {}", step, file.string(), SystemMessage(code));
}

WriteOutcome Failure(const fs::path& path, std::string reason) {
  WriteOutcome outcome;
  outcome.error = fmt::format("could not write {}: {}", path.string(), reason);
  outcome.reason = std::move(reason);
  return outcome;
}

// Closes on every path out; a failed close after a successful write is reported by
// the writer itself, which checks the result.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

private:
  int fd_;
};

// Returns 0, or the errno of the step that failed.
int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    std::size_t chunk = bytes.size() - written;
    if (abortAfter) {
      if (written >= *abortAfter) ::_exit(testing_hooks::kAtomicWriteAbortExitCode);
      chunk = std::min(chunk, *abortAfter - written);
    }
    const ssize_t result = ::write(fd, bytes.data() + written, chunk);
    if (result < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(result);
  }
  if (abortAfter && written >= *abortAfter) ::_exit(testing_hooks::kAtomicWriteAbortExitCode);
  return 0;
}

// Makes the rename itself durable; without it a power cut can bring back the old name.
int SyncFolder(const fs::path& folder) {
  FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid()) return errno;
  // Some file systems cannot sync a folder at all; their renames are as safe as they get.
  if (::fsync(fd.Get()) != 0 && errno != EINVAL && errno != ENOTSUP) return errno;
  return 0;
}

// Writes `bytes` to `temp` and makes them durable; on failure `temp` is gone.
std::optional<std::string> WriteTemporary(const fs::path& temp, std::span<const std::uint8_t> bytes) {
  // O_NOFOLLOW: a planted link at the temporary name must not redirect the write.
  FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!fd.Valid()) return Reason("cannot create", temp, errno);
  int code = WriteAll(fd.Get(), bytes);
  std::string_view step = "cannot write";
  if (code == 0 && ::fsync(fd.Get()) != 0) {
    code = errno;
    step = "cannot flush";
  }
  if (code == 0 && fd.Close() != 0) {
    code = errno;
    step = "cannot close";
  }
  if (code == 0) return std::nullopt;
  ::unlink(temp.c_str());
  return Reason(step, temp, code);
}

class ReadRefusalCategory final : public std::error_category {
public:
  const char* name() const noexcept override { return "read refusal"; }
  std::string message(int value) const override {
    switch (static_cast<ReadRefusal>(value)) {
    case ReadRefusal::Fifo:
      return "it is a FIFO, not a regular file";
    case ReadRefusal::Device:
      return "it is a device, not a regular file";
    case ReadRefusal::Socket:
      return "it is a socket, not a regular file";
    case ReadRefusal::TooLarge:
      return "it is larger than the read limit";
    }
    return "refused";
  }
};

} // namespace

std::error_code make_error_code(ReadRefusal refusal) {
  static const ReadRefusalCategory category;
  return {static_cast<int>(refusal), category};
}

fs::path BackupPathOf(const fs::path& path) {
  fs::path backup = path;
  backup += ".bak";
  return backup;
}

WriteOutcome WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes, bool keepBackup) {
  fs::path temp = path;
  temp += ".tmp";
  if (std::optional<std::string> reason = WriteTemporary(temp, bytes)) return Failure(path, std::move(*reason));

  // The backup is a whole copy made beside the target while the target stays in
  // place; it replaces the old backup in one rename of its own, so the target, the
  // old backup or the new one is complete at every instant.
  if (keepBackup) {
    std::error_code readError;
    std::optional<std::vector<std::uint8_t>> previous = ReadWholeFile(path, readError);
    if (!previous && readError != std::errc::no_such_file_or_directory) {
      ::unlink(temp.c_str());
      return Failure(path,
                     fmt::format("cannot read {} to keep it as the backup: {}", path.string(), readError.message()));
    }
    if (previous) {
      WriteOutcome backup = WriteFileAtomically(BackupPathOf(path), *previous, false);
      if (!backup.ok) {
        ::unlink(temp.c_str());
        return Failure(path, "cannot keep the backup: " + backup.reason);
      }
    }
  }

  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    return Failure(path, Reason(fmt::format("cannot rename {} to", temp.string()), path, code));
  }
  if (const int code = SyncFolder(path.parent_path()); code != 0)
    return Failure(path, Reason("cannot flush the folder", path.parent_path(), code));
  return {.ok = true};
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path, std::error_code& error,
                                                       std::size_t limit) {
  error.clear();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.Valid()) {
    error = std::error_code(errno, std::system_category());
    return std::nullopt;
  }
  // The opened descriptor, not the name: the name may be changed between a check and the open.
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    error = std::error_code(errno, std::system_category());
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode))
      error = std::make_error_code(std::errc::is_a_directory);
    else if (S_ISFIFO(info.st_mode))
      error = ReadRefusal::Fifo;
    else if (S_ISSOCK(info.st_mode))
      error = ReadRefusal::Socket;
    else
      error = ReadRefusal::Device;
    return std::nullopt;
  }
  // The size is not trusted: the file can grow while it is read. One byte past the
  // limit is enough to know it is too large, so no more than that is ever held.
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[4096];
  for (;;) {
    const std::size_t room = limit - bytes.size() + 1; // bytes.size() <= limit here
    const ssize_t result = ::read(fd.Get(), buffer, std::min(sizeof buffer, room));
    if (result < 0) {
      if (errno == EINTR) continue;
      error = std::error_code(errno, std::system_category());
      return std::nullopt;
    }
    if (result == 0) return bytes;
    bytes.insert(bytes.end(), buffer, buffer + result);
    if (bytes.size() > limit) {
      error = ReadRefusal::TooLarge;
      return std::nullopt;
    }
  }
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path) {
  std::error_code ignored;
  return ReadWholeFile(path, ignored, kDefaultReadLimit);
}

TextRead ReadTextFile(const fs::path& path, std::size_t limit) {
  std::error_code error;
  std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path, error, limit);
  if (bytes) return {std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()), {}};
  if (error == std::errc::no_such_file_or_directory) return {std::nullopt, "does not exist"};
  if (error == std::errc::is_a_directory) return {std::nullopt, "is a folder, not a file"};
  if (error == ReadRefusal::TooLarge) return {std::nullopt, fmt::format("is larger than {} bytes", limit)};
  return {std::nullopt, "cannot be read: " + error.message()};
}

namespace testing_hooks {
void SetAtomicWriteAbortAfter(std::size_t bytes) { abortAfter = bytes; }
} // namespace testing_hooks

} // namespace engine
