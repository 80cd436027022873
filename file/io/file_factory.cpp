#include <memory>
#include <string>

#include "file/io/file_io.h"
#include "file/json/jsonwriter.h"
#include "file/midifilereader.h"
#include "file/midifilewriter.h"
#include "file/native/qv2filereader.h"
#include "file/native/qv2filewriter.h"

namespace qv {

// make_shared puts each object in a block of its own class, so it is
// destroyed as that class although the interfaces have no virtual destructor.
std::shared_ptr<io::IFileReader> CreateFileReader(FileType type, IQVContext* context, const std::string& title) {
  if (type == FileType::StandardMidi) {
    return std::make_shared<MidiFileReader>(context, title);
  }
  return std::make_shared<QV2FileReader>(context, title);
}

std::shared_ptr<io::IFileWriter> CreateFileWriter(FileType type, IQVContext* context, const std::string& title) {
  switch (type) {
    case FileType::StandardMidi:
      return std::make_shared<MidiFileWriter>(context, title);
    case FileType::QvJson:
      return std::make_shared<JsonWriter>(context, title);
    default:
      return std::make_shared<QV2FileWriter>(context, title);
  }
}

}  // namespace qv
