// The host build's answers: POSIX. The Windows build's come from the
// platform layer (qvwin32/os/os_win32.cpp).

#include "common/os.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/utf8.h"

namespace qv::os {

std::uint32_t CurrentThreadId() {
  // gettid is a system call, and the id is asked for on every change to the
  // song: each thread asks once.
  thread_local const auto id = static_cast<std::uint32_t>(::gettid());
  return id;
}

std::string PathToNarrow(const std::filesystem::path& path) { return path.string(); }

std::filesystem::path NarrowToPath(const std::string& text) { return std::filesystem::path(text); }

std::string PathToUtf8(const std::filesystem::path& path) { return path.string(); }

std::filesystem::path Utf8ToPath(std::string_view text) { return std::filesystem::path(std::string(text)); }

// One malformed byte makes the whole text Latin-1, its well-formed parts included. Each byte then
// becomes the code point of the same number, at most two bytes long: 0xE9 becomes C3 A9, hence the
// doubled reserve.
std::string LegacyTextToUtf8(std::string_view text) {
  if (utf8::IsValid(text)) {
    return std::string(text);
  }
  std::string out;
  out.reserve(text.size() * 2);
  for (const char byte : text) {
    utf8::Append(static_cast<unsigned char>(byte), out);
  }
  return out;
}

std::error_code CreateNewFile(const std::filesystem::path& path) {
  // O_EXCL makes the test and the creation one step, so of two callers at once only one succeeds.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) {
    return {errno, std::generic_category()};
  }
  ::close(file);
  return {};
}

std::error_code FlushFileToDisk(const std::filesystem::path& path) {
  // Read access is enough, since fsync flushes the file's data whichever handle wrote it.
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    return {errno, std::generic_category()};
  }
  std::error_code result;
  if (::fsync(file) != 0) {
    // errno is read before close, which may overwrite it.
    result = {errno, std::generic_category()};
  }
  ::close(file);
  return result;
}

namespace {
// The rename itself reaches the disk with its folder's entry.
void FlushFolder(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure here is ignored: the rename has already taken place.
  if (handle >= 0) {
    ::fsync(handle);
    ::close(handle);
  }
}
}  // namespace

std::error_code MoveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (!error) {
    FlushFolder(to);
  }
  if (error == std::errc::cross_device_link) {
    error.clear();
    // The source is removed only after a complete copy, so a failed copy leaves it in place. When
    // the removal fails, its error is returned although the target already holds the new content.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) {
      std::filesystem::remove(from, error);
    }
  }
  return error;
}

std::string SystemErrorMessage(const std::error_code& error) { return error.message(); }

bool ReadEnvironment(const char* name, std::string& value) {
  const char* raw = std::getenv(name);
  if (raw == nullptr) {
    return false;
  }
  // Copied, because a later setenv may invalidate the pointer. When the variable is not set, value
  // keeps what it held.
  value = raw;
  return true;
}

bool SetEnvironment(const char* name, const std::string& value) {
  return ::setenv(name, value.c_str(), 1) == 0;
}

}  // namespace qv::os
