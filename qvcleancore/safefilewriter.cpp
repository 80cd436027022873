#include "qvcleancore/safefilewriter.h"

#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "common/os.h"

namespace qv {

namespace {

std::filesystem::path WithTmpSuffix(const std::filesystem::path& target) {
  std::filesystem::path temporary = target;
  temporary += ".tmp";
  return temporary;
}

}  // namespace

SafeFileWriter::SafeFileWriter(std::filesystem::path target)
    : m_target(std::move(target)), m_temporary(WithTmpSuffix(m_target)) {
  stream.open(m_temporary, std::ios::binary | std::ios::out | std::ios::trunc);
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
  // A missing file is no error; a folder of that name is not ours to remove.
  std::error_code error;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(m_temporary, error))) {
    return;
  }
  std::filesystem::remove(m_temporary, error);
}

}  // namespace qv
