#pragma once

// The reader of the program's own document format (".duz", ".qv", ".qvo")
// in every revision from 24 on; a revision above 78 is read as 78.
//
// It always builds a new song and never changes the open one. A file that
// cannot be opened, has no signature, has a revision below 24, or ends or
// breaks anywhere before the end mark of its last track section is refused:
// no song and the flag false, never a silently shortened song. The values
// that belong to the context (song texts, page layout, page setup, fonts)
// are staged while the file is read and handed to the context only when the
// load succeeds; the layout values only for a load that is not placed into
// another song (no tick offset, not at a bar) and whose caller asked for them
// (SetApplyDocumentSettings(true): opening a document), so every merge or
// paste keeps the open document's page setup and fonts without having to say
// so.
//
// A load announces nothing per object: it holds the bus (PublicationHold)
// while it reads, so the song's list signals (staves, tracks, symbols, guitar
// tabs changed) are published once each when it gives a song, and nothing
// when it fails. A load records no undo and leaves the undo history as it
// found it: the song it makes is nobody's until the caller installs it.
//
// One load runs at a time, on the user-interface thread: the pitch limits
// that the note reader checks are program-wide.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "file/io/file_io.h"

namespace qv {

class Filter;
class IQVContext;

class QV2FileReader final : public io::IFileReader {
 public:
  // `context` is not owned and never null; `title` is kept but not used by
  // this format.
  QV2FileReader(IQVContext* context, std::string title);

  LoadResult LoadFile(const std::filesystem::path& path, Bar bar, Tick tickOffset, bool atBar,
                      const Filter* filter) override;
  // LoadFile on the bytes of a whole file; `path` only names it in messages.
  LoadResult LoadBytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& path, Bar bar,
                       Tick tickOffset, bool atBar, const Filter* filter);

  // Whether a successful, unplaced load hands the document's page layout,
  // page setup and fonts to the context (false until changed). Opening a
  // document sets it; a merge or a paste leaves it.
  void SetApplyDocumentSettings(bool apply) override { m_applyDocumentSettings = apply; }
  // A stave or track record whose name an earlier one of its kind has
  // (ignoring case) is read under the name with a number, never taken for
  // that one; each such rename is a line here.
  std::vector<std::string> Notices() const override { return m_notices; }

  // `kind` 0 loading, 1 saving: logs "Error {kind} {first} {second}" (string
  // 437) at error level, shows it when "Debug.ShowError" is on; returns the
  // button pressed, or 0.
  int Error(int kind, const std::string& first, const std::string& second);

  // The revision of the last file read (0 before a revision byte was read).
  std::int32_t GetRevision() const { return m_revision; }

 private:
  LoadResult LoadDocument(std::span<const std::uint8_t> bytes, const std::string& name, Bar bar, Tick tickOffset,
                          bool atBar, const Filter* filter, LoadCounts& counts);

  IQVContext* m_context;
  std::string m_title;
  std::string m_signature;
  std::int32_t m_revision = 0;
  Tick m_tickOffset = 0;
  bool m_preferDrumHead = true;
  bool m_applyDocumentSettings = false;
  std::vector<std::string> m_notices;
};

}  // namespace qv
