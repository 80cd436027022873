#include "qvcleancore/safefilewriter.h"

#include <cstdint>
#include <random>
#include <system_error>
#include <utility>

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

}  // namespace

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
