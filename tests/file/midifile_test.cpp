/*
 * Checks MidiFile and MidiTrack at the byte level, in both directions. For reading, hand-built
 * bytes go to a temporary folder, the file is opened, its chunks are counted and MidiTrack reads
 * events from one chunk at a time. For writing, the order is Create, then BeginWrite, the events
 * and EndWrite for each chunk, then Close, after which the result is compared or read back. Open
 * and Create answer 1 for success, 0 for failure and -1 when the object already holds an open
 * file.
 */
#include "file/midifile.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file/midinumbers.h"
#include "file/miditrack.h"
#include "tests/file/midi_test_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using qv::test::Concat;
using qv::test::MidiBytes;
using qv::test::MidiChunk;
using qv::test::MidiHeader;

class MidiFileTest : public qv::test::TempFolderTest {
 protected:
  // Two files in one test need different names, or both paths would mean the same file.
  std::filesystem::path Write(const MidiBytes& bytes, std::string_view name = "song.mid") const {
    return m_temp.WriteFile(name, qv::test::AsText(bytes));
  }
};

// The header promises three tracks and none follows. The promised number is still reported, while
// the chunk count is 0 and both chunk pointers are null, so callers must check for null before
// reading.
TEST_F(MidiFileTest, AFileOfOnlyTheHeaderChunkOpensWithNoChunks) {
  qv::MidiFile file;
  ASSERT_EQ(file.Open(Write(MidiHeader(1, 3, 480))), 1);
  EXPECT_EQ(file.GetFormat(), 1);
  EXPECT_EQ(file.GetTrackCount(), 3);
  EXPECT_EQ(file.GetDivision(), 480);
  EXPECT_EQ(file.CountTrackChunks(), 0);
  EXPECT_EQ(file.GetTrackChunk(0), nullptr);
  EXPECT_EQ(file.GetDataEnd(), nullptr);
  qv::MidiTrack track;
  EXPECT_EQ(track.Open(file, 0), 0);
  EXPECT_EQ(file.Close(), 1);
}

TEST_F(MidiFileTest, OpenRefusesWhatIsNotAWholeHeaderChunk) {
  struct Case {
    const char* name;
    MidiBytes bytes;
  };
  // One byte less than the 14 a header chunk takes.
  MidiBytes thirteen = MidiHeader(0, 1, 96);
  thirteen.pop_back();
  MidiBytes foreign = MidiHeader(0, 1, 96);
  foreign[3] = 'D';
  const std::vector<Case> cases = {
      {"empty", {}},
      {"thirteen bytes", thirteen},
      {"MThD", Concat({foreign, MidiChunk("MTrk", {0x00, 0xFF, 0x2F, 0x00})})},
  };
  for (const Case& c : cases) {
    qv::MidiFile file;
    // The same object is used for OpenBytes below, so a refused Open must leave it closed;
    // otherwise the second call would answer -1 instead of 0.
    EXPECT_EQ(file.Open(Write(c.bytes)), 0) << c.name;
    EXPECT_EQ(file.CountTrackChunks(), 0) << c.name;
    EXPECT_EQ(file.OpenBytes(c.bytes), 0) << c.name;
  }
  qv::MidiFile file;
  EXPECT_EQ(file.Open(m_temp / "missing.mid"), 0);
}

TEST_F(MidiFileTest, ASecondOpenOrCreateOnAnOpenFileReturnsMinusOneAndChangesNothing) {
  const auto path = Write(Concat({MidiHeader(1, 1, 96), MidiChunk("MTrk", {0x00, 0xFF, 0x2F, 0x00})}));
  // Its track count of 7 differs from the 1 of the open file, so a refused call that still
  // replaced the header would show in GetTrackCount.
  const auto other = Write(MidiHeader(0, 7, 120), "other.mid");
  qv::MidiFile file;
  ASSERT_EQ(file.Open(path), 1);
  EXPECT_EQ(file.Open(other), -1);
  EXPECT_EQ(file.Create(m_temp / "new.mid", 1, 1, 96), -1);
  EXPECT_EQ(file.OpenBytes(MidiHeader(0, 7, 120)), -1);
  EXPECT_EQ(file.GetTrackCount(), 1);
  EXPECT_EQ(file.CountTrackChunks(), 1);
  // Create has to refuse before it touches the disk; creating the file first would leave an empty
  // one behind or wipe an existing one.
  EXPECT_FALSE(std::filesystem::exists(m_temp / "new.mid"));
  EXPECT_EQ(file.Close(), 1);
  EXPECT_EQ(file.Close(), 1);  // closing a closed file is harmless
}

// The walk by chunk lengths, and what it makes of damaged and short files.
// The declared track count is only kept: comparing it with the chunks found
// is the reader's business.
TEST_F(MidiFileTest, ChunksAreWalkedByTheirLengthsAlone) {
  const MidiBytes track = MidiChunk("MTrk", {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
  const MidiBytes empty = MidiChunk("MTrk", {});
  struct Case {
    const char* name;
    MidiBytes file;
    std::uint16_t declared;
    int chunks;
  };
  // The case near 4 GiB has one data byte and an extra of 0xFFFFFFF8, so it declares 0xFFFFFFF9
  // bytes. Adding the 8 bytes of the chunk header in 32 bits would wrap to 1 and seem to fit, so
  // the walk must compare without overflow. In the last case a walk that believed the header
  // length would start at offset 16, in the middle of the chunk's type.
  const std::vector<Case> cases = {
      {"two whole chunks", Concat({MidiHeader(1, 2, 96), track, track}), 2, 2},
      {"third chunk declares 100 bytes more than the file holds",
       Concat({MidiHeader(1, 3, 96), track, track, MidiChunk("MTrk", {0x00, 0xFF, 0x2F, 0x00}, 100)}), 3, 2},
      {"declares more tracks than fit", Concat({MidiHeader(1, 3, 96), track, track}), 3, 2},
      {"declares 0 tracks", Concat({MidiHeader(1, 0, 96), track}), 0, 1},
      {"more chunks than declared", Concat({MidiHeader(1, 2, 96), track, track, track}), 2, 3},
      {"a short chunk: fewer than 8 bytes after the last one",
       Concat({MidiHeader(1, 2, 96), track, MidiBytes{'M', 'T', 'r', 'k', 0, 0, 0}}), 2, 1},
      {"a chunk header cut short", Concat({MidiHeader(1, 1, 96), MidiBytes{'M', 'T', 'r', 'k', 0}}), 1, 0},
      {"a length near 4 GiB does not wrap around",
       Concat({MidiHeader(1, 2, 96), track, MidiChunk("MTrk", {0x00}, 0xFFFFFFF8u)}), 2, 1},
      {"empty chunks count", Concat({MidiHeader(1, 2, 96), empty, empty}), 2, 2},
      {"a foreign chunk between two tracks counts",
       Concat({MidiHeader(1, 3, 96), track, MidiChunk("XFIH", {0x00, 0xC3, 0x05}), track}), 3, 3},
      {"a header length of 8 still starts the chunks at offset 14",
       Concat({MidiHeader(1, 1, 96, 8), track}), 1, 1},
  };
  for (const Case& c : cases) {
    qv::MidiFile file;
    ASSERT_EQ(file.Open(Write(c.file)), 1) << c.name;
    EXPECT_EQ(file.GetTrackCount(), c.declared) << c.name;
    EXPECT_EQ(file.CountTrackChunks(), c.chunks) << c.name;
    // Runs one index past the last chunk on purpose: that index must give a null chunk and a track
    // that does not open.
    for (int index = 0; index <= c.chunks; ++index) {
      const std::uint8_t* chunk = file.GetTrackChunk(static_cast<std::uint16_t>(index));
      qv::MidiTrack reader;
      if (index < c.chunks) {
        ASSERT_NE(chunk, nullptr) << c.name << " chunk " << index;
        // Only the first chunk is sure to be a track in these cases; a foreign one may come later.
        if (index == 0) {
          EXPECT_EQ(std::string(chunk, chunk + 4), "MTrk") << c.name;
        }
        // The type and length fields take 8 bytes and the length counts only what follows them, so
        // this sum is the chunk's end.
        EXPECT_LE(chunk + 8 + qv::ReadU32BE(chunk + 4), file.GetDataEnd()) << c.name;
        EXPECT_EQ(reader.Open(file, static_cast<std::uint16_t>(index)), 1) << c.name << " chunk " << index;
      } else {
        EXPECT_EQ(chunk, nullptr) << c.name << " chunk " << index;
        EXPECT_EQ(reader.Open(file, static_cast<std::uint16_t>(index)), 0) << c.name << " chunk " << index;
      }
    }
  }
}

// The type of a chunk is not looked at, so the bytes of XFIH decode as delta 5 and a program
// change on channel 3. The reported length counts the data bytes without the status byte: 1 here.
TEST_F(MidiFileTest, AForeignChunkIsReadAsATrack) {
  const MidiBytes bytes = Concat({MidiHeader(1, 3, 96), MidiChunk("MTrk", {0x00, 0xFF, 0x2F, 0x00}),
                                  MidiChunk("XFIH", {0x05, 0xC3, 0x07}), MidiChunk("MTrk", {})});
  qv::MidiFile file;
  ASSERT_EQ(file.Open(Write(bytes)), 1);
  qv::MidiTrack track;
  ASSERT_EQ(track.Open(file, 1), 1);
  std::uint8_t kind = 0;
  std::uint32_t delta = 0;
  std::uint8_t status = 0;
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
  EXPECT_EQ(track.ReadEvent(kind, delta, status, data, length), 0);
  EXPECT_EQ(kind, qv::MidiTrack::kChannelMessage);
  EXPECT_EQ(delta, 5u);
  EXPECT_EQ(status, 0xC3);
  ASSERT_EQ(length, 1u);
  EXPECT_EQ(data[0], 0x07);
  EXPECT_EQ(track.ReadEvent(kind, delta, status, data, length), 1);  // nothing left
  // A kind of 0 is what says that no event was delivered. The return value alone does not, as it
  // can also be 1 together with a real event.
  EXPECT_EQ(kind, 0);
}

TEST_F(MidiFileTest, OpenBytesReadsAsOpenReadsTheSameFile) {
  // The two trailing bytes are too few for a chunk header and must be passed over in the same way
  // by both ways of opening.
  const MidiBytes bytes = Concat({MidiHeader(0, 1, 192), MidiChunk("MTrk", {0x00, 0x90, 0x3C, 0x40}), MidiBytes{1, 2}});
  qv::MidiFile fromFile;
  qv::MidiFile fromBytes;
  ASSERT_EQ(fromFile.Open(Write(bytes)), 1);
  ASSERT_EQ(fromBytes.OpenBytes(bytes), 1);
  EXPECT_EQ(fromBytes.GetFormat(), 0);
  EXPECT_EQ(fromBytes.GetDivision(), 192);
  EXPECT_EQ(fromBytes.CountTrackChunks(), fromFile.CountTrackChunks());
  // Each object holds its own copy of the data, so distances are compared rather than addresses.
  EXPECT_EQ(fromBytes.GetDataEnd() - fromBytes.GetTrackChunk(0), fromFile.GetDataEnd() - fromFile.GetTrackChunk(0));
  EXPECT_EQ(fromBytes.Close(), 1);
  EXPECT_EQ(fromFile.Close(), 1);
}

TEST_F(MidiFileTest, CreateWritesTheHeaderChunk) {
  const auto path = m_temp / "out.mid";
  {
    qv::MidiFile file;
    ASSERT_EQ(file.Create(path, 0x0301, 0x0102, 0x01E0), 1);
    EXPECT_EQ(file.Close(), 1);
  }
  // The format's high byte is always written as 0.
  const MidiBytes expected = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0x01, 0x01, 0x02, 0x01, 0xE0};
  // The values have two different bytes each, so a swapped byte order cannot pass: 0x0102 tracks
  // must appear as 0x01, 0x02.
  EXPECT_EQ(qv::test::AsBytes(qv::test::TempFolder::ReadFile(path)), expected);

  qv::MidiFile file;
  EXPECT_EQ(file.Create(m_temp / "no such folder" / "out.mid", 1, 1, 96), 0);
  EXPECT_EQ(file.Close(), 1);  // never opened
}

// Names outside the ANSI code page must reach the file system whole.
TEST_F(MidiFileTest, ANonAsciiPathIsCreatedAndOpenedUnderItsOwnName) {
  const auto path = m_temp.Path() / std::filesystem::path(u8"S\u00F8rensen \u2013 \u65E5\u672C\u8A9E.mid");
  {
    qv::MidiFile file;
    ASSERT_EQ(file.Create(path, 1, 0, 96), 1);
    ASSERT_EQ(file.Close(), 1);
  }
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(m_temp.Path())) {
    names.push_back(entry.path().filename());
  }
  // Comparing the whole folder listing also catches a file created under a mangled name, which
  // opening by the same path might not reveal.
  EXPECT_EQ(names, std::vector<std::filesystem::path>{path.filename()});
  qv::MidiFile file;
  EXPECT_EQ(file.Open(path), 1);
  EXPECT_EQ(file.GetDivision(), 96);
}

TEST_F(MidiFileTest, AWrittenFileReadsBack) {
  const auto path = m_temp / "round.mid";
  {
    qv::MidiFile file;
    ASSERT_EQ(file.Create(path, 1, 2, 480), 1);
    for (int chunk = 0; chunk < 2; ++chunk) {
      qv::MidiTrack track;
      // The 8 is the size of the chunk header, type and length, written before any event.
      ASSERT_EQ(track.BeginWrite(file), 8);
      const std::uint8_t note[] = {0x91, static_cast<std::uint8_t>(60 + chunk), 0x50};
      // A delta of 10 fits in one byte, and three message bytes follow: 4 in all. The end-of-track
      // event below also takes 4: delta, 0xFF, type and a length of 0.
      EXPECT_EQ(track.WriteChannelMessage(10, note, 3), 4);
      EXPECT_EQ(track.WriteMetaEvent(0x2F, 0, nullptr, 0), 4);
      EXPECT_EQ(track.EndWrite(), 1);
    }
    ASSERT_EQ(file.Close(), 1);
  }
  qv::MidiFile file;
  ASSERT_EQ(file.Open(path), 1);
  EXPECT_EQ(file.GetFormat(), 1);
  EXPECT_EQ(file.GetTrackCount(), 2);
  EXPECT_EQ(file.GetDivision(), 480);
  ASSERT_EQ(file.CountTrackChunks(), 2);
  for (std::uint16_t chunk = 0; chunk < 2; ++chunk) {
    qv::MidiTrack track;
    ASSERT_EQ(track.Open(file, chunk), 1);
    std::uint8_t kind = 0;
    std::uint32_t delta = 0;
    std::uint8_t status = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    EXPECT_EQ(track.ReadEvent(kind, delta, status, data, length), 0);
    EXPECT_EQ(delta, 10u);
    EXPECT_EQ(status, 0x91);
    ASSERT_EQ(length, 2u);
    EXPECT_EQ(data[0], 60 + chunk);
    // The end-of-track event is delivered with its kind and status although the return value is
    // already 1, so a loop that stops on the return value must handle this last event first.
    EXPECT_EQ(track.ReadEvent(kind, delta, status, data, length), 1);
    EXPECT_EQ(kind, qv::MidiTrack::kMeta);
    EXPECT_EQ(status, 0x2F);
  }
}

#ifndef _WIN32
// A device that refuses every byte stands for a full disk: the failure shows
// only when the buffered bytes reach it, and Close reports it.
TEST_F(MidiFileTest, CloseReportsAWriteThatFailed) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  qv::MidiFile file;
  ASSERT_EQ(file.Create("/dev/full", 1, 1, 96), 1);
  qv::MidiTrack track;
  track.BeginWrite(file);
  // Far more than a stream normally buffers, so bytes reach the device, and are refused, before
  // Close is called.
  const std::vector<std::uint8_t> dump(100000, 0x11);
  track.WriteSysExEvent(0xF0, 0, dump.data(), static_cast<std::uint32_t>(dump.size()));
  const std::uint8_t note[] = {0x90, 0x3C, 0x40};
  EXPECT_EQ(track.WriteChannelMessage(0, note, 3), 0);  // the stream has failed by now
  track.EndWrite();
  EXPECT_EQ(file.Close(), 0);
}
#endif

}  // namespace
