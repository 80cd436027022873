#pragma once

// Guitar chord diagrams: a definition has a listing title (its key, by which
// a guitar tab on a stave names it), a title drawn with the diagram, one
// mark per string above the nut and one on the nut, and fret rows of marks
// kept as fret entries. The context holds the definitions in one list;
// definitions are shared and do not change once they are made.
//
// A definition's byte form (the blob that documents embed), all numbers one
// unsigned byte: listing-title length and bytes, display-title length and
// bytes, 6 and the six top marks, 6 and the six bottom marks, the number of
// fret entries N and each entry's two bytes, and the number of rows. It is
// 18 + both title lengths + 2N bytes long.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace qv {

// One mark of a fret row in two bytes: the position (row in the high nibble,
// string in the low nibble) and the character drawn there.
class FretEntry {
 public:
  // Rows and strings run from 0 to this.
  static constexpr int kMaxIndex = 15;

  struct Position {
    int string = 0;
    int row = 0;
    friend bool operator==(const Position&, const Position&) = default;
  };

  // std::out_of_range when row or string lies outside 0 to 15 (it would not
  // fit its nibble).
  FretEntry(int row, int string, std::uint8_t mark);

  // Whether row and string both lie in 0 to 15.
  static bool Fits(int row, int string);
  // (row << 4) | string; std::out_of_range when they do not fit.
  static std::uint8_t PackPosition(int row, int string);
  // The low nibble as the string, the high nibble as the row.
  static Position UnpackPosition(std::uint8_t position);

  std::uint8_t GetPosition() const { return m_position; }
  std::uint8_t GetMark() const { return m_mark; }
  int GetRow() const { return m_position >> 4; }
  int GetString() const { return m_position & 0x0F; }

  friend bool operator==(const FretEntry&, const FretEntry&) = default;

 private:
  std::uint8_t m_position;
  std::uint8_t m_mark;
};

class GuitarTabDefinition {
 public:
  static constexpr int kNumStrings = 6;
  // The plain string piece of the tab font: nothing marked there.
  static constexpr std::uint8_t kNoMark = 179;
  // A diagram has at most this many fret rows (a row must fit a nibble).
  static constexpr int kMaxRows = FretEntry::kMaxIndex + 1;

  using Marks = std::array<std::uint8_t, kNumStrings>;

  // No rows, empty titles, marks six spaces.
  GuitarTabDefinition();
  // The bottom marks are the first six bytes of the nut line and the top
  // marks the first six of the marks line (the line of "x", "o", "*" or "."
  // marks above the nut), each over six spaces when the line is shorter.
  GuitarTabDefinition(std::string listingTitle, std::string displayTitle, std::string_view marksLine,
                      std::string_view nutLine);

  // Reads one blob from the start of the bytes (bytes after it are ignored).
  // Fails when the bytes end before the blob does, when a mark count is above
  // 6 (fewer marks leave spaces for the rest), or when the row count is above
  // 16.
  static Expected<GuitarTabDefinition> FromBlob(std::span<const std::uint8_t> blob);

  // Adds a line of the guitar tab file as the next fret row: one entry for
  // every character that is not the plain string piece, its string being its
  // position in the line. A definition that already has 16 rows refuses the
  // row (returns false, adds and counts nothing); characters at position 16
  // or later do not fit an entry and are dropped (both with a warning).
  // Otherwise the row counts even when it adds no entry.
  bool AddFretRow(std::string_view line);

  // The mark of the first entry at that row and string, else 179.
  std::uint8_t GetFret(int row, int string) const;
  // The mark of string 0 to 5; a space for any other string.
  unsigned GetTopMark(int string) const;
  unsigned GetBottomMark(int string) const;

  const std::string& GetListingTitle() const { return m_listingTitle; }
  const std::string& GetDisplayTitle() const { return m_displayTitle; }
  std::int32_t GetNumLines() const { return m_numLines; }
  const std::vector<FretEntry>& GetFretEntries() const { return m_cells; }

  // The blob. A title longer than 255 bytes is cut to 255 and only the first
  // 255 entries are written (with a warning), so that every length fits its
  // byte.
  std::vector<std::uint8_t> Serialize() const;

  // "listingTitle <t> displayTitle <t> numStrings 6 numLines <n>".
  std::string Dump() const;

  friend bool operator==(const GuitarTabDefinition&, const GuitarTabDefinition&) = default;

 private:
  std::int32_t m_numLines = 0;
  std::string m_listingTitle;
  std::string m_displayTitle;
  Marks m_topMarks;
  Marks m_bottomMarks;
  std::vector<FretEntry> m_cells;
};

using GuitarTabDefinitionList = std::vector<std::shared_ptr<GuitarTabDefinition>>;

// The first definition whose listing title equals the name byte for byte
// (letter case counts); empty when there is none.
std::shared_ptr<GuitarTabDefinition> FindGuitarTabDefinition(const GuitarTabDefinitionList& list,
                                                             std::string_view name);

// Appends a shared copy of the definition when no definition of the list has
// its listing title (byte for byte) and returns true; otherwise changes
// nothing and returns false.
bool AddGuitarTabDefinition(GuitarTabDefinitionList& list, const GuitarTabDefinition& definition);

}  // namespace qv
