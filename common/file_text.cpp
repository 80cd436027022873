#include "common/file_text.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <system_error>

namespace qv {

namespace {

// Files larger than this are read in blocks without room made first: the
// room would be asked for before a single byte showed the file is wanted.
constexpr std::uintmax_t kMaxExpectedSize = std::uintmax_t{256} << 20;

[[noreturn]] void Throw(const char* what, const std::filesystem::path& path, std::error_code error) {
  throw std::filesystem::filesystem_error(what, path, error);
}

}  // namespace

std::string ReadFileToString(const std::filesystem::path& path) {
  // A folder opens for reading on some systems and then reads as nothing:
  // refuse it before it passes for an empty file.
  std::error_code status;
  if (std::filesystem::is_directory(path, status)) {
    Throw("cannot read a folder as a file", path, std::make_error_code(std::errc::is_a_directory));
  }
  errno = 0;
  std::ifstream in(path, std::ios::in | std::ios::binary);
  if (!in.is_open()) {
    const int code = errno != 0 ? errno : static_cast<int>(std::errc::no_such_file_or_directory);
    Throw("cannot open file", path, std::error_code(code, std::generic_category()));
  }
  // Only a size the file system knows for a plain file is trusted as room
  // to make; a file that changes meanwhile is still read to its end.
  std::size_t expectedSize = 0;
  if (std::filesystem::is_regular_file(path, status)) {
    const std::uintmax_t size = std::filesystem::file_size(path, status);
    if (!status && size <= kMaxExpectedSize) {
      expectedSize = static_cast<std::size_t>(size);
    }
  }
  try {
    return ReadStreamToString(in, expectedSize);
  } catch (const std::ios_base::failure&) {
    Throw("cannot read file", path, std::make_error_code(std::errc::io_error));
  }
}

std::string ReadStreamToString(std::istream& in, std::size_t expectedSize) {
  std::string text;
  text.reserve(expectedSize);
  char block[1 << 14];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    text.append(block, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) {
    throw std::ios_base::failure("the stream could not be read to its end");
  }
  return text;
}

}  // namespace qv
