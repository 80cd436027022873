// One document that holds a record of every kind the format has, through
// the whole writer and reader: it must load with every kind counted and save
// again to the same bytes. It is also the native reader's richest fuzz seed
// (QV_FUZZ_SEED_DIR).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "file/native/qv2filereader.h"
#include "file/native/qv2filewriter.h"
#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/multibarrestregion.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/regions.h"
#include "qvcleancore/objects/repeatcontinue.h"
#include "qvcleancore/objects/repeatregion.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "qvcleancore/symbols/symbol_definition.h"
#include "tests/file/native/native_fixture.h"
#include "tests/file/native/object_record_fixture.h"

namespace qv::test {
namespace {

// Fills m_env.song through m_context; the tests then read the saved bytes back through
// m_loadContext. The two contexts hold their own definitions and crotchet length, so what the
// reading side ends up with came from the bytes.
class EveryRecordTest : public ObjectRecordFixture {
 protected:
  // Makes an object with the four arguments these constructors have in common, then files it in
  // the song. The rest are forwarded in constructor order. A bare braced list has no type for Args
  // to deduce, so callers spell out Links{} or geom::Point<int>{120, 340}.
  template <typename T, typename... Args>
  std::shared_ptr<T> Add(Args&&... args) {
    auto object = std::make_shared<T>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager,
                                      std::forward<Args>(args)...);
    m_env.song->AddToList(object);
    return object;
  }

  // Ticks are given as multiples or fractions of the crotchet, so the same score can be built at
  // another resolution. The notes come first because the connectors are made from them. Divisions
  // must come out whole at the tested resolutions: at 240, crotchet / 16 is 15, crotchet / 3 is 80
  // and crotchet / 80 is 3.
  void BuildEverything() {
    m_context.symbols = {std::make_shared<SymbolDefinition>("forte", "Bravura", 24, u"\uE522",
                                                            SymbolDefinition::Offset{2, -3})};
    GuitarTabDefinition chord("C", "C", "x  o o", "\xD5\xD1\xD1\xD1\xD1\xB8");
    chord.AddFretRow("\xB3\xB3\xB3\xB3o\xB3");
    m_context.guitarTabs = {std::make_shared<GuitarTabDefinition>(chord)};
    const Tick crotchet = m_context.crotchetDuration;
    m_context.ticksPerDivision = crotchet / 4;

    std::vector<std::shared_ptr<Note>> notes;
    // Nine notes end to end with pitches 38 to 46. Notes 0 to 3 carry the slur and the beam, 4 and
    // 5 the tie, 6 to 8 the triplet.
    for (int i = 0; i < 9; ++i) {
      notes.push_back(AddNote(i * crotchet, 38 + i, crotchet));
    }
    // Play offsets are ticks like the rest.
    notes[0]->SetPlayTickOffset(crotchet / 16);
    // A negative tick value, -160 at a crotchet of 480, takes the signed case through saving and
    // scaling.
    for (int i = 6; i < 9; ++i) {
      notes[i]->SetPlayDurationTickOffset(-crotchet / 3);
    }
    // Create is given both notes, but filing the slur in the song and linking it from each note
    // are separate steps.
    auto slur = Slur::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, notes[0],
                             notes[3], 0, 30, 40, 50);
    m_env.song->AddToList(slur);
    notes[0]->SetSlurRight(slur);
    notes[3]->SetSlurLeft(slur);
    BeamNotes({notes[0], notes[1], notes[2], notes[3]});
    TieNotes(notes[4], notes[5]);
    auto triplet = Triplet::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave,
                                   notes[6], notes[8], ObjectAttributes{}, 1, 11, 12, 13, 3);
    m_env.song->AddToList(triplet);
    // Only the outer notes are linked to the triplet; note 7 in the middle is given no link.
    notes[6]->SetTripletRight(triplet);
    notes[8]->SetTripletLeft(triplet);

    Add<Ornament>(m_track, m_stave, 2 * crotchet, 44, SymbolIndex{140}, -12, Links{}, ObjectType::Ornament);
    Add<Ornament>(m_track, m_stave, 3 * crotchet, 38, SymbolIndex{115}, 7, Links{}, ObjectType::Ornament);
    Add<Symbol>(m_track, m_stave, crotchet, 44, "forte", ObjectType::Symbol, -5);
    FontDescription font;
    font.faceName = "Liberation Serif";
    Add<Text>(m_track, geom::Point<int>{120, 340}, -2, "Allegro", SharedFont(font), TextAlignment::Centred);
    Add<Lyric>(m_track, m_stave, 4 * crotchet, 2, -4, "la", SharedFont(font), TextAlignment::Right,
               Syllabic::Middle, true, LyricKind::Lyric, 3);
    Add<CrescendoRegion>(m_track, m_stave, crotchet, 2 * crotchet, 30);
    Add<PedalRegion>(m_track, m_stave, 2 * crotchet, 3 * crotchet, 12);
    Add<HighOctaveRegion>(m_track, m_stave, 3 * crotchet, 4 * crotchet, 50);
    Add<MultiBarRestRegion>(m_track, m_stave, 12 * crotchet, 24 * crotchet, 38, 3);
    Add<RepeatRegion>(m_track, m_stave, 24 * crotchet, 28 * crotchet, 55, 2);
    Add<RepeatContinue>(m_track, m_stave, 28 * crotchet, 32 * crotchet, 56, 3);
    // The four events carry 2, 2, 1 and 4 data bytes, and two of them lie between crotchets.
    Add<Event>(m_track, m_stave, crotchet / 2, std::uint8_t{3}, Event::kStatus, EventImpl::Data{7, 100});
    Add<PitchWheel>(m_track, m_stave, crotchet, std::uint8_t{4}, PitchWheel::kStatus, EventImpl::Data{0x12, 0x45});
    Add<ChannelPressure>(m_track, m_stave, 3 * crotchet / 2, std::uint8_t{5}, ChannelPressure::kStatus, EventImpl::Data{90});
    Add<SysEx>(m_track, m_stave, 2 * crotchet, std::uint8_t{255}, SysEx::kStatus, EventImpl::Data{0xF0, 0x7E, 0x7F, 0xF7});
    Add<GuitarTab>(m_track, m_stave, crotchet, 44, "C", true, false, ObjectType::GuitarTab);

    Add<Tempo>(0, 132);
    Add<TimeSig>(0, 3, 4, false);
    Add<TimeSig>(6 * crotchet, 6, 8, true);
    Add<KeySig>(m_stave, 3 * crotchet, KeySigDetails(KeySigType::EFlatMajor, KeySigMode::Major),
                crotchet / 80);
    // Every stave of a document has its clef at tick 0.
    Add<Clef>(m_stave, 0, ClefType::Treble, 100);
    Add<Clef>(m_stave, 6 * crotchet, ClefType::Bass, 80);
    Add<RepeatStart>(crotchet);
    Add<RepeatEnd>(5 * crotchet);
    Add<DoubleBar>(7 * crotchet);
    Add<Pad>(2 * crotchet, 100);
    Add<CustomSpace>(std::shared_ptr<IStave>(m_stave), 8 * crotchet, 150, true, 2, ObjectType::CustomSpace);
    Add<EndOfSong>(40 * crotchet);
  }
};

TEST_F(EveryRecordTest, ADocumentWithEveryRecordKindLoadsWholeAndSavesToTheSameBytes) {
  BuildEverything();
  QV2FileWriter writer(&m_context, "Quillotone Solivane 5");
  const auto bytes = writer.SaveBytes(*m_env.song, 0, 78, true, nullptr);
  ASSERT_TRUE(bytes.has_value());
  // Done before the load, so the bytes are handed over even when reading them fails.
  KeepAsFuzzSeed(*bytes);

  QV2FileReader reader(&m_loadContext, "Quillotone Solivane 5");
  reader.SetApplyDocumentSettings(true);  // an open, which takes the page setup and fonts
  const auto [song, counts, loaded] = reader.LoadBytes(*bytes, "every.duz", 0, 0, false, nullptr);
  ASSERT_TRUE(loaded);
  ASSERT_NE(song, nullptr);
  // contains is asserted first because at() throws on a missing kind. Kinds outside this list,
  // symbols among them, rest on the byte comparison at the end.
  for (const char* kind : {"Note", "Beam", "Ties", "Slurs", "Triplets", "Ornament", "Text", "Lyric", "Tempo", "Time",
                           "Key", "Clef", "Stave", "Track"}) {
    ASSERT_TRUE(counts.contains(kind)) << kind;
    EXPECT_GT(counts.at(kind), 0U) << kind;
  }
  EXPECT_EQ(m_loadContext.symbols.size(), 1U);
  EXPECT_EQ(m_loadContext.guitarTabs.size(), 1U);

  // Writing from m_loadContext makes the second document depend on the settings and definitions
  // that were read, not on those of m_context.
  QV2FileWriter again(&m_loadContext, "Quillotone Solivane 5");
  const auto resaved = again.SaveBytes(*song, 0, 78, true, nullptr);
  ASSERT_TRUE(resaved.has_value());
  EXPECT_TRUE(SameBytes(*resaved, *bytes));
}

// The same document built at another number of ticks per crotchet.
class EveryRecordAt : public EveryRecordTest {
 public:
  explicit EveryRecordAt(Tick crotchet) { m_context.crotchetDuration = crotchet; }
  // Call once per object: a second call would add the whole score to the same song again. A failed
  // save gives an empty vector, which matches no real document.
  std::vector<std::uint8_t> Bytes() {
    BuildEverything();
    QV2FileWriter writer(&m_context, "Quillotone Solivane 5");
    return writer.SaveBytes(*m_env.song, 0, 78, true, nullptr).value_or(std::vector<std::uint8_t>{});
  }
  // googletest leaves TestBody pure virtual, so this empty one lets the class be created directly
  // as a plain helper. The runner does not call SetUp on such an object.
  void TestBody() override {}
};

TEST_F(EveryRecordTest, EveryTickFieldIsScaledWhenTheDocumentHasAnotherTicksPerCrotchet) {
  // Loaded at another resolution, the document must save as if it had been
  // written there: a tick field read raw would keep its old number.
  BuildEverything();
  QV2FileWriter writer(&m_context, "Quillotone Solivane 5");
  const auto bytes = writer.SaveBytes(*m_env.song, 0, 78, true, nullptr);
  ASSERT_TRUE(bytes.has_value());
  for (const Tick crotchet : {Tick{240}, Tick{480}, Tick{1920}}) {
    SCOPED_TRACE(crotchet);
    // Set before the reader runs, since ticks are converted to this length while loading. Note 1,
    // one crotchet into the song, must land on tick 240, 480 or 1920.
    m_loadContext.crotchetDuration = crotchet;
    QV2FileReader reader(&m_loadContext, "Quillotone Solivane 5");
    reader.SetApplyDocumentSettings(true);
    const auto [song, counts, loaded] = reader.LoadBytes(*bytes, "every.duz", 0, 0, false, nullptr);
    ASSERT_TRUE(loaded);
    QV2FileWriter again(&m_loadContext, "Quillotone Solivane 5");
    const auto resaved = again.SaveBytes(*song, 0, 78, true, nullptr);
    ASSERT_TRUE(resaved.has_value());
    // The expected bytes come from a score built afresh at this resolution, which has never been
    // through the reader.
    EXPECT_TRUE(SameBytes(*resaved, EveryRecordAt(crotchet).Bytes()));
  }
}

}  // namespace
}  // namespace qv::test
