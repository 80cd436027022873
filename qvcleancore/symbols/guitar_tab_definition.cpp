/*
 * Builds guitar chord diagrams from lines of text or from their byte form, answers what is marked
 * at a place, and writes the byte form back. Text lines become the marks at the top and on the nut
 * when a definition is constructed, and each later line adds a fret row whose marks are appended
 * to one flat vector of packed entries. Reading and writing the byte form must follow the same
 * field order, as the bytes carry no tags. The two functions at the end keep a list of shared
 * definitions in which the listing title is the key.
 */
#include "qvcleancore/symbols/guitar_tab_definition.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "common/bytes.h"
#include "common/log.h"

namespace qv {
namespace {

// The filler for the marks above and on the nut. Fret rows use a different value, kNoMark, for a
// place without a mark.
constexpr std::uint8_t kBlank = 0x20;
// Every length and count of the blob is one unsigned byte.
constexpr std::size_t kMaxBlobCount = 255;

// A std::array of bytes declared like this starts with indeterminate values, so the fill is needed
// before any element is read or compared.
GuitarTabDefinition::Marks BlankMarks() {
  GuitarTabDefinition::Marks marks;
  marks.fill(kBlank);
  return marks;
}

// Bytes after the sixth are ignored. The line "x o" gives x, space, o and then three spaces, and
// an empty line gives six spaces.
GuitarTabDefinition::Marks MarksFromLine(std::string_view line) {
  GuitarTabDefinition::Marks marks = BlankMarks();
  const std::size_t count = std::min(line.size(), marks.size());
  for (std::size_t i = 0; i < count; ++i) {
    marks[i] = static_cast<std::uint8_t>(line[i]);
  }
  return marks;
}

// Both bounds are checked while the number is still signed, so a negative string gives a blank and
// does not turn into a large index.
unsigned MarkOf(const GuitarTabDefinition::Marks& marks, int string) {
  if (string < 0 || string >= GuitarTabDefinition::kNumStrings) {
    return kBlank;
  }
  return marks[static_cast<std::size_t>(string)];
}

// Writes a length byte and then the text. The limit counts bytes, not characters, and the title
// serves only to name the definition in the warning.
void WriteText(ByteWriter& out, const std::string& text, std::string_view what, const std::string& title) {
  std::size_t length = text.size();
  if (length > kMaxBlobCount) {
    QV_LOG_WARN("guitar tab {}: the {} is {} bytes long; only the first {} are stored", title, what, length,
                kMaxBlobCount);
    // Without this cut the cast below would wrap, so that a text of 256 bytes would be announced
    // as 0 bytes long and throw off every field after it.
    length = kMaxBlobCount;
  }
  out.WriteU8(static_cast<std::uint8_t>(length));
  out.WriteBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), length));
}

}  // namespace

// The position is packed in the initializer, so the constructor throws when row or string does not
// fit and no such entry can come to exist.
FretEntry::FretEntry(int row, int string, std::uint8_t mark) : m_position(PackPosition(row, string)), m_mark(mark) {}

bool FretEntry::Fits(int row, int string) {
  return row >= 0 && row <= kMaxIndex && string >= 0 && string <= kMaxIndex;
}

// Row 2 and string 5 give (2 << 4) | 5 = 0x25. The check comes first because a larger string would
// spill into the row bits and a larger row would be lost in the cast.
std::uint8_t FretEntry::PackPosition(int row, int string) {
  if (!Fits(row, string)) {
    throw std::out_of_range(fmt::format("fret entry row {} string {} outside 0 to {}", row, string, kMaxIndex));
  }
  return static_cast<std::uint8_t>((row << 4) | string);
}

FretEntry::Position FretEntry::UnpackPosition(std::uint8_t position) {
  // Position declares string before row, so the low nibble has to come first: 0x25 gives string 5
  // and row 2.
  return Position{position & 0x0F, position >> 4};
}

GuitarTabDefinition::GuitarTabDefinition() : m_topMarks(BlankMarks()), m_bottomMarks(BlankMarks()) {}

GuitarTabDefinition::GuitarTabDefinition(std::string listingTitle, std::string displayTitle,
                                         std::string_view marksLine, std::string_view nutLine)
    : m_listingTitle(std::move(listingTitle)),
      m_displayTitle(std::move(displayTitle)),
      m_topMarks(MarksFromLine(marksLine)),
      m_bottomMarks(MarksFromLine(nutLine)) {}

// The small readers below share one cursor and one failure text. Each returns false after setting
// the text, and the caller stops there.
Expected<GuitarTabDefinition> GuitarTabDefinition::FromBlob(std::span<const std::uint8_t> blob) {
  ByteReader in(blob);
  std::string failure;
  const auto readCount = [&](std::string_view what, std::uint8_t& count) {
    if (!in.TryReadU8(count)) {
      failure = fmt::format("guitar tab definition: it ends before the {}", what);
      return false;
    }
    return true;
  };
  const auto readBytes = [&](std::string_view what, std::size_t count, std::span<const std::uint8_t>& bytes) {
    if (!in.TryReadBytes(count, bytes)) {
      failure = fmt::format("guitar tab definition: the {} run past its end", what);
      return false;
    }
    return true;
  };
  const auto readText = [&](std::string_view what, std::string& text) {
    std::uint8_t length = 0;
    std::span<const std::uint8_t> bytes;
    if (!readCount(fmt::format("{} length", what), length) || !readBytes(what, length, bytes)) {
      return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
  };
  const auto readMarks = [&](std::string_view what, Marks& marks) {
    std::uint8_t count = 0;
    std::span<const std::uint8_t> bytes;
    if (!readCount(fmt::format("{} count", what), count)) {
      return false;
    }
    // Checked before the copy, which would otherwise write past the six marks. With a count of 4,
    // the last two marks keep the spaces from the default constructor.
    if (count > marks.size()) {
      failure = fmt::format("guitar tab definition: {} {} for {} strings", count, what, marks.size());
      return false;
    }
    if (!readBytes(what, count, bytes)) {
      return false;
    }
    std::copy(bytes.begin(), bytes.end(), marks.begin());
    return true;
  };

  GuitarTabDefinition definition;
  std::uint8_t cellCount = 0;
  std::span<const std::uint8_t> cellBytes;
  std::uint8_t numLines = 0;
  // The || chain runs the readers in the order of the blob and stops at the first failure, so the
  // message names the field that went wrong. Do not reorder the calls.
  if (!readText("listing title", definition.m_listingTitle) || !readText("display title", definition.m_displayTitle) ||
      !readMarks("top marks", definition.m_topMarks) || !readMarks("bottom marks", definition.m_bottomMarks) ||
      !readCount("fret entry count", cellCount) ||
      !readBytes("fret entries", static_cast<std::size_t>(cellCount) * 2, cellBytes) ||
      !readCount("row count", numLines)) {
    return Fail(Error(failure));
  }
  if (numLines > kMaxRows) {
    return Fail(Error(fmt::format("guitar tab definition: {} rows, at most {} fit", numLines, kMaxRows)));
  }
  for (std::size_t i = 0; i < cellBytes.size(); i += 2) {
    // Each half of the byte is at most 15, so building the entry from it cannot throw.
    const FretEntry::Position position = FretEntry::UnpackPosition(cellBytes[i]);
    definition.m_cells.emplace_back(position.row, position.string, cellBytes[i + 1]);
  }
  definition.m_numLines = numLines;
  return definition;
}

bool GuitarTabDefinition::AddFretRow(std::string_view line) {
  if (m_numLines >= kMaxRows) {
    QV_LOG_WARN("guitar tab {}: a diagram has at most {} fret rows; row \"{}\" is dropped", m_listingTitle, kMaxRows,
                line);
    return false;
  }
  for (std::size_t k = 0; k < line.size(); ++k) {
    const auto mark = static_cast<std::uint8_t>(line[k]);
    // The comparison needs the unsigned byte: where char is signed, the byte 179 would read as -77
    // and never equal kNoMark.
    if (mark == kNoMark) {
      continue;
    }
    // This stands after the kNoMark test, so plain string pieces past position 15 pass without a
    // warning. The first real mark there ends the scan, which gives one warning per row.
    if (k > static_cast<std::size_t>(FretEntry::kMaxIndex)) {
      QV_LOG_WARN("guitar tab {}: fret row {} has marks beyond string {}; they are dropped", m_listingTitle,
                  m_numLines, FretEntry::kMaxIndex);
      break;
    }
    m_cells.emplace_back(m_numLines, static_cast<int>(k), mark);
  }
  // Counted last, since the entries above use the old value as their row, starting from 0.
  ++m_numLines;
  return true;
}

std::uint8_t GuitarTabDefinition::GetFret(int row, int string) const {
  // Entries are kept in the order they were added and a blob may repeat a position, so the first
  // match decides.
  for (const FretEntry& cell : m_cells) {
    if (cell.GetRow() == row && cell.GetString() == string) {
      return cell.GetMark();
    }
  }
  return kNoMark;
}

unsigned GuitarTabDefinition::GetTopMark(int string) const { return MarkOf(m_topMarks, string); }

unsigned GuitarTabDefinition::GetBottomMark(int string) const { return MarkOf(m_bottomMarks, string); }

std::vector<std::uint8_t> GuitarTabDefinition::Serialize() const {
  ByteWriter out;
  WriteText(out, m_listingTitle, "listing title", m_listingTitle);
  WriteText(out, m_displayTitle, "display title", m_listingTitle);
  out.WriteU8(static_cast<std::uint8_t>(kNumStrings));
  out.WriteBytes(m_topMarks);
  out.WriteU8(static_cast<std::uint8_t>(kNumStrings));
  out.WriteBytes(m_bottomMarks);
  std::size_t cellCount = m_cells.size();
  // Sixteen rows with sixteen marks each make 256 entries, one more than the count byte can hold.
  // The entries added last are the ones left out.
  if (cellCount > kMaxBlobCount) {
    QV_LOG_WARN("guitar tab {}: {} fret entries; only the first {} are stored", m_listingTitle, cellCount,
                kMaxBlobCount);
    cellCount = kMaxBlobCount;
  }
  out.WriteU8(static_cast<std::uint8_t>(cellCount));
  for (std::size_t i = 0; i < cellCount; ++i) {
    out.WriteU8(m_cells[i].GetPosition());
    out.WriteU8(m_cells[i].GetMark());
  }
  // Reading and adding rows both stop at 16, so the mask loses nothing.
  out.WriteU8(static_cast<std::uint8_t>(m_numLines & 0xFF));
  return out.Take();
}

std::string GuitarTabDefinition::Dump() const {
  return fmt::format("listingTitle {} displayTitle {} numStrings {} numLines {}", m_listingTitle, m_displayTitle,
                     kNumStrings, m_numLines);
}

std::shared_ptr<GuitarTabDefinition> FindGuitarTabDefinition(const GuitarTabDefinitionList& list,
                                                             std::string_view name) {
  for (const auto& definition : list) {
    // Null entries are skipped. The returned pointer shares ownership, so the definition outlives
    // its removal from the list.
    if (definition != nullptr && definition->GetListingTitle() == name) {
      return definition;
    }
  }
  return nullptr;
}

bool AddGuitarTabDefinition(GuitarTabDefinitionList& list, const GuitarTabDefinition& definition) {
  if (FindGuitarTabDefinition(list, definition.GetListingTitle()) != nullptr) {
    return false;
  }
  // The list gets its own copy, so rows added to the caller's definition later do not show up in
  // it.
  list.push_back(std::make_shared<GuitarTabDefinition>(definition));
  return true;
}

}  // namespace qv
