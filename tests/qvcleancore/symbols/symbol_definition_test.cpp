/*
 * Checks how a symbol definition is written to a byte record and read back at two record
 * revisions. Serialised produces the current form, NarrowForm rewrites those bytes with 2-byte
 * numbers, and the tests compare both with what Parse returns at revisions 75 and 74. A record
 * holds name, font, point size, symbol, x offset and y offset in that order and carries no mark of
 * its form, so the revision given to Parse has to match the bytes. The last test leaves records
 * aside and covers adding to and searching a list.
 */
#include "qvcleancore/symbols/symbol_definition.h"

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace {

// The buffer has exactly SerialisedSize bytes, so a wrong size shows up as a failed write or a
// mismatch in the caller. The check is an EXPECT because the ASSERT macros return without a value,
// which a function with a result cannot do.
std::vector<std::uint8_t> Serialised(const qv::SymbolDefinition& definition) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(definition.SerialisedSize()), 0);
  EXPECT_TRUE(definition.Serialise(buffer));
  return buffer;
}

// The same record with 2-byte number fields, as revisions up to 74 store it.
std::vector<std::uint8_t> NarrowForm(const std::vector<std::uint8_t>& wide) {
  std::vector<std::uint8_t> narrow;
  std::size_t at = 0;
  // Text is stored alike in both forms: one length byte, then that many bytes. The elements are
  // unsigned, so a length of 200 stays 200.
  const auto text = [&] {
    const std::size_t length = wide[at];
    narrow.insert(narrow.end(), wide.begin() + static_cast<std::ptrdiff_t>(at),
                  wide.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
    at += 1 + length;
  };
  // Only the low byte carries the value, so 252, 0, 0, 0 becomes 252, 0. Three numbers lose 2
  // bytes each, which takes the record of kForte from 30 bytes to 24.
  const auto number = [&] {
    narrow.push_back(wide[at]);
    narrow.push_back(0);
    at += 4;
  };
  // The calls must follow the field order, since each one moves the shared position on. Whatever
  // comes after the y offset, such as padding, is left out.
  text();
  text();
  number();
  text();
  number();
  number();
  return narrow;
}

const qv::SymbolDefinition kForte("Forte", "Bravura", 20, u"\uE522", {3, -4});

TEST(SymbolDefinitionTest, TextFormNamesEveryField) {
  const std::string expected = "listingTitle Forte symbol \xEE\x94\xA2 font Bravura pointSize 20 offset (3, -4)";
  EXPECT_EQ(qv::SymbolDefinitionText(kForte), expected);
  EXPECT_EQ(fmt::format("{}", kForte), expected);
}

TEST(SymbolDefinitionTest, WritesTheCurrentRecordForm) {
  // 5 + 7 + 3 bytes of text, then 15 for three length bytes and three 4-byte numbers.
  EXPECT_EQ(kForte.SerialisedSize(), 5 + 7 + 3 + 15);
  // The y offset -4 is stored as 256 - 4 = 252 in the low byte with zeros above it, not
  // sign-extended over all four bytes.
  const std::vector<std::uint8_t> expected = {5, 'F', 'o', 'r', 't',  'e',  7,    'B', 'r', 'a', 'v', 'u', 'r', 'a', 20,
                                              0, 0,   0,   3,   0xEE, 0x94, 0xA2, 3,   0,   0,   0,   252, 0,   0,   0};
  EXPECT_EQ(Serialised(kForte), expected);
}

TEST(SymbolDefinitionTest, BothRevisionFormsReadBack) {
  // The values sit at the limits of the record: numbers reach -128 and 127, and 85 symbols of 3
  // UTF-8 bytes make 255, the largest length one byte can state.
  const qv::SymbolDefinition definitions[] = {
      kForte,
      qv::SymbolDefinition("", "", 0, u"", {0, 0}),
      qv::SymbolDefinition("clef \xC3\xA9", "Quillotone Symbols", -128, u"\U0001D11E", {127, -128}),
      qv::SymbolDefinition(std::string(127, 'n'), std::string(127, 'f'), 127, std::u16string(42, u'\uE050'), {-1, 1}),
      // Lengths above 127 need the length byte read unsigned.
      qv::SymbolDefinition(std::string(255, 'n'), std::string(200, 'f'), 5, std::u16string(85, u'\uE050'), {1, 2}),
  };
  for (const qv::SymbolDefinition& definition : definitions) {
    SCOPED_TRACE(qv::SymbolDefinitionText(definition).substr(0, 60));
    std::vector<std::uint8_t> wide = Serialised(definition);
    wide.insert(wide.end(), {0, 0, 0, 0, 0, 0});  // the document record's padding
    const auto current = qv::SymbolDefinition::Parse(wide, 75);
    ASSERT_TRUE(current.has_value()) << current.error().Message();
    EXPECT_EQ(**current, definition);

    const auto older = qv::SymbolDefinition::Parse(NarrowForm(wide), 74);
    ASSERT_TRUE(older.has_value()) << older.error().Message();
    EXPECT_EQ(**older, definition);

    // An export for revision 74 writes the form that revision reads.
    std::vector<std::uint8_t> exported(static_cast<std::size_t>(definition.SerialisedSize(74)), 0);
    ASSERT_TRUE(definition.Serialise(exported, 74));
    EXPECT_EQ(exported, NarrowForm(wide));
  }
}

TEST(SymbolDefinitionTest, ANumberThatOneByteCannotHoldIsClampedAndLogged) {
  // The capture starts before the definition is built and written, so the count of 3 at the end
  // means one warning for each clamped field and none from reading back.
  qv::test::LogCapture log;
  const qv::SymbolDefinition big("Big", "Bravura", 200, u"x", {-300, 128});
  const std::vector<std::uint8_t> bytes = Serialised(big);
  const auto read = qv::SymbolDefinition::Parse(bytes, 75);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ((*read)->GetPointSize(), 127);
  EXPECT_EQ((*read)->GetOffset(), (qv::SymbolDefinition::Offset{-128, 127}));
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "symbol definition 'Big': point size 200 does not fit its record"));
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "x offset -300"));
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "y offset 128"));
  EXPECT_EQ(log.Count(), 3u);
}

TEST(SymbolDefinitionTest, ADefinitionARecordCannotHoldIsRefusedAndLogged) {
  // A length byte stops at 255, so 256 and 300 characters are too long. The lone surrogate is
  // short enough, but half a surrogate pair has no UTF-8 form.
  const qv::SymbolDefinition refused[] = {
      qv::SymbolDefinition(std::string(256, 'n'), "Bravura", 20, u"x", {}),
      qv::SymbolDefinition("Long font", std::string(300, 'f'), 20, u"x", {}),
      qv::SymbolDefinition("Long symbol", "Bravura", 20, std::u16string(86, u'\uE050'), {}),  // 258 UTF-8 bytes
      qv::SymbolDefinition("Lone surrogate", "Bravura", 20, std::u16string(1, char16_t(0xD834)), {}),
  };
  for (const qv::SymbolDefinition& definition : refused) {
    SCOPED_TRACE(definition.GetListingTitle().substr(0, 20));
    qv::test::LogCapture log;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(definition.SerialisedSize()), 0);
    EXPECT_FALSE(definition.Serialise(buffer));
    // A refused write must leave the buffer as it was, so the checks have to pass before the first
    // byte is stored.
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(buffer.size(), 0));
    EXPECT_EQ(log.Find(spdlog::level::err, "the definition is not written").size(), 1u);
  }
  qv::test::LogCapture log;
  // One byte short: 29 for a record of 30.
  std::vector<std::uint8_t> small(static_cast<std::size_t>(kForte.SerialisedSize() - 1), 0);
  EXPECT_FALSE(kForte.Serialise(small));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "the definition is not written"));
}

TEST(SymbolDefinitionTest, ARecordWhoseLengthsRunPastItsEndIsRefused) {
  const std::vector<std::uint8_t> wide = Serialised(kForte);
  // Every cut of a complete record is refused, in both forms.
  for (std::size_t size = 0; size < wide.size(); ++size) {
    const std::vector<std::uint8_t> cut(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(qv::SymbolDefinition::Parse(cut, 75).has_value()) << size;
  }
  const std::vector<std::uint8_t> narrow = NarrowForm(wide);
  for (std::size_t size = 0; size < narrow.size(); ++size) {
    const std::vector<std::uint8_t> cut(narrow.begin(), narrow.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(qv::SymbolDefinition::Parse(cut, 74).has_value()) << size;
  }
  // A 4-byte record read as revision 74 reads misaligned fields, but only inside the record.
  EXPECT_TRUE(qv::SymbolDefinition::Parse(wide, 74).has_value());

  // Each record breaks off at a different field, and the message names that field. 0x80 must count
  // as 128; read as signed it would be negative and could slip past a check against the bytes
  // left.
  const struct {
    std::vector<std::uint8_t> record;
    std::string error;
  } cases[] = {
      {{100, 'a'}, "symbol definition record: the name runs past the end of the record"},
      {{0x80, 'a'}, "symbol definition record: the name runs past the end of the record"},
      {{1, 'a', 0, 20, 0}, "symbol definition record: the point size runs past the end of the record"},
      {{0, 0, 20, 0, 0, 0, 0xFF}, "symbol definition record: the symbol runs past the end of the record"},
      {{0, 0, 20, 0, 0, 0, 0, 3, 0, 0, 0}, "symbol definition record: the y offset runs past the end of the record"},
      {{}, "symbol definition record: it ends before the name length"},
  };
  for (const auto& c : cases) {
    const auto read = qv::SymbolDefinition::Parse(c.record, 75);
    ASSERT_FALSE(read.has_value()) << c.error;
    EXPECT_EQ(read.error().Message(), c.error);
  }
}

TEST(SymbolDefinitionTest, ASymbolThatIsNotUtf8IsRefused) {
  // The lengths are all correct, so only the text check can fail: 0xC3 opens a two-byte sequence
  // and 0x28 cannot continue it.
  const std::vector<std::uint8_t> record = {1, 'x', 0, 20, 0, 0, 0, 2, 0xC3, 0x28, 0, 0, 0, 0, 0, 0, 0, 0};
  const auto read = qv::SymbolDefinition::Parse(record, 75);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().Message(), "symbol definition record: the symbol of 'x' is not valid UTF-8");
}

}  // namespace

TEST(SymbolDefinitionTest, AddingComparesNamesExactlyWhileFindingIgnoresCase) {
  qv::SymbolDefinitionList list;
  const qv::SymbolDefinition lower("forte", "Bravura", 20, u"\uE522", {0, 0});
  EXPECT_TRUE(qv::AddSymbolDefinition(list, lower));
  EXPECT_FALSE(qv::AddSymbolDefinition(list, lower));
  EXPECT_TRUE(qv::AddSymbolDefinition(list, kForte));
  ASSERT_EQ(list.size(), 2u);

  // Both entries match without regard to case, and the first in the list wins, even for "Forte",
  // which is spelled exactly like list[1].
  EXPECT_EQ(qv::FindSymbolDefinition(list, "FORTE"), list[0]);
  EXPECT_EQ(qv::FindSymbolDefinition(list, "Forte"), list[0]);
  EXPECT_EQ(qv::FindSymbolDefinition(list, "fort"), nullptr);
  EXPECT_EQ(qv::FindSymbolDefinition(list, "fortes"), nullptr);
  EXPECT_EQ(qv::FindSymbolDefinition({}, "forte"), nullptr);
}
