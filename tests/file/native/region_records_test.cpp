/*
 * Checks how region records (crescendos, pedals, octave lines, numbered repeats and rests) and
 * jump records (repeat marks, double bar, end of song) are written and read. Tests save regions
 * built on the source song and load the bytes into the second song, or hand LoadRecords records
 * assembled field by field for a chosen revision, filter or stave table. Loaded regions are then
 * found in the note list and marks in the globals list. Both lists and the counts pile up within a
 * test, so repeated loads must clear them or allow for what is there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file/native/region_records.h"
#include "qvcleancore/objects/clef.h"
#include "tests/file/native/native_fixture.h"
#include "tests/file/native/object_record_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

// A 60-byte revision 78 region record.
std::vector<std::uint8_t> RegionRecord(ObjectType type, std::int32_t tick, std::uint16_t pitch, std::uint16_t stave,
                                       std::int32_t endTick, std::uint16_t number = 0) {
  // The type is at offset 0, the tick at 2, the pitch at 6, the stave at 8, the end tick at 10 and
  // the number at 14; zeros fill the rest. A region without a number leaves 0 at 14.
  return Bytes().U16(static_cast<std::uint16_t>(type)).I32(tick).U16(pitch).U16(stave).I32(endTick).U16(number)
      .PadTo(60)
      .Get();
}

// A 60-byte revision 78 jump record with the four end-of-song words.
std::vector<std::uint8_t> JumpRecord(ObjectType type, std::int32_t tick, std::vector<std::uint16_t> options = {}) {
  // Same layout as a region, with 0xFFFF in the pitch word and zeros for stave and end tick, so
  // the options start at offset 14 and four of them run to offset 20. Options left out are stored
  // as zeros.
  Bytes bytes;
  bytes.U16(static_cast<std::uint16_t>(type)).I32(tick).U16(0xFFFF).U16(0).I32(0);
  for (const std::uint16_t word : options) {
    bytes.U16(word);
  }
  return bytes.PadTo(60).Get();
}

// A record cut (or padded) to the record size of an older revision.
std::vector<std::uint8_t> AtRevision(std::vector<std::uint8_t> record, std::int32_t revision) {
  // The body size excludes the type word, hence the 2. Revision 65 has a 54-byte body, so a
  // 60-byte record becomes 56 bytes; a wrong size would put the reader out of step with the next
  // record.
  record.resize(2 + native::FixedBodySize(revision));
  return record;
}

// The number a numbered region shows; empty for the others.
std::optional<int> NumberOf(const RegionImpl& region) {
  if (const auto* rest = dynamic_cast<const MultiBarRestRegion*>(&region)) {
    return rest->GetNumberToShow();
  }
  if (const auto* repeat = dynamic_cast<const RepeatRegion*>(&region)) {
    return repeat->GetNumberToShow();
  }
  if (const auto* open = dynamic_cast<const RepeatContinue*>(&region)) {
    return open->GetNumberToShow();
  }
  return std::nullopt;
}

Filter WithoutFlag(int bit) {
  Filter::Flags flags = Filter().GetFlags();
  flags.reset(static_cast<std::size_t>(bit));
  return Filter(flags, Filter::ControlChanges().set());
}

// Adds to the pair of songs helpers that file regions in the source song, make jump marks and read
// hand-made records.
class RegionRecordsTest : public ObjectRecordFixture {
 protected:
  // A region of the source song on its track and stave, filed.
  template <typename Region, typename... Number>
  std::shared_ptr<Region> AddRegion(Tick tick, Tick endTick, NotePitch pitch, Number... number) {
    return AddRegionOn<Region>(m_stave, tick, endTick, pitch, number...);
  }
  template <typename Region, typename... Number>
  std::shared_ptr<Region> AddRegionOn(const std::shared_ptr<IStave>& stave, Tick tick, Tick endTick, NotePitch pitch,
                                      Number... number) {
    // The number pack is empty for kinds whose constructor takes no number, so one helper serves
    // both sorts of region.
    auto region = std::make_shared<Region>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                           stave, tick, endTick, pitch, number...);
    m_env.song->AddToList(region);
    return region;
  }
  template <typename Mark>
  std::shared_ptr<Mark> MakeMark(Tick tick) {
    // The mark is not filed: a caller passes it straight to the save functions or adds it to the
    // song itself.
    return std::make_shared<Mark>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, tick);
  }

  // Reads an empty connector section, then the records as one track's list,
  // at the revision. Returns whether the input stayed good.
  bool LoadRecords(const std::vector<std::vector<std::uint8_t>>& records, std::int32_t revision = 78,
                   const Filter* filter = nullptr,
                   const std::function<void(native::NativeReadContext&)>& adjust = nullptr) {
    Bytes bytes;
    bytes.U16(native::kEndMark);
    for (const auto& record : records) {
      bytes.Append(record);
    }
    bytes.U16(native::kEndMark);
    native::NativeInput in(bytes.Get());
    in.SetRevision(revision);
    native::NativeReadContext context = ReadContext();
    context.filter = filter;
    if (adjust) {
      // Runs after the standard context is set up and before the first read, so a test can add
      // staves under other numbers; stave 0 is already there.
      adjust(context);
    }
    ReadList(in, context, nullptr);
    ReadList(in, context, m_loadTrack);
    // Asking for nothing left over also catches a list that ended early at a word mistaken for the
    // end mark. Unlike Load, this runs no connector repairs and adds no new definitions.
    return in.Good() && in.Remaining() == 0;
  }

  std::vector<std::shared_ptr<RegionImpl>> LoadedRegions() const {
    return ObjectsOf<RegionImpl>(m_loaded.song->GetNoteList());
  }
  template <typename Mark>
  std::vector<std::shared_ptr<Mark>> LoadedMarks() const {
    return ObjectsOf<Mark>(m_loaded.song->GetGlobalsList());
  }
  std::uint64_t Counted(const std::string& name) const {
    const auto found = m_counts.find(name);
    return found != m_counts.end() ? found->second : 0;
  }
};

TEST_F(RegionRecordsTest, EveryRegionKindKeepsItsTicksPitchStaveAndNumberThroughSaveAndLoad) {
  // The regions are listed by rising start tick, so that entry i of the loaded list can be
  // compared with entry i here. The multi-bar rest ends at 4800 + 46080 = 50880, still before the
  // next start at 60000.
  std::vector<std::shared_ptr<RegionImpl>> saved{
      AddRegion<CrescendoRegion>(960, 1920, 30),
      AddRegion<DecrescendoRegion>(2000, 2400, 31),
      AddRegion<PedalRegion>(2500, 2600, 12),
      AddRegion<PedalUpRegion>(2700, 2900, 13),
      AddRegion<LowOctaveRegion>(3000, 3840, 20),
      AddRegion<HighOctaveRegion>(3900, 4000, 50),
      AddRegion<MultiBarRestRegion>(4800, 4800 + 12 * 3840, 38, 12),
      AddRegion<RepeatRegion>(60000, 63840, 55, 2),
      AddRegion<RepeatContinue>(64000, 67840, 56, 3),
  };
  const auto bytes = Save();
  ASSERT_EQ(bytes.size(), 2 + saved.size() * 60 + 2);

  ASSERT_TRUE(Load(bytes));
  const auto loaded = LoadedRegions();
  ASSERT_EQ(loaded.size(), saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    const RegionImpl& source = *saved[i];
    const RegionImpl& copy = *loaded[i];
    SCOPED_TRACE(source.GetTypeName());
    EXPECT_EQ(copy.GetTypeName(), source.GetTypeName());
    EXPECT_EQ(copy.GetTick(), source.GetTick());
    EXPECT_EQ(copy.GetRegionEndTick(), source.GetRegionEndTick());
    EXPECT_EQ(copy.GetPitch(), source.GetPitch());
    EXPECT_EQ(copy.GetStave(), m_loadStave);
    EXPECT_EQ(copy.GetTrack(), m_loadTrack);
    EXPECT_EQ(NumberOf(copy), NumberOf(source));
  }
  EXPECT_EQ(Counted("Ornament"), saved.size());
  EXPECT_TRUE(m_errors.empty());
}

TEST_F(RegionRecordsTest, TheRecordHoldsItsFieldsAndAStartBeforeTheTickOffsetIsStoredAsZero) {
  AddRegion<CrescendoRegion>(960, 1920, 30);
  AddRegion<RepeatRegion>(2000, 2960, 44, 2);
  native::NativeOutput out;
  native::NativeWriteContext context = WriteContext(out);
  // The offset is taken from both ticks. The crescendo's 960 - 1000 = -40 is stored as 0 and its
  // end as 1920 - 1000 = 920, so it becomes 920 ticks long instead of 960. The repeat starts past
  // the offset and simply moves to 1000 and 1960.
  context.tickOffset = 1000;
  const auto bytes = Save(context);
  ASSERT_EQ(bytes.size(), 2u + 120u + 2u);

  const std::vector<std::uint8_t> crescendo(bytes.begin() + 2, bytes.begin() + 62);
  EXPECT_TRUE(SameBytes(crescendo, RegionRecord(ObjectType::Crescendo, 0, 30, 0, 920)));
  const std::vector<std::uint8_t> repeat(bytes.begin() + 62, bytes.begin() + 122);
  EXPECT_TRUE(SameBytes(repeat, RegionRecord(ObjectType::RepeatRegion, 1000, 44, 0, 1960, 2)));
}

TEST_F(RegionRecordsTest, NumbersKeepTheirSignednessAndAreNeverWrappedOnSaving) {
  LogCapture log;
  AddRegion<MultiBarRestRegion>(0, 3840, 38, 40000);
  AddRegion<RepeatRegion>(4000, 7840, 44, 40000);
  AddRegion<MultiBarRestRegion>(8000, 9000, 38, -3);
  ASSERT_TRUE(Load(Save()));
  const auto loaded = LoadedRegions();
  ASSERT_EQ(loaded.size(), 3u);
  // The multi-bar rest's word is read as signed: 40000 would come back as
  // -25536, so the largest number the word holds is stored instead.
  EXPECT_EQ(NumberOf(*loaded[0]), 32767);
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "cannot store numberToShow 40000"));
  // The repeat's word is read as unsigned, so 40000 fits and comes back whole.
  EXPECT_EQ(NumberOf(*loaded[1]), 40000);
  // -3 is stored as the word 65533, which the signed read turns back into -3.
  EXPECT_EQ(NumberOf(*loaded[2]), -3);

  // Words written by others are read as the file has them.
  m_loaded.song->GetNoteList().clear();
  ASSERT_TRUE(LoadRecords({RegionRecord(ObjectType::MultiBarRestRegion, 0, 38, 0, 960, 40000),
                           RegionRecord(ObjectType::RepeatContinue, 1000, 38, 0, 1960, 40000)}));
  const auto handMade = LoadedRegions();
  ASSERT_EQ(handMade.size(), 2u);
  // 40000 - 65536 = -25536: the limit is applied on saving, not on reading.
  EXPECT_EQ(NumberOf(*handMade[0]), -25536);
  EXPECT_EQ(NumberOf(*handMade[1]), 40000);
}

TEST_F(RegionRecordsTest, ARegionWithoutAStaveIsLeftOutWithTheMessageOfItsKind) {
  LogCapture log;
  AddRegionOn<CrescendoRegion>(nullptr, 0, 960, 30);
  AddRegionOn<RepeatRegion>(nullptr, 1000, 1960, 30, 1);
  AddRegionOn<RepeatContinue>(nullptr, 2000, 2960, 30, 1);
  AddRegionOn<MultiBarRestRegion>(nullptr, 3000, 3960, 30, 4);
  // Just the two end marks remain. A region with no stave writes nothing, not even its type word,
  // so the list around it stays readable.
  EXPECT_EQ(Save().size(), 4u);
  for (const char* text :
       {"cannot save region object with no stave", "cannot save repeat region with no stave",
        "cannot save repeat continue with no stave", "cannot save multibar rest with no stave"}) {
    EXPECT_TRUE(log.Contains(spdlog::level::info, text)) << text;
  }
}

TEST_F(RegionRecordsTest, SavingTheSelectionWritesOnlySelectedRegionsAndMarks) {
  auto chosen = AddRegion<CrescendoRegion>(0, 960, 30);
  AddRegion<DecrescendoRegion>(1000, 1960, 30);
  auto chosenMark = MakeMark<RepeatStart>(480);
  m_env.song->AddToList(chosenMark);
  auto otherMark = MakeMark<DoubleBar>(960);
  m_env.song->AddToList(otherMark);
  Select(chosen);
  Select(chosenMark);

  native::NativeOutput out;
  native::NativeWriteContext context = WriteContext(out);
  // With wholeSong off, SaveNote leaves out objects that are not selected. It is called directly
  // here, so no end marks are added and the two selected records make 120 bytes.
  context.wholeSong = false;
  for (const auto& [key, object] : m_env.song->GetNoteList()) {
    native::SaveNote(context, object);
  }
  native::SaveNote(context, chosenMark);
  native::SaveNote(context, otherMark);
  const auto bytes = out.Bytes();
  ASSERT_EQ(bytes.size(), 120u);
  EXPECT_EQ(U16At(bytes, 0), static_cast<std::uint16_t>(ObjectType::Crescendo));
  EXPECT_EQ(U16At(bytes, 60), static_cast<std::uint16_t>(ObjectType::RepStart));
}

TEST_F(RegionRecordsTest, AFilterWithoutFlag15NeitherWritesNorReadsTheseRecords) {
  AddRegion<CrescendoRegion>(0, 960, 30);
  AddRegion<MultiBarRestRegion>(1000, 1960, 30, 5);
  const Filter filter = WithoutFlag(15);
  EXPECT_EQ(Save(&filter).size(), 4u);
  native::NativeOutput out;
  native::NativeWriteContext context = WriteContext(out);
  context.filter = &filter;
  native::SaveJump(context, MakeMark<EndOfSong>(0));
  EXPECT_EQ(out.Size(), 0u);

  // The load still succeeds with no bytes left, so filtered records are stepped over at full
  // length; they are not counted as ornaments either.
  ASSERT_TRUE(LoadRecords({RegionRecord(ObjectType::Crescendo, 0, 30, 0, 960),
                           RegionRecord(ObjectType::RepeatRegion, 1000, 30, 0, 1960, 1),
                           JumpRecord(ObjectType::EndMark, 2000), JumpRecord(ObjectType::RepEnd, 2400)},
                          78, &filter));
  EXPECT_TRUE(LoadedRegions().empty());
  EXPECT_TRUE(LoadedMarks<JumpImpl>().empty());
  EXPECT_EQ(Counted("Ornament"), 0u);

  // With the flag the same records are read.
  const Filter full;
  ASSERT_TRUE(LoadRecords({RegionRecord(ObjectType::Crescendo, 0, 30, 0, 960)}, 78, &full));
  EXPECT_EQ(LoadedRegions().size(), 1u);
}

TEST_F(RegionRecordsTest, OldRevisionRegionsAreCorrectedByTheClefAtTheirStart) {
  struct Case {
    std::optional<ClefType> clef;
    NotePitch expected;
  };
  // A stored pitch of 30 moves up by the clef: 12 for bass, 8 for tenor and Treble8vb, 6 for alto
  // and drum, 4 for Bass8va, none for treble. Without a clef the pitch stays as stored and an
  // error is logged.
  const Case cases[] = {{ClefType::Treble, 30},    {ClefType::Bass, 42},    {ClefType::Tenor, 38},
                        {ClefType::Alto, 36},      {ClefType::Drum, 36},    {ClefType::Treble8vb, 38},
                        {ClefType::Bass8va, 34},   {std::nullopt, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clef ? ClefTypeName(*c.clef) : std::string("no clef"));
    m_loaded.song->GetNoteList().clear();
    // A new stave for each case keeps the clefs of earlier cases, which stay in the song, from
    // deciding this one. Stave number 7 of the records is mapped to it below.
    auto stave = m_loaded.AddStave("Lower");
    if (c.clef) {
      m_loaded.song->AddToList(std::make_shared<Clef>(&m_loadContext, m_loaded.song, &m_loaded.notifier,
                                                      &m_loaded.undoManager, stave, 0, *c.clef, 100));
    }
    LogCapture log;
    ASSERT_TRUE(LoadRecords({AtRevision(RegionRecord(ObjectType::Crescendo, 480, 30, 7, 960), 65),
                             AtRevision(RegionRecord(ObjectType::RepeatRegion, 480, 30, 7, 960, 1), 65)},
                            65, nullptr, [&](native::NativeReadContext& context) { context.SetStaveAt(7, stave); }));
    const auto crescendos = ObjectsOf<CrescendoRegion>(m_loaded.song->GetNoteList());
    const auto repeats = ObjectsOf<RepeatRegion>(m_loaded.song->GetNoteList());
    ASSERT_EQ(crescendos.size(), 1u);
    ASSERT_EQ(repeats.size(), 1u);
    EXPECT_EQ(crescendos[0]->GetPitch(), c.expected);
    // The clef correction applies to the crescendo but not to the repeat region, which keeps its
    // stored pitch under every clef tried.
    EXPECT_EQ(repeats[0]->GetPitch(), 30);
    EXPECT_EQ(log.Contains(spdlog::level::err, "clefs is empty"), !c.clef.has_value());
  }
}

TEST_F(RegionRecordsTest, BeforeRevision30TicksAreTwoBytesAndPitchesCarryTheOldBias) {
  // Each tick takes one word, so the pitch is at offset 4, the stave at 6, the end tick at 8 and
  // the number at 10. The body is 22 bytes at revision 29, which makes 24 with the type word.
  const auto record = Bytes()
                          .U16(static_cast<std::uint16_t>(ObjectType::MultiBarRestRegion))
                          .U16(480)
                          .U16(30 + 65)
                          .U16(0)
                          .U16(960)
                          .U16(7)
                          .PadTo(2 + native::FixedBodySize(29))
                          .Get();
  auto bass = std::make_shared<Clef>(&m_loadContext, m_loaded.song, &m_loaded.notifier, &m_loaded.undoManager,
                                     m_loadStave, 0, ClefType::Bass, 100);
  m_loaded.song->AddToList(bass);
  ASSERT_TRUE(LoadRecords({record}, 29));
  const auto loaded = LoadedRegions();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]->GetTick(), 480);
  EXPECT_EQ(loaded[0]->GetRegionEndTick(), 960);
  // 95 less the bias of 65 is 30, and the bass clef at tick 0 adds 12.
  EXPECT_EQ(loaded[0]->GetPitch(), 42);
  EXPECT_EQ(NumberOf(*loaded[0]), 7);
}

TEST_F(RegionRecordsTest, RecordsThatCannotBePlacedAreDroppedWithAnErrorAndLoadingGoesOn) {
  LogCapture log;
  // Two records name staves that are not in the table, one of them with a number too large for a
  // byte, and one has the plain Region type, which the reader does not accept. The good pedal
  // record comes last, so its arrival shows that each dropped record was consumed whole.
  ASSERT_TRUE(LoadRecords({RegionRecord(ObjectType::Crescendo, 0, 30, 9, 960),
                           RegionRecord(ObjectType::RepeatRegion, 0, 30, 300, 960, 1),
                           RegionRecord(ObjectType::Region, 0, 30, 0, 960),
                           RegionRecord(ObjectType::PedalRegion, 1000, 30, 0, 1960)}));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "region record refers to stave 9 which the document does not have"));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "region record refers to stave 300 which the document does not have"));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unexpected object type Region found while loading file"));
  const auto loaded = LoadedRegions();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_NE(std::dynamic_pointer_cast<PedalRegion>(loaded[0]), nullptr);
  EXPECT_EQ(Counted("Ornament"), 1u);
}

TEST_F(RegionRecordsTest, TheCurrentStaveFlagPutsRegionsOnTheContextsCurrentStave) {
  const auto current = m_loaded.AddStave("Current");
  Filter::Flags flags = Filter().GetFlags();
  // Flag 1 makes the reader use the current stave of the load context in place of the record's
  // stave word.
  flags.set(1);
  const Filter filter(flags, Filter::ControlChanges().set());

  LogCapture log;
  // With no current stave the record is dropped and logged. The reader does not fall back on stave
  // 0, although the stave word names it, and the input stays good.
  ASSERT_TRUE(LoadRecords({RegionRecord(ObjectType::Crescendo, 0, 30, 0, 960)}, 78, &filter));
  EXPECT_TRUE(LoadedRegions().empty());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "it goes on the current stave and there is none"));

  m_loadContext.currentStave = current;
  ASSERT_TRUE(LoadRecords({RegionRecord(ObjectType::Crescendo, 0, 30, 0, 960),
                           RegionRecord(ObjectType::RepeatContinue, 1000, 30, 0, 1960, 2)},
                          78, &filter));
  const auto loaded = LoadedRegions();
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0]->GetStave(), current);
  EXPECT_EQ(loaded[1]->GetStave(), current);
}

TEST_F(RegionRecordsTest, JumpRecordsReadBackAsTheirMarksWithTheEndOfSongOptions) {
  auto end = MakeMark<EndOfSong>(1920);
  // Each value is the opposite of what an end mark gets when its revision supplies no options, as
  // in the revision 55 case below, so an option lost on the way would show.
  end->SetTreatAsEnd(false);
  end->SetTreatAsPart(true);
  end->SetJustify(false);
  native::NativeOutput out;
  native::NativeWriteContext context = WriteContext(out);
  const std::vector<std::shared_ptr<IPersistable>> marks{MakeMark<RepeatStart>(480), MakeMark<RepeatEnd>(960),
                                                         MakeMark<DoubleBar>(1440), end};
  for (const auto& mark : marks) {
    native::SaveNote(context, mark);
  }
  ASSERT_EQ(out.Size(), 240u);
  EXPECT_EQ(U16At(out.Bytes(), 6), 0xFFFF);  // no pitch

  ASSERT_TRUE(LoadRecords({out.Bytes()}));
  ASSERT_EQ(LoadedMarks<RepeatStart>().size(), 1u);
  ASSERT_EQ(LoadedMarks<RepeatEnd>().size(), 1u);
  ASSERT_EQ(LoadedMarks<DoubleBar>().size(), 1u);
  ASSERT_EQ(LoadedMarks<EndOfSong>().size(), 1u);
  EXPECT_EQ(LoadedMarks<RepeatStart>()[0]->GetTick(), 480);
  EXPECT_EQ(LoadedMarks<RepeatEnd>()[0]->GetTick(), 960);
  EXPECT_EQ(LoadedMarks<DoubleBar>()[0]->GetTick(), 1440);
  const auto loadedEnd = LoadedMarks<EndOfSong>()[0];
  EXPECT_EQ(loadedEnd->GetTick(), 1920);
  EXPECT_FALSE(loadedEnd->GetTreatAsEnd());
  EXPECT_TRUE(loadedEnd->GetTreatAsPart());
  EXPECT_FALSE(loadedEnd->GetIgnore());
  EXPECT_FALSE(loadedEnd->GetJustify());
  EXPECT_EQ(Counted("Ornament"), 4u);
}

TEST_F(RegionRecordsTest, EndOfSongOptionsAreReadAsTheRevisionStoresThem) {
  struct Case {
    std::int32_t revision;
    bool treatAsEnd;
    bool treatAsPart;
    bool ignore;
    bool justify;
  };
  // Words at offsets 14 to 20: 1, 0, 1, 0 for revision 80; 0, 1, 1, 0 below.
  const Case cases[] = {{80, true, false, true, false}, {65, false, false, false, true}, {55, true, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.revision);
    // All cases load into the same song; without this the marks of earlier cases would break the
    // count of one.
    m_loaded.song->GetGlobalsList().clear();
    // Revision 80 takes all four words, in the order end, part, ignore, justify. Revision 65 takes
    // the first word, 0, and the other three options do not follow the stored words. At revision
    // 55 none do: the mark is still treated as the end although its word is 0.
    const std::vector<std::uint16_t> words =
        c.revision == 80 ? std::vector<std::uint16_t>{1, 0, 1, 0} : std::vector<std::uint16_t>{0, 1, 1, 0};
    ASSERT_TRUE(LoadRecords({AtRevision(JumpRecord(ObjectType::EndMark, 960, words), c.revision)}, c.revision));
    const auto marks = LoadedMarks<EndOfSong>();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->GetTick(), 960);
    EXPECT_EQ(marks[0]->GetTreatAsEnd(), c.treatAsEnd);
    EXPECT_EQ(marks[0]->GetTreatAsPart(), c.treatAsPart);
    EXPECT_EQ(marks[0]->GetIgnore(), c.ignore);
    EXPECT_EQ(marks[0]->GetJustify(), c.justify);
  }
}

}  // namespace
}  // namespace qv::test
