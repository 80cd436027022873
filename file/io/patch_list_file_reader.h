#pragma once

// The list files that name numbered MIDI things (patches, record patches,
// drum notes, controllers). A file holds comment lines ("#") anywhere, blank
// lines, then its header line (letter case ignored), one blank line, and one
// name per line in the order of the numbers they name; a blank name line
// keeps its number's place.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "common/error.h"

namespace qv {
namespace io {

class PatchListFileReader {
 public:
  // Whether a number that the file leaves without a name shows as its
  // decimal text ("7") instead of an empty name.
  enum class ShouldAddIndices { No = 0, Yes = 1 };

  // Keeps a reference to the stream (the caller opens and closes it; a text
  // stream, so that a carriage return before a line feed goes) and reads
  // nothing yet. A count below 0 is taken as 0.
  PatchListFileReader(std::istream& stream, std::int32_t count, std::string header);

  // Reads the stream to its end. On success exactly `count` names, number 0
  // first; names beyond `count` are ignored. A file whose header is its last
  // line gives `count` empty names even with Yes. Errors (nothing is logged):
  // "Invalid patch file; file appears to be empty" (no line but blanks and
  // comments, or a stream that cannot be read), "Invalid header line;
  // expected {}; found {}", "Invalid line after header line; expected blank
  // line; found {}".
  Expected<std::vector<std::string>> GetData(ShouldAddIndices indices) const;

 private:
  std::istream& m_stream;
  std::int32_t m_count;
  std::string m_header;
};

}  // namespace io

// Lays a user's names over the program's: at every position that both lists
// have, a non-empty overlay name replaces the base name. Positions beyond the
// shorter list stay as they are. Changes `base` and returns a copy of it.
std::vector<std::string> MergeNameLists(std::vector<std::string>& base, const std::vector<std::string>& overlay);

}  // namespace qv
