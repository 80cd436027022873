#pragma once

// The writer of the program's own document format (".duz", ".qv", ".qvo"):
// signature and revision, the song texts, the header record, the division,
// the font records, then the stave, globals, connector and track sections.
//
// SaveFile writes through a temporary file beside the target, which replaces
// the target only after a complete write; a failed save leaves an existing
// file as it was. SaveBytes builds the same bytes in memory without touching
// any file (tests and benchmarks).
//
// One save runs at a time, on the user-interface thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "file/io/file_io.h"

namespace qv {

class Filter;
class IQVContext;
class ISong;

class QV2FileWriter final : public io::IFileWriter {
 public:
  // `context` is not owned and never null; `title` is kept but not used by
  // this format.
  QV2FileWriter(IQVContext* context, std::string title);

  // False, with nothing written, for a revision below 24. `origin` is
  // subtracted from every stored tick (a tick before it is stored as 0).
  // Failures to create, write or move the file are reported through Error.
  bool SaveFile(ISong& song, const std::filesystem::path& path, Tick origin, std::int32_t revision, bool wholeSong,
                const Filter* filter) override;

  // The bytes of the document SaveFile would write; nothing for a revision
  // below 24, and nothing (with the reason in GetLastError) for a song
  // with more connectors than the link numbers can tell apart. With `wholeSong` false the song's save flags are set from its
  // selection first.
  std::optional<std::vector<std::uint8_t>> SaveBytes(ISong& song, Tick origin, std::int32_t revision,
                                                     bool wholeSong, const Filter* filter);

  // `kind` 0 loading, 1 saving: logs "Error {kind} {first} {second}" (string
  // 437) at error level, shows it when "Debug.ShowError" is on; returns the
  // button pressed, or 0.
  int Error(int kind, const std::string& first, const std::string& second);

  // Why the last SaveBytes gave nothing; empty after one that gave bytes.
  const std::string& GetLastError() const { return m_lastError; }

 private:
  IQVContext* m_context;
  std::string m_title;
  std::string m_signature;
  std::string m_lastError;
};

}  // namespace qv
