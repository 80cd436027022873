/*
 * Checks the saving and loading of ornament, symbol, text and lyric records, down to sizes and
 * byte offsets. The Add helpers fill m_env.song, SaveAll() writes it in document order, and
 * Records() cuts out the track section. LoadRecords() reads such a section, saved or put together
 * by hand, into m_loaded.song under a chosen revision and filter. It starts with an empty
 * connector list, so a test that needs a tie passes the whole of SaveAll() to Load() instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/native/marking_records.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/symbols/symbol_definition.h"
#include "tests/file/native/native_fixture.h"
#include "tests/file/native/object_record_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"

namespace qv::test {
namespace {

constexpr std::uint16_t kOrnamentType = 14;
constexpr std::uint16_t kSymbolType = 70;
constexpr std::uint16_t kTextType = 11;
constexpr std::uint16_t kLyricType = 12;
constexpr SymbolIndex kTrill = 140;
constexpr SymbolIndex kCrotchetRest = 115;

class MarkingRecordsTest : public ObjectRecordFixture {
 protected:
  MarkingRecordsTest() {
    m_font.height = -18;
    m_font.weight = 700;
    m_font.faceName = "Liberation Serif";
  }

  // The stave is a parameter so that a test can pass nullptr for an ornament that cannot be saved.
  std::shared_ptr<Ornament> AddOrnament(Tick tick, NotePitch pitch, SymbolIndex code, int xAdjust,
                                        const std::shared_ptr<IStave>& stave) {
    auto ornament = std::make_shared<Ornament>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                               stave, tick, pitch, code, xAdjust, Links{}, ObjectType::Ornament);
    m_env.song->AddToList(ornament);
    return ornament;
  }
  // Only a name is given here; the definition is looked up in m_context.symbols when the record is
  // written, and may be absent.
  std::shared_ptr<Symbol> AddSymbol(const std::string& name, Tick tick = 240, NotePitch pitch = 44) {
    auto symbol = std::make_shared<Symbol>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                           m_stave, tick, pitch, name, ObjectType::Symbol, -5);
    m_env.song->AddToList(symbol);
    return symbol;
  }
  // A null context means m_context here, so a text that really has none must be made directly, as
  // the default font test does.
  std::shared_ptr<Text> AddText(const std::string& value, geom::Point<int> where = {120, 340},
                                TextAlignment alignment = TextAlignment::Centred, IQVContext* context = nullptr) {
    auto text = std::make_shared<Text>(context != nullptr ? context : &m_context, m_env.song, &m_env.notifier,
                                       &m_env.undoManager, m_track, where, -2, value, SharedFont(m_font), alignment);
    m_env.song->AddToList(text);
    return text;
  }
  std::shared_ptr<Lyric> AddLyric(const std::string& syllable, int extendCount = 3) {
    auto lyric = std::make_shared<Lyric>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave,
                                         960, 2, -4, syllable, SharedFont(m_font), TextAlignment::Right,
                                         Syllabic::Middle, true, LyricKind::Lyric, extendCount);
    m_env.song->AddToList(lyric);
    return lyric;
  }

  // Connector records, an end mark, the note list and the text list, an end
  // mark: what a track section holds.
  std::vector<std::uint8_t> SaveAll(std::int32_t revision = native::kCurrentRevision, const Filter* filter = nullptr) {
    native::NativeOutput out;
    native::NativeWriteContext context = WriteContext(out);
    context.revision = revision;
    context.filter = filter;
    for (const auto& [key, object] : m_env.song->GetExtrasList()) {
      native::SaveNote(context, object);
    }
    out.WriteU16(native::kEndMark);
    for (const auto& [key, object] : m_env.song->GetNoteList()) {
      native::SaveNote(context, object);
    }
    for (const auto& object : m_env.song->GetTextList()) {
      native::SaveNote(context, object);
    }
    out.WriteU16(native::kEndMark);
    return out.Bytes();
  }
  // The records of the track section alone: past the 60-byte connector
  // records and their end mark, without the closing end mark.
  static std::vector<std::uint8_t> Records(const std::vector<std::uint8_t>& saved) {
    // Walks the connector records in steps of 60 bytes until the type word is the end mark, which
    // works only because they have a fixed size. With one tie the mark is at 60 and the records
    // start at 62.
    std::size_t start = 0;
    while (U16At(saved, start) != native::kEndMark) {
      start += native::kFixedRecordSize;
    }
    return {saved.begin() + static_cast<std::ptrdiff_t>(start + 2), saved.end() - 2};
  }
  // Reads records (type words included) as a track section of the revision.
  void LoadRecords(const std::vector<std::uint8_t>& records, std::int32_t revision = native::kCurrentRevision,
                   const Filter* filter = nullptr) {
    Bytes bytes;
    // The leading mark stands for an empty connector list, so link words in the records have
    // nothing to name.
    bytes.U16(native::kEndMark).Append(records).U16(native::kEndMark);
    native::NativeInput in(bytes.Get());
    // Set before reading, because body sizes and fields depend on the revision.
    in.SetRevision(revision);
    native::NativeReadContext context = ReadContext();
    context.filter = filter;
    // The first call reads the connector list, which has no track; the second reads the records
    // into the load track. One context serves both calls and the two finishing steps, since it
    // carries what was read from one to the next.
    ReadList(in, context, nullptr);
    ReadList(in, context, m_loadTrack);
    EXPECT_TRUE(in.Good());
    native::RepairConnectorsAfterLoad(context);
    native::AddNewDefinitions(context);
  }
  template <typename T>
  std::vector<std::shared_ptr<T>> Loaded() const {
    return ObjectsOf<T>(m_loaded.song->GetNoteList());
  }
  std::vector<std::shared_ptr<Text>> LoadedTexts() const {
    std::vector<std::shared_ptr<Text>> texts;
    for (const auto& object : m_loaded.song->GetTextList()) {
      if (auto text = std::dynamic_pointer_cast<Text>(object)) {
        texts.push_back(text);
      }
    }
    return texts;
  }
  // The default filter without the flags `cleared` and with `set`.
  static Filter FilterWith(std::vector<int> cleared, std::vector<int> set = {}) {
    Filter::Flags flags = Filter().GetFlags();
    for (int bit : cleared) {
      flags.reset(static_cast<std::size_t>(bit));
    }
    for (int bit : set) {
      flags.set(static_cast<std::size_t>(bit));
    }
    // The control change bits are all set, so filters made here differ only in their flags.
    return Filter(flags, Filter::ControlChanges().set());
  }

  FontDescription m_font;
};

// A hand-made ornament record of an old revision: tick, pitch, stave, char
// code, then (from revision 46) xAdjust, padded to the revision's body size.
std::vector<std::uint8_t> OldOrnamentRecord(std::int32_t revision, std::uint16_t pitch, std::int16_t xAdjust) {
  Bytes bytes;
  bytes.U16(kOrnamentType).I32(480).U16(pitch).U16(0).U16(static_cast<std::uint16_t>(kTrill));
  // Revision 45 has no word for the adjustment: the argument is ignored and padding fills the
  // place.
  if (revision >= 46) {
    bytes.U16(static_cast<std::uint16_t>(xAdjust));
  }
  return bytes.PadTo(2 + native::FixedBodySize(revision)).Get();
}

// An ornament can carry links as a note does, so the tie here runs from the note to the trill.
TEST_F(MarkingRecordsTest, AnOrnamentAndARestRoundTripWithLinksAndNegativeXAdjust) {
  auto note = AddNote(0, 40, 480);
  auto trill = AddOrnament(480, 44, kTrill, -12, m_stave);
  auto tie = Tie::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, note, trill, 1,
                         0, 0, 0);
  m_env.song->AddToList(tie);
  note->SetTieRight(tie);
  trill->SetTieLeft(tie);
  AddOrnament(960, 38, kCrotchetRest, 7, m_stave);

  const auto records = Records(SaveAll());
  ASSERT_EQ(records.size(), 3u * native::kFixedRecordSize);
  // The trill's record follows the note's: type, tick, pitch, stave, code, xAdjust.
  EXPECT_EQ(U16At(records, 60), kOrnamentType);
  EXPECT_EQ(I32At(records, 62), 480);
  EXPECT_EQ(U16At(records, 66), 44);
  EXPECT_EQ(U16At(records, 68), 0);
  EXPECT_EQ(U16At(records, 70), kTrill);
  // The helper reads an unsigned word: -12 is stored as 65524 and cast back here.
  EXPECT_EQ(static_cast<std::int16_t>(U16At(records, 72)), -12);

  // Uses the whole save, because the tie lies in the connector list that Records() removes.
  ASSERT_TRUE(Load(SaveAll()));
  const auto ornaments = Loaded<Ornament>();
  ASSERT_EQ(ornaments.size(), 2u);
  const Ornament& loadedTrill = *ornaments[0];
  EXPECT_EQ(loadedTrill.GetTick(), 480);
  EXPECT_EQ(loadedTrill.GetPitch(), 44);
  EXPECT_EQ(loadedTrill.GetStave(), m_loadStave);
  EXPECT_EQ(loadedTrill.GetTrack(), m_loadTrack);
  EXPECT_EQ(loadedTrill.GetCharCode(), kTrill);
  EXPECT_EQ(loadedTrill.GetXAdjust(), -12);
  const auto loadedTie = std::dynamic_pointer_cast<Tie>(loadedTrill.GetTieLeft());
  ASSERT_NE(loadedTie, nullptr);
  EXPECT_EQ(loadedTie->GetTieFrom(), LoadedNotes().at(0));
  EXPECT_EQ(loadedTie->GetTieTo(), ornaments[0]);
  EXPECT_TRUE(ornaments[1]->IsRest());
  EXPECT_EQ(ornaments[1]->GetCharCode(), kCrotchetRest);
  EXPECT_EQ(ornaments[1]->GetXAdjust(), 7);
  EXPECT_EQ(m_counts["Ornament"], 2u);
  EXPECT_TRUE(m_loaded.undoManager.IsUndoEnabled());
}

TEST_F(MarkingRecordsTest, OldOrnamentsTakeTheirPitchBiasClefOffsetAndXAdjustByRevision) {
  struct Case {
    std::int32_t revision;
    bool bassClef;
    std::uint16_t storedPitch;
    NotePitch pitch;
    int xAdjust;
  };
  // Three rules by revision: pitches before 61 are stored 65 higher, a clef offset applies up to
  // 70, and the adjustment is read from 46. So 110 gives 110 - 65 = 45, then 51 with a bass clef
  // or 39 without a clef, while 45 at revision 71 stays 45.
  const Case cases[] = {
      {45, true, 110, 110 - 65 + 6, 0},    // no xAdjust word yet
      {60, true, 110, 110 - 65 + 6, -3},   // bass clef: middle C 6 lower
      {60, false, 110, 110 - 65 - 6, -3},  // no clef: the treble offset, logged
      {70, true, 45, 45 + 6, -3},          // stored as is, clef still applied
      {71, true, 45, 45, -3},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.revision);
    // Start afresh: a clef left from the case before would change the pitch in the case that has
    // none.
    m_loaded.song->GetKeySigList().clear();
    m_loaded.song->GetNoteList().clear();
    if (test.bassClef) {
      m_loaded.song->AddToList(std::make_shared<Clef>(&m_loadContext, m_loaded.song, &m_loaded.notifier,
                                                      &m_loaded.undoManager, m_loadStave, 0, ClefType::Bass, 100));
    }
    LogCapture log;
    LoadRecords(OldOrnamentRecord(test.revision, test.storedPitch, -3), test.revision);
    const auto ornaments = Loaded<Ornament>();
    ASSERT_EQ(ornaments.size(), 1u);
    EXPECT_EQ(ornaments[0]->GetPitch(), test.pitch);
    EXPECT_EQ(ornaments[0]->GetXAdjust(), test.xAdjust);
    EXPECT_EQ(ornaments[0]->GetCharCode(), kTrill);
    EXPECT_EQ(ornaments[0]->GetTieLeft(), nullptr);
    EXPECT_EQ(!log.Find(spdlog::level::err, "clefs is empty").empty(), !test.bassClef);
  }
}

TEST_F(MarkingRecordsTest, FiltersDropKindsOnBothSidesAndCanPlaceOnTheCurrentStave) {
  AddOrnament(480, 44, kTrill, 0, m_stave);
  AddLyric("la");
  const Filter noOrnaments = FilterWith({15});
  // A lyric record takes 2n + 126 bytes for n bytes of syllable, so "la" takes 130.
  EXPECT_EQ(Records(SaveAll(78, &noOrnaments)).size(), 2u * 2u + 126u);  // the lyric alone

  // Saved without a filter, so this time the reader has to drop the ornament.
  LoadRecords(Records(SaveAll()), 78, &noOrnaments);
  EXPECT_TRUE(Loaded<Ornament>().empty());
  EXPECT_EQ(Loaded<Lyric>().size(), 1u);

  m_loaded.song->GetNoteList().clear();
  auto current = m_loaded.AddStave("Current");
  m_loadContext.currentStave = current;
  // Bit 1 sends marks to the context's current stave, whatever stave the record names.
  const Filter onCurrent = FilterWith({}, {1});
  LoadRecords(Records(SaveAll()), 78, &onCurrent);
  ASSERT_EQ(Loaded<Ornament>().size(), 1u);
  EXPECT_EQ(Loaded<Ornament>()[0]->GetStave(), current);
  ASSERT_EQ(Loaded<Lyric>().size(), 1u);
  EXPECT_EQ(Loaded<Lyric>()[0]->GetStave(), current);
}

TEST_F(MarkingRecordsTest, MarksWithoutStaveAreLeftOutAndUnknownStavesAreDroppedOnReading) {
  LogCapture log;
  AddOrnament(0, 40, kTrill, 0, nullptr);
  auto lyric = std::make_shared<Lyric>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, nullptr, 0,
                                       0, 0, "la", SharedFont(m_font), TextAlignment::Left, Syllabic::Single, false,
                                       LyricKind::Lyric, 0);
  m_env.song->AddToList(lyric);
  // Nothing is left but the two end marks: a mark with no stave is skipped, not written with a
  // made-up stave number.
  EXPECT_TRUE(Records(SaveAll()).empty());
  EXPECT_TRUE(log.Contains(spdlog::level::info, "cannot save ornament with no stave"));
  EXPECT_TRUE(log.Contains(spdlog::level::info, "cannot save lyric with no stave"));

  Bytes record;
  record.U16(kOrnamentType).I32(0).U16(40).U16(9).U16(static_cast<std::uint16_t>(kTrill)).PadTo(60);
  LoadRecords(record.Get());
  EXPECT_TRUE(Loaded<Ornament>().empty());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "refers to stave 9 which the document does not have"));
  // count() is used because operator[] would add the entry. The dropped record leaves no entry at
  // all, not even a zero.
  EXPECT_EQ(m_counts.count("Ornament"), 0u);
}

// For S bytes of definition a record takes 2 * (S / 2) + 20 bytes, the division rounding down: 30
// gives 50 and 27 gives 46. The length word leaves out the type word and so holds 48 and 44. The
// record and the loaded symbol take the definition's spelling, not that of the symbol saved.
TEST_F(MarkingRecordsTest, ASymbolIsStoredWithTheDefinitionItsNameFindsInAnyCase) {
  // "FORTE" in "Bravura", one 3-byte character: S = 5 + 7 + 3 + 15 = 30,
  // even; "Fp": S = 27, odd.
  m_context.symbols.push_back(
      std::make_shared<SymbolDefinition>("FORTE", "Bravura", 24, u"\uE522", SymbolDefinition::Offset{2, -3}));
  m_context.symbols.push_back(
      std::make_shared<SymbolDefinition>("Fp", "Bravura", 24, u"\uE534", SymbolDefinition::Offset{0, 0}));
  AddSymbol("forte", 240);
  AddSymbol("Fp", 480);
  const auto records = Records(SaveAll());
  ASSERT_EQ(records.size(), (30u + 20u) + (27u + 19u));
  EXPECT_EQ(U16At(records, 0), kSymbolType);
  EXPECT_EQ(U16At(records, 2), 30u + 18u);
  EXPECT_EQ(records[14], 5u);  // the definition's own name, as found
  EXPECT_EQ(std::string(records.begin() + 15, records.begin() + 20), "FORTE");
  EXPECT_EQ(U16At(records, 50 + 2), 27u + 17u);

  // The reader's definitions already hold "FORTE"; "Fp" is new.
  m_loadContext.symbols.push_back(m_context.symbols[0]);
  RecordingSubscriber signals(m_loaded.notifier);
  signals.WatchSignal(SignalType::SymbolsChanged);
  LoadRecords(records);
  const auto symbols = Loaded<Symbol>();
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0]->GetSymbolName(), "FORTE");
  EXPECT_EQ(symbols[0]->GetTick(), 240);
  EXPECT_EQ(symbols[0]->GetPitch(), 44);
  EXPECT_EQ(symbols[0]->GetXAdjust(), -5);
  EXPECT_EQ(symbols[0]->GetStave(), m_loadStave);
  // FORTE was already there and is not added twice. Fp is compared by value, since the reader
  // makes its own object.
  ASSERT_EQ(m_loadContext.symbols.size(), 2u);
  EXPECT_EQ(*m_loadContext.symbols[1], *m_context.symbols[1]);
  // One signal for the whole load, even though two symbols were read.
  EXPECT_EQ(signals.Signals(), std::vector<SignalType>{SignalType::SymbolsChanged});
  EXPECT_EQ(m_counts.count("Symbol"), 0u);
}

TEST_F(MarkingRecordsTest, ASymbolWithoutDefinitionKeepsItsNameButAddsNoDefinition) {
  AddSymbol("Coda");
  const auto records = Records(SaveAll());
  // Name only: S = 4 + 15 = 19.
  ASSERT_EQ(records.size(), 19u + 19u);
  // The record has a name but no font or character, so no definition is made of it.
  LoadRecords(records);
  const auto symbols = Loaded<Symbol>();
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0]->GetSymbolName(), "Coda");
  EXPECT_TRUE(m_loadContext.symbols.empty());
}

TEST_F(MarkingRecordsTest, SymbolDefinitionsOfFilesAreReadAsSignedBytesAndNeverPastTheRecord) {
  // A point size byte of 200 comes back as -56.
  Bytes good;
  good.U16(kSymbolType).U16(2 * (19 / 2) + 18).I32(0).U16(40).U16(0).U16(0);
  // A length byte comes before each of the three strings, the point size follows the font name,
  // and zeros bring the whole to 19 bytes. 200 read as a signed byte is 200 - 256 = -56.
  const std::vector<std::uint8_t> definition = {2, 'p', 'p', 1, 'F', 200, 0, 0, 0, 1, 'x', 0, 0, 0, 0, 0, 0, 0, 0};
  good.Append(definition).PadTo(2 * (19 / 2) + 20);
  // A name length that runs past the record.
  Bytes damaged;
  // The record is 18 bytes long and the name starts at byte 15, so 3 bytes are left where the
  // length claims 100.
  damaged.U16(kSymbolType).U16(16).I32(0).U16(40).U16(0).U16(0).Append({100, 'p', 'p'}).PadTo(18);

  LogCapture log;
  // Dropping the damaged record must not disturb the reading: the end mark after it still has to
  // be found and the input stay good.
  LoadRecords(Bytes().Append(good.Get()).Append(damaged.Get()).Get());
  ASSERT_EQ(Loaded<Symbol>().size(), 1u);
  ASSERT_EQ(m_loadContext.symbols.size(), 1u);
  EXPECT_EQ(m_loadContext.symbols[0]->GetPointSize(), -56);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "symbol record dropped"));
}

TEST_F(MarkingRecordsTest, ATextRoundTripsWithItsRecordSizeAlignmentAndUnsignedWhere) {
  AddText("0123456789", {-1, 340});
  LogCapture saveLog;
  const auto records = Records(SaveAll());
  // The unsigned field cannot hold -1: it is held at 0, never wrapped to 65535.
  EXPECT_TRUE(saveLog.Contains(spdlog::level::warn, "cannot store x -1 of object id"));
  // A text record takes 2n + 128 bytes for n bytes of text: 10 give 148, or 146 without the type
  // word.
  ASSERT_EQ(records.size(), 148u);
  EXPECT_EQ(U16At(records, 0), kTextType);
  EXPECT_EQ(U16At(records, 2), 146u);
  EXPECT_EQ(U16At(records, 106), 6u);  // centred

  LoadRecords(records);
  const auto texts = LoadedTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->GetText(), "0123456789");
  EXPECT_EQ(texts[0]->GetWhere(), (geom::Point<int>{0, 340}));
  EXPECT_EQ(texts[0]->GetOnPages(), -2);
  EXPECT_EQ(texts[0]->GetAlignment(), TextAlignment::Centred);
  ASSERT_NE(texts[0]->GetFont().Get(), nullptr);
  EXPECT_EQ(*texts[0]->GetFont().Get(), m_font);
  EXPECT_EQ(texts[0]->GetTrack(), m_loadTrack);
  EXPECT_EQ(m_counts["Text"], 1u);
}

TEST_F(MarkingRecordsTest, ATextWithoutFontIsWrittenWithTheDefaultFontAndReadsBack) {
  // The test gives this font to the writing context only, so finding it after the load shows that
  // it was in the record.
  m_context.defaultFont.faceName = "Liberation Sans";
  m_context.defaultFont.height = -12;
  // Made without a context, the text keeps its empty font handle.
  auto text = std::make_shared<Text>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                     geom::Point<int>{10, 20}, 0, "Title", SharedFont(), TextAlignment::Left);
  ASSERT_EQ(text->GetFont().Get(), nullptr);
  m_env.song->AddToList(text);
  const auto records = Records(SaveAll());
  ASSERT_EQ(records.size(), 2u * 5u + 128u);

  LoadRecords(records);
  const auto texts = LoadedTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->GetText(), "Title");
  EXPECT_EQ(texts[0]->GetWhere(), (geom::Point<int>{10, 20}));
  EXPECT_EQ(texts[0]->GetFont().Get()->faceName, "Liberation Sans");
}

TEST_F(MarkingRecordsTest, ALyricRoundTripsWithItsFlagsAndExtendCountHeldAtFifteen) {
  // 20 does not fit in the four bits kept for the count. It is held at 15 and not cut to its low
  // bits, which would give 4.
  AddLyric("0123456789", 20);
  const auto records = Records(SaveAll());
  ASSERT_EQ(records.size(), 146u);
  EXPECT_EQ(U16At(records, 0), kLyricType);
  EXPECT_EQ(U16At(records, 2), 144u);
  // Middle (2), extend (4), extend count 15 in the high nibble.
  EXPECT_EQ(records[107 + 10], 0xF6);

  LoadRecords(records);
  const auto lyrics = Loaded<Lyric>();
  ASSERT_EQ(lyrics.size(), 1u);
  const Lyric& lyric = *lyrics[0];
  EXPECT_EQ(lyric.GetText(), "0123456789");
  EXPECT_EQ(lyric.GetTick(), 960);
  EXPECT_EQ(lyric.GetPitch(), 2);
  EXPECT_EQ(lyric.GetXAdjust(), -4);
  EXPECT_EQ(lyric.GetStave(), m_loadStave);
  EXPECT_EQ(lyric.GetAlignment(), TextAlignment::Right);
  EXPECT_EQ(lyric.GetSyllabic(), Syllabic::Middle);
  EXPECT_TRUE(lyric.GetExtend());
  EXPECT_EQ(lyric.GetKind(), LyricKind::Lyric);
  EXPECT_EQ(lyric.GetExtendCount(), 15);
  EXPECT_EQ(*lyric.GetFont().Get(), m_font);
  EXPECT_EQ(m_counts["Lyric"], 1u);
}

TEST_F(MarkingRecordsTest, ALyricOfAnOlderRevisionHasNoFlagsAndAnEmptySyllableMakesNothing) {
  AddLyric("la");
  // The writer still makes a record for the empty syllable, 124 bytes long; it is the reader that
  // drops it, and the count stays at 1.
  AddLyric("");
  const auto records = Records(SaveAll(77));
  // Two words shorter than at revision 78: 2n + 124.
  ASSERT_EQ(records.size(), (2u * 2u + 124u) + 124u);
  EXPECT_EQ(U16At(records, 2), 2u * 2u + 122u);

  LoadRecords(records, 77);
  const auto lyrics = Loaded<Lyric>();
  ASSERT_EQ(lyrics.size(), 1u);
  EXPECT_EQ(lyrics[0]->GetText(), "la");
  // The saved lyric was a middle syllable with extend and a count of 3. Revision 77 has no place
  // for these, so the reader falls back to single, false and 0.
  EXPECT_EQ(lyrics[0]->GetSyllabic(), Syllabic::Single);
  EXPECT_FALSE(lyrics[0]->GetExtend());
  EXPECT_EQ(lyrics[0]->GetExtendCount(), 0);
  EXPECT_EQ(m_counts["Lyric"], 1u);
}

TEST_F(MarkingRecordsTest, OverlongTextsAreCutAtACharacterBoundaryWithAWarning) {
  // Two-byte characters: the limit of 32,704 bytes falls on a character
  // start, one byte more would split one.
  std::string text(1, 'a');
  // The leading one-byte character puts the two-byte ones at odd offsets. One of them covers bytes
  // 32,703 and 32,704, so a cut at the limit of 32,704 bytes would split it, and the text ends a
  // byte earlier. The loop itself stops at 32,715 bytes.
  while (text.size() < native::MaxTextBytes() + 10) {
    text += "\xC3\xA9";
  }
  ASSERT_EQ(native::MaxTextBytes() % 2, 0u);
  LogCapture log;
  AddText(text);
  const auto records = Records(SaveAll());
  const std::size_t kept = native::MaxTextBytes() - 1;
  // 2 * 32,703 + 128 is 65,534, and the length word holds 65,532. That word has 16 bits, which
  // bounds the text: 32,705 bytes would need 65,536.
  ASSERT_EQ(records.size(), 2 * kept + 128);
  EXPECT_EQ(U16At(records, 2), 2 * kept + 126);
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "only its first 32703 bytes are saved"));

  LoadRecords(records);
  ASSERT_EQ(LoadedTexts().size(), 1u);
  EXPECT_EQ(LoadedTexts()[0]->GetText(), text.substr(0, kept));
}

TEST_F(MarkingRecordsTest, ATextWithoutItsZeroByteEndsWithTheRecord) {
  Bytes record;
  // The length word says 109: 2 for itself, 4 + 2 + 90 for the leading fields, 8 for the four
  // words that start with the position, and 3 for the text. No zero follows, so a reader that did
  // not stop at the record's end would run into the end mark.
  record.U16(kTextType).U16(2 + 4 + 2 + 90 + 8 + 3).I32(0).U16(0).Zeros(90).U16(5).U16(6).U16(0).U16(0);
  record.Append({'a', 'b', 'c'});
  LoadRecords(record.Get());
  ASSERT_EQ(LoadedTexts().size(), 1u);
  EXPECT_EQ(LoadedTexts()[0]->GetText(), "abc");
  EXPECT_EQ(LoadedTexts()[0]->GetWhere(), (geom::Point<int>{5, 6}));
}

}  // namespace
}  // namespace qv::test
