#pragma once
// The two interfaces through which the program loads and saves songs, and
// the factory that makes the reader or writer for a kind of file.
//
// A reader or writer serves one call: callers hold it in a local shared
// reference, make the call and let it go. Both interfaces lack a virtual
// destructor on purpose: the factory makes each object in a shared block of
// its own class, so it is always destroyed as that class.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "file/io/file_type.h"
#include "qvcleancore/objects/model_values.h"

namespace qv {

class Filter;
class IQVContext;
class ISong;

// A bar number.
using Bar = std::int32_t;

// How many objects of each kind a reader made, by kind name.
using LoadCounts = std::map<std::string, std::uint64_t>;

// The new song (empty on failure), the counts (also on failure: what was
// counted before it), and whether the file was read whole.
using LoadResult = std::tuple<std::shared_ptr<ISong>, LoadCounts, bool>;

namespace io {

class IFileReader {
 public:
  // Reads `path` into a new song; never changes the open one. `tickOffset`
  // lands everything that much later; `bar` counts only when `atBar`. An
  // absent filter takes everything. Bad input never throws: it is reported
  // through the flag.
  virtual LoadResult LoadFile(const std::filesystem::path& path, Bar bar, Tick tickOffset, bool atBar,
                              const Filter* filter) = 0;
  // Opening a document asks for its page layout, page setup and fonts to
  // replace the context's; every other load (merge, paste) keeps the open
  // document's, which is also what a reader does until asked. Formats that
  // carry no such settings ignore it.
  virtual void SetApplyDocumentSettings(bool /*apply*/) {}
  // What the last load had to change in the document for it to open whole
  // (a track or stave renamed because another of the file has its name),
  // one line each, for the user to be told; empty when it changed nothing.
  virtual std::vector<std::string> Notices() const { return {}; }

 protected:
  ~IFileReader() = default;
};

class IFileWriter {
 public:
  // Writes `song` to `path` (through a temporary file, so a failure leaves
  // an existing file as it was). `origin` is subtracted from every tick;
  // `wholeSong` false writes the clipboard's copy of the selection. Answers
  // whether the file was written.
  virtual bool SaveFile(ISong& song, const std::filesystem::path& path, Tick origin, std::int32_t revision,
                        bool wholeSong, const Filter* filter) = 0;

 protected:
  ~IFileWriter() = default;
};

}  // namespace io

// The reader for a kind of file: the MIDI reader for StandardMidi, the
// native reader for every other value. Never empty.
std::shared_ptr<io::IFileReader> CreateFileReader(FileType type, IQVContext* context, const std::string& title);

// The writer for a kind of file: the MIDI writer for StandardMidi, the JSON
// writer for QvJson, the native writer otherwise. Never empty.
std::shared_ptr<io::IFileWriter> CreateFileWriter(FileType type, IQVContext* context, const std::string& title);

}  // namespace qv
