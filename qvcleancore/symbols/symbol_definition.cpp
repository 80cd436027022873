/*
 * Turns named music symbols into compact records and back, and keeps them in lists of shared
 * definitions. In memory the symbol is UTF-16 and the numbers are 32 bits wide, while a record has
 * UTF-8 and one meaningful byte per number, so writing checks the texts and narrows the numbers.
 * The document revision decides how wide the number fields are, and nothing in a record tells it,
 * so a record must be read with a revision of the same width as the one it was written with. The
 * list functions use the name as the key.
 */
#include "qvcleancore/symbols/symbol_definition.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "common/bytes.h"
#include "common/log.h"
#include "qvcleancore/symbols/ascii_case.h"
#include "qvcleancore/symbols/unicode_text.h"

namespace qv {
namespace {

constexpr std::size_t kWideNumberBytes = 4;
constexpr std::size_t kNarrowNumberBytes = 2;
// The range of a signed byte, which is how the value byte is read back.
constexpr std::int32_t kLowestRecordNumber = -128;
constexpr std::int32_t kHighestRecordNumber = 127;

// The result of the conversion is not looked at here, as this serves sizes and display text.
// Serialise calls the converter itself because it has to refuse a symbol that cannot be converted.
std::string SymbolAsUtf8(const std::u16string& symbol) {
  std::string utf8;
  Utf16ToUtf8(symbol, utf8);
  return utf8;
}

// A view of the text's own memory, not a copy, so the text must live until the bytes have been
// used.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Revision 74 gives 2 and revision 75 gives 4. Sizing, writing and reading all ask here, which
// keeps them in agreement.
std::size_t NumberBytes(int revision) {
  return revision >= SymbolDefinition::kWideNumbersRevision ? kWideNumberBytes : kNarrowNumberBytes;
}

}  // namespace

SymbolDefinition::SymbolDefinition(std::string listingTitle, std::string font, std::int32_t pointSize,
                                   std::u16string symbol, Offset offset)
    : m_listingTitle(std::move(listingTitle)),
      m_font(std::move(font)),
      m_symbol(std::move(symbol)),
      m_pointSize(pointSize),
      m_offset(offset) {}

int SymbolDefinition::SerialisedSize(int revision) const {
  // The 3 stands for the length bytes. A name of 5 bytes, a font of 4 and the symbol U+E0A4, which
  // takes 3 bytes in UTF-8, give 12 + 3 + 12 = 27 from revision 75 on and 12 + 3 + 6 = 21 before.
  return static_cast<int>(m_listingTitle.size() + m_font.size() + SymbolAsUtf8(m_symbol).size() + 3 +
                          3 * NumberBytes(revision));
}

// All the checks come before the first byte is written, and the record is put together in a
// separate writer, so a refused definition leaves the buffer as it was.
bool SymbolDefinition::Serialise(std::span<std::uint8_t> buffer, int revision) const {
  std::string symbol;
  // Converted first, because the length limit and the size below both depend on the UTF-8 form,
  // not on the number of UTF-16 units.
  if (!Utf16ToUtf8(m_symbol, symbol)) {
    QV_LOG_ERROR("symbol definition '{}': its symbol is not well-formed UTF-16; the definition is not written",
                 m_listingTitle);
    return false;
  }
  const std::pair<std::string_view, const std::string*> texts[] = {
      {"name", &m_listingTitle}, {"font", &m_font}, {"symbol", &symbol}};
  for (const auto& [what, text] : texts) {
    if (text->size() > kMaxRecordTextBytes) {
      QV_LOG_ERROR(
          "symbol definition '{}': its {} is {} bytes long, more than the {} a record holds; the "
          "definition is not written",
          m_listingTitle, what, text->size(), kMaxRecordTextBytes);
      return false;
    }
  }
  const std::size_t numberBytes = NumberBytes(revision);
  // The same sum as in SerialisedSize, using the symbol already converted. A change to the record
  // layout has to be made in both places.
  const std::size_t size = m_listingTitle.size() + m_font.size() + symbol.size() + 3 + 3 * numberBytes;
  if (buffer.size() < size) {
    QV_LOG_ERROR("symbol definition '{}': the buffer holds {} bytes of the {} needed; the definition is not written",
                 m_listingTitle, buffer.size(), size);
    return false;
  }

  const auto recordNumber = [this](std::string_view what, std::int32_t value) {
    // A point size of 200 is written as 127 and an offset of -300 as -128. The definition itself
    // keeps its value, so it no longer equals the one read back.
    const std::int32_t kept = std::clamp(value, kLowestRecordNumber, kHighestRecordNumber);
    if (kept != value) {
      QV_LOG_WARN("symbol definition '{}': {} {} does not fit its record; {} is written", m_listingTitle, what, value,
                  kept);
    }
    return static_cast<std::int8_t>(kept);
  };
  ByteWriter out;
  const auto writeNumber = [&out, numberBytes](std::int8_t value) {
    out.WriteI8(value);
    // The rest of the field is zeros and not a sign extension: -5 at revision 75 becomes FB 00 00
    // 00. A reader that took all four bytes as one number would get 251.
    out.WriteZeros(numberBytes - 1);
  };
  // The cast loses nothing, as texts above 255 bytes were refused earlier.
  out.WriteU8(static_cast<std::uint8_t>(m_listingTitle.size()));
  out.WriteBytes(AsBytes(m_listingTitle));
  out.WriteU8(static_cast<std::uint8_t>(m_font.size()));
  out.WriteBytes(AsBytes(m_font));
  writeNumber(recordNumber("point size", m_pointSize));
  out.WriteU8(static_cast<std::uint8_t>(symbol.size()));
  out.WriteBytes(AsBytes(symbol));
  writeNumber(recordNumber("x offset", m_offset.x));
  writeNumber(recordNumber("y offset", m_offset.y));
  // A larger buffer is fine; the bytes after the record are left untouched.
  std::copy(out.Bytes().begin(), out.Bytes().end(), buffer.begin());
  return true;
}

Expected<std::shared_ptr<SymbolDefinition>> SymbolDefinition::Parse(std::span<const std::uint8_t> record,
                                                                    int revision) {
  const std::size_t numberBytes = NumberBytes(revision);
  ByteReader in(record);
  std::string failure;
  // Reads a length byte and then that many bytes. A length of 0 is accepted and gives an empty
  // text.
  const auto readText = [&](std::string_view what, std::string& text) {
    std::uint8_t length = 0;
    std::span<const std::uint8_t> bytes;
    if (!in.TryReadU8(length)) {
      failure = fmt::format("symbol definition record: it ends before the {} length", what);
      return false;
    }
    if (!in.TryReadBytes(static_cast<std::size_t>(length), bytes)) {
      failure = fmt::format("symbol definition record: the {} runs past the end of the record", what);
      return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
  };
  const auto readNumber = [&](std::string_view what, std::int32_t& value) {
    std::span<const std::uint8_t> bytes;
    if (!in.TryReadBytes(numberBytes, bytes)) {
      failure = fmt::format("symbol definition record: the {} runs past the end of the record", what);
      return false;
    }
    // The cast to a signed byte restores the sign, so FB gives -5. The other bytes of the field
    // are consumed but not checked.
    value = static_cast<std::int8_t>(bytes[0]);
    return true;
  };

  // The fields are gathered in locals first, since a definition has no setters and must be made in
  // one go.
  std::string name;
  std::string font;
  std::string symbol;
  std::int32_t pointSize = 0;
  Offset offset;
  // The order is that of the record, with the point size between font and symbol. The chain stops
  // at the first failure, whose message is then returned.
  if (!readText("name", name) || !readText("font", font) || !readNumber("point size", pointSize) ||
      !readText("symbol", symbol) || !readNumber("x offset", offset.x) || !readNumber("y offset", offset.y)) {
    return Fail(Error(failure));
  }
  std::optional<std::u16string> wide = Utf8ToUtf16(symbol);
  if (!wide) {
    return Fail(Error(fmt::format("symbol definition record: the symbol of '{}' is not valid UTF-8", name)));
  }
  // The name is moved from only here, after its last use in the error message above.
  return std::make_shared<SymbolDefinition>(std::move(name), std::move(font), pointSize, std::move(*wide), offset);
}

std::string SymbolDefinitionText(const SymbolDefinition& definition) {
  return fmt::format("listingTitle {} symbol {} font {} pointSize {} offset ({}, {})", definition.GetListingTitle(),
                     SymbolAsUtf8(definition.GetSymbol()), definition.GetFont(), definition.GetPointSize(),
                     definition.GetOffset().x, definition.GetOffset().y);
}

bool AddSymbolDefinition(SymbolDefinitionList& list, const SymbolDefinition& definition) {
  // Null entries are passed over, and the comparison is exact, unlike the one in
  // FindSymbolDefinition.
  const bool known = std::any_of(list.begin(), list.end(), [&](const auto& entry) {
    return entry != nullptr && entry->GetListingTitle() == definition.GetListingTitle();
  });
  if (known) {
    return false;
  }
  // Stores a copy, so the list does not depend on the lifetime of the caller's object.
  list.push_back(std::make_shared<SymbolDefinition>(definition));
  return true;
}

std::shared_ptr<SymbolDefinition> FindSymbolDefinition(const SymbolDefinitionList& list, std::string_view name) {
  const std::string wanted = AsciiLowerCase(name);
  for (const auto& entry : list) {
    // Folding letters does not change a name's length, so comparing sizes first avoids making a
    // lower-case copy of names that cannot match.
    if (entry != nullptr && entry->GetListingTitle().size() == name.size() &&
        AsciiLowerCase(entry->GetListingTitle()) == wanted) {
      return entry;
    }
  }
  return nullptr;
}

}  // namespace qv
