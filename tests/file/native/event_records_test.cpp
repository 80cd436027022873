/*
 * Checks how MIDI events and guitar tabs are written as records and read back into a second song.
 * Tests fill the first song, save its note list to bytes, check offsets in them, then load the
 * bytes and compare the objects. Events use fixed records of 60 bytes, with system-exclusive data
 * following its record; guitar tabs use records that carry their own length. Several tests put
 * another record behind the one in question, since a reader that consumes the wrong number of
 * bytes loses everything after it.
 */
#include "file/native/event_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "tests/file/native/native_fixture.h"
#include "tests/file/native/object_record_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"

namespace qv::test {
namespace {

class EventRecordsTest : public ObjectRecordFixture {
 protected:
  // Both songs get the second stave, so stave number 1 means "Lower" when saving and when loading.
  EventRecordsTest() {
    m_lower = m_env.AddStave("Lower");
    m_loadLower = m_loaded.AddStave("Lower");
  }

  template <typename Kind>
  std::shared_ptr<Kind> AddEvent(const EventImpl::Data& data, std::uint8_t channel = 3, Tick tick = 480,
                                 const std::shared_ptr<Stave>& stave = nullptr) {
    auto event = std::make_shared<Kind>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                        stave ? stave : m_stave, tick, channel, Kind::kStatus, data);
    m_env.song->AddToList(event);
    return event;
  }

  // Unlike AddEvent, this passes a null stave on as it is, which the test of a tab without a stave
  // depends on.
  std::shared_ptr<GuitarTab> AddTab(const std::string& name, const std::shared_ptr<Stave>& stave, Tick tick = 240,
                                    NotePitch pitch = 44, bool showName = true, bool showMatrix = false) {
    auto tab = std::make_shared<GuitarTab>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                           stave, tick, pitch, name, showName, showMatrix, ObjectType::GuitarTab);
    m_env.song->AddToList(tab);
    return tab;
  }

  // Reads one list of records (up to its end mark) into the track of the
  // loaded song, whose stave table holds "Upper" as 0 and "Lower" as 1.
  bool LoadList(const std::vector<std::uint8_t>& bytes, std::int32_t revision = native::kCurrentRevision,
                const Filter* filter = nullptr) {
    native::NativeInput in(bytes);
    in.SetRevision(revision);
    native::NativeReadContext context = ReadContext();
    // Without this entry a record on stave 1 would be dropped as referring to a stave the document
    // lacks.
    context.SetStaveAt(1, m_loadLower);
    context.filter = filter;
    ReadList(in, context, m_loadTrack);
    // The definitions a list brings join the context as a whole load ends.
    native::AddNewDefinitions(context);
    return in.Good();
  }
  // The song's note list written as one list, with the end mark.
  std::vector<std::uint8_t> SaveList(const Filter* filter = nullptr) {
    native::NativeOutput out;
    native::NativeWriteContext context = WriteContext(out);
    context.filter = filter;
    for (const auto& [key, object] : m_env.song->GetNoteList()) {
      native::SaveNote(context, object);
    }
    out.WriteU16(native::kEndMark);
    return out.Bytes();
  }

  template <typename T>
  std::vector<std::shared_ptr<T>> Loaded() const {
    return ObjectsOf<T>(m_loaded.song->GetNoteList());
  }

  // A definition with the listing title, the display title "C", a marks
  // line, a nut line and two rows.
  static GuitarTabDefinition Definition(const std::string& title) {
    GuitarTabDefinition definition(title, "C", "x  o o", "\xD5\xD1\xD1\xD1\xD1\xB8");
    definition.AddFretRow("\xB3\xB3\xB3\xB3o\xB3");
    definition.AddFretRow("\xB3\xB3o\xB3\xB3\xB3");
    return definition;
  }

  std::shared_ptr<Stave> m_lower;
  std::shared_ptr<Stave> m_loadLower;
};

TEST_F(EventRecordsTest, EventsRoundTripWithTheirDataChannelAndStatusOfTheirKind) {
  AddEvent<Event>({7, 100}, 3, 480);
  AddEvent<PitchWheel>({0x12, 0x45}, 4, 960);
  AddEvent<ChannelPressure>({90}, 5, 1440);
  AddEvent<Event>({64}, 6, 1920);  // one byte: the value is stored as 0

  const auto bytes = SaveList();
  // An event record holds the type at 0, the tick at 2, the stave at 6, the channel at 8 and the
  // data bytes as words at 10 and 12; the rest is zero. Four records and the two-byte end mark
  // make 242 bytes.
  ASSERT_EQ(bytes.size(), 4 * 60 + 2u);
  EXPECT_EQ(U16At(bytes, 0), 6);
  EXPECT_EQ(I32At(bytes, 2), 480);
  EXPECT_EQ(U16At(bytes, 8), 3);
  EXPECT_EQ(U16At(bytes, 10), 7);
  EXPECT_EQ(U16At(bytes, 12), 100);
  EXPECT_EQ(U16At(bytes, 60), 19);
  EXPECT_EQ(U16At(bytes, 120), 18);
  EXPECT_EQ(U16At(bytes, 120 + 12), 0);
  EXPECT_EQ(U16At(bytes, 180 + 12), 0);
  for (std::size_t at = 14; at < 60; ++at) {
    EXPECT_EQ(bytes[at], 0) << at;
  }

  ASSERT_TRUE(LoadList(bytes));
  const auto controls = Loaded<Event>();
  const auto wheels = Loaded<PitchWheel>();
  const auto pressures = Loaded<ChannelPressure>();
  ASSERT_EQ(controls.size(), 2u);
  ASSERT_EQ(wheels.size(), 1u);
  ASSERT_EQ(pressures.size(), 1u);
  EXPECT_EQ(controls[0]->GetData(), (EventImpl::Data{7, 100}));
  EXPECT_EQ(controls[0]->GetChannel(), 3);
  EXPECT_EQ(controls[0]->GetStatus(), 0xB0);
  EXPECT_EQ(controls[0]->GetTick(), 480);
  EXPECT_EQ(controls[0]->GetStave(), m_loadStave);
  // The record has no data count, so the single byte 64 comes back as two. A channel pressure is
  // read back with one byte, whatever the second word holds.
  EXPECT_EQ(controls[1]->GetData(), (EventImpl::Data{64, 0}));
  EXPECT_EQ(wheels[0]->GetData(), (EventImpl::Data{0x12, 0x45}));
  EXPECT_EQ(wheels[0]->GetStatus(), 0xE0);
  EXPECT_EQ(pressures[0]->GetData(), (EventImpl::Data{90}));
  EXPECT_EQ(pressures[0]->GetStatus(), 0xD0);
  EXPECT_EQ(m_counts["ControlChange"], 2u);
  EXPECT_EQ(m_counts["PitchWheel"], 1u);
  EXPECT_EQ(m_counts["ChannelPressure"], 1u);
}

TEST_F(EventRecordsTest, AnEventOnAnotherStaveReadsBackOnThatStave) {
  AddEvent<Event>({7, 100}, 3, 480, m_lower);
  const auto bytes = SaveList();
  EXPECT_EQ(U16At(bytes, 6), 1);
  ASSERT_TRUE(LoadList(bytes));
  ASSERT_EQ(Loaded<Event>().size(), 1u);
  // The stave is found through its number in the loaded song's table, so it is that song's own
  // "Lower" and not the one saved from.
  EXPECT_EQ(Loaded<Event>()[0]->GetStave(), m_loadLower);
}

TEST_F(EventRecordsTest, EventsWithoutDataAreNotWritten) {
  AddEvent<Event>({});
  AddEvent<PitchWheel>({});
  AddEvent<ChannelPressure>({});
  // Just the end mark. A system-exclusive event without data is treated differently: it gets a
  // record and a logged error.
  EXPECT_EQ(SaveList().size(), 2u);
}

TEST_F(EventRecordsTest, ASysExOf300BytesIsFollowedByItsDataAndReadsBackWhole) {
  // 300 does not fit in one byte, so the length has to be kept as a word. The values i * 7 wrap at
  // 256 and differ from byte to byte, which exposes lost or shifted data.
  EventImpl::Data data(300);
  for (std::size_t i = 0; i < data.size(); ++i) {
    data[i] = static_cast<std::uint8_t>(i * 7);
  }
  AddEvent<SysEx>(data, 255, 480);
  AddEvent<Event>({10, 64}, 0, 960);  // the record after the data is found

  const auto bytes = SaveList();
  // The record, its 300 data bytes, the next record and the end mark. The word at offset 10, a
  // data byte in other events, is the length here.
  ASSERT_EQ(bytes.size(), 60 + 300 + 60 + 2u);
  EXPECT_EQ(U16At(bytes, 0), 21);
  EXPECT_EQ(U16At(bytes, 10), 300);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 60, bytes.begin() + 360), data);

  ASSERT_TRUE(LoadList(bytes));
  const auto sysex = Loaded<SysEx>();
  ASSERT_EQ(sysex.size(), 1u);
  EXPECT_EQ(sysex[0]->GetData(), data);
  EXPECT_EQ(sysex[0]->GetStatus(), 0xF0);
  EXPECT_EQ(sysex[0]->GetChannel(), 255);
  ASSERT_EQ(Loaded<Event>().size(), 1u);
  EXPECT_EQ(Loaded<Event>()[0]->GetData(), (EventImpl::Data{10, 64}));
  EXPECT_EQ(m_counts["SysExe"], 1u);
}

TEST_F(EventRecordsTest, AnEmptySysExIsWrittenAndReadWithAnErrorLoggedOnBothSides) {
  AddEvent<SysEx>({});
  LogCapture log;
  const auto bytes = SaveList();
  ASSERT_EQ(bytes.size(), 62u);
  EXPECT_EQ(U16At(bytes, 10), 0);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "found zero length sysex while writing file"));

  ASSERT_TRUE(LoadList(bytes));
  ASSERT_EQ(Loaded<SysEx>().size(), 1u);
  EXPECT_TRUE(Loaded<SysEx>()[0]->GetData().empty());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "found zero length sysex while reading file"));
}

TEST_F(EventRecordsTest, ASysExTooLongForItsLengthWordIsRefusedWhole) {
  AddEvent<SysEx>(EventImpl::Data(70000, 0x11));
  LogCapture log;
  // The length word ends at 65,535. Cut to 16 bits, 70,000 would be 4,464, and the other 65,536
  // bytes would be read as records, so not even the header is written.
  EXPECT_EQ(SaveList().size(), 2u);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "cannot save sysex"));
}

TEST_F(EventRecordsTest, ASysExWhoseDataIsCutOffFailsTheInputAndMakesNothing) {
  AddEvent<SysEx>(EventImpl::Data(300, 0x22));
  auto bytes = SaveList();
  // Keeps the whole record but just 100 of the 300 bytes it announces.
  bytes.resize(60 + 100);
  EXPECT_FALSE(LoadList(bytes));
  EXPECT_TRUE(Loaded<SysEx>().empty());
}

TEST_F(EventRecordsTest, TheFilterLeavesOutItsEventsOnBothSides) {
  AddEvent<Event>({64, 127});
  AddEvent<Event>({7, 100});
  AddEvent<ChannelPressure>({90});
  AddEvent<SysEx>(EventImpl::Data(20, 0x33));
  AddEvent<PitchWheel>({0, 64});
  // Starts from the default filter's flags and changes three of them, then lets through all
  // control changes but 64. Control change 7 and the pitch wheel remain, which makes two records
  // and the end mark.
  Filter::Flags flags = Filter().GetFlags();
  flags.set(0);
  flags.reset(29);
  flags.reset(13);
  Filter::ControlChanges controls;
  controls.set();
  controls.reset(64);
  const Filter filter(flags, controls);

  const auto filtered = SaveList(&filter);
  ASSERT_EQ(filtered.size(), 2 * 60 + 2u);
  EXPECT_EQ(U16At(filtered, 10), 7);
  EXPECT_EQ(U16At(filtered, 60), 19);

  // Reading everything with the same filter; the filtered sysex's data is
  // still passed over, so the pitch wheel after it is found.
  const auto all = SaveList();
  ASSERT_TRUE(LoadList(all, native::kCurrentRevision, &filter));
  ASSERT_EQ(Loaded<Event>().size(), 1u);
  EXPECT_EQ(Loaded<Event>()[0]->GetData()[0], 7);
  EXPECT_TRUE(Loaded<ChannelPressure>().empty());
  EXPECT_TRUE(Loaded<SysEx>().empty());
  EXPECT_EQ(Loaded<PitchWheel>().size(), 1u);
}

TEST_F(EventRecordsTest, ARecordOnAStaveTheDocumentLacksIsDroppedWithAnError) {
  Bytes record;
  // The stave word is 7, while the reader's table holds staves 0 and 1. The record is dropped, but
  // the input stays good because its 60 bytes were consumed.
  record.U16(6).I32(0).U16(7).U16(0).U16(7).U16(100).PadTo(60).U16(native::kEndMark);
  LogCapture log;
  ASSERT_TRUE(LoadList(record.Get()));
  EXPECT_TRUE(Loaded<Event>().empty());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "refers to stave 7"));
}

class GuitarTabRecordTest : public EventRecordsTest {};

TEST_F(GuitarTabRecordTest, ATabRoundTripsWithItsDefinitionWhichJoinsTheReadersList) {
  const GuitarTabDefinition definition = Definition("C");
  // Saving looks the definition up by the tab's name in this list, so it has to be there before
  // SaveList runs.
  m_context.guitarTabs.push_back(std::make_shared<GuitarTabDefinition>(definition));
  AddTab("C", m_lower, 240, 44, true, false);

  const auto bytes = SaveList();
  const std::size_t blobSize = definition.Serialize().size();
  // A header of 16 bytes plus the definition's bytes, rounded up to an even size; adding 17 and
  // clearing the lowest bit does both. The word at offset 2 counts the record without its type
  // word, hence the 2 less below.
  const std::size_t recordSize = (blobSize + 17) & ~std::size_t{1};
  ASSERT_EQ(bytes.size(), recordSize + 2);
  EXPECT_EQ(U16At(bytes, 0), 17);
  EXPECT_EQ(U16At(bytes, 2), recordSize - 2);
  EXPECT_EQ(U16At(bytes, 10), 1);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 16, bytes.begin() + 16 + static_cast<std::ptrdiff_t>(blobSize)),
            definition.Serialize());

  RecordingSubscriber signals(m_loaded.notifier);
  signals.WatchSignal(SignalType::GuitarTabsChanged);
  ASSERT_TRUE(LoadList(bytes));
  const auto tabs = Loaded<GuitarTab>();
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0]->GetTabName(), "C");
  EXPECT_EQ(tabs[0]->GetTick(), 240);
  EXPECT_EQ(tabs[0]->GetPitch(), 44);
  EXPECT_EQ(tabs[0]->GetStave(), m_loadLower);
  EXPECT_TRUE(tabs[0]->GetShowName());
  EXPECT_FALSE(tabs[0]->GetShowMatrix());
  ASSERT_EQ(m_loadContext.guitarTabs.size(), 1u);
  EXPECT_EQ(*m_loadContext.guitarTabs[0], definition);
  EXPECT_EQ(signals.Signals(), std::vector<SignalType>{SignalType::GuitarTabsChanged});
  // Guitar tabs are not tallied in the counts that the events add to.
  EXPECT_TRUE(m_counts.empty());

  // A second reading finds the definition known: nothing added or published.
  signals.Clear();
  ASSERT_TRUE(LoadList(bytes));
  EXPECT_EQ(m_loadContext.guitarTabs.size(), 1u);
  EXPECT_TRUE(signals.Signals().empty());
}

TEST_F(GuitarTabRecordTest, AnOddBlobIsPaddedToAnEvenRecord) {
  struct Case {
    std::size_t titleLength;  // blob = 18 + title (no display title, no cells)
    std::size_t recordSize;
    std::uint16_t lengthWord;
  };
  // A title of 23 makes a blob of 41 and a record of 57, padded to 58, with 56 in the length word.
  // A title of 22 makes 40 and 56, which is even already, with 54 in the length word.
  for (const Case& c : {Case{23, 58, 56}, Case{22, 56, 54}}) {
    SCOPED_TRACE(c.titleLength);
    const std::string title(c.titleLength, 'T');
    m_context.guitarTabs = {std::make_shared<GuitarTabDefinition>(title, "", "x", "\xD5")};
    native::NativeOutput out;
    native::NativeWriteContext context = WriteContext(out);
    // Saved directly, not through SaveList, because the song still holds the tab of the earlier
    // pass and would write it again.
    native::SaveGuitarTab(context, AddTab(title, m_stave));
    out.WriteU16(native::kEndMark);
    const auto bytes = out.Bytes();
    ASSERT_EQ(bytes.size(), c.recordSize + 2);
    EXPECT_EQ(U16At(bytes, 2), c.lengthWord);
    ASSERT_TRUE(LoadList(bytes));
    EXPECT_NE(FindGuitarTabDefinition(m_loadContext.guitarTabs, title), nullptr);
  }
}

TEST_F(GuitarTabRecordTest, ATabWithoutADefinitionKeepsItsNameButAddsNoDefinition) {
  AddTab("Unknown", m_stave);
  const auto bytes = SaveList();
  ASSERT_GT(bytes.size(), 2u);
  ASSERT_TRUE(LoadList(bytes));
  // The record is written even though no definition was found, and it still carries the tab's
  // name.
  ASSERT_EQ(Loaded<GuitarTab>().size(), 1u);
  EXPECT_EQ(Loaded<GuitarTab>()[0]->GetTabName(), "Unknown");
  EXPECT_TRUE(m_loadContext.guitarTabs.empty());
}

TEST_F(GuitarTabRecordTest, ATabWithoutAStaveIsNotWritten) {
  AddTab("C", nullptr);
  LogCapture log;
  EXPECT_EQ(SaveList().size(), 2u);
  EXPECT_TRUE(log.Contains(spdlog::level::info, "cannot save guitar tab with no stave"));
}

TEST_F(GuitarTabRecordTest, ARevision63TabShowsNameAndMatrixAndTakesTheClefCorrection) {
  const auto blob = Definition("G7").Serialize();
  Bytes record;
  // At revision 63 the header is 12 bytes, without the two words that later follow the stave, so
  // 13 takes the place of 17 in the rounding. Having no such words, the tab shows both name and
  // matrix. The stored pitch 50 less the clef offset of 6 gives 44.
  const auto size = static_cast<std::uint16_t>((blob.size() + 13) & ~std::size_t{1});
  record.U16(17).U16(static_cast<std::uint16_t>(size - 2)).I32(96).U16(50).U16(0).Append(blob).PadTo(size);
  record.U16(native::kEndMark);
  LogCapture log;
  ASSERT_TRUE(LoadList(record.Get(), 63));
  const auto tabs = Loaded<GuitarTab>();
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0]->GetTabName(), "G7");
  EXPECT_TRUE(tabs[0]->GetShowName());
  EXPECT_TRUE(tabs[0]->GetShowMatrix());
  // The stave has no clef: the lookup's error is logged and the treble
  // clef's offset (6) taken.
  EXPECT_EQ(tabs[0]->GetPitch(), 44);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "clefs is empty"));
}

TEST_F(GuitarTabRecordTest, ABlobClaimingMoreThanTheRecordHoldsIsDroppedAndTheNextRecordRead) {
  auto blob = Definition("C").Serialize();
  // The first byte of the blob is the length of the listing title.
  blob[0] = 200;  // a listing title longer than the record
  const auto size = static_cast<std::uint16_t>((blob.size() + 17) & ~std::size_t{1});
  Bytes bytes;
  bytes.U16(17).U16(static_cast<std::uint16_t>(size - 2)).I32(0).U16(44).U16(0).U16(1).U16(1).Append(blob);
  bytes.PadTo(size);
  // The tab's length word is still right, so the reader can drop the tab and go on at the next
  // record. This event is found only if it skips by that word and not by what the blob claims.
  bytes.U16(6).I32(0).U16(0).U16(0).U16(7).U16(100).PadTo(size + 60u).U16(native::kEndMark);
  LogCapture log;
  ASSERT_TRUE(LoadList(bytes.Get()));
  EXPECT_TRUE(Loaded<GuitarTab>().empty());
  EXPECT_TRUE(m_loadContext.guitarTabs.empty());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "guitar tab record dropped"));
  EXPECT_EQ(Loaded<Event>().size(), 1u);
}

}  // namespace
}  // namespace qv::test
