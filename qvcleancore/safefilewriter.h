#pragma once

// Replaces a file without ever leaving a half-written file under its name.
// Everything is written into a temporary file of its own beside the target
// ("{target name}.{8 hex digits}.tmp", made anew so no file of the user's is
// overwritten); Commit gives it the target's permissions, flushes it to the
// disk (so a save survives a power cut) and moves it over the target in one
// replacing, written-through rename once it has been closed without error.
//
//   SafeFileWriter writer(path);
//   if (!writer.stream.is_open()) { ...report and stop... }
//   writer.stream.write(...);
//   if (auto done = writer.Commit(); !done) { ...done.error()... }
//
// A writer destroyed without a successful commit removes its temporary file
// and leaves the target as it was; after a failed move the temporary file is
// kept, because it then holds the only copy of the new data. Nothing here
// throws for file-system failures.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <string>

#include "common/result.h"

namespace qv {

class SafeFileWriter {
 public:
  // Makes the temporary file (a name no file in the folder has) and opens it
  // for binary output, without locking it against other readers or writers.
  // A failed open leaves the stream closed.
  explicit SafeFileWriter(std::filesystem::path target);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Call once, after writing everything. Errors, with paths as narrow text:
  // "{temporary} could not be opened for writing" (nothing else happens);
  // "writing {target} failed - the disk may be full or read-only" and
  // "closing {temporary} failed - the disk may be full" and "flushing
  // {temporary} to the disk failed: {system message}" (temporary file
  // deleted); "{temporary} could not be moved over {target}: {system
  // message}; the new data is kept in the first" (temporary file kept).
  // The target is unchanged on every error. Called again after it has
  // finished, it reports the opening error.
  Result<void, std::string> Commit();

  // The temporary file's path (also when it could not be made).
  const std::filesystem::path& TemporaryPath() const { return m_temporary; }

 private:
  std::filesystem::path m_target;
  std::filesystem::path m_temporary;

 public:
  // The stream the caller writes to; whether it is open tells whether the
  // temporary file could be created.
  std::ofstream stream;

 private:
  void RemoveTemporaryFile() noexcept;

  bool m_made = false;  // the temporary file is this writer's own
  bool m_committed = false;
  bool m_kept = false;
};

// Replaces `target` with a copy of what `source` holds, through a
// SafeFileWriter: the copy must come to exactly `size` bytes (the size of the
// file the stream reads), or the target stays as it was. Errors: those of
// Commit, and "only {n} of {size} bytes could be read" for a source that
// fails, ends early or holds more; the temporary file is deleted on every
// error, since the source still holds the data.
Result<void, std::string> ReplaceWithCopy(std::istream& source, std::uintmax_t size,
                                          const std::filesystem::path& target);

// Removes the temporary files that writers of `target` left behind, killed
// before they could finish: files named as SafeFileWriter names them that
// nobody has written to for `idle` (a writer at work in another copy of the
// program keeps its own). Nothing is reported; what cannot be removed stays.
void RemoveStaleTemporaryFiles(const std::filesystem::path& target, std::filesystem::file_time_type::duration idle);

}  // namespace qv
