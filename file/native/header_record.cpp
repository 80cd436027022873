/*
 * Writes and reads the leading parts of a native document: signature, song texts, header record
 * and fonts. Writing knows one layout, while reading branches on the stream's revision, because
 * older documents have shorter records or lack some altogether. Each reader moves the stream on,
 * so the calls must follow the order of the parts in the file, and a false result means that the
 * stream could not supply the bytes. Texts, layout and fonts are gathered in DocumentSettings and
 * reach the context only through ApplyDocumentSettings; bar and verse numbering goes straight into
 * SongProperties.
 */
#include "file/native/header_record.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "common/log.h"
#include "file/native/object_record.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/song_properties.h"

namespace qv::native {

namespace {

// Thirteen words come before the face name: five measures (10 bytes) and eight byte-sized values
// stored as words (16 bytes).
constexpr std::size_t kFaceNameOffset = 26;

// The header record's fields, counted from the first byte after its length
// word (records without a length word begin there too).
namespace field {
constexpr std::size_t kLineGap = 0;
constexpr std::size_t kWidthFactor = 2;
constexpr std::size_t kDivision = 4;
constexpr std::size_t kTitlePosition = 6;
constexpr std::size_t kVerseNumberType = 8;
// Bytes 10 and 11 before this field have no name and are not filled by the writer. The page group
// from here to the right margin is read above revision 43; the 26-byte record of revisions 44 to
// 65 ends exactly behind it (24 + 2).
constexpr std::size_t kCurrentPage = 12;
constexpr std::size_t kPageHeight = 14;
constexpr std::size_t kPageWidth = 16;
constexpr std::size_t kTopMargin = 18;
constexpr std::size_t kBottomMargin = 20;
constexpr std::size_t kLeftMargin = 22;
constexpr std::size_t kRightMargin = 24;
// The fields from here on are read only above revision 65, where the record states its own length.
constexpr std::size_t kStartBarNumber = 26;
constexpr std::size_t kShowLeftBarLine = 28;
constexpr std::size_t kShowRightBarLine = 30;
constexpr std::size_t kNumberFromBar = 32;
constexpr std::size_t kBarNumberType = 34;
constexpr std::size_t kBarNumberInterval = 36;
constexpr std::size_t kStartPageNumber = 38;
constexpr std::size_t kCustomBarNumbers = 40;
}  // namespace field

// The layout values a document may hold and those of a new document. The
// program offers line gaps of 50 to 250 and widths of 50 % to 200 %; older
// revisions stored the gap in fifths, so smaller gaps down to 10 come from
// them. The layout walks rule marks a line gap or a width apart: a value of
// none or a few units would make it draw without end.
constexpr int kSmallestLineGap = 10;
constexpr int kLargestLineGap = 250;
constexpr int kNarrowestWidthFactor = 50;
constexpr int kWidestWidthFactor = 200;
// Serves as the fallback for both the line gap and the width factor, so it must lie inside both
// ranges.
constexpr int kNewDocumentLayoutValue = 100;

// The division field counts divisions per crotchet, which only a whole part
// of a crotchet has. A longer division (a minim, a semibreve) or one that is
// no whole part of it (a triplet crotchet) is stored negated, in ticks at 192
// a crotchet: the count older revisions stored, in which every note value
// down to a 64th, plain, dotted or triplet, is a whole number. No division
// (0) stands for a crotchet, as the ruler takes it.
constexpr std::int64_t kDivisionTicksPerCrotchet = 192;

std::int64_t StoredDivision(Tick ticksPerDivision, Tick crotchetDuration) {
  // Also keeps the divisor of the remainder below from being zero. ReadHeaderRecord turns the
  // stored 0 back into a crotchet.
  if (ticksPerDivision <= 0 || crotchetDuration <= 0) {
    return 0;
  }
  // With a crotchet of 480 ticks, a division of 120 is stored as 4.
  if (crotchetDuration % ticksPerDivision == 0) {
    return crotchetDuration / ticksPerDivision;
  }
  // With a crotchet of 480, a minim of 960 ticks gives 960 * 192 / 480 = 384 and is stored as
  // -384; a triplet crotchet of 320 ticks is stored as -128.
  const std::int64_t scaled = std::int64_t{ticksPerDivision} * kDivisionTicksPerCrotchet;
  if (scaled % crotchetDuration != 0) {
    QV_LOG_WARN("a division of {} ticks is no whole number of 192nds of a crotchet of {}; the nearest is stored",
                ticksPerDivision, crotchetDuration);
  }
  // Adding half a crotchet rounds to the nearest unit: 7 ticks at a crotchet of 480 give (1344 +
  // 240) / 480 = 3, stored as -3. The lower bound of 1 matters because a result of 0 would be read
  // back as a crotchet.
  return -std::max<std::int64_t>(1, (scaled + crotchetDuration / 2) / crotchetDuration);
}

// The stored value when it lies within the range; otherwise the value of a
// new document, with a warning naming the field.
int HeaderValueInRange(int stored, int low, int high, const char* name) {
  // Both bounds are allowed values. A value outside is replaced, not clamped: a line gap of 251
  // becomes 100, not 250.
  if (stored >= low && stored <= high) {
    return stored;
  }
  QV_LOG_WARN("the document's {} {} lies outside {} to {}; {} is used", name, stored, low, high,
              kNewDocumentLayoutValue);
  return kNewDocumentLayoutValue;
}

}  // namespace

void WriteSignature(NativeOutput& out, bool markVersion) {
  RecordBuilder signature(kSignatureFieldSize);
  signature.PutText(0, kSignatureFieldSize, kSignature);
  // Set after the text has been laid into the field, so that the text cannot overwrite it.
  if (markVersion) {
    signature.PutU8(14, 1);
  }
  signature.AppendTo(out);
}

// Compares without regard to case, so a signature that differs only in upper and lower case is
// accepted.
bool SignatureMatches(const RecordBody& field) {
  const std::string text = field.Text(0, kSignatureFieldSize);
  // Equal lengths are required first, which also keeps the index into kSignature within range
  // below.
  if (text.size() != kSignature.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    // std::tolower is defined only for values of an unsigned char (and EOF), so a plain char above
    // 127 could not be passed where char is signed.
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(kSignature[i]);
    if (std::tolower(a) != std::tolower(b)) {
      return false;
    }
  }
  return true;
}

void WriteTextField(NativeOutput& out, std::string_view text, std::string_view field) {
  RecordBuilder record(kTextFieldSize);
  // The text is fitted to one byte less than the field, which leaves room for a closing zero.
  record.PutText(0, kTextFieldSize, FitText(text, kTextFieldSize - 1, field));
  record.AppendTo(out);
}

void WriteHeaderRecord(NativeOutput& out, const IQVContext& context, const SongProperties& properties) {
  constexpr std::size_t kBase = 2;  // after the length word
  RecordBuilder record(kBase + kHeaderLength);
  // The length does not count its own two bytes. This is why each offset below is shifted by
  // kBase, while ReadHeaderRecord, which takes the length off first, uses the field offsets
  // directly.
  record.PutU16(0, kHeaderLength);
  record.PutI16(kBase + field::kLineGap, FitI16(context.GetLineGap(), "line gap", kNoObject));
  record.PutI16(kBase + field::kWidthFactor, FitI16(context.GetWidthFactor(), "width factor", kNoObject));
  // The field has to be signed, because StoredDivision marks divisions counted in 192nds of a
  // crotchet by a negative value.
  record.PutI16(kBase + field::kDivision,
                FitI16(StoredDivision(context.GetTicksPerDivision(), context.GetCrotchetDuration()), "division",
                       kNoObject));
  record.PutI16(kBase + field::kTitlePosition, FitI16(context.GetTitlePosition(), "title position", kNoObject));
  // Stored one higher than the type, so type 0 becomes 1; the reader subtracts the one again.
  record.PutU16(kBase + field::kVerseNumberType, static_cast<std::uint16_t>(properties.verseNumberType + 1));
  record.PutI16(kBase + field::kCurrentPage, FitI16(context.GetCurrentPage(), "current page", kNoObject));
  const PageSetup page = context.GetPageSetup();
  record.PutI16(kBase + field::kPageHeight, FitI16(page.height, "page height", kNoObject));
  record.PutI16(kBase + field::kPageWidth, FitI16(page.width, "page width", kNoObject));
  record.PutI16(kBase + field::kTopMargin, FitI16(page.topMargin, "top margin", kNoObject));
  record.PutI16(kBase + field::kBottomMargin, FitI16(page.bottomMargin, "bottom margin", kNoObject));
  record.PutI16(kBase + field::kLeftMargin, FitI16(page.leftMargin, "left margin", kNoObject));
  record.PutI16(kBase + field::kRightMargin, FitI16(page.rightMargin, "right margin", kNoObject));
  record.PutI16(kBase + field::kStartBarNumber, FitI16(properties.startBarNumber, "start bar number", kNoObject));
  record.PutU16(kBase + field::kShowLeftBarLine, properties.showLeftBarLine ? 1 : 0);
  record.PutU16(kBase + field::kShowRightBarLine, properties.showRightBarLine ? 1 : 0);
  record.PutI16(kBase + field::kNumberFromBar, FitI16(properties.numberFromBar, "number from bar", kNoObject));
  record.PutU16(kBase + field::kBarNumberType, static_cast<std::uint16_t>(properties.barNumberType));
  record.PutI16(kBase + field::kBarNumberInterval, FitI16(properties.barNumberInterval, "bar number interval", kNoObject));
  record.PutI16(kBase + field::kStartPageNumber, FitI16(properties.startPageNumber, "start page number", kNoObject));
  record.PutText(kBase + field::kCustomBarNumbers, kTextFieldSize,
                 FitText(properties.customBarNumbers, kTextFieldSize - 1, "custom bar numbers"));
  record.AppendTo(out);
}

void WriteFontRecord(NativeOutput& out, const FontDescription& font) {
  RecordBuilder record(kFontRecordSize);
  record.PutI16(0, static_cast<std::int16_t>(font.height));
  record.PutI16(2, static_cast<std::int16_t>(font.width));
  record.PutI16(4, static_cast<std::int16_t>(font.escapement));
  record.PutI16(6, static_cast<std::int16_t>(font.orientation));
  record.PutI16(8, static_cast<std::int16_t>(font.weight));
  // The order of this list is the order in the file. The eight values take the words at offsets 10
  // to 24, directly before the face name.
  const std::array<std::uint8_t, 8> bytes{font.italic,       font.underline,     font.strikeOut, font.charSet,
                                          font.outPrecision, font.clipPrecision, font.quality,   font.pitchAndFamily};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    record.PutU16(10 + 2 * i, bytes[i]);
  }
  const std::size_t cells = std::min(font.faceName.size(), FontDescription::kFaceNameWords);
  for (std::size_t i = 0; i < cells; ++i) {
    // Each character takes a word of its own. Going through unsigned char keeps the high byte
    // zero: 0xE9 is stored as 0x00E9, where a signed char would give 0xFFE9.
    record.PutU16(kFaceNameOffset + 2 * i, static_cast<unsigned char>(font.faceName[i]));
  }
  record.AppendTo(out);
}

// Copies the record into a zeroed block of the full size, so a short record reads as if its
// missing fields were 0 and surplus bytes of a long one are ignored.
FontDescription ReadFontRecord(const RecordBody& record) {
  std::vector<std::uint8_t> block(kFontRecordSize, 0);
  const std::size_t count = std::min<std::size_t>(record.Size(), kFontRecordSize);
  std::copy_n(record.Bytes().begin(), count, block.begin());
  ByteReader cursor(block);
  // A full block always decodes.
  return FontDescription::Read(cursor).value_or(FontDescription{});
}

bool ReadSongTexts(NativeInput& in, DocumentSettings& settings) {
  const std::int32_t revision = in.Revision();
  RecordBody field;
  // These documents have a single title field of another size; the other texts keep what
  // `settings` already held.
  if (revision < 36) {
    if (!in.ReadBody(kOldTitleFieldSize, field)) {
      return false;
    }
    settings.texts[0] = field.Text(0, kOldTitleFieldSize);
    return true;
  }
  const std::size_t count = revision > 66 ? 6 : 5;
  for (std::size_t i = 0; i < count; ++i) {
    if (!in.ReadBody(kTextFieldSize, field)) {
      // Texts read before the failure stay in `settings`.
      return false;
    }
    settings.texts[i] = field.Text(0, kTextFieldSize);
  }
  return true;
}

bool ReadHeaderRecord(NativeInput& in, const IConfig& config, Tick crotchetDuration, DocumentSettings& settings,
                      SongProperties& properties) {
  const std::int32_t revision = in.Revision();
  // These revisions have no header record, so nothing is taken from the stream and this counts as
  // success.
  if (revision <= 36) {
    return true;
  }
  std::size_t length = 0;
  if (revision > 65) {
    std::uint16_t stored = 0;
    if (!in.ReadU16(stored)) {
      return false;
    }
    length = stored;
  } else if (revision >= 44) {
    // Revisions without a length word have fixed sizes, and these must be exact: a wrong one would
    // shift everything that is read afterwards.
    length = 26;
  } else if (revision >= 38) {
    length = 16;
  } else {
    length = 12;
  }
  RecordBody record;
  // The whole record is taken at once, so a length greater than the known fields still leaves the
  // stream at the part that follows.
  if (!in.ReadBody(length, record)) {
    return false;
  }
  // Only whole words that the stored length covers are taken.
  const auto covers = [&](std::size_t offset, std::size_t width) { return offset + width <= length; };

  // An optional setting whose field is not covered stays unset, and ApplyDocumentSettings then
  // leaves the context's value alone.
  if (covers(field::kLineGap, 2)) {
    const int lineGap = record.I16(field::kLineGap);
    // Below revision 43 a stored 20 becomes 20 * 50 / 10 = 100. The range is tested after this
    // conversion.
    settings.lineGap = HeaderValueInRange(revision < 43 ? lineGap * 50 / 10 : lineGap, kSmallestLineGap,
                                          kLargestLineGap, "line gap");
  }
  if (covers(field::kWidthFactor, 2)) {
    settings.widthFactor =
        HeaderValueInRange(record.I16(field::kWidthFactor), kNarrowestWidthFactor, kWidestWidthFactor, "width factor");
  }
  // The setting counts as switched on when it is absent; at 0 the stored division is ignored and
  // the context keeps its own.
  if (covers(field::kDivision, 2) && config.GetInt("Files.ReadDivisionSetting", 1) != 0) {
    const int stored = record.I16(field::kDivision);
    std::int64_t ticks = 0;
    if (revision >= 52 && stored < 0) {
      // Reverses the negated form: with a crotchet of 480, -384 gives 480 * 384 / 192 = 960 ticks,
      // a minim.
      ticks = static_cast<std::int64_t>(crotchetDuration) * -stored / kDivisionTicksPerCrotchet;
    } else if (revision >= 52) {
      // A count of 4 gives 480 / 4 = 120 ticks. Raising 0 to 1 avoids a division by zero and
      // yields a whole crotchet.
      ticks = crotchetDuration / std::max(1, stored);
    } else {
      // Older documents hold 192nds of a crotchet without the minus sign: 48 gives 120 ticks at a
      // crotchet of 480.
      ticks = static_cast<std::int64_t>(crotchetDuration) * stored / kDivisionTicksPerCrotchet;
    }
    // More divisions than ticks in a crotchet, or a negative count, would give
    // a division of no ticks at all: every later division step divides by it.
    if (ticks < 1) {
      // At a crotchet of 480, a stored count of 1000 gives 0 ticks, and -192 below revision 52
      // gives -480; both end up as 1.
      QV_LOG_WARN("the document's division {} gives {} ticks per division; 1 is used", stored, ticks);
      ticks = 1;
    }
    settings.ticksPerDivision = static_cast<Tick>(ticks);
  }
  // The 12-byte record of revision 37 reaches this field too, but its value is not taken. Read as
  // unsigned, anything above 3 becomes 3.
  if (revision > 37 && covers(field::kTitlePosition, 2)) {
    settings.titlePosition = std::min<int>(record.U16(field::kTitlePosition), 3);
  }
  if (covers(field::kVerseNumberType, 2)) {
    // Stored as the type plus one; anything else reads as First.
    const int verse = static_cast<int>(record.U16(field::kVerseNumberType)) - 1;
    // A stored 3 gives type 2, while 0 and 4 give -1 and 3 and so fall back to 1.
    properties.verseNumberType = (verse >= 0 && verse <= 2) ? verse : 1;
  }
  // The right margin is the last field of the group, so this one test covers them all and the page
  // setup is taken whole or not at all.
  if (revision > 43 && covers(field::kRightMargin, 2)) {
    settings.currentPage = record.I16(field::kCurrentPage);
    PageSetup page;
    page.height = record.I16(field::kPageHeight);
    page.width = record.I16(field::kPageWidth);
    page.topMargin = record.I16(field::kTopMargin);
    page.bottomMargin = record.I16(field::kBottomMargin);
    page.leftMargin = record.I16(field::kLeftMargin);
    page.rightMargin = record.I16(field::kRightMargin);
    settings.pageSetup = page;
  }
  if (revision > 65) {
    // Testing the last field of the three is enough, since the other two lie before it. The next
    // block does the same with the start page number.
    if (covers(field::kShowRightBarLine, 2)) {
      properties.startBarNumber = static_cast<std::uint32_t>(record.I16(field::kStartBarNumber));
      properties.showLeftBarLine = record.U16(field::kShowLeftBarLine) != 0;
      properties.showRightBarLine = record.U16(field::kShowRightBarLine) != 0;
    }
    if (covers(field::kStartPageNumber, 2)) {
      properties.numberFromBar = static_cast<std::uint32_t>(record.I16(field::kNumberFromBar));
      const int type = record.U16(field::kBarNumberType);
      // Types 0 to 4 are kept; a larger one becomes 0.
      properties.barNumberType = type > 4 ? 0 : type;
      properties.barNumberInterval = static_cast<std::uint32_t>(record.I16(field::kBarNumberInterval));
      properties.startPageNumber = static_cast<std::uint32_t>(record.I16(field::kStartPageNumber));
    }
    // The test keeps the subtraction below from wrapping around. A record of 50 bytes leaves 10
    // for the text, and at most kTextFieldSize bytes are taken.
    if (length > field::kCustomBarNumbers) {
      const std::size_t width = std::min(kTextFieldSize, length - field::kCustomBarNumbers);
      properties.customBarNumbers = record.Text(field::kCustomBarNumbers, width);
    }
  }
  return true;
}

bool ReadFontRecords(NativeInput& in, DocumentSettings& settings) {
  const std::int32_t revision = in.Revision();
  // Documents up to revision 46 hold no fonts, so both font settings stay unset.
  if (revision <= 46) {
    return true;
  }
  std::uint16_t length = 0;
  RecordBody record;
  if (!in.ReadU16(length) || !in.ReadBody(length, record)) {
    return false;
  }
  settings.mainFont = ReadFontRecord(record);
  if (revision >= 57) {
    // The length word stands only once, before the main font; the tab font has the same length and
    // follows directly. If it cannot be read, the main font is already set in `settings`.
    if (!in.ReadBody(length, record)) {
      return false;
    }
    settings.tabFont = ReadFontRecord(record);
  }
  return true;
}

// The two flags are independent, so a caller can take over the texts without the layout, or the
// reverse. The fonts belong to the layout part.
void ApplyDocumentSettings(IQVContext& context, const DocumentSettings& settings, bool texts, bool layout) {
  // Texts are set without a test for presence: one that the document's revision lacks replaces the
  // context's text with whatever `settings` holds for it.
  if (texts) {
    context.SetSongTitle(settings.texts[0]);
    context.SetComposer(settings.texts[1]);
    context.SetUserString1(settings.texts[2]);
    context.SetUserString2(settings.texts[3]);
    context.SetUserString3(settings.texts[4]);
    context.SetCopyright(settings.texts[5]);
  }
  if (!layout) {
    return;
  }
  // From here on, only values that were really read are passed on; the others leave the context as
  // it was.
  if (settings.lineGap) {
    context.SetLineGap(*settings.lineGap);
  }
  if (settings.widthFactor) {
    context.SetWidthFactor(*settings.widthFactor);
  }
  if (settings.ticksPerDivision) {
    context.SetTicksPerDivision(*settings.ticksPerDivision);
  }
  if (settings.titlePosition) {
    context.SetTitlePosition(*settings.titlePosition);
  }
  if (settings.currentPage) {
    context.SetCurrentPage(*settings.currentPage);
  }
  if (settings.pageSetup) {
    context.SetPageSetup(*settings.pageSetup);
  }
  if (settings.mainFont) {
    context.SetFont(*settings.mainFont);
  }
  if (settings.tabFont) {
    context.SetTabFont(*settings.tabFont);
  }
}

}  // namespace qv::native
