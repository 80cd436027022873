#pragma once

// The record of the stave dialog, which the context also keeps as its
// defaults for new staves: readers and the stave palette take the space
// above and below of a new stave from it.

#include <optional>
#include <string>

namespace qv::data {

struct AddStaveArgs {
  std::string staveTitle;
  int clefTypeIndex = 0;
  bool visible = false;
  bool printable = false;
  bool hideClef = false;
  bool hideLines = false;
  bool join = false;
  bool brace = false;
  int braceTypeIndex = 0;
  bool selected = false;
  // Empty: the notes of the stave keep their selection.
  std::optional<bool> selectNotes;
  int spaceAbove = 0;
  int spaceBelow = 0;
  int notes = 0;
  bool operator==(const AddStaveArgs&) const = default;
};

}  // namespace qv::data
