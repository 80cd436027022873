#pragma once

// The guitar tab file: a header line ("Quillotone Guitar Tab File", letter
// case ignored, nothing else on the line) and chord diagrams drawn with
// single-byte characters of the tab font. A diagram is a title line in
// brackets, a display-title line, an optional marks line (one mark per
// string above the nut), the nut line (beginning with 0xD5) and fret rows
// (0xB3 is a plain string piece, anything else a mark on that string). After
// the header, lines whose first non-blank character is ";" are comments.
// Reading goes in three steps: TabFileReader::ReadData gives the lines,
// ParseFieldLines cleans them and cuts each diagram at its string column,
// ParseGuitarTabDefinitions makes the definitions.

#include <filesystem>
#include <string>
#include <vector>

#include "common/error.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"

namespace qv {
namespace io {
namespace iface {

// A source of text lines.
class IDataList {
 public:
  virtual Expected<std::vector<std::string>> ReadData() const = 0;

 protected:
  // Not virtual: the interface has one virtual operation, and nothing is
  // destroyed through it.
  ~IDataList() = default;
};

}  // namespace iface

class TabFileReader final : public iface::IDataList {
 public:
  // Keeps the path; opens nothing.
  explicit TabFileReader(std::filesystem::path path);

  // Reads the file (binary: a carriage return before a line feed stays in
  // the line). On success the lines after the header as read, untrimmed, in
  // file order, without the blank ones; a file with no non-blank line gives
  // no lines. Errors (nothing is logged or thrown): "Failed to open file: "
  // and the path, "invalid guitar tab file; got {} expected {}" (the first
  // non-blank line as read, then the header) and "Error reading file: " and
  // the path.
  Expected<std::vector<std::string>> ReadData() const override;

 private:
  std::filesystem::path m_path;
};

}  // namespace io

// Cleans the lines of ReadData: drops blank and comment lines and trailing
// blanks, and cuts every diagram's lines at its string column (the index of
// the 0xB3 that begins, after spaces and tabs, one of its rows), so that a
// left margin goes. The column carries over to the next diagram until a row
// sets it again. A line no longer than the column leaves nothing after the
// cut and is dropped. Never fails.
Expected<std::vector<std::string>> ParseFieldLines(const std::vector<std::string>& lines);

// Makes the definitions from cleaned lines, in file order. Text that does not
// fit the layout makes no definition; never fails and logs nothing. A
// definition keeps at most 16 rows of 16 characters: rows beyond the 16th and
// characters from the 17th on are dropped (they cannot be stored).
Expected<GuitarTabDefinitionList> ParseGuitarTabDefinitions(const std::vector<std::string>& lines);

}  // namespace qv
