/*
 * Checks how music objects become timed MIDI messages and in which order these play. Each test
 * puts notes or events into the fixture's song, hands chosen objects to a factory through Play,
 * and compares the records that come back. A converter turns ticks into milliseconds, and an
 * offset moves the start tick to time 0. A factory remembers what it has sent, such as notes
 * already sounded, so most helpers build a new one for each run; a test that needs the state
 * between calls keeps its own factory.
 */
#include "qvcleancore/midi/eventproxyfactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "qvcleancore/notes/aftertouch.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/filter.h"
#include "tests/qvcleancore/notes/note_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Objects = std::vector<std::shared_ptr<IMusicObjectBase>>;

constexpr std::uint8_t kTrackChannel = 3;
// Pitches are counted in scale steps, seven to the octave: step 35 plays as key 60, and 35 + 7 as
// key 72. An accidental or a key signature then moves the key number, not the step.
constexpr NotePitch kMiddleC = 35;

// The defaults describe a plain middle C on the fixture's track, so a test names just the fields
// it is about.
struct NoteShape {
  Tick tick = 0;
  NotePitch step = kMiddleC;
  Tick duration = 480;
  Accidental accidental = Accidental::None;
  // This marker makes the note take its program from the track, as 255 below makes it take the
  // track's channel.
  std::uint16_t patch = Note::kTrackPatch;
  std::uint8_t channel = 255;
  bool onTrack = true;
  AfterTouchList afterTouch{};
  std::shared_ptr<Stave> stave = nullptr;  // the fixture's stave
};

// Crotchet 960 at 125 crotchets a minute: a millisecond is two ticks.
class EventOrderTest : public NoteFixture {
 protected:
  EventOrderTest() {
    // These settings decide times, channels and which extra messages appear, so they are fixed
    // here rather than left to the defaults. A channel of -1 means no single channel is forced on
    // the output.
    ControlFlags& flags = m_context.GetControlFlags();
    flags.defaultTempo = 125;
    flags.tieTolerance = 2;
    flags.writeVelocityChanges = false;
    flags.playEmptyTracks = false;
    flags.channel = -1;
    flags.defaultNumerator = 4;
    flags.defaultDenominator = 4;
    StartOperation();
    m_track->SetChannel(kTrackChannel);
    // A new factory sends no program change for program 0, so with it a plain note gives exactly a
    // note-on and a note-off. Another value here would add a record and upset the counts in many
    // tests.
    m_track->SetPatch(0);
  }

  std::shared_ptr<Note> Add(const NoteShape& shape) {
    auto note =
        Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, shape.onTrack ? m_track : nullptr,
                     shape.stave ? shape.stave : m_stave, shape.tick, shape.step, shape.duration, 100, shape.patch,
                     shape.channel, 0, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                     ObjectAttributes{shape.accidental}, shape.afterTouch, 0, 0, 0, 0, Links{}, 0, false);
    // The note is filed in the song as well as returned, because the tests for the initial
    // messages depend on which tracks have objects there.
    m_env.song->AddToList(note);
    return note;
  }

  // The status comes from the event class itself, so a test chooses the kind of message by the
  // template argument and supplies just the data bytes.
  template <typename Kind>
  std::shared_ptr<Kind> AddEvent(Tick tick, const Bytes& data, bool onTrack = true, std::uint8_t channel = 255) {
    auto event = std::make_shared<Kind>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager,
                                        onTrack ? m_track : nullptr, m_stave, tick, channel, Kind::kStatus, data);
    m_env.song->AddToList(event);
    return event;
  }

  // An end of 0 sets no upper limit: notes at tick 960 and later still play with it.
  EventProxyFactory Factory(Tick start = 0, Tick end = 0) {
    return EventProxyFactory(&m_context, m_env.song, static_cast<std::int32_t>(m_env.song->GetStaves().size()), start,
                             end);
  }

  // The messages of the objects in the given order, as the player builds them.
  std::vector<MidiEventRecord> Play(const Objects& objects, Tick start = 0, Tick end = 0) {
    EventProxyFactory factory = Factory(start, end);
    return PlayWith(factory, objects, start);
  }

  // Takes the factory from the caller, so that a test can prepare it or give it an unusual range
  // before the block is written.
  std::vector<MidiEventRecord> PlayWith(EventProxyFactory& factory, const Objects& objects, Tick start = 0) {
    TimeBeatConverter converter(&m_context, &m_env.song->GetGlobalsList(), 0);
    // Times count from the start tick: a start of 960 is 480 ms, the offset becomes -480, and a
    // note at tick 1920 goes out at 960 - 480 = 480 ms.
    const std::int32_t offset = -converter.GetTime(start, false);
    std::size_t index = 0;
    // The blank record stands for leftovers of an earlier block. If WriteBlock kept it, the record
    // counts in the tests would be one too high.
    std::vector<MidiEventRecord> out{MidiEventRecord{}};  // emptied first
    // Each call hands out the next object whatever the argument is, and null after the last one
    // ends the block. The objects therefore reach the factory in the order the test lists them,
    // not in song order.
    factory.WriteBlock(out, converter, offset, [&](const std::shared_ptr<IMusicObjectBase>&) {
      return index < objects.size() ? objects[index++] : nullptr;
    });
    return out;
  }

  static std::vector<Bytes> BytesOf(const std::vector<MidiEventRecord>& records) {
    std::vector<Bytes> bytes;
    for (const auto& record : records) {
      bytes.push_back(record.data);
    }
    return bytes;
  }

  // Compares the high four bits of the status, so the channel does not matter: 0x93 counts as
  // 0x90. A record must hold at least one byte, as front() is read unchecked.
  static std::vector<MidiEventRecord> OfKind(const std::vector<MidiEventRecord>& records, std::uint8_t kind) {
    std::vector<MidiEventRecord> found;
    std::copy_if(records.begin(), records.end(), std::back_inserter(found),
                 [&](const MidiEventRecord& r) { return (r.data.front() & 0xF0) == kind; });
    return found;
  }
};

TEST_F(EventOrderTest, ANoteSoundsOnTheTracksChannelFromItsTickForItsPlayLength) {
  auto note = Add({.tick = 960, .step = kMiddleC, .duration = 480});
  const auto records = Play({note});
  ASSERT_EQ(records.size(), 2u);
  // Tick 960 is 480 ms, and the length of 480 ticks adds 240 ms, which puts the note-off at 720.
  // The status 0x93 is the note-on 0x90 with channel 3.
  EXPECT_EQ(records[0], (MidiEventRecord{480, 0, {0x93, 60, 100}}));
  EXPECT_EQ(records[1], (MidiEventRecord{720, 0, {0x83, 60, 0}}));
}

TEST_F(EventOrderTest, ANoteShorterThanAMillisecondStillEndsAfterItStarts) {
  // Half a millisecond: ending at its own start, the note-off would sort
  // before the note-on and the key would hang.
  auto note = Add({.tick = 960, .duration = 1});
  const auto records = Play({note});
  EXPECT_EQ(BytesOf(records), (std::vector<Bytes>{{0x93, 60, 100}, {0x83, 60, 0}}));
  EXPECT_EQ(records[1].time, 481);
}

TEST_F(EventOrderTest, TiedNotesOfOneStepWithinTheToleranceSoundAsOneNote) {
  struct Case {
    const char* what;
    Tick secondTick;
    NotePitch secondStep;
    std::size_t noteOns;
    Tick firstOff;  // milliseconds
  };
  // A joined note lasts the sum of both lengths, whatever the gap: 480 + 480 ticks are 480 ms.
  // With the second note at 482 its own end would be at 481 ms, yet the note-off is expected at
  // 480. Past the tolerance of 2, or on another step, the first note ends alone at 240 ms.
  const Case cases[] = {
      {"touching", 480, kMiddleC, 1, 480},       {"gap of 1", 481, kMiddleC, 1, 480},
      {"gap of 2", 482, kMiddleC, 1, 480},       {"overlap of 2", 478, kMiddleC, 1, 480},
      {"gap of 3", 483, kMiddleC, 2, 240},       {"overlap of 3", 477, kMiddleC, 2, 240},
      {"other step", 480, kMiddleC + 1, 2, 240},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto first = Add({.tick = 0, .duration = 480});
    auto second = Add({.tick = c.secondTick, .step = c.secondStep, .duration = 480});
    TieNotes(first, second);
    const auto records = Play({first, second});
    const auto ons = OfKind(records, 0x90);
    const auto offs = OfKind(records, 0x80);
    EXPECT_EQ(ons.size(), c.noteOns);
    ASSERT_EQ(offs.size(), c.noteOns);
    EXPECT_EQ(ons.front().time, 0);
    EXPECT_EQ(offs.front().time, c.firstOff);
    // The notes leave the song after each case, so the next one does not find earlier notes at the
    // same ticks.
    m_env.song->DetachFromList(first, ShouldDelete::Delete);
    m_env.song->DetachFromList(second, ShouldDelete::Delete);
  }
}

TEST_F(EventOrderTest, AChainOfTiesStopsAtTheEndOfTheRange) {
  auto a = Add({.tick = 0, .duration = 480});
  auto b = Add({.tick = 480, .duration = 480});
  auto c = Add({.tick = 960, .duration = 480});
  TieNotes(a, b);
  TieNotes(b, c);
  const auto whole = OfKind(Play({a, b, c}), 0x80);
  ASSERT_EQ(whole.size(), 1u);
  // Three lengths of 480 ticks make 1440 ticks, which is 720 ms.
  EXPECT_EQ(whole[0].time, 720);
  // b ends at the end tick: c is not joined, and sounds when it is in range.
  const auto cut = OfKind(Play({a, b, c}, 0, 960), 0x80);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0].time, 480);
  EXPECT_EQ(cut[1].time, 720);
}

TEST_F(EventOrderTest, AWrittenAccidentalCarriesToTheSameStepUntilTheBarEnds) {
  // 4/4 with a crotchet of 960: a bar is 3840 ticks.
  auto upper = m_stave;
  auto sharp = Add({.tick = 0, .accidental = Accidental::Sharp});
  auto sameBar = Add({.tick = 960});
  auto otherOctave = Add({.tick = 1920, .step = kMiddleC + 7});
  auto nextBar = Add({.tick = 3840});
  auto later = Add({.tick = 4800});
  auto flat = Add({.tick = 5760, .step = kMiddleC + 1, .accidental = Accidental::Flat});
  auto natural = Add({.tick = 6720, .step = kMiddleC + 1, .accidental = Accidental::Natural});
  auto afterNatural = Add({.tick = 7200, .step = kMiddleC + 1});
  const auto ons = OfKind(Play({sharp, sameBar, otherOctave, nextBar, later, flat, natural, afterNatural}), 0x90);
  std::vector<int> keys;
  for (const auto& on : ons) {
    keys.push_back(on.data[1]);
  }
  // The sharp raises 60 to 61 for the second note too, but not for the C an octave higher, which
  // stays 72. At tick 3840 a new bar starts and 60 returns. The flat lowers D from 62 to 61, and
  // the natural cancels it for itself and for the D that follows.
  EXPECT_EQ(keys, (std::vector<int>{61, 61, 72, 60, 60, 61, 62, 62}));
}

TEST_F(EventOrderTest, TheKeyInForceOnTheNotesStaveAndTheTracksOffsetDecideTheKeyNumber) {
  auto lower = m_env.AddStave("Lower");
  // The upper stave changes key at tick 3840, while the lower one has no key until 960. Notes on
  // both staves around these ticks show that a key neither acts early nor reaches the other stave.
  for (const auto& [stave, tick, type] :
       {std::tuple{m_stave, 0, KeySigType::DMajor}, std::tuple{m_stave, 3840, KeySigType::FMajor},
        std::tuple{lower, 960, KeySigType::EMajor}}) {
    m_env.song->AddToList(std::make_shared<KeySig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, stave,
                                                   tick, KeySigDetails(type, KeySigMode::Major), 0));
  }
  m_track->SetPitchOffset(-12);
  // Without a key these steps are F, 65, and B, 71. A sharp makes the F 66 and a flat makes the B
  // 70; the track's offset then takes 12 from each result.
  const NotePitch f = kMiddleC + 3;
  const NotePitch b = kMiddleC + 6;
  const Objects notes = {
      Add({.tick = 0, .step = f}),                     // D major: F sharp
      Add({.tick = 480, .step = f, .stave = lower}),   // no key yet: F
      Add({.tick = 1920, .step = f, .stave = lower}),  // E major: F sharp
      Add({.tick = 3360, .step = f}),                  // still D major
      Add({.tick = 3840, .step = f}),                  // F major: F
      Add({.tick = 4320, .step = b}),                  // F major: B flat
  };
  std::vector<int> keys;
  for (const auto& on : OfKind(Play(notes), 0x90)) {
    keys.push_back(on.data[1]);
  }
  EXPECT_EQ(keys, (std::vector<int>{66 - 12, 65 - 12, 66 - 12, 66 - 12, 65 - 12, 70 - 12}));
}

TEST_F(EventOrderTest, TrackMarkersAndTheSingleChannelSettingChooseChannelAndProgram) {
  // Program 12 differs from the starting program 0, so the cases that use the track's program get
  // a program change as well, and each case has three records.
  m_track->SetPatch(12);
  struct Case {
    const char* what;
    std::int32_t singleChannel;
    std::uint8_t noteChannel;
    std::uint16_t patch;
    Bytes expected;  // the first bytes of the program change and the note-on
  };
  // The single channel wins over the note's channel, which wins over the track's. The program is
  // chosen separately: the note's own if it has one, otherwise the track's, even when the channel
  // is forced.
  const Case cases[] = {
      {"track's channel and program", -1, 255, Note::kTrackPatch, {0xC3, 12, 0x93}},
      {"own channel, own program", -1, 7, 5, {0xC7, 5, 0x97}},
      {"single channel", 9, 255, 5, {0xC9, 5, 0x99}},
      {"single channel over the note's", 9, 7, Note::kTrackPatch, {0xC9, 12, 0x99}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_context.GetControlFlags().channel = c.singleChannel;
    auto note = Add({.tick = 960, .patch = c.patch, .channel = c.noteChannel});
    const auto records = Play({note});
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ((Bytes{records[0].data[0], records[0].data[1], records[1].data[0]}), c.expected);
    // Both messages share one time, so it is the sorting rule that puts the program change ahead
    // of the note it is meant for.
    EXPECT_EQ(records[0].time, records[1].time);
    m_env.song->DetachFromList(note, ShouldDelete::Delete);
  }
}

TEST_F(EventOrderTest, AProgramChangeIsSentOnlyWhenTheChannelsProgramChanges) {
  auto a = Add({.tick = 0, .patch = 5});
  auto b = Add({.tick = 480, .patch = 5});
  auto c = Add({.tick = 960, .patch = 0});
  const auto programs = OfKind(Play({a, b, c}), 0xC0);
  // The second note finds program 5 already set and sends nothing. Program 0 does need a message
  // here, because the channel has moved away from it.
  EXPECT_EQ(BytesOf(programs), (std::vector<Bytes>{{0xC3, 5}, {0xC3, 0}}));
}

TEST_F(EventOrderTest, ClicksWithoutATrackUseTheirStepAsKeyAndAreFlagged) {
  m_context.GetControlFlags().channel = 9;
  // Without a track the step is not read as a scale step: 76 goes out as key 76.
  auto click = Add({.tick = 0, .step = 76, .onTrack = false});
  auto event = AddEvent<Event>(0, {64, 127}, false);
  const auto records = Play({click, event});
  // A note-on, a note-off and the control change. With no track to supply a program, the note adds
  // no program change.
  ASSERT_EQ(records.size(), 3u);
  for (const auto& record : records) {
    EXPECT_EQ(record.noTrack, 1);
    EXPECT_EQ(record.data[0] & 0x0F, 9);
  }
  EXPECT_EQ(OfKind(records, 0x90).at(0).data, (Bytes{0x99, 76, 100}));
}

TEST_F(EventOrderTest, MidiEventsBecomeMessagesOfExactlyTheirLength) {
  struct Case {
    const char* what;
    // All these events sit in the song at tick 0, but each run is given just one of them, so the
    // others add nothing to its result.
    std::shared_ptr<IMusicObjectBase> event;
    std::vector<Bytes> expected;
  };
  // A message that lacks data bytes is dropped whole rather than sent short, and so is an empty
  // system-exclusive block. Data bytes keep their low seven bits, since a set top bit would mark a
  // status byte: 0x87 becomes 0x07. System exclusive carries no channel, so its status stays 0xF0.
  const Case cases[] = {
      {"control change", AddEvent<Event>(0, {64, 127}), {{0xB3, 64, 127}}},
      {"channel pressure", AddEvent<ChannelPressure>(0, {90}), {{0xD3, 90}}},
      {"pitch wheel", AddEvent<PitchWheel>(0, {0x00, 0x40}), {{0xE3, 0x00, 0x40}}},
      {"pitch wheel on its own channel", AddEvent<PitchWheel>(0, {0x7F, 0x7F}, true, 5), {{0xE5, 0x7F, 0x7F}}},
      {"system exclusive", AddEvent<SysEx>(0, {0x41, 0x10, 0xF7}), {{0xF0, 0x41, 0x10, 0xF7}}},
      {"empty system exclusive", AddEvent<SysEx>(0, {}), {}},
      {"pitch wheel missing a byte", AddEvent<PitchWheel>(0, {0x40}), {}},
      {"control change missing its value", AddEvent<Event>(0, {7}), {}},
      {"data bytes cut to seven bits", AddEvent<Event>(0, {0x87, 0xFF}), {{0xB3, 0x07, 0x7F}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BytesOf(Play({c.event})), c.expected);
  }
}

TEST_F(EventOrderTest, AtOneTimeNoteOffsComeFirstAndNoteOnsLast) {
  auto ending = Add({.tick = 0, .duration = 960});
  auto starting = Add({.tick = 960, .step = kMiddleC + 2, .patch = 5});
  auto control = AddEvent<Event>(960, {10, 64});
  // Generated in the worst order: the note-on before the others.
  const auto records = Play({starting, control, ending});
  std::vector<std::uint8_t> statusAt480;
  for (const auto& record : records) {
    if (record.time == 480) {
      statusAt480.push_back(record.data[0]);
    }
  }
  // The ending note's note-off, the program change for program 5, the control change and the new
  // note-on all fall at 480 ms. If the note-on came earlier, it would sound with the old program
  // or controller value.
  ASSERT_EQ(statusAt480.size(), 4u);
  EXPECT_EQ(statusAt480.front(), 0x83);
  EXPECT_EQ(statusAt480.back(), 0x93);
  EXPECT_TRUE(std::is_sorted(records.begin(), records.end(), &EventProxyFactory::PlaysBefore));
}

TEST_F(EventOrderTest, ObjectsFarApartAndInAnyOrderGiveEachOfTheirMessagesOnceInPlayOrder) {
  // Ticks across the whole range a tick can take, repeated ticks, notes
  // shorter than a millisecond (whose note-off, moved a millisecond on,
  // passes a message of a later tick) and objects given in no order.
  const std::uint32_t seed = std::random_device{}();
  // The seed differs on each run, so a failure prints it and the run can be repeated.
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::uniform_int_distribution<Tick> anyTick(0, (1 << 30) - 1);
  Objects objects;
  for (int i = 0; i < 200; ++i) {
    // Each fifth object takes the tick of the one before, which makes messages meet at one time
    // far more often than chance would.
    const Tick tick = i % 5 == 0 && !objects.empty() ? objects.back()->GetTick() : anyTick(random);
    if (i % 3 == 0) {
      objects.push_back(AddEvent<Event>(tick, {10, static_cast<std::uint8_t>(i % 128)}));
    } else {
      const Tick duration = i % 7 == 0 ? 1 : 1 + static_cast<Tick>(random() % 100000);
      objects.push_back(Add({.tick = tick, .step = static_cast<NotePitch>(20 + i % 30), .duration = duration}));
    }
  }
  // Shuffling comes before the special pair is added, so these two stay last and next to each
  // other.
  std::shuffle(objects.begin(), objects.end(), random);
  // The short note's note-off and the message come at one tick, the
  // note-off first, yet it plays a millisecond later.
  const Tick even = 2 * (anyTick(random) / 2);
  objects.push_back(Add({.tick = even, .duration = 1}));
  objects.push_back(AddEvent<Event>(even + 1, {7, 90}));

  // Each object's messages alone, as a fresh factory makes them.
  std::vector<MidiEventRecord> expected;
  TimeBeatConverter converter(&m_context, &m_env.song->GetGlobalsList(), 0);
  for (const auto& object : objects) {
    // A new factory for each object keeps one result from affecting the next. The sum can equal
    // the whole block because nothing here depends on earlier objects: the program stays 0, no
    // accidentals are written, no notes are tied and volume messages are off.
    for (auto& record : Factory().MakeObjectEvents(converter, 0, object)) {
      expected.push_back(std::move(record));
    }
  }
  const auto records = Play(objects);
  EXPECT_TRUE(std::is_sorted(records.begin(), records.end(), &EventProxyFactory::PlaysBefore));
  // The play order was checked above. This order by time, flag and bytes lines both lists up, so
  // that a message lost, doubled or altered shows as a difference.
  const auto byValue = [](const MidiEventRecord& a, const MidiEventRecord& b) {
    return std::tie(a.time, a.noTrack) < std::tie(b.time, b.noTrack) ||
           (std::tie(a.time, a.noTrack) == std::tie(b.time, b.noTrack) &&
            std::lexicographical_compare(a.data.begin(), a.data.end(), b.data.begin(), b.data.end()));
  };
  auto played = records;
  std::sort(played.begin(), played.end(), byValue);
  std::sort(expected.begin(), expected.end(), byValue);
  EXPECT_EQ(played, expected);
}

TEST_F(EventOrderTest, AfterTouchFollowsTheNoteOnWithItsKey) {
  auto note = Add({.tick = 0, .duration = 960, .afterTouch = {AfterTouch(0, 20), AfterTouch(480, 40)}});
  const auto records = Play({note});
  // Like every message but a note-on, pressure at the note's start goes first.
  EXPECT_EQ(BytesOf(records), (std::vector<Bytes>{{0xA3, 60, 20}, {0x93, 60, 100}, {0xA3, 60, 40}, {0x83, 60, 0}}));
  // The second sample lies 480 ticks into the note, which is 240 ms.
  EXPECT_EQ(records[2].time, 240);
}

TEST_F(EventOrderTest, AVolumeMessagePrecedesANoteWhenTheTracksPlayVelocityChanged) {
  m_context.GetControlFlags().writeVelocityChanges = true;
  m_track->SetVelocity(90);
  auto a = Add({.tick = 0});
  auto b = Add({.tick = 480});
  EventProxyFactory factory = Factory();
  factory.MakeInitialTrackEvents(nullptr);  // sets the velocity to play
  const auto first = PlayWith(factory, {a, b});
  // Both notes play at the same velocity, so the second one needs no volume message of its own.
  EXPECT_EQ(OfKind(first, 0xB0).size(), 1u);
  EXPECT_EQ(first.front().data, (Bytes{0xB3, 7, 90}));

  m_context.GetControlFlags().writeVelocityChanges = false;
  // The track still holds its velocity to play, so it is the setting alone that stops the message.
  EXPECT_TRUE(OfKind(Play({a, b}), 0xB0).empty());
}

TEST_F(EventOrderTest, ObjectsOutsideTheRangeOrInAnEmptyRangeGiveNothing) {
  m_context.GetControlFlags().writeVelocityChanges = true;
  m_track->SetVelocityToPlay(80);
  auto before = Add({.tick = 0, .patch = 5});
  auto inside = Add({.tick = 1920});
  // The note before the range leaves no trace, not even the change to its program 5. The volume
  // message therefore comes with the first note that does play.
  EXPECT_EQ(BytesOf(Play({before, inside}, 960, 3840)),
            (std::vector<Bytes>{{0xB3, 7, 80}, {0x93, 60, 100}, {0x83, 60, 0}}));

  auto event = AddEvent<Event>(1920, {64, 127});
  // A start after a nonzero end is an empty range, and it silences the initial track messages as
  // well.
  EventProxyFactory backwards = Factory(3840, 960);
  EXPECT_TRUE(PlayWith(backwards, {before, inside, event}, 3840).empty());
  EXPECT_TRUE(backwards.MakeInitialTrackEvents(nullptr).empty());
}

TEST_F(EventOrderTest, TimesBeforeTheStartTickGoOutAtOnce) {
  auto event = AddEvent<Event>(0, {64, 127});
  auto note = Add({.tick = 1920});
  // With no end given, a start of 960 does not make the range empty. The event would fall 480 ms
  // before the start; its time is raised to 0 instead of going out negative.
  const auto records = Play({event, note}, 960);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].time, 0);  // the event at -480 ms
  EXPECT_EQ(records[1].time, 480);
}

TEST_F(EventOrderTest, InitialMessagesGoToVisibleTracksThatHavePlayableObjects) {
  auto empty = m_env.AddTrack("Empty");
  empty->SetChannel(4);
  empty->SetVelocity(70);
  auto hidden = m_env.AddTrack("Hidden");
  hidden->SetChannel(5);
  Add({.tick = 0});
  // This note gives the hidden track something to play, so being hidden is what keeps it silent.
  // Channel 5 appears in neither case, even when empty tracks are played.
  auto hiddenNote = Add({.tick = 0});
  hiddenNote->SetTrack(hidden);
  hidden->SetHidden(true);
  m_track->SetVelocity(90);

  struct Case {
    const char* what;
    bool playEmpty;
    std::vector<Bytes> expected;
  };
  const Case cases[] = {
      {"tracks with objects", false, {{0xC3, 0}, {0xB3, 7, 90}}},
      {"empty tracks too", true, {{0xC3, 0}, {0xB3, 7, 90}, {0xC4, 0}, {0xB4, 7, 70}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_context.GetControlFlags().playEmptyTracks = c.playEmpty;
    const auto records = Factory().MakeInitialTrackEvents(nullptr);
    EXPECT_EQ(BytesOf(records), c.expected);
    EXPECT_TRUE(std::all_of(records.begin(), records.end(),
                            [](const MidiEventRecord& r) { return r.time == 0 && r.noTrack == 0; }));
  }
  // Making the initial messages also stores the velocity on the track, where the later volume
  // messages take it from.
  EXPECT_EQ(m_track->GetVelocityToPlay(), 90);
}

TEST_F(EventOrderTest, TheFilterDecidesWhichInitialMessagesAreMade) {
  Add({.tick = 0});
  m_track->SetVelocity(90);
  // The cases show two separate conditions. A program change needs the patch flag together with a
  // choice of tracks and a choice of staves, either all or the current one. The volume message
  // depends on the bit of controller 7, channel volume, and comes even when the patch flag lacks
  // its staves.
  Filter::ControlChanges allControllers;
  allControllers.set();
  Filter::ControlChanges noVolume = allControllers;
  noVolume.reset(7);
  Filter::Flags patchTracksStaves;
  patchTracksStaves.set(kFilterPatch).set(kFilterTracks).set(kFilterStaves);
  Filter::Flags patchCurrent;
  patchCurrent.set(kFilterPatch).set(kFilterUseCurrentTrack).set(kFilterUseCurrentStave);
  Filter::Flags patchNoStaves;
  patchNoStaves.set(kFilterPatch).set(kFilterTracks);
  Filter::Flags tracksStaves;
  tracksStaves.set(kFilterTracks).set(kFilterStaves);

  struct Case {
    const char* what;
    Filter filter;
    std::vector<Bytes> expected;
  };
  const Case cases[] = {
      {"patch on tracks and staves", Filter(patchTracksStaves, allControllers), {{0xC3, 0}, {0xB3, 7, 90}}},
      {"patch on the current track and stave", Filter(patchCurrent, noVolume), {{0xC3, 0}}},
      {"patch without staves", Filter(patchNoStaves, allControllers), {{0xB3, 7, 90}}},
      {"no patch", Filter(tracksStaves, noVolume), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BytesOf(Factory().MakeInitialTrackEvents(&c.filter)), c.expected);
  }
}

TEST_F(EventOrderTest, MakeObjectEventsGivesOneObjectsMessagesAndOthersNothing) {
  auto note = Add({.tick = 960});
  auto keySig = std::make_shared<KeySig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_stave, 0,
                                         KeySigDetails(), 0);
  EventProxyFactory factory = Factory();
  TimeBeatConverter converter(&m_context, &m_env.song->GetGlobalsList(), 0);
  const auto records = factory.MakeObjectEvents(converter, 100, note);
  ASSERT_EQ(records.size(), 2u);
  // Tick 960 is 480 ms, and the caller's offset of 100 is added to it.
  EXPECT_EQ(records[0].time, 580);
  EXPECT_TRUE(factory.MakeObjectEvents(converter, 0, keySig).empty());
  // The note sounded once already.
  EXPECT_TRUE(factory.MakeObjectEvents(converter, 0, note).empty());
}

TEST_F(EventOrderTest, WriteBlockLogsTheTimeOfBothPhases) {
  LogCapture log;
  auto note = Add({.tick = 0});
  Play({note});
  // Just the fixed start of each text is compared, as the measured time differs from run to run.
  EXPECT_TRUE(log.Contains(spdlog::level::info, "get data elapsed time "));
  EXPECT_TRUE(log.Contains(spdlog::level::info, "sort elapsed time "));
}

}  // namespace
}  // namespace qv::test
