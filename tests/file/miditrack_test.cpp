/*
 * Checks MidiTrack in both directions against literal byte sequences. The reading tests wrap a
 * track's bytes in a one-track file, pull events out until the track ends and compare them with
 * the expected ones. The writing tests turn a list of operations into a chunk on disk and compare
 * its bytes, length field included. Reader and writer differ on running status: a meta or
 * system-exclusive event leaves it alone when reading, but makes the writer put the next status
 * byte out in full.
 */
#include "file/miditrack.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file/midifile.h"
#include "file/midinumbers.h"
#include "tests/file/midi_test_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using qv::MidiTrack;
using qv::test::Concat;
using qv::test::MidiBytes;
using qv::test::MidiChunk;
using qv::test::MidiHeader;

constexpr std::uint8_t kNone = 0;
constexpr std::uint8_t kChannel = MidiTrack::kChannelMessage;
constexpr std::uint8_t kSysEx = MidiTrack::kSysEx;
constexpr std::uint8_t kMeta = MidiTrack::kMeta;

// The outputs of one ReadEvent call. For a meta event, status holds the meta type; for a
// system-exclusive event it holds 0xF0 or 0xF7. The data is a copy, so events can be collected and
// compared after later reads.
struct Event {
  std::uint8_t kind = 0;
  std::uint32_t delta = 0;
  std::uint8_t status = 0;
  MidiBytes data;
  int result = 0;

  bool operator==(const Event&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. The int casts keep
// bytes from printing as characters, and std::dec is needed because std::hex stays set on the
// stream.
void PrintTo(const Event& e, std::ostream* out) {
  *out << "{kind 0x" << std::hex << int{e.kind} << " delta 0x" << e.delta << " status 0x" << int{e.status}
       << " data";
  for (std::uint8_t byte : e.data) {
    *out << ' ' << int{byte};
  }
  *out << " result " << std::dec << e.result << '}';
}

// Encodes seven bits a byte, high bits first, with the top bit set on all but the last byte.
// 70,000 is 4 * 16,384 + 34 * 128 + 112, which gives 84 A2 70.
MidiBytes VarLen(std::uint32_t value) {
  std::uint8_t out[qv::kMaxVarLenBytes];
  return MidiBytes(out, qv::WriteVarLen(out, value));
}

class MidiTrackTest : public qv::test::TempFolderTest {
 protected:
  // Opens a one-track file whose track chunk holds the given data.
  void OpenTrack(const MidiBytes& data) {
    // The case loops call this repeatedly. Replacing the track first destroys the old one while
    // its file still exists; the member order below does the same at teardown.
    m_track = std::make_unique<MidiTrack>();
    m_file = std::make_unique<qv::MidiFile>();
    const auto path = m_temp.WriteFile("track.mid", qv::test::AsText(Concat({MidiHeader(0, 1, 96), MidiChunk("MTrk", data)})));
    ASSERT_EQ(m_file->Open(path), 1);
    ASSERT_EQ(m_track->Open(*m_file, 0), 1);
  }

  Event Next() {
    Event event;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    event.result = m_track->ReadEvent(event.kind, event.delta, event.status, data, length);
    // With no data the pointer may still be null, so it is used only when there are bytes to copy.
    if (length != 0) {
      event.data.assign(data, data + length);
    }
    return event;
  }

  // Every event up to the end, then one more call that must find nothing.
  std::vector<Event> ReadAll() {
    std::vector<Event> events;
    // IsEnd turns true only once a read goes past the last byte, so after a final whole event the
    // loop runs again and gets kNone, which is left out. The limit of 1000 stops a reader that
    // never reports its end.
    while (!m_track->IsEnd() && events.size() < 1000) {
      Event event = Next();
      if (event.kind != kNone) {
        events.push_back(std::move(event));
      }
    }
    const Event after = Next();
    EXPECT_EQ(after.kind, kNone) << "an event after the end";
    EXPECT_EQ(after.result, 1);
    return events;
  }

  std::unique_ptr<qv::MidiFile> m_file;
  std::unique_ptr<MidiTrack> m_track;
};

TEST_F(MidiTrackTest, VariableLengthNumbersAreReadWhole) {
  struct Case {
    MidiBytes bytes;
    std::uint32_t value;
    bool ended;
  };
  // Each byte shifts the value left by seven bits and adds its own seven: 81 00 is 1 * 128 + 0. In
  // the six-byte case the leading 1 is shifted by 35 bits and falls out of the 32, leaving the
  // final 1. In the cut case 81 80 has given 0x80, and the missing byte counts as 0, which makes
  // 0x4000.
  const std::vector<Case> cases = {
      {{0x00}, 0, false},
      {{0x7F}, 127, false},
      {{0x81, 0x00}, 128, false},
      {{0x81, 0x80, 0x80, 0x00}, 0x200000, false},
      {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFFF, false},
      {{0x81, 0x80, 0x80, 0x80, 0x80, 0x01}, 1, false},  // any length; the low 32 bits are kept
      {{0x81, 0x80}, 0x4000, true},                      // cut: the bits so far, shifted once more
      {{}, 0, true},
  };
  for (const Case& c : cases) {
    OpenTrack(c.bytes);
    EXPECT_EQ(m_track->ReadVarLen(), c.value) << ::testing::PrintToString(c.bytes);
    // Reading the chunk's last byte does not end the track; asking for one more does. That is why
    // {0x00} is not ended and {} is.
    EXPECT_EQ(m_track->IsEnd(), c.ended) << ::testing::PrintToString(c.bytes);
  }
}

TEST_F(MidiTrackTest, RunningStatusCarriesChannelMessagesWithoutTheirStatusByte) {
  struct Case {
    const char* name;
    MidiBytes track;
    std::vector<Event> events;
  };
  // After the delta time, a byte below 0x80 is data for the running status; a higher one is a
  // status itself. 0xC5 takes one data byte where 0x90 takes two, so the count must change with
  // the status. In the last case 83 00 is 3 * 128 = 0x180, and the message after the escape still
  // uses the initial 0x90.
  const std::vector<Case> cases = {
      {"a track starts with the running status 0x90",
       {0x00, 0x3C, 0x40},
       {{kChannel, 0, 0x90, {0x3C, 0x40}, 0}}},
      {"a status byte becomes the running status with its own data count",
       {0x00, 0xC5, 0x07, 0x10, 0x08},
       {{kChannel, 0, 0xC5, {0x07}, 0}, {kChannel, 0x10, 0xC5, {0x08}, 0}}},
      {"a meta event leaves the running status alone",
       {0x00, 0xB0, 0x07, 0x64, 0x00, 0xFF, 0x01, 0x01, 0x41, 0x00, 0x07, 0x50},
       {{kChannel, 0, 0xB0, {0x07, 0x64}, 0}, {kMeta, 0, 0x01, {0x41}, 0}, {kChannel, 0, 0xB0, {0x07, 0x50}, 0}}},
      {"a system-exclusive event leaves the running status alone",
       {0x00, 0xE0, 0x00, 0x40, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0x10, 0x40},
       {{kChannel, 0, 0xE0, {0x00, 0x40}, 0}, {kSysEx, 0, 0xF0, {0x7E, 0xF7}, 0}, {kChannel, 0, 0xE0, {0x10, 0x40}, 0}}},
      {"system bytes become the running status with no data bytes",
       {0x00, 0xF8, 0x00, 0xFE},
       {{kChannel, 0, 0xF8, {}, 0}, {kChannel, 0, 0xFE, {}, 0}}},
      {"an 0xF7 escape is a system-exclusive event",
       {0x00, 0xF7, 0x01, 0xF8, 0x83, 0x00, 0x3C, 0x00},
       {{kSysEx, 0, 0xF7, {0xF8}, 0}, {kChannel, 0x180, 0x90, {0x3C, 0x00}, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenTrack(c.track);
    EXPECT_EQ(ReadAll(), c.events);
  }
}

TEST_F(MidiTrackTest, AnEventCutByTheChunkEndIsReturnedAndEndsTheTrack) {
  struct Case {
    const char* name;
    MidiBytes track;
    std::vector<Event> events;
  };
  // Result 1 marks the event that ended the track. A cut channel message keeps its full data
  // count, with 0 for the missing bytes, while meta and system-exclusive data shrinks to what is
  // there. A lone 0x81 as delta becomes 1 * 128 = 0x80, followed by an empty 0x90 message. A
  // length of 0xFFFFFFFF must be limited without overflowing when added to a position.
  const std::vector<Case> cases = {
      {"a channel message cut short", {0x00, 0x90, 0x3C}, {{kChannel, 0, 0x90, {0x3C, 0x00}, 1}}},
      {"a delta time cut short",
       {0x00, 0x90, 0x3C, 0x40, 0x81},
       {{kChannel, 0, 0x90, {0x3C, 0x40}, 0}, {kChannel, 0x80, 0x90, {0x00, 0x00}, 1}}},
      {"a system-exclusive event longer than the chunk",
       {0x00, 0xF0, 0x10, 0x01, 0x02, 0x03},
       {{kSysEx, 0, 0xF0, {0x01, 0x02, 0x03}, 1}}},
      {"a meta length cut short", {0x00, 0xFF, 0x03, 0x85}, {{kMeta, 0, 0x03, {}, 1}}},
      {"a meta event without its type", {0x00, 0xFF}, {{kMeta, 0, 0x00, {}, 1}}},
      {"a meta length near 4 GiB",
       {0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x41},
       {{kMeta, 0, 0x01, {0x41}, 1}}},
      {"the end of track ends it with bytes left",
       {0x00, 0xFF, 0x2F, 0x00, 0x00, 0x90, 0x3C, 0x40},
       {{kMeta, 0, 0x2F, {}, 1}}},
      {"an empty chunk", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenTrack(c.track);
    EXPECT_EQ(ReadAll(), c.events);
  }
}

// A length past 65,535 must not be taken modulo 65,536: the rest of the event
// would then be decoded as events.
TEST_F(MidiTrackTest, MetaAndSystemExclusiveEventsLongerThan65535BytesKeepTheirLength) {
  const MidiBytes text(70000, 'a');
  // 65,536 % 65,536 is 0, so a 16-bit length would leave the whole dump to be decoded as events;
  // its bytes are 0x90 to make that show.
  const MidiBytes dump(65536, 0x90);
  const MidiBytes track = Concat({{0x00, 0xFF, 0x01}, VarLen(70000), text,  // 70,000 % 65,536 = 4,464
                                  {0x00, 0xF0}, VarLen(65536), dump,
                                  {0x00, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}});
  OpenTrack(track);
  const std::vector<Event> events = ReadAll();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], (Event{kMeta, 0, 0x01, text, 0}));
  EXPECT_EQ(events[1], (Event{kSysEx, 0, 0xF0, dump, 0}));
  EXPECT_EQ(events[2], (Event{kChannel, 0, 0x80, {0x3C, 0x00}, 0}));
  EXPECT_EQ(events[3], (Event{kMeta, 0, 0x2F, {}, 1}));
}

TEST_F(MidiTrackTest, RewindStartsOverWithAFreshRunningStatus) {
  // The first message relies on the initial 0x90, and 0xC0 then replaces it. If Rewind kept 0xC0,
  // the second pass would read 3C as a one-byte message. Rewind must also clear the end set by the
  // 2F event, which two more bytes follow.
  OpenTrack({0x00, 0x3C, 0x40, 0x00, 0xC0, 0x05, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0x01});
  const std::vector<Event> first = ReadAll();
  ASSERT_EQ(first.size(), 3u);
  m_track->Rewind();
  EXPECT_FALSE(m_track->IsEnd());
  EXPECT_EQ(ReadAll(), first);
}

TEST_F(MidiTrackTest, ATrackThatWasNeverOpenedReadsNothing) {
  MidiTrack track;
  // The outputs start with junk values to show that ReadEvent sets kind and length even when it
  // has nothing to read.
  std::uint8_t kind = 0x80;
  std::uint32_t delta = 9;
  std::uint8_t status = 0x90;
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 9;
  EXPECT_EQ(track.ReadEvent(kind, delta, status, data, length), 1);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(data, nullptr);
  track.Rewind();
  EXPECT_EQ(track.ReadByte(), 0);
  EXPECT_TRUE(track.IsEnd());
}

class MidiTrackWriteTest : public qv::test::TempFolderTest {
 protected:
  struct Op {
    enum Kind { kChannelOp, kMetaOp, kSysExOp } kind;
    // The meta type or the system-exclusive status; channel messages leave it 0 because their
    // status, if given, is the first of the bytes. It is 16 bits wide so that a case can pass a
    // type such as 0x0151.
    std::uint16_t statusOrType;
    std::uint32_t delta;
    MidiBytes bytes;
  };

  static Op Channel(std::uint32_t delta, MidiBytes bytes) { return {Op::kChannelOp, 0, delta, std::move(bytes)}; }
  static Op Meta(std::uint16_t type, std::uint32_t delta, MidiBytes data) {
    return {Op::kMetaOp, type, delta, std::move(data)};
  }
  static Op SysEx(std::uint16_t status, std::uint32_t delta, MidiBytes data) {
    return {Op::kSysExOp, status, delta, std::move(data)};
  }

  // Writes one track chunk of the ops and returns the chunk as written.
  MidiBytes WriteChunk(const std::vector<Op>& ops, bool endWrite = true) {
    const auto path = m_temp / "written.mid";
    {
      qv::MidiFile file;
      EXPECT_EQ(file.Create(path, 1, 1, 96), 1);
      {
        // This scope destroys the track before the file is closed. With endWrite false the
        // destructor is what fills in the chunk length, so the file must still be open then.
        MidiTrack track;
        EXPECT_EQ(track.BeginWrite(file), 8);
        for (const Op& op : ops) {
          const auto size = static_cast<std::uint32_t>(op.bytes.size());
          switch (op.kind) {
            case Op::kChannelOp:
              EXPECT_GT(track.WriteChannelMessage(op.delta, op.bytes.data(), static_cast<std::uint16_t>(size)), 0);
              break;
            case Op::kMetaOp:
              EXPECT_GT(track.WriteMetaEvent(op.statusOrType, op.delta, op.bytes.data(), size), 0);
              break;
            case Op::kSysExOp:
              // This writer returns the length of the data alone, so an empty event gives 0 and
              // the greater-than-zero check of the other two would not fit.
              EXPECT_EQ(track.WriteSysExEvent(op.statusOrType, op.delta, op.bytes.data(), size),
                        static_cast<int>(size));
              break;
          }
        }
        if (endWrite) {
          EXPECT_EQ(track.EndWrite(), 1);
        }
      }
      EXPECT_EQ(file.Close(), 1);
    }
    // The first 14 bytes are the file header: a four-byte tag, a four-byte length and six bytes of
    // fields. What is left is the track chunk.
    const MidiBytes all = qv::test::AsBytes(qv::test::TempFolder::ReadFile(path));
    EXPECT_GE(all.size(), 14u);
    return all.size() >= 14 ? MidiBytes(all.begin() + 14, all.end()) : MidiBytes{};
  }
};

TEST_F(MidiTrackWriteTest, RunningStatusLeavesOutRepeatedStatusBytesUntilAMetaOrSystemExclusiveEvent) {
  struct Case {
    const char* name;
    std::vector<Op> ops;
    MidiBytes data;
  };
  // The writer drops a status byte equal to the running one, and a meta or system-exclusive event
  // clears the running status, so 0x90 appears again after it. In the 0xF7 case the delta 0x81 is
  // 129, written as 81 01.
  const std::vector<Case> cases = {
      {"no events", {}, {}},
      {"the same status twice",
       {Channel(0, {0x90, 0x3C, 0x40}), Channel(0x10, {0x90, 0x3C, 0x00})},
       {0x00, 0x90, 0x3C, 0x40, 0x10, 0x3C, 0x00}},
      {"a meta event in between",
       {Channel(0, {0x90, 0x3C, 0x40}), Meta(0x01, 0, {'a'}), Channel(0, {0x90, 0x3E, 0x40})},
       {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 'a', 0x00, 0x90, 0x3E, 0x40}},
      {"a system-exclusive event in between",
       {Channel(0, {0x90, 0x3C, 0x40}), SysEx(0xF0, 0, {0x7E, 0xF7}), Channel(0, {0x90, 0x3E, 0x40})},
       {0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0x90, 0x3E, 0x40}},
      {"a first message without status takes 0x90",
       {Channel(0, {0x3C, 0x40})},
       {0x00, 0x90, 0x3C, 0x40}},
      {"a first message without status after a meta event takes 0x90",
       {Meta(0x03, 0, {}), Channel(0, {0x3C, 0x40})},
       {0x00, 0xFF, 0x03, 0x00, 0x00, 0x90, 0x3C, 0x40}},
      {"a new status is written and becomes the running status",
       {Channel(0, {0x90, 0x3C, 0x40}), Channel(0, {0x80, 0x3C, 0x00}), Channel(0, {0x80, 0x3E, 0x00})},
       {0x00, 0x90, 0x3C, 0x40, 0x00, 0x80, 0x3C, 0x00, 0x00, 0x3E, 0x00}},
      {"0xF7 is kept and any other status is written as 0xF0",
       {SysEx(0xF7, 0x81, {0x01}), SysEx(0x12, 0, {})},
       {0x81, 0x01, 0xF7, 0x01, 0x01, 0x00, 0xF0, 0x00}},
      {"the meta type's low byte", {Meta(0x0151, 0, {0x07, 0xA1, 0x20})}, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteChunk(c.ops), MidiChunk("MTrk", c.data));
  }
}

TEST_F(MidiTrackWriteTest, ATrackDestroyedWithoutEndWritePatchesItsLength) {
  const MidiBytes data = {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
  // MidiChunk puts the data's length, 8, into the expected chunk, so this fails if the length
  // field is not filled in.
  EXPECT_EQ(WriteChunk({Channel(0, {0x90, 0x3C, 0x40}), Meta(0x2F, 0, {})}, false), MidiChunk("MTrk", data));
}

TEST_F(MidiTrackWriteTest, EventWritersReturnTheBytesTheyWrote) {
  qv::MidiFile file;
  ASSERT_EQ(file.Create(m_temp / "counts.mid", 1, 1, 96), 1);
  MidiTrack unopened;
  const std::uint8_t note[] = {0x90, 0x3C, 0x40};
  const std::uint8_t text[] = {'a', 'b'};
  EXPECT_EQ(unopened.WriteChannelMessage(0, note, 3), 0);
  EXPECT_EQ(unopened.WriteMetaEvent(1, 0, text, 2), 0);
  EXPECT_EQ(unopened.WriteSysExEvent(0xF0, 0, text, 2), 0);

  MidiTrack track;
  ASSERT_EQ(track.BeginWrite(file), 8);
  // A second BeginWrite on a track that is already writing is refused, and the counts below show
  // that writing goes on undisturbed.
  EXPECT_EQ(track.BeginWrite(file), -1);
  EXPECT_EQ(track.WriteChannelMessage(200, note, 3), 5);  // 81 48 90 3C 40
  EXPECT_EQ(track.WriteChannelMessage(0, note, 3), 3);    // 00 3C 40
  EXPECT_EQ(track.WriteMetaEvent(1, 0, text, 2), 6);      // 00 FF 01 02 a b
  EXPECT_EQ(track.WriteSysExEvent(0xF0, 0, text, 2), 2);  // the data's length
  EXPECT_EQ(track.EndWrite(), 1);
  EXPECT_EQ(file.Close(), 1);
}

// Titles, copyrights and lyrics of any length are written whole, and read
// back whole with what follows them.
TEST_F(MidiTrackWriteTest, LongMetaTextsAreWrittenWhole) {
  MidiBytes title(5000, 't');
  // The odd last byte here and the odd first byte of the lyric make a text that is cut short or
  // shifted differ from the expected one.
  title.back() = 'T';
  MidiBytes lyric(70000, 'l');
  lyric.front() = 'L';
  const MidiBytes chunk =
      WriteChunk({Meta(0x03, 0, title), Meta(0x05, 7, lyric), Channel(1, {0x90, 0x3C, 0x40}), Meta(0x2F, 0, {})});
  // The lyric's length is spelled out as 84 A2 70 instead of coming from VarLen, so one long
  // length is checked independently of WriteVarLen.
  const MidiBytes expected = MidiChunk(
      "MTrk", Concat({{0x00, 0xFF, 0x03}, VarLen(5000), title, {0x07, 0xFF, 0x05, 0x84, 0xA2, 0x70}, lyric,
                      {0x01, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}}));
  ASSERT_EQ(chunk.size(), expected.size());
  EXPECT_TRUE(chunk == expected);

  qv::MidiFile file;
  ASSERT_EQ(file.OpenBytes(Concat({MidiHeader(1, 1, 96), chunk})), 1);
  MidiTrack track;
  ASSERT_EQ(track.Open(file, 0), 1);
  std::uint8_t kind = 0;
  std::uint32_t delta = 0;
  std::uint8_t status = 0;
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
  track.ReadEvent(kind, delta, status, data, length);
  EXPECT_EQ(MidiBytes(data, data + length), title);
  track.ReadEvent(kind, delta, status, data, length);
  EXPECT_EQ(status, 0x05);
  EXPECT_EQ(MidiBytes(data, data + length), lyric);
  EXPECT_EQ(track.ReadEvent(kind, delta, status, data, length), 0);
  EXPECT_EQ(status, 0x90);
  EXPECT_EQ(MidiBytes(data, data + length), (MidiBytes{0x3C, 0x40}));
  EXPECT_EQ(track.ReadEvent(kind, delta, status, data, length), 1);
  EXPECT_EQ(status, 0x2F);
}

}  // namespace
