#pragma once

// The JSON export: the whole song and the state of the application context
// as one compact JSON document, written only (nothing reads it back).
//
//   {"context":{...},"data":{"Song":{"music":[{"Note":{...}},...],"properties":{...}}}}
//
// Every score object, stave and track is one entry in "music", in the order
// of the song's lists (notes, extras, key signatures, globals, texts, staves,
// tracks), mapping its type's display name to its property list. Every value
// is a JSON string; members of every object are in byte order. Values that
// are not valid UTF-8 are logged as warnings and written with U+FFFD in
// place of each invalid sequence.

#include <cstdint>
#include <filesystem>
#include <string>

#include "file/io/file_io.h"
#include "qvcleancore/objects/ipersistable.h"

namespace qv {

class JsonWriter final : public io::IFileWriter {
 public:
  // The context gives the "context" member (its DumpState); the title is
  // kept but not used by the export.
  JsonWriter(IQVContext* context, std::string title);

  // Writes the document of the song through a temporary file. The origin,
  // revision, whole-song flag and filter are ignored: the export always holds
  // the whole song. Answers false, leaving an existing file as it was, when
  // the document cannot be built (or comes out empty), the file cannot be
  // opened or the write does not complete; each case is logged.
  bool SaveFile(ISong& song, const std::filesystem::path& path, Tick origin, std::int32_t revision, bool wholeSong,
                const Filter* filter) override;

  // The document as one line of text; empty when there is no song, the song
  // has no entry of its own or the document cannot be serialised (logged).
  static std::string Transform(const PropertyMap& contextState, const ISong* song);

  IQVContext* GetContext() const { return m_context; }
  const std::string& GetTitle() const { return m_title; }

 private:
  IQVContext* m_context;
  std::string m_title;
};

}  // namespace qv
