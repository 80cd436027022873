/*
 * Turns two kinds of context values into plain text: the name of a filter kind and a one-line
 * summary of the recording buffers.
 */
#include <fmt/format.h>

#include "qvcleancore/context/iqvcorecontext.h"

namespace qv {

std::string FilterKindName(FilterKind kind) {
  switch (kind) {
    case FilterKind::FileIn:
      return "FileIn";
    case FilterKind::FileOut:
      return "FileOut";
    case FilterKind::Merge:
      return "Merge";
    case FilterKind::Paste:
      return "Paste";
    case FilterKind::PasteSpecial:
      return "PasteSpecial";
    case FilterKind::Play:
      return "Play";
    case FilterKind::Record:
      return "Record";
    case FilterKind::Default:
      return "Default";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; it gives an empty
  // name.
  return {};
}

// With 4 buffers of 512 the text is "noOfBuffers 4 sizeOfBuffer 512".
std::string RecordBufferSettingsText(const RecordBufferSettings& settings) {
  return fmt::format("noOfBuffers {} sizeOfBuffer {}", settings.noOfBuffers, settings.sizeOfBuffer);
}

}  // namespace qv
