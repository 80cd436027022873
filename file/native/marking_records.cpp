/*
 * Writes ornaments, symbols, page texts and lyrics as native records and builds them again from
 * record bodies. A save method checks the filter and the selection, fits each value to its field
 * and appends one finished record to the output, so a refused object leaves no partial bytes. A
 * process method walks the body with a running position, skipping the fields its revision lacks,
 * then creates the object and adds it to the song. Record offsets count from the type word, while
 * a body starts at the tick, so the two differ by 2 for an ornament and by 4 for the records that
 * carry a length word. Ornaments alone have connectors, which must be resolved before the object
 * is made and joined after it.
 */
#include "file/native/marking_records.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "file/native/header_record.h"
#include "file/native/link_lists.h"
#include "file/native/object_record.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/links.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcleancore/symbols/symbol_definition.h"
#include "qvcleancore/symbols/symbol_names.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcleancore/values/conversions.h"

namespace qv::native {

namespace {

// Texts are written under their own filter flag but read under the lyrics'
// flag.
constexpr FilterFlag kTextWriteFlag = kFilterTexts;
constexpr FilterFlag kTextReadFlag = kFilterLyrics;

// Record sizes beyond the text: the text record is 2n + 128 bytes, the lyric
// 2n + 126 (2n + 124 below revision 78); the length word counts all but the
// type word.
constexpr std::size_t kTextRecordBase = 128;
// From revision 78 a lyric of 5 bytes takes 136 bytes and has the length word 134; its text starts
// at 106, the byte after the text is 111 and the flag byte is at 112.
constexpr std::size_t kLyricRecordBase = 126;
constexpr std::size_t kOldLyricRecordBase = 124;
// The largest value of the 16-bit length word; the text limits below are derived from it.
constexpr std::size_t kLongestLengthWord = 0xFFFF;
constexpr std::int32_t kLyricFlagsRevision = 78;

// Offsets within the written records (from the type word).
constexpr std::size_t kTextFontAt = 10;
// The 90-byte font at 10 ends here. Four words follow (x, y, pages, alignment), which puts the
// string at 108.
constexpr std::size_t kTextWhereAt = 100;
constexpr std::size_t kTextStringAt = 108;
constexpr std::size_t kLyricFontAt = 12;
// The font at 12 ends at 102, where xAdjust and the alignment take two bytes each. Moving the font
// or changing its size shifts all of these.
constexpr std::size_t kLyricStringAt = 106;
// Type, length, tick, pitch, stave and xAdjust come first: 2 + 2 + 4 + 2 + 2 + 2 bytes.
constexpr std::size_t kSymbolDefinitionAt = 14;

// Revisions at which fields of old records appear.
constexpr std::int32_t kFontRevision = 35;
// From here a text has its position and pages, and a lyric its xAdjust.
constexpr std::int32_t kPlacementRevision = 42;
constexpr std::int32_t kOrnamentXAdjustRevision = 46;
constexpr std::int32_t kLinksRevision = 61;
constexpr std::int32_t kAlignmentRevision = 62;
constexpr std::int32_t kUnmeasuredXAdjustRevision = 75;

// The width of an ornament's glyph as the page window measures it, which old
// revisions add to xAdjust. The file side has no page window: nothing is
// added or taken away.
constexpr int kUnmeasuredGlyphWidth = 0;

void PutBytes(RecordBuilder& record, std::size_t offset, std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    record.PutU8(offset + i, bytes[i]);
  }
}

// Goes through a separate output so that WriteFontRecord alone decides the layout, both here and
// in the front of the document.
void PutFont(RecordBuilder& record, std::size_t offset, const FontDescription& font) {
  NativeOutput block;
  WriteFontRecord(block, font);
  PutBytes(record, offset, block.Bytes());
}

// The object's font; a handle without one takes the context's default font,
// so the record keeps the layout its readers expect.
FontDescription FontToWrite(const NativeWriteContext& context, const LyricImpl& object) {
  const SharedFont font = object.GetFont();
  if (const FontDescription* description = font.Get()) {
    return *description;
  }
  // With neither a font nor a context, a default-constructed description still fills the 90 bytes,
  // so the fields behind it keep their offsets.
  return context.context != nullptr ? context.context->GetDefaultFont() : FontDescription{};
}

// The selection matters only in selection mode; otherwise nothing is held back here.
bool Skipped(const NativeWriteContext& context, const std::shared_ptr<IPersistable>& object) {
  return context.SelectionMode() && !context.IsSelected(object);
}

// Packs four values into one byte: bits 0 and 1 the syllabic, bit 2 the extend mark, bit 3 the
// text kind, bits 4 to 7 the extend count. Syllabic 2 with extend, kind Text and count 3 gives 2 +
// 4 + 8 + 48 = 62. ProcessLyric unpacks the same bits.
std::uint8_t LyricFlags(const Lyric& lyric) {
  const auto syllabic = static_cast<std::int32_t>(lyric.GetSyllabic());
  // Only 1 to 3 are stored as they are; other values become 0 so that they cannot spill into the
  // neighbouring flags.
  std::uint8_t flags = syllabic >= 1 && syllabic <= 3 ? static_cast<std::uint8_t>(syllabic) : 0;
  if (lyric.GetExtend()) {
    flags |= 0x04;
  }
  if (lyric.GetKind() == LyricKind::Text) {
    flags |= 0x08;
  }
  // The count has four bits, so kMaxExtendCount must not exceed 15; higher bits would be lost in
  // the cast to one byte.
  const int count = std::clamp(lyric.GetExtendCount(), 0, LyricImpl::kMaxExtendCount);
  return static_cast<std::uint8_t>(flags | (count << 4));
}

// A definition that carries only a name: what a symbol without a definition
// is stored with.
SymbolDefinition NameOnlyDefinition(const std::string& name) { return SymbolDefinition(name, "", 0, u"", {}); }

// Recognises what NameOnlyDefinition makes by its blank fields; the name itself is not looked at.
bool IsNameOnly(const SymbolDefinition& definition) {
  return definition.GetFont().empty() && definition.GetSymbol().empty() && definition.GetPointSize() == 0 &&
         definition.GetOffset() == SymbolDefinition::Offset{};
}

// An empty result means the definition cannot be stored in this revision. A size of zero or below
// ends the same way, so callers need to test only for emptiness.
std::vector<std::uint8_t> Serialised(const SymbolDefinition& definition, std::int32_t revision) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(definition.SerialisedSize(revision), 0)), 0);
  if (!definition.Serialise(bytes, revision)) {
    return {};
  }
  return bytes;
}

// --- reading ---

// Turns undo recording off for as long as an object is being made.
class UndoOff {
 public:
  // The manager may be null, in which case the guard does nothing. It is not owned and must
  // outlive the guard.
  explicit UndoOff(IUndoManager* manager) : m_manager(manager) {
    if (m_manager != nullptr) {
      m_manager->EnableUndo(false);
    }
  }
  // Covers the early returns, such as an ornament whose stave is missing, which would otherwise
  // leave undo off.
  ~UndoOff() { Resume(); }
  UndoOff(const UndoOff&) = delete;
  UndoOff& operator=(const UndoOff&) = delete;

  // Ends the guard early. Clearing the pointer keeps the destructor from enabling undo a second
  // time. Undo is switched on here regardless of its state before the guard.
  void Resume() {
    if (m_manager != nullptr) {
      m_manager->EnableUndo(true);
      m_manager = nullptr;
    }
  }

 private:
  IUndoManager* m_manager;
};

// The check comes before the subtraction because the sizes are unsigned: a position beyond the end
// would give a huge length. A body that stops short therefore yields an empty string.
std::string StringAt(const RecordBody& body, std::size_t position) {
  return position < body.Size() ? body.Text(position, body.Size() - position) : std::string();
}

// ReadFontRecord decodes from the start of a record, so the 90 bytes are first copied into a body
// of their own.
SharedFont FontAt(const RecordBody& body, std::size_t position) {
  std::vector<std::uint8_t> block(kFontRecordSize, 0);
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = body.U8(position + i);
  }
  return SharedFont(ReadFontRecord(RecordBody(std::move(block))));
}

void AddToSong(NativeReadContext& context, const std::shared_ptr<IPersistable>& object) {
  context.AddToSong(object);
}

}  // namespace

// The longest text whose length word still fits: (65535 + 2 - 128) / 2 = 32704. Its record has
// 65536 bytes and the length word 65534; one byte more would need 65536.
std::size_t MaxTextBytes() { return (kLongestLengthWord + 2 - kTextRecordBase) / 2; }

// The flag byte's revisions have the larger base, which costs one byte of text: 32705 from
// revision 78, 32706 below.
std::size_t MaxLyricBytes(std::int32_t revision) {
  const std::size_t base = revision >= kLyricFlagsRevision ? kLyricRecordBase : kOldLyricRecordBase;
  return (kLongestLengthWord + 2 - base) / 2;
}

// An ornament has a fixed record without a length word, unlike the other three kinds. It needs a
// stave, because the record names one by number.
void SaveOrnament(NativeWriteContext& context, const std::shared_ptr<Ornament>& ornament) {
  if (!ornament || context.out == nullptr || !context.FilterAllows(kFilterOrnaments)) {
    return;
  }
  const std::shared_ptr<IStave> stave = ornament->GetStave();
  if (!stave) {
    QV_LOG_INFO("cannot save ornament with no stave");
    return;
  }
  if (Skipped(context, ornament)) {
    return;
  }
  const std::uint64_t id = ornament->GetId();
  std::int64_t xAdjust = ornament->GetXAdjust();
  if (context.revision < kUnmeasuredXAdjustRevision) {
    xAdjust += kUnmeasuredGlyphWidth;
  }
  RecordBuilder record(kFixedRecordSize);
  record.PutU16(0, static_cast<std::uint16_t>(ObjectType::Ornament));
  record.PutI32(2, context.StoredTick(ornament->GetTick()));
  record.PutU16(6, FitU16(ornament->GetPitch(), "pitch", id));
  record.PutU16(8, StaveNumberWord(stave, id));
  record.PutU16(10, FitU16(ornament->GetCharCode(), "char code", id));
  record.PutI16(12, FitI16(xAdjust, "xAdjust", id));
  // The link words fill bytes 14 to 27. A connector without a number in the link table by now is
  // written as no link.
  SaveLinks(context, record, 14, *ornament);
  record.AppendTo(*context.out);
}

// The record carries the symbol's definition along with its place, so a document can be read where
// the definition is not known. The definition is looked up by name in the context.
void SaveSymbol(NativeWriteContext& context, const std::shared_ptr<Symbol>& symbol) {
  if (!symbol || context.out == nullptr || !context.FilterAllows(kFilterSymbols) || Skipped(context, symbol)) {
    return;
  }
  const std::string name = symbol->GetSymbolName();
  std::shared_ptr<SymbolDefinition> definition;
  if (context.context != nullptr) {
    definition = FindSymbolDefinition(context.context->GetSymbols(), name);
  }
  const std::shared_ptr<IStave> stave = symbol->GetStave();
  if (!stave) {
    QV_LOG_INFO("cannot save symbol with no stave");
    return;
  }
  const std::uint64_t id = symbol->GetId();
  std::vector<std::uint8_t> serialised =
      definition ? Serialised(*definition, context.revision) : std::vector<std::uint8_t>{};
  // One path for two cases: no definition was found, or the one found cannot be stored in this
  // revision.
  if (serialised.empty()) {
    // The name alone keeps the symbol in the document; a name longer than
    // its record holds is cut rather than the symbol lost.
    QV_LOG_DEBUG("symbol {} is saved with its name only: its definition is missing or cannot be stored", name);
    const std::string_view kept = FitText(name, SymbolDefinition::kMaxRecordTextBytes, "symbol name", id);
    serialised = Serialised(NameOnlyDefinition(std::string(kept)), context.revision);
    // Even the cut name can fail to serialise; the symbol is then left out, as a record without a
    // definition could not be read back.
    if (serialised.empty()) {
      QV_LOG_ERROR("symbol id {} cannot be saved: not even its name fits a record", id);
      return;
    }
  }
  // Rounds down to an even size and adds 20, of which 14 precede the definition. A definition of
  // 31 bytes gives 50, with 45 in use, so an odd length still fits with room to spare.
  const std::size_t size = 2 * (serialised.size() / 2) + 20;
  RecordBuilder record(size);
  record.PutU16(0, static_cast<std::uint16_t>(ObjectType::Symbol));
  record.PutU16(2, static_cast<std::uint16_t>(size - 2));
  record.PutI32(4, context.StoredTick(symbol->GetTick()));
  record.PutU16(8, FitU16(symbol->GetPitch(), "pitch", id));
  record.PutU16(10, StaveNumberWord(stave, id));
  record.PutI16(12, FitI16(symbol->GetXAdjust(), "xAdjust", id));
  PutBytes(record, kSymbolDefinitionAt, serialised);
  record.AppendTo(*context.out);
}

// A page text is placed by coordinates and pages, so unlike the other kinds it needs no stave.
void SaveText(NativeWriteContext& context, const std::shared_ptr<Text>& text) {
  if (!text || context.out == nullptr || !context.FilterAllows(kTextWriteFlag) || Skipped(context, text)) {
    return;
  }
  const std::uint64_t id = text->GetId();
  const std::string value = text->GetText();
  // The view refers to the text held in the local above, which has to live until the record is
  // filled.
  const std::string_view stored = FitText(value, MaxTextBytes(), "text", id);
  const std::size_t size = 2 * stored.size() + kTextRecordBase;
  const geom::Point<int> where = text->GetWhere();
  RecordBuilder record(size);
  record.PutU16(0, static_cast<std::uint16_t>(ObjectType::Text));
  record.PutU16(2, static_cast<std::uint16_t>(size - 2));
  record.PutI32(4, context.StoredTick(text->GetTick()));
  // A text has no pitch (-1); the readers skip the field.
  record.PutU16(8, static_cast<std::uint16_t>(text->GetPitch()));
  PutFont(record, kTextFontAt, FontToWrite(context, *text));
  record.PutU16(kTextWhereAt, FitU16(where.x, "x", id));
  record.PutU16(kTextWhereAt + 2, FitU16(where.y, "y", id));
  record.PutI16(kTextWhereAt + 4, FitI16(text->GetOnPages(), "onPages", id));
  record.PutU16(kTextWhereAt + 6, static_cast<std::uint16_t>(TextAlignmentToFileCode(text->GetAlignment())));
  // The field is one byte longer than the text, for the closing zero.
  record.PutText(kTextStringAt, stored.size() + 1, stored);
  record.AppendTo(*context.out);
}

// The revision decides both the text limit and the record size, since the flag byte exists only
// from 78. The two must use the same base or the length word could overflow.
void SaveLyric(NativeWriteContext& context, const std::shared_ptr<Lyric>& lyric) {
  if (!lyric || context.out == nullptr || !context.FilterAllows(kFilterLyrics) || Skipped(context, lyric)) {
    return;
  }
  const std::shared_ptr<IStave> stave = lyric->GetStave();
  if (!stave) {
    QV_LOG_INFO("cannot save lyric with no stave");
    return;
  }
  const std::uint64_t id = lyric->GetId();
  const bool hasFlags = context.revision >= kLyricFlagsRevision;
  const std::string value = lyric->GetText();
  const std::string_view stored = FitText(value, MaxLyricBytes(context.revision), "lyric", id);
  const std::size_t size = 2 * stored.size() + (hasFlags ? kLyricRecordBase : kOldLyricRecordBase);
  RecordBuilder record(size);
  record.PutU16(0, static_cast<std::uint16_t>(ObjectType::Lyric));
  record.PutU16(2, static_cast<std::uint16_t>(size - 2));
  record.PutI32(4, context.StoredTick(lyric->GetTick()));
  record.PutI16(8, FitI16(lyric->GetPitch(), "pitch", id));
  record.PutU16(10, StaveNumberWord(stave, id));
  PutFont(record, kLyricFontAt, FontToWrite(context, *lyric));
  record.PutI16(102, FitI16(lyric->GetXAdjust(), "xAdjust", id));
  record.PutU16(104, static_cast<std::uint16_t>(TextAlignmentToFileCode(lyric->GetAlignment())));
  record.PutText(kLyricStringAt, stored.size() + 1, stored);
  if (hasFlags) {
    // The flags have no fixed offset: they follow the text and its closing zero, so the reader
    // finds them by the length of the text it has read.
    record.PutU8(kLyricStringAt + stored.size() + 1, LyricFlags(*lyric));
  }
  record.AppendTo(*context.out);
}

// The order matters: the stave is checked before the links are resolved, so an ornament refused
// for its stave claims no connector end that another object may need.
void ProcessOrnament(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                     const RecordBody& body) {
  if (!context.FilterAllows(kFilterOrnaments)) {
    return;
  }
  const std::int32_t revision = in.Revision();
  // ProcessLinks switches undo on for each connector it adds and then off again, and so relies on
  // undo being off when it starts.
  UndoOff undoOff(context.undoManager);
  Tick tick = 0;
  std::size_t position = context.ReadTick(body, 0, revision, tick);
  NotePitch pitch = body.U16(position);
  const std::uint16_t staveNumber = body.U16(position + 2);
  const std::uint16_t code = body.U16(position + 4);
  position += 6;
  int xAdjust = 0;
  // Older records have no such field. Advancing only when it is present leaves the position at the
  // first link word.
  if (revision >= kOrnamentXAdjustRevision) {
    xAdjust = body.I16(position);
    if (revision < kUnmeasuredXAdjustRevision) {
      xAdjust -= kUnmeasuredGlyphWidth;
    }
    position += 2;
  }
  const std::shared_ptr<Stave> stave = RecordStave(context, staveNumber, "ornament");
  if (!stave) {
    return;
  }
  // The conversion depends on the stave and the tick as well as the revision, so it has to wait
  // until the stave is known.
  pitch = CurrentPitchOfStored(context, revision, *stave, tick, pitch);
  Links links;
  if (revision >= kLinksRevision) {
    ProcessLinks(in, context, body, position, links, track);
  }
  auto ornament =
      std::make_shared<Ornament>(context.context, context.song, context.notifier, context.undoManager, track, stave,
                                 tick, pitch, SymbolIdFromCode(code), xAdjust, links, ObjectType::Ornament);
  // Undo is turned on again before the ornament joins the song, just as ResolveLink does when it
  // adds a connector.
  undoOff.Resume();
  AddToSong(context, ornament);
  // The constructor gave the ornament its links; this gives the connectors their pointer to the
  // ornament, and needs the finished object for it.
  ConnectLinks(links, ornament);
  context.Count("Ornament");
}

void ProcessSymbol(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                   const RecordBody& body) {
  if (!context.FilterAllows(kFilterSymbols)) {
    return;
  }
  const std::int32_t revision = in.Revision();
  Tick tick = 0;
  std::size_t position = context.ReadTick(body, 0, revision, tick);
  NotePitch pitch = body.U16(position);
  const std::uint16_t staveNumber = body.U16(position + 2);
  const int xAdjust = body.I16(position + 4);
  position += 6;
  // A span must not be cut beyond its end, so a body without a definition passes an empty span and
  // leaves the verdict to Parse.
  const std::span<const std::uint8_t> stored = position < body.Size()
                                                   ? std::span<const std::uint8_t>(body.Bytes()).subspan(position)
                                                   : std::span<const std::uint8_t>();
  // Everything after the fixed fields is the definition. If it cannot be read the symbol has no
  // name to go by, so the record is dropped and loading goes on.
  auto parsed = SymbolDefinition::Parse(stored, revision);
  if (!parsed) {
    QV_LOG_ERROR("symbol record dropped: its definition cannot be read: {}", parsed.error().Message());
    return;
  }
  const std::shared_ptr<SymbolDefinition>& definition = *parsed;
  const std::shared_ptr<Stave> stave = RecordStave(context, staveNumber, "symbol");
  if (!stave) {
    return;
  }
  pitch = CurrentPitchOfStored(context, revision, *stave, tick, pitch);
  // A name-only definition would list an empty symbol: only full definitions join.
  if (!IsNameOnly(*definition)) {
    // Reached only with a valid stave, so a refused symbol brings no definition with it. The
    // definitions gather in newSymbols, and the symbol itself keeps just the title.
    AddSymbolDefinition(context.newSymbols, *definition);
  }
  auto symbol =
      std::make_shared<Symbol>(context.context, context.song, context.notifier, context.undoManager, track, stave, tick,
                               pitch, definition->GetListingTitle(), ObjectType::Symbol, xAdjust);
  AddToSong(context, symbol);
}

void ProcessText(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                 const RecordBody& body) {
  if (!context.FilterAllows(kTextReadFlag)) {
    return;
  }
  const std::int32_t revision = in.Revision();
  Tick tick = 0;
  // A page text has no tick or pitch of its own: both fields are passed over.
  std::size_t position = context.ReadTick(body, 0, revision, tick) + 2;
  SharedFont font;
  if (revision >= kFontRevision) {
    font = FontAt(body, position);
    position += kFontRecordSize;
  }
  geom::Point<int> where;
  std::int32_t onPages = 0;
  // Below this revision the text keeps the default point and 0 for its pages.
  if (revision >= kPlacementRevision) {
    where = {body.U16(position), body.U16(position + 2)};
    onPages = body.I16(position + 4);
    position += 6;
  }
  TextAlignment alignment = TextAlignment::Left;
  if (revision >= kAlignmentRevision) {
    alignment = TextAlignmentFromFileCode(body.U16(position));
    position += 2;
  }
  // The start depends on the fields present. At revision 62 and above, with a four-byte tick, it
  // is 4 + 2 + 90 + 6 + 2 = 104, which is the written offset 108 less the type and length words.
  const std::string value = StringAt(body, position);
  auto text = std::make_shared<Text>(context.context, context.song, context.notifier, context.undoManager, track, where,
                                     onPages, value, font, alignment);
  AddToSong(context, text);
  context.Count("Text");
}

void ProcessLyric(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                  const RecordBody& body) {
  if (!context.FilterAllows(kFilterLyrics)) {
    return;
  }
  const std::int32_t revision = in.Revision();
  Tick tick = 0;
  std::size_t position = context.ReadTick(body, 0, revision, tick);
  // Read as signed, as SaveLyric writes it, so a negative pitch survives; ornaments and symbols
  // store theirs unsigned.
  NotePitch pitch = body.I16(position);
  const std::uint16_t staveNumber = body.U16(position + 2);
  position += 4;
  SharedFont font;
  if (revision >= kFontRevision) {
    font = FontAt(body, position);
    position += kFontRecordSize;
  }
  int xAdjust = 0;
  if (revision >= kPlacementRevision) {
    xAdjust = body.I16(position);
    position += 2;
  }
  TextAlignment alignment = TextAlignment::Left;
  if (revision >= kAlignmentRevision) {
    alignment = TextAlignmentFromFileCode(body.U16(position));
    position += 2;
  }
  const std::string syllable = StringAt(body, position);
  // A lyric without text is dropped silently, before its stave is looked up.
  if (syllable.empty()) {
    return;
  }
  Syllabic syllabic = Syllabic::Single;
  bool extend = false;
  LyricKind kind = LyricKind::Lyric;
  int extendCount = 0;
  if (revision >= kLyricFlagsRevision) {
    // One byte beyond the closing zero: a syllable of 2 bytes at position 102 has its zero at 104
    // and its flags at 105. Records below 78 keep the defaults above.
    const std::uint8_t flags = body.U8(position + syllable.size() + 1);
    syllabic = static_cast<Syllabic>(flags & 0x03);
    extend = (flags & 0x04) != 0;
    kind = (flags & 0x08) != 0 ? LyricKind::Text : LyricKind::Lyric;
    extendCount = flags >> 4;
  }
  const std::shared_ptr<Stave> stave = RecordStave(context, staveNumber, "lyric");
  if (!stave) {
    return;
  }
  // Old revisions stored lyric pitches with a constant added. Taking it off is the whole
  // conversion here; the stave and tick that CurrentPitchOfStored needs for ornaments and symbols
  // play no part.
  if (revision < kUnbiasedPitchRevision) {
    pitch -= kOldPitchBias;
  }
  auto lyric =
      std::make_shared<Lyric>(context.context, context.song, context.notifier, context.undoManager, track, stave, tick,
                              pitch, xAdjust, syllable, font, alignment, syllabic, extend, kind, extendCount);
  AddToSong(context, lyric);
  context.Count("Lyric");
}

}  // namespace qv::native
