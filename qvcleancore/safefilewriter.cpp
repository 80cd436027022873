#include "qvcleancore/safefilewriter.h"

#include <cstdint>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "common/os.h"

namespace qv {

namespace {

// "{name}.{8 hex digits}.tmp" beside the target, made anew: a name that a file
// of the user's has is never taken. Empty when none could be made (the folder
// is missing or read-only); `fallback` then names the first one tried.
std::filesystem::path MakeTemporaryFile(const std::filesystem::path& target, std::filesystem::path& fallback) {
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::uint32_t> digits;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::filesystem::path candidate = target;
    candidate += fmt::format(".{:08x}.tmp", digits(generator));
    if (attempt == 0) {
      fallback = candidate;
    }
    const std::error_code error = os::CreateNewFile(candidate);
    if (!error) {
      return candidate;
    }
    if (error != std::errc::file_exists) {
      return {};
    }
  }
  return {};
}

// "{name}.{8 hex digits}.tmp" for a target called `name`.
bool IsTemporaryNameOf(const std::string& candidate, const std::string& name) {
  constexpr std::size_t kDigits = 8;
  constexpr std::string_view kTail = ".tmp";
  if (candidate.size() != name.size() + 1 + kDigits + kTail.size() || candidate.compare(0, name.size(), name) != 0 ||
      candidate[name.size()] != '.' || candidate.compare(candidate.size() - kTail.size(), kTail.size(), kTail) != 0) {
    return false;
  }
  for (std::size_t i = name.size() + 1; i < name.size() + 1 + kDigits; ++i) {
    const char c = candidate[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

}  // namespace

Result<void, std::string> ReplaceWithCopy(std::istream& source, std::uintmax_t size,
                                          const std::filesystem::path& target) {
  SafeFileWriter writer(target);
  if (!writer.stream.is_open()) {
    return writer.Commit();
  }
  std::vector<char> block(std::size_t{1} << 16);
  std::uintmax_t copied = 0;
  while (writer.stream && source.read(block.data(), static_cast<std::streamsize>(block.size())).gcount() > 0) {
    writer.stream.write(block.data(), source.gcount());
    copied += static_cast<std::uintmax_t>(source.gcount());
  }
  if (!writer.stream) {
    return writer.Commit();  // the write failed: its own message
  }
  if (source.bad() || copied != size) {
    return MakeUnexpected(fmt::format("only {} of {} bytes could be read", copied, size));
  }
  auto done = writer.Commit();
  if (!done) {
    // The source still holds the data a failed move keeps: the copy goes.
    std::error_code ignored;
    std::filesystem::remove(writer.TemporaryPath(), ignored);
  }
  return done;
}

void RemoveStaleTemporaryFiles(const std::filesystem::path& target, std::filesystem::file_time_type::duration idle) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const std::string name = os::PathToNarrow(target.filename());
  const auto now = std::filesystem::file_time_type::clock::now();
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    std::error_code fileError;
    if (!IsTemporaryNameOf(os::PathToNarrow(entry->path().filename()), name) ||
        !entry->is_regular_file(fileError) || fileError) {
      continue;
    }
    const auto written = entry->last_write_time(fileError);
    if (!fileError && now - written >= idle) {
      std::filesystem::remove(entry->path(), fileError);
    }
  }
}

SafeFileWriter::SafeFileWriter(std::filesystem::path target) : m_target(std::move(target)) {
  std::filesystem::path fallback;
  std::filesystem::path made = MakeTemporaryFile(m_target, fallback);
  if (made.empty()) {
    m_temporary = std::move(fallback);
    return;
  }
  m_temporary = std::move(made);
  m_made = true;
  stream.open(m_temporary, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!stream.is_open()) {
    RemoveTemporaryFile();
  }
}

SafeFileWriter::~SafeFileWriter() {
  if (m_committed || m_kept) {
    return;
  }
  // A caller may have switched on stream exceptions; a destructor must not
  // let one out.
  stream.exceptions(std::ios::goodbit);
  if (stream.is_open()) {
    stream.close();
  }
  RemoveTemporaryFile();
}

Result<void, std::string> SafeFileWriter::Commit() {
  // Failures are reported as values, even if the caller asked the stream to
  // throw.
  stream.exceptions(std::ios::goodbit);
  if (!stream.is_open()) {
    return MakeUnexpected(fmt::format("{} could not be opened for writing", os::PathToNarrow(m_temporary)));
  }
  stream.flush();
  if (stream.fail()) {
    stream.close();
    RemoveTemporaryFile();
    return MakeUnexpected(
        fmt::format("writing {} failed - the disk may be full or read-only", os::PathToNarrow(m_target)));
  }
  stream.close();
  if (stream.fail()) {
    RemoveTemporaryFile();
    return MakeUnexpected(fmt::format("closing {} failed - the disk may be full", os::PathToNarrow(m_temporary)));
  }
  // The new file gets the permissions of the one it replaces.
  std::error_code statusError;
  const std::filesystem::file_status targetStatus = std::filesystem::status(m_target, statusError);
  if (!statusError && std::filesystem::is_regular_file(targetStatus)) {
    std::error_code ignored;
    std::filesystem::permissions(m_temporary, targetStatus.permissions(), ignored);
  }
  if (const std::error_code error = os::FlushFileToDisk(m_temporary)) {
    RemoveTemporaryFile();
    return MakeUnexpected(fmt::format("flushing {} to the disk failed: {}", os::PathToNarrow(m_temporary),
                                      os::SystemErrorMessage(error)));
  }
  if (const std::error_code error = os::MoveFileReplacing(m_temporary, m_target)) {
    m_kept = true;
    return MakeUnexpected(fmt::format("{} could not be moved over {}: {}; the new data is kept in the first",
                                      os::PathToNarrow(m_temporary), os::PathToNarrow(m_target),
                                      os::SystemErrorMessage(error)));
  }
  m_committed = true;
  return {};
}

void SafeFileWriter::RemoveTemporaryFile() noexcept {
  // Only the file this writer made is ever removed. A missing file is no
  // error; a folder of that name is not ours to remove.
  if (!m_made) {
    return;
  }
  std::error_code error;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(m_temporary, error))) {
    return;
  }
  std::filesystem::remove(m_temporary, error);
}

}  // namespace qv
