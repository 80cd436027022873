// Loading standard MIDI files: the header and chunk checks, the conversion
// to ticks, and what each kind of event becomes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "file/midifilereader.h"
#include "qvcleancore/notes/pitch_limits.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/symbols/filter.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_folder.h"

namespace qv::test {
namespace {

using Level = spdlog::level::level_enum;

// Keeps the order of the note list without sorting, so an expected vector fixes the order as well
// as the values. Lyrics, controllers and other objects share that list and are skipped by the
// cast.
std::vector<Tick> NoteTicks(const ISong& song) {
  std::vector<Tick> ticks;
  for (const auto& entry : song.GetNoteList()) {
    if (const auto* note = dynamic_cast<const qv::Note*>(entry.second.get())) {
      ticks.push_back(note->GetTick());
    }
  }
  return ticks;
}

// GetPitch gives a note step, not a MIDI key: keys 60, 62 and 64 are steps 35, 36 and 37.
std::vector<NotePitch> NotePitches(const ISong& song) {
  std::vector<NotePitch> pitches;
  for (const auto& entry : song.GetNoteList()) {
    if (const auto* note = dynamic_cast<const qv::Note*>(entry.second.get())) {
      pitches.push_back(note->GetPitch());
    }
  }
  return pitches;
}

using MidiFileReaderTest = MidiReaderTest;

// A message without a status byte takes the last channel status, which meta and system-exclusive
// events must not disturb. In the last case the bytes 0x00, 0x3C, 0x40 follow a note-off, so they
// are a second note-off in spite of the velocity 0x40 and end nothing. The second note then starts
// and ends at the same time, and a note of length 0 is still kept, hence two pitches.
TEST_F(MidiFileReaderTest, RunningStatusIsKeptAroundMetaAndSystemExclusiveEvents) {
  struct Case {
    const char* name;
    // The track data without its end-of-track event, which TrackChunk appends.
    MidiBytes events;
    std::vector<NotePitch> pitches;
  };
  // Middle C (60) is step 35, D (62) step 36.
  const std::vector<Case> cases = {
      {"a track starting with a data byte reads as note-on", {0x00, 0x3C, 0x40, 0x60, 0x3C, 0x00}, {35}},
      {"a meta event between two data-only messages",
       Concat({{0x00, 0x90, 0x3C, 0x40}, Meta(0x01, AsBytes("x")), {0x60, 0x3C, 0x00}}),
       {35}},
      {"a system-exclusive event between two data-only messages",
       Concat({{0x00, 0x90, 0x3E, 0x40}, {0x00, 0xF0, 0x02, 0x7E, 0xF7}, {0x60, 0x3E, 0x00}}),
       {36}},
      {"a note-off status carries on", {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0x3C, 0x40, 0x60,
                                         0x90, 0x3C, 0x40, 0x00, 0x3C, 0x00},
       {35, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadResult result = Load(SmfBytes(1, {TrackChunk({c.events})}));
    ASSERT_TRUE(Succeeded(result));
    EXPECT_EQ(NotePitches(*SongOf(result)), c.pitches);
  }
}

// Fewer chunks than declared, or none declared, refuses the file, while a format 0 file with two
// tracks only has an error logged and still loads. So an error line in the log does not by itself
// mean that the load failed.
TEST_F(MidiFileReaderTest, TheChunkWalkRefusesHeadersThatDoNotMatchTheFile) {
  const MidiBytes whole = TrackChunk({NoteEvents(0, 60)});
  // Declares 14 bytes and holds 4, so the walk stops before it and counts only the two whole
  // chunks.
  const MidiBytes shortThird = MidiChunk("MTrk", {0x00, 0xFF, 0x2F, 0x00}, 10);
  struct Case {
    const char* name;
    MidiBytes bytes;
    bool succeeds;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"a short third chunk", Concat({MidiHeader(1, 3, 96), whole, whole, shortThird}), false,
       "MIDI file is truncated or malformed: song.mid declares 3 track(s) but only 2 fit in the file"},
      {"more tracks declared than there are chunks", Concat({MidiHeader(1, 5, 96), whole}), false,
       "MIDI file is truncated or malformed: song.mid declares 5 track(s) but only 1 fit in the file"},
      {"no tracks declared", Concat({MidiHeader(1, 0, 96), whole}), false,
       "MIDI file is malformed: song.mid declares no tracks"},
      {"a format 0 file of two tracks", Concat({MidiHeader(0, 2, 96), whole, whole}), true,
       "2 tracks found in midi type 0 file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMessageBox box;
    // Each case must produce its own message; a line left from the case before could otherwise
    // satisfy the check.
    m_log.Clear();
    const LoadResult result = Load(c.bytes);
    EXPECT_EQ(Succeeded(result), c.succeeds);
    EXPECT_EQ(SongOf(result) != nullptr, c.succeeds);
    EXPECT_TRUE(m_log.Contains(Level::err, c.logged));
    // Debug.ShowError is not set here, so the errors go to the log alone and no box may appear.
    EXPECT_TRUE(box.Calls().empty());
  }
}

TEST_F(MidiFileReaderTest, ChunksBeyondTheDeclaredCountAreIgnored) {
  // Three chunks follow a header that declares two. The third holds key 64, which would show up as
  // a third pitch, step 37, if it were read.
  const MidiBytes bytes =
      Concat({MidiHeader(1, 2, 96), TrackChunk({NoteEvents(0, 60)}), TrackChunk({NoteEvents(0, 62)}),
              TrackChunk({NoteEvents(0, 64)})});
  const LoadResult result = Load(bytes);
  ASSERT_TRUE(Succeeded(result));
  EXPECT_EQ(Count(result, "Track"), 2u);
  EXPECT_EQ(NotePitches(*SongOf(result)), (std::vector<NotePitch>{35, 36}));
  EXPECT_TRUE(m_log.Contains(Level::info, "number tracks in midi file 2"));
}

TEST_F(MidiFileReaderTest, FileTimeBecomesTicksRoundedHalfAwayFromZero) {
  // The beat factor is this crotchet length divided by the division of the file, 240 / 480 = 0.5,
  // so it has to be set before loading.
  m_context.crotchetDuration = 240;
  // Division 480: a beat factor of 0.5. Notes start at file times 3 and 5.
  const MidiBytes track = TrackChunk({Message(3, 0x90, 60, 100), Message(2, 0x90, 62, 100),
                                      Message(100, 0x90, 60, 0), Message(0, 0x90, 62, 0)});
  const LoadResult result = Load(SmfBytes(1, {track}, 480));
  ASSERT_TRUE(Succeeded(result));
  // 3 * 0.5 = 1.5 becomes 2 and 5 * 0.5 = 2.5 becomes 3. The second value is the telling one:
  // rounding half to even would give 2.
  EXPECT_EQ(NoteTicks(*SongOf(result)), (std::vector<Tick>{2, 3}));
  EXPECT_TRUE(m_log.Contains(Level::info, "MIDI read: beatFactor=0.5"));
  EXPECT_TRUE(m_log.Contains(Level::trace, "Note: totalTime=3, beatFactor=0.5, adjustedTime=2"));

  // The offset is already in ticks and is added after scaling, so a note at file time 0 lands on
  // 1000 and not on 500.
  const LoadResult offset = Load(SmfBytes(1, {TrackChunk({NoteEvents(0, 60)})}, 480), nullptr, 1000);
  EXPECT_EQ(NoteTicks(*SongOf(offset)), (std::vector<Tick>{1000}));
}

// The three bytes are microseconds per crotchet, high byte first, and the mark holds crotchets per
// minute rounded to a whole number: 0x07A120 is 500000, and 60000000 / 500000 = 120. A value of 0
// would mean a division by zero, so that event gives no mark and is not counted.
TEST_F(MidiFileReaderTest, TempoEventsBecomeTempoMarksAndAZeroTempoIsDropped) {
  struct Case {
    MidiBytes bytes;
    std::vector<int> tempos;
  };
  const std::vector<Case> cases = {
      {{0x07, 0xA1, 0x20}, {120}},
      {{0x0F, 0x42, 0x40}, {60}},
      {{0x00, 0x00, 0x00}, {}},
      {{0x07}, {131}},  // 0x070000 microseconds (130.8 a minute); missing bytes count as 0
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const LoadResult result = Load(SmfBytes(1, {TrackChunk({Meta(0x51, cases[i].bytes), NoteEvents(0, 60)})}));
    ASSERT_TRUE(Succeeded(result));
    std::vector<int> tempos;
    // Tempo marks are kept in the globals list of the song, not in the note list.
    for (const auto& tempo : ObjectsOf<Tempo>(SongOf(result)->GetGlobalsList())) {
      tempos.push_back(tempo->GetTempo());
    }
    EXPECT_EQ(tempos, cases[i].tempos);
    EXPECT_EQ(Count(result, "Tempo"), cases[i].tempos.size());
  }
  // The log is not cleared between the cases, so the warning from the zero tempo is still there
  // after the loop.
  EXPECT_TRUE(m_log.Contains(Level::warn, "tempo event dropped"));
}

// The second byte is a power of two: 3 means a denominator of 8 and 2 means 4. The last two bytes
// of the event may be missing, as the 3/4 case shows, but with no data at all the numerator counts
// as 0 and the event is dropped.
TEST_F(MidiFileReaderTest, TimeSignatureEventsWithANumeratorOrDenominatorOfZeroAreDropped) {
  struct Case {
    MidiBytes bytes;
    int numerator;
    int denominator;
  };
  const std::vector<Case> cases = {
      {{0x06, 0x03, 0x18, 0x08}, 6, 8},
      {{0x03, 0x02}, 3, 4},
      {{0x04, 0x08, 0x18, 0x08}, 0, 0},  // 2 to the 8th is 0 in 8 bits
      {{0x00, 0x02, 0x18, 0x08}, 0, 0},
      {{}, 0, 0},
  };
  for (const Case& c : cases) {
    // Labels a failure with the expected signature, 608 for 6/8; the dropped cases share the label
    // 0.
    SCOPED_TRACE(c.numerator * 100 + c.denominator);
    const LoadResult result = Load(SmfBytes(1, {TrackChunk({Meta(0x58, c.bytes), NoteEvents(0, 60)})}));
    ASSERT_TRUE(Succeeded(result));
    const auto timeSigs = ObjectsOf<TimeSig>(SongOf(result)->GetGlobalsList());
    // An expected numerator of 0 marks a case whose event must be dropped.
    if (c.numerator == 0) {
      EXPECT_TRUE(timeSigs.empty());
      EXPECT_EQ(Count(result, "Time"), 0u);
    } else {
      ASSERT_EQ(timeSigs.size(), 1u);
      EXPECT_EQ(timeSigs[0]->GetNumerator(), c.numerator);
      EXPECT_EQ(timeSigs[0]->GetDenominator(), c.denominator);
      EXPECT_EQ(Count(result, "Time"), 1u);
    }
  }
  EXPECT_TRUE(m_log.Contains(Level::info, "Time Signature - numerator 6 denominator 8 handled "));
  EXPECT_TRUE(m_log.Contains(Level::warn, "time signature event dropped"));
}

TEST_F(MidiFileReaderTest, AccidentalsAreRememberedThroughABarInFMajor) {
  // F major (one flat); B flat, B natural, B flat in bar 0, B flat in bar 1
  // (a 4/4 bar is four crotchets of 96 ticks).
  const MidiBytes track = TrackChunk({Meta(0x59, {0xFF, 0x00}), Message(0, 0x90, 70, 100), Message(10, 0x90, 70, 0),
                                      Message(0, 0x90, 71, 100), Message(10, 0x90, 71, 0), Message(0, 0x90, 70, 100),
                                      Message(10, 0x90, 70, 0), Message(400, 0x90, 70, 100),
                                      Message(10, 0x90, 70, 0)});
  // The key signature byte 0xFF is -1 as a signed number: one flat. The notes start at ticks 0,
  // 10, 20 and 430, and bar 1 begins at 4 * 96 = 384, so only the last lies outside bar 0.
  const LoadResult result = Load(SmfBytes(1, {track}));
  ASSERT_TRUE(Succeeded(result));
  std::vector<Accidental> accidentals;
  for (const auto& note : ObjectsOf<qv::Note>(SongOf(result)->GetNoteList())) {
    accidentals.push_back(note->GetAccidental().accidental);
  }
  // The first B flat is covered by the key signature. The natural changes what holds for the rest
  // of the bar, so the next B flat needs its own sign; the new bar returns to the key signature
  // and needs none.
  EXPECT_EQ(accidentals, (std::vector<Accidental>{Accidental::None, Accidental::Natural, Accidental::Flat,
                                                   Accidental::None}));
  EXPECT_EQ(Count(result, "Key"), 1u);
  // The log shows the raw byte unsigned, so one flat reads as 255.
  EXPECT_TRUE(m_log.Contains(Level::info, "Key Signature - Major - number sharps  255 handled "));
}

// The text must be C with a channel from 1 to 16, then P with a patch. Channel 0, channel 17 and a
// Q in place of the P are each ignored with a debug line. The channel is counted from 1 in the
// text and from 0 in the song, so C10 means the track at index 9, while the patch number is taken
// as it stands.
TEST_F(MidiFileReaderTest, APatchAndChannelTextSetsTheTrackOfItsChannelInAFormat0File) {
  // The track at index 9 gets no notes, so it has to be kept from deletion for the checks below to
  // find it.
  Set("MidiFile.DeleteEmptyTracks", false);
  const std::vector<MidiBytes> events = {NoteEvents(0, 60), MetaText(0x01, "C0-P1"), MetaText(0x01, "C17-P1"),
                                         MetaText(0x01, "C10-P33-Bass"), MetaText(0x01, "C3-Q1")};
  const LoadResult result = Load(SmfBytes(0, {TrackChunk(events)}));
  ASSERT_TRUE(Succeeded(result));
  const std::shared_ptr<qv::Track> track = SongOf(result)->GetTracks().at(9);
  EXPECT_EQ(track->GetPatch(), 33);
  EXPECT_EQ(track->GetInstrumentName(), "33");
  EXPECT_EQ(track->GetChannel(), 9);
  EXPECT_TRUE(m_log.Contains(Level::debug, "Text = C10-P33-Bass used for instrument"));
  EXPECT_TRUE(m_log.Contains(Level::debug, "Text = C0-P1 ignored "));
  EXPECT_TRUE(m_log.Contains(Level::debug, "Text = C17-P1 ignored "));
  EXPECT_TRUE(m_log.Contains(Level::debug, "Text = C3-Q1 ignored "));

  // The same texts in a format 1 file must set nothing. The log is cleared first because the line
  // for C10 from the format 0 load would still be found.
  m_log.Clear();
  const LoadResult type1 = Load(SmfBytes(1, {TrackChunk(events)}));
  ASSERT_TRUE(Succeeded(type1));
  EXPECT_EQ(SongOf(type1)->GetTracks().at(0)->GetPatch(), 0);
  EXPECT_TRUE(m_log.Find("Text = C10").empty());
}

TEST_F(MidiFileReaderTest, ATrackNameWithASemicolonGivesTitleAndComposer) {
  // The blanks around the semicolon and the tab at the end must be trimmed from both parts. The
  // part before the semicolon also names the track and the stave, while the composer goes only
  // into the context.
  const LoadResult result = Load(SmfBytes(1, {TrackChunk({MetaText(0x03, " Sonata ; Anon\t"), NoteEvents(0, 60)})}));
  ASSERT_TRUE(Succeeded(result));
  EXPECT_EQ(m_context.songTitle, "Sonata");
  EXPECT_EQ(m_context.composer, "Anon");
  EXPECT_EQ(TrackNames(*SongOf(result)), (std::vector<std::string>{"Sonata"}));
  EXPECT_EQ(StaveNames(*SongOf(result)), (std::vector<std::string>{"Sonata"}));
  EXPECT_TRUE(m_log.Contains(Level::info, "sequence/track name Sonata handled "));

  // Only one channel has notes, so the other tracks and staves must be kept in order to see all
  // names. A format 0 file is spread over 16 tracks, one for each channel, and the number of the
  // channel is added to the name.
  Set("MidiFile.DeleteEmptyTracks", false);
  Set("MidiFile.DeleteEmptyStaves", false);
  const LoadResult type0 = Load(SmfBytes(0, {TrackChunk({MetaText(0x03, "Sonata; Anon"), NoteEvents(0, 60)})}));
  const std::vector<std::string> names = TrackNames(*SongOf(type0));
  ASSERT_EQ(names.size(), 16u);
  EXPECT_EQ(names.front(), "Sonata_0");
  EXPECT_EQ(names.back(), "Sonata_15");
}

// The first controller 7 comes at time 0 and becomes the velocity of the track instead of an
// event. The second comes at 96 + 10 = 106 and stays an event in the note list, as does controller
// 0.
TEST_F(MidiFileReaderTest, ControllerSevenAtTimeZeroSetsTheTrackVelocity) {
  const LoadResult result =
      Load(SmfBytes(1, {TrackChunk({Message(0, 0xB0, 7, 100), NoteEvents(0, 60), Message(10, 0xB0, 7, 100),
                                    Message(0, 0xB0, 0, 5)})}));
  ASSERT_TRUE(Succeeded(result));
  const std::shared_ptr<ISong> song = SongOf(result);
  EXPECT_EQ(song->GetTracks().at(0)->GetVelocity(), 100);
  std::vector<EventImpl::Data> data;
  for (const auto& event : ObjectsOf<Event>(song->GetNoteList())) {
    data.push_back(event->GetData());
  }
  EXPECT_EQ(data, (std::vector<EventImpl::Data>{{7, 100}, {0, 5}}));
  // All three messages are counted, including the one that left no event behind.
  EXPECT_EQ(Count(result, "ControlChange"), 3u);
}

// A file read is nobody's song yet: its objects are not announced one by
// one, each list signal comes once when the read gives a song, and a read
// that fails announces nothing.
TEST_F(MidiFileReaderTest, AReadAnnouncesItsListsOnceAndNoObjectByItself) {
  RecordingSubscriber subscriber(m_notifier);
  for (const SignalType type : {SignalType::StavesChanged, SignalType::TracksChanged}) {
    subscriber.WatchSignal(type);
  }
  // A conductor track without notes, two channels within one chunk, a controller and a pitch
  // wheel: enough different objects that an announcement for a single one would be noticed. The
  // four notes are checked first, so silence cannot come from an empty song.
  const MidiBytes file =
      SmfBytes(1, {TrackChunk({MetaText(0x03, "Conductor")}),
                   TrackChunk({NoteEvents(0, 60), Message(0, 0xB0, 1, 64), NoteEvents(1, 62), NoteEvents(0, 64)}),
                   TrackChunk({NoteEvents(2, 48), Message(0, 0xE0, 0x01, 0x40)})});
  const LoadResult result = Load(file);
  ASSERT_TRUE(Succeeded(result));
  EXPECT_EQ(ObjectsOf<qv::Note>(SongOf(result)->GetNoteList()).size(), 4u);
  EXPECT_THAT(subscriber.Actions(), ::testing::IsEmpty());
  const std::vector<SignalType> signals = subscriber.Signals();
  // A set drops repeats, so equal sizes mean that no signal came twice, whichever signals were
  // sent.
  EXPECT_EQ(std::set<SignalType>(signals.begin(), signals.end()).size(), signals.size()) << "each signal once";

  // Forgets what the successful read announced, so the count below belongs to the refused read
  // alone.
  subscriber.Clear();
  // A division of 0 has no length: the read is refused after its song was made.
  ASSERT_FALSE(Succeeded(Load(SmfBytes(1, {TrackChunk({NoteEvents(0, 60)})}, 0))));
  EXPECT_EQ(subscriber.Count(), 0u);
}

TEST_F(MidiFileReaderTest, ProgramPressureAndPitchWheelFollowTheirFilterFlags) {
  const MidiBytes track =
      TrackChunk({{0x00, 0xC0, 0x05}, {0x00, 0xC0, 0x06}, NoteEvents(0, 60), {0x00, 0xD0, 0x40},
                  Message(0, 0xE0, 0x01, 0x40), Message(0, 0xA0, 60, 3), {0x00, 0xF0, 0x01, 0xF7}});
  const LoadResult all = Load(SmfBytes(1, {track}));
  ASSERT_TRUE(Succeeded(all));
  const std::shared_ptr<ISong> song = SongOf(all);
  // Of two program changes before the first note, the first gives the patch of the track. The
  // second does not replace it but is carried by the notes that follow, so the note has patch 6 on
  // a track of patch 5.
  EXPECT_EQ(song->GetTracks().at(0)->GetPatch(), 5);
  ASSERT_EQ(ObjectsOf<qv::Note>(song->GetNoteList()).size(), 1u);
  EXPECT_EQ(ObjectsOf<qv::Note>(song->GetNoteList())[0]->GetPatch(), 6);
  ASSERT_EQ(ObjectsOf<PitchWheel>(song->GetNoteList()).size(), 1u);
  EXPECT_EQ(ObjectsOf<PitchWheel>(song->GetNoteList())[0]->GetData(), (EventImpl::Data{0x01, 0x40}));
  ASSERT_EQ(ObjectsOf<SysEx>(song->GetNoteList()).size(), 1u);
  // The data holds neither the 0xF0 status nor the length byte, but it does keep the closing 0xF7.
  EXPECT_EQ(ObjectsOf<SysEx>(song->GetNoteList())[0]->GetData(), (EventImpl::Data{0xF7}));
  EXPECT_EQ(Count(all, "ChannelPressure"), 1u);
  EXPECT_EQ(Count(all, "PitchWheel"), 1u);
  EXPECT_EQ(Count(all, "AfterTouch"), 1u);
  EXPECT_EQ(Count(all, "SysEx"), 1u);
  EXPECT_EQ(Count(all, "Note"), 1u);

  // Tracks and staves chosen, notes only.
  Filter::Flags flags;
  flags.set(2).set(3).set(25);
  const Filter notesOnly(flags, Filter::ControlChanges{});
  const LoadResult filtered = Load(SmfBytes(1, {track}), &notesOnly);
  ASSERT_TRUE(Succeeded(filtered));
  // The filter leaves program changes out, so the patch of the track stays 0 although the same
  // bytes gave 5 above.
  EXPECT_EQ(SongOf(filtered)->GetTracks().at(0)->GetPatch(), 0);
  EXPECT_EQ(Count(filtered, "Note"), 1u);
  // The counts are unsigned, so the sum is 0 only when each of the three is 0.
  EXPECT_EQ(Count(filtered, "ChannelPressure") + Count(filtered, "PitchWheel") + Count(filtered, "SysEx"), 0u);
}

// Each kind of text has its own pitch: lyrics 25, markers 19 and cue points 13. The marker is
// built with an explicit length of 6 so that its zero byte and the x behind it reach the file; the
// text read back ends at the zero.
TEST_F(MidiFileReaderTest, LyricsMarkersAndCuePointsBecomeTextObjectsAtTheirPitches) {
  const LoadResult result = Load(SmfBytes(
      1, {TrackChunk({NoteEvents(0, 60), MetaText(0x05, "la"), MetaText(0x06, std::string("mark\0x", 6)),
                      MetaText(0x07, "cue"), MetaText(0x05, "lo"), MetaText(0x01, "words"),
                      {0x00, 0xF0, 0x02, 0x7E, 0xF7}})}));
  ASSERT_TRUE(Succeeded(result));
  std::vector<std::pair<NotePitch, std::string>> texts;
  for (const auto& lyric : ObjectsOf<Lyric>(SongOf(result)->GetNoteList())) {
    texts.emplace_back(lyric->GetPitch(), lyric->GetText());
  }
  // Puts higher pitches first and, within one pitch, later text first, which is why lo stands
  // before la. The check therefore does not depend on the order of the note list.
  std::sort(texts.begin(), texts.end(), std::greater<>());
  EXPECT_EQ(texts, (std::vector<std::pair<NotePitch, std::string>>{{25, "lo"}, {25, "la"}, {19, "mark"}, {13, "cue"}}));
  // Two lyrics, one marker and one cue point. The plain text event makes no object and is not
  // counted here, though the summary line below does mention it.
  EXPECT_EQ(Count(result, "Text"), 4u);

  // A line per event only at debug level (a sung piece has one per
  // syllable); the import says what it read in one line.
  for (const char* line : {"Lyric = la", "Lyric = lo", "Marker = mark", "Cue Point = cue",
                           "Sysex event 0xF0 length 2"}) {
    SCOPED_TRACE(line);
    const auto records = m_log.Find(line);
    // Exactly one record, so an event logged twice, or again at another level, fails here.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Level::debug);
  }
  const auto summary = m_log.Find(Level::info, "MIDI read: song.mid: ");
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0].message,
            "MIDI read: song.mid: 2 lyric(s), 1 marker(s), 1 cue point(s), 1 text event(s), 1 system-exclusive "
            "event(s)");

  // A file without such events has no summary.
  m_log.Clear();
  ASSERT_TRUE(Succeeded(Load(SmfBytes(1, {TrackChunk({NoteEvents(0, 60)})}))));
  EXPECT_TRUE(m_log.Find("lyric(s)").empty());
}

TEST_F(MidiFileReaderTest, UnknownMetaEventsAreReportedAndReadingGoesOn) {
  // The two data bytes of the unknown event must be skipped by its length; read as events, they
  // would spoil the note that follows.
  const LoadResult result = Load(SmfBytes(1, {TrackChunk({Meta(0x33, {1, 2}), NoteEvents(0, 60)})}));
  ASSERT_TRUE(Succeeded(result));
  EXPECT_EQ(Count(result, "Note"), 1u);
  EXPECT_TRUE(m_log.Contains(Level::err, "Error loading song.mid (1) unknown meta event 0x33"));
}

TEST_F(MidiFileReaderTest, AFileThatCannotBeOpenedIsReportedAndShownOnlyWithShowError) {
  TempFolder folder;
  MidiFileReader reader(&m_context, "Quillotone Solivane 5");
  const LoadResult result = reader.LoadFile(folder.Path() / "song.mid", 0, 0, false, nullptr);
  EXPECT_FALSE(Succeeded(result));
  EXPECT_EQ(SongOf(result), nullptr);
  EXPECT_TRUE(m_log.Contains(Level::err, "Unable to open file"));
  // A file that is not there is no file of another kind.
  EXPECT_FALSE(m_log.Contains(Level::err, "not a MIDI file"));

  // With this setting on, the same kind of failure is also shown in a message box, once.
  Set("Debug.ShowError", true);
  ScriptedMessageBox box({0});
  // These 14 bytes are long enough for a header chunk, so it is the wrong type at the start that
  // refuses them, not the size.
  const std::vector<std::uint8_t> notMidi = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(Succeeded(Load(notMidi)));
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, "Error loading song.mid Unable to open file: not a MIDI file");
  EXPECT_EQ(box.Calls()[0].caption, "Quillotone Solivane 5");
}

// The setting is compared with note steps, not MIDI keys. Key 30 is step 17 and lies below the
// limit of 30, so it is dropped, while key 60 is step 35 and stays. Were the limit taken as a key,
// both notes would be kept.
TEST_F(MidiFileReaderTest, LoadingSetsThePitchLimitsFromTheSettings) {
  // Limits are note steps: MIDI 30 is step 17, middle C step 35.
  m_context.config->SetInt("Limits.LowestPitch", 30);
  const LoadResult result = Load(SmfBytes(1, {TrackChunk({NoteEvents(0, 30), NoteEvents(0, 60)})}));
  ASSERT_TRUE(Succeeded(result));
  // The limits are globals outside the song, so they are read directly here. The upper one is not
  // set by this test and must still come out as 180.
  EXPECT_EQ(LowestPitchLimit.load(), 30);
  EXPECT_EQ(HighestPitchLimit.load(), 180);
  EXPECT_EQ(NotePitches(*SongOf(result)), (std::vector<NotePitch>{35}));
}

// Hand-made damage: each file either opens with a sensible song or is
// refused with a logged reason; none may crash or hang.
TEST_F(MidiFileReaderTest, MalformedFilesOpenSensiblyOrAreRefused) {
  const MidiBytes note = TrackChunk({NoteEvents(0, 60)});
  struct Case {
    const char* name;
    MidiBytes bytes;
    bool succeeds;
    const char* logged;
  };
  // A division with the top bit set counts time in frames: 0xE728 is -25 frames a second and 40
  // ticks a frame, which has no crotchet to scale by. The system-exclusive and meta events declare
  // 127 bytes where only one or two follow. In the endless delta time each byte has its
  // continuation bit set. Each huge delta time is 0xFFFFFFFF, so two of them add up to more than
  // 32 bits hold.
  const std::vector<Case> cases = {
      {"empty input", {}, false, "Unable to open file: not a MIDI file"},
      {"a header cut short", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, false, "song.mid Unable to open file"},
      {"garbage", AsBytes("this is not a MIDI file at all"), false, "Unable to open file: not a MIDI file"},
      {"an SMPTE division", SmfBytes(1, {note}, 0xE728), false, "has division 0xE728"},
      {"a division of 0", SmfBytes(1, {note}, 0), false, "has division 0x0"},
      {"a system-exclusive event longer than its chunk",
       SmfBytes(1, {MidiChunk("MTrk", Concat({NoteEvents(0, 60), {0x00, 0xF0, 0x7F, 0x01, 0x02}}))}), true, ""},
      {"a meta event longer than its chunk",
       SmfBytes(1, {MidiChunk("MTrk", Concat({NoteEvents(0, 60), {0x00, 0xFF, 0x01, 0x7F, 'a'}}))}), true, ""},
      // Its missing velocity counts as 0: a note-off that ends nothing.
      {"a note cut in the middle", SmfBytes(1, {MidiChunk("MTrk", {0x00, 0x90, 0x3C})}), true,
       "1 note-off(s) without a sounding note ignored"},
      {"a note never ended", SmfBytes(1, {MidiChunk("MTrk", {0x00, 0x90, 0x3C, 0x40})}), true,
       "1 unterminated notes found Pending MyList"},
      {"a delta time that never ends", SmfBytes(1, {MidiChunk("MTrk", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80})}), true,
       ""},
      {"huge delta times",
       SmfBytes(1, {TrackChunk({{0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100}, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x90,
                                                                             60, 0}})}),
       true, ""},
      {"data bytes with the top bit set", SmfBytes(1, {TrackChunk({{0x00, 0x90, 0xFF, 0xFF}, {0x00, 0xB0, 0xC8, 0x01},
                                                                  {0x00, 0x90, 0xFF, 0x00}, NoteEvents(0, 60)})}),
       true, ""},
      {"system common bytes in place of status", SmfBytes(1, {TrackChunk({{0x00, 0xF2, 0x00, 0xF8}, NoteEvents(0, 60)})}),
       true, ""},
      {"a key signature of 100 sharps", SmfBytes(1, {TrackChunk({Meta(0x59, {100, 7}), NoteEvents(0, 60)})}), true,
       ""},
      {"a chunk of another type takes a track's place", SmfBytes(1, {MidiChunk("XXXX", {0x00, 0xFF, 0x2F, 0x00})}),
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_log.Clear();
    const LoadResult result = Load(c.bytes);
    EXPECT_EQ(Succeeded(result), c.succeeds);
    // A refused file must not hand back a half-built song, and an accepted one must never come
    // with a null pointer.
    EXPECT_EQ(SongOf(result) != nullptr, c.succeeds);
    // An empty text marks a case where only the outcome is checked, as no particular log line is
    // expected.
    if (std::string(c.logged).size() != 0) {
      EXPECT_FALSE(m_log.Find(c.logged).empty());
    }
  }
}

}  // namespace
}  // namespace qv::test
