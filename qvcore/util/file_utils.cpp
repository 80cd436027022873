#include "qvcore/util/file_utils.h"

#include <fstream>
#include <mutex>
#include <random>
#include <string_view>

#include "common/os.h"

namespace qv {

namespace file_utils_detail {

// Drawing from the generator is not thread-safe on its own; the temporary
// names are asked for on the user-interface thread today, but the lock keeps
// a future caller on another thread from corrupting its state.
std::mutex g_generatorMutex;

std::mt19937& Generator() {
  // Seeded once, on first use; the initialisation of a local static is
  // thread-safe.
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

// The start of the last `count` bytes of the text, moved forward so that it
// does not fall inside a UTF-8 character.
std::size_t TailStart(std::string_view text, std::size_t count) {
  std::size_t start = text.size() > count ? text.size() - count : 0;
  while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0U) == 0x80U) {
    ++start;
  }
  return start;
}

std::string DotsAndTail(std::string_view text, unsigned maximum) {
  if (maximum <= 3) {
    return std::string(maximum, '.');
  }
  return "..." + std::string(text.substr(TailStart(text, maximum - 3)));
}

// The path's status; "not found" is an answer, not an error, even where the
// library reports it with an error code (MinGW does for a missing parent).
std::filesystem::file_status StatusOrNotFound(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error && status.type() != std::filesystem::file_type::not_found) {
    throw std::filesystem::filesystem_error("status", path, error);
  }
  return status;
}

}  // namespace file_utils_detail

bool PathExists(const std::filesystem::path& path) {
  return std::filesystem::exists(file_utils_detail::StatusOrNotFound(path));
}

bool IsFileWritable(const std::filesystem::path& path) {
  const std::filesystem::file_status status = file_utils_detail::StatusOrNotFound(path);
  return (status.permissions() & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
}

void CreateFileIfMissing(const std::filesystem::path& path) {
  if (PathExists(path)) {
    return;
  }
  std::ofstream create(path);
}

std::string MakeRandomFileName() {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::uniform_int_distribution<std::size_t> pick(0, kDigits.size() - 1);
  std::string name;
  name.reserve(22);
  const std::lock_guard lock(file_utils_detail::g_generatorMutex);
  std::mt19937& generator = file_utils_detail::Generator();
  for (int group = 0; group < 4; ++group) {
    if (group > 0) {
      name += '-';
    }
    for (int i = 0; i < 4; ++i) {
      name += kDigits[pick(generator)];
    }
  }
  name += ".qv";
  return name;
}

std::filesystem::path MakeUniqueTempPath() {
  return std::filesystem::temp_directory_path() / MakeRandomFileName();
}

std::string ShortenText(const std::string& text, unsigned maximum) {
  if (text.size() <= maximum) {
    return text;
  }
  const std::size_t first = text.find_first_of("\\/");
  if (first != std::string::npos) {
    const std::size_t last = text.find_last_of("\\/");
    std::string shortened = text.substr(0, first + 1) + "...";
    shortened += text.substr(last);
    if (shortened.size() <= maximum && shortened.size() < text.size()) {
      return shortened;
    }
  }
  return file_utils_detail::DotsAndTail(text, maximum);
}

bool CheckFileExists(const std::string& pathText, const MissingFileCallback& onMissing) {
  if (std::filesystem::exists(os::Utf8ToPath(pathText))) {
    return true;
  }
  onMissing(pathText);
  return false;
}

}  // namespace qv
