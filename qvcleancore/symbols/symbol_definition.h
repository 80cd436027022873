#pragma once

// One named music symbol that the user can place: the name it is listed and
// looked up by, the font it is drawn in, the characters drawn, a point size
// and an offset. Definitions are shared and never change once made.
//
// Documents store a definition as a record (little-endian): name length (1
// byte), name, font length (1), font, point size, symbol length (1), the
// symbol in UTF-8, x offset, y offset. Each number field is 4 bytes from
// revision 75 on and 2 bytes before, with the value in its first byte (a
// signed byte); the length bytes are unsigned.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "common/error.h"

namespace qv {

class SymbolDefinition {
 public:
  struct Offset {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Offset&) const = default;
  };

  // First document revision whose number fields are 4 bytes wide.
  static constexpr int kWideNumbersRevision = 75;
  // The longest text a record keeps: one unsigned length byte.
  static constexpr std::size_t kMaxRecordTextBytes = 255;

  SymbolDefinition(std::string listingTitle, std::string font, std::int32_t pointSize, std::u16string symbol,
                   Offset offset);

  const std::string& GetListingTitle() const { return m_listingTitle; }
  const std::string& GetFont() const { return m_font; }
  const std::u16string& GetSymbol() const { return m_symbol; }
  std::int32_t GetPointSize() const { return m_pointSize; }
  const Offset& GetOffset() const { return m_offset; }

  bool operator==(const SymbolDefinition&) const = default;

  // Bytes of the record of a revision: the three text lengths plus 15 (4-byte
  // numbers, revision 75 on) or plus 9 (2-byte numbers, before).
  int SerialisedSize(int revision = kWideNumbersRevision) const;

  // Writes the record form of `revision` into a buffer of at least
  // SerialisedSize(revision) bytes. A number outside -128 to 127 cannot come back from a record's one
  // value byte: it is clamped into that range, with a warning in the log.
  // Returns false, writing nothing and logging an error, when a text is longer
  // than kMaxRecordTextBytes, the symbol is not well-formed UTF-16, or the
  // buffer is too small.
  bool Serialise(std::span<std::uint8_t> buffer, int revision = kWideNumbersRevision) const;

  // Reads a record of either form from the start of the bytes (bytes after
  // it are ignored). The lengths are unsigned bytes, the numbers signed.
  // Fails, reading nothing beyond the bytes given, when a text runs past the
  // end, or the symbol is not valid UTF-8.
  static Expected<std::shared_ptr<SymbolDefinition>> Parse(std::span<const std::uint8_t> record, int revision);

 private:
  std::string m_listingTitle;
  std::string m_font;
  std::u16string m_symbol;
  std::int32_t m_pointSize;
  Offset m_offset;
};

using SymbolDefinitionList = std::vector<std::shared_ptr<SymbolDefinition>>;

// Appends a shared copy of the definition when no definition of the list has
// exactly its name (same bytes, letter case counts) and returns true;
// otherwise changes nothing and returns false.
bool AddSymbolDefinition(SymbolDefinitionList& list, const SymbolDefinition& definition);

// The first definition, in list order, whose name equals `name` when the
// letters A to Z are compared without regard to case; empty when none does.
// Adding is exact while finding ignores case, so a list may hold "forte" and
// "Forte" and a search for "FORTE" finds the first of them.
std::shared_ptr<SymbolDefinition> FindSymbolDefinition(const SymbolDefinitionList& list, std::string_view name);

// "listingTitle {} symbol {} font {} pointSize {} offset ({}, {})", the symbol
// in UTF-8; also what "{}" formats a definition as.
std::string SymbolDefinitionText(const SymbolDefinition& definition);

}  // namespace qv

template <>
struct fmt::formatter<qv::SymbolDefinition> : fmt::formatter<std::string> {
  template <typename FormatContext>
  auto format(const qv::SymbolDefinition& definition, FormatContext& context) const {
    return fmt::formatter<std::string>::format(qv::SymbolDefinitionText(definition), context);
  }
};
