// A MIDI file read, written and read again keeps its music: every note's
// key, start, length and channel, its program, and every tempo. Checked on
// small files that each show one way to lose it, and on every file of the
// corpus.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "file/midifile.h"
#include "file/midifilewriter.h"
#include "file/miditrack.h"
#include "qvcleancore/objects/tempo.h"
#include "tests/file/midi_sounding.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/support/temp_folder.h"

namespace qv::test {
namespace {

// The tempos of a song: tick and crotchets per minute.
std::vector<std::pair<Tick, int>> TemposOf(const ISong& song) {
  std::vector<std::pair<Tick, int>> tempos;
  for (const auto& entry : song.GetGlobalsList()) {
    if (const auto* tempo = dynamic_cast<const Tempo*>(entry.second.get())) {
      tempos.emplace_back(tempo->GetTick(), tempo->GetTempo());
    }
  }
  std::sort(tempos.begin(), tempos.end());
  return tempos;
}

class MidiRereadTest : public MidiReaderTest {
 protected:
  // The song written as a MIDI file, as bytes.
  MidiBytes Write(ISong& song) { return WrittenMidiBytes(&m_context, song, m_folder / "written.mid"); }

  // Reads the file at a crotchet of its own division (so no tick is rounded),
  // writes it and reads that back, then writes again. Expects the original,
  // the written file and the one written after the second read to sound
  // alike, and both reads to hold the same tempos.
  void ExpectRereadKeepsTheMusic(const MidiBytes& original) {
    m_context.crotchetDuration = MidiFileDivision(original);
    const LoadResult first = Load(original);
    ASSERT_TRUE(Succeeded(first));
    const MidiBytes written = Write(*SongOf(first));
    const LoadResult second = Load(written);
    ASSERT_TRUE(Succeeded(second));
    const MidiBytes rewritten = Write(*SongOf(second));

    const Music heard = Decode(original, kLowestKey);
    const Music once = Decode(written, kLowestKey);
    const Music twice = Decode(rewritten, kLowestKey);
    EXPECT_EQ(once.notes.size(), heard.notes.size());
    ExpectSameNotes(heard.notes, once.notes, "the original and the file written after one read");
    ExpectSameNotes(once.notes, twice.notes, "the files written after one read and after two");
    EXPECT_EQ(TemposOf(*SongOf(first)), TemposOf(*SongOf(second)));
    // Every tempo of the file, at the nearest whole crotchets per minute.
    std::vector<std::pair<Tick, int>> fileTempos;
    for (const auto& [tick, microseconds] : heard.tempos) {
      if (microseconds != 0) {
        fileTempos.emplace_back(static_cast<Tick>(tick), static_cast<int>((60000000u + microseconds / 2) / microseconds));
      }
    }
    std::sort(fileTempos.begin(), fileTempos.end());
    // A tempo event repeated at one tick is kept once per event.
    EXPECT_EQ(TemposOf(*SongOf(first)), fileTempos);
  }

  // MIDI key 17 (F) is the lowest whose step lies within the default pitch
  // limits (10 and up).
  static constexpr int kLowestKey = 17;

  TempFolder m_folder;
};

MidiBytes On(std::uint32_t delta, std::uint8_t channel, std::uint8_t key, std::uint8_t velocity = 100) {
  return Message(delta, static_cast<std::uint8_t>(0x90 | channel), key, velocity);
}

MidiBytes Program(std::uint8_t channel, std::uint8_t program) {
  return Concat({Delta(0), {static_cast<std::uint8_t>(0xC0 | channel), program}});
}

MidiBytes KeySignature(std::int8_t sharps) { return Meta(0x59, {static_cast<std::uint8_t>(sharps), 0}); }

TEST_F(MidiRereadTest, SmallFilesThatOnceLostTheirMusicKeepIt) {
  const struct {
    const char* fault;
    MidiBytes file;
  } cases[] = {
      // A key signature in the conductor chunk spells the notes of the
      // instrument chunks (D major: F and C stay naturals), and one in an
      // instrument chunk is not replaced by the conductor's (B flat major:
      // B flat stays flat).
      {"conductor and instrument key signatures",
       SmfBytes(1, {TrackChunk({KeySignature(2)}),
                    TrackChunk({On(0, 0, 65), On(96, 0, 65, 0), On(0, 0, 72), On(96, 0, 72, 0), On(0, 0, 66),
                                On(96, 0, 66, 0)}),
                    TrackChunk({KeySignature(-2), On(0, 1, 70), On(96, 1, 70, 0), On(0, 1, 71), On(96, 1, 71, 0)})})},
      // A note-off written as a note-on of velocity 0 leaves no accidental:
      // an F sharp held over the bar line, then F and F sharp in the next bar.
      {"velocity-0 note-offs",
       SmfBytes(0, {TrackChunk({On(300, 0, 66), On(100, 0, 66, 0), On(50, 0, 65), On(20, 0, 65, 0), On(30, 0, 66),
                                On(20, 0, 66, 0)})})},
      // Format 0: a sharp on one channel does not carry to another.
      {"one accidental memory per channel",
       SmfBytes(0, {TrackChunk({On(0, 0, 66), On(10, 1, 66), On(86, 0, 66, 0), On(10, 1, 66, 0), On(0, 1, 65),
                                On(20, 1, 65, 0)})})},
      // Doubled note-offs end nothing more.
      {"doubled note-offs",
       SmfBytes(0, {TrackChunk({On(0, 0, 60), On(96, 0, 60, 0), On(0, 0, 60, 0), On(0, 0, 60), On(48, 0, 60, 0),
                                On(0, 0, 60, 0), On(0, 0, 60, 0)})})},
      // One chunk, two channels, a program each: strings on channel 1 and
      // drums on channel 10, whichever note comes last.
      {"several channels in one chunk",
       SmfBytes(1, {TrackChunk({Program(0, 48), Program(9, 0), On(0, 0, 60), On(0, 9, 36), On(96, 0, 60, 0),
                                On(0, 9, 36, 0), On(0, 0, 62), On(96, 0, 62, 0), On(0, 9, 38), On(96, 9, 38, 0)})})},
      // Two channels of one chunk on the same program: each gets its own
      // program change when written.
      {"one program on two channels of a chunk",
       SmfBytes(1, {TrackChunk({Program(0, 3), Program(1, 3), On(0, 0, 60), On(96, 0, 60, 0), On(0, 1, 64),
                                On(96, 1, 64, 0)})})},
      // 60,000,000 / 17 rounded up: 17 crotchets a minute, not 16.
      {"tempo rounding",
       SmfBytes(1, {TrackChunk({Meta(0x51, {0x35, 0xDA, 0xC4}), Meta(0x51, {0x07, 0xA1, 0x21})}),
                    TrackChunk({On(0, 0, 60), On(96, 0, 60, 0)})})},
      // A D sharp and a D struck together (drums) are two keys.
      {"chord of one position",
       SmfBytes(0, {TrackChunk({On(0, 9, 63), On(0, 9, 62), On(48, 9, 63, 0), On(0, 9, 62, 0), On(0, 9, 62),
                                On(48, 9, 62, 0)})})},
      // C sharp 5, then a chord of C sharp 5 and C 5 whose C ends first, in
      // both orders: neither note of the chord takes the other's accidental.
      {"chord-mates on one position after a sharp",
       SmfBytes(0, {TrackChunk({On(0, 0, 73), On(96, 0, 73, 0), On(0, 0, 73), On(0, 0, 72), On(48, 0, 72, 0),
                                On(48, 0, 73, 0), On(0, 0, 72), On(0, 0, 73), On(48, 0, 72, 0), On(48, 0, 73, 0)})})},
      // One chunk: C sharp 4 on channel 2, then C 4 on channels 1 and 2
      // together; both Cs stay naturals.
      {"a natural struck on two channels of a chunk",
       SmfBytes(1, {TrackChunk({On(0, 1, 61), On(96, 1, 61, 0), On(0, 0, 60), On(0, 1, 60), On(96, 0, 60, 0),
                                On(0, 1, 60, 0)})})},
      // A note below the pitch limits is left out (and counted, below).
      {"below the pitch limits", SmfBytes(0, {TrackChunk({On(0, 0, 5), On(96, 0, 5, 0), On(0, 0, 60), On(96, 0, 60, 0)})})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ExpectRereadKeepsTheMusic(c.file);
  }
}

TEST_F(MidiRereadTest, AnImportReportsWhatItRepairedInOneLine) {
  const MidiBytes file = SmfBytes(
      0, {TrackChunk({On(0, 0, 5), On(96, 0, 5, 0), On(0, 0, 60), On(96, 0, 60, 0), On(0, 0, 60, 0), On(0, 0, 60, 0),
                      On(0, 0, 62), On(0, 0, 62, 0), On(0, 0, 64)})});
  const LoadResult result = Load(file);
  ASSERT_TRUE(Succeeded(result));
  const std::vector<LogRecord> lines = m_log.Find(spdlog::level::warn, "MIDI read: song.mid:");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].message.find("2 note-off(s) without a sounding note ignored"), std::string::npos)
      << lines[0].message;
  EXPECT_NE(lines[0].message.find("1 note(s) of length 0 kept"), std::string::npos) << lines[0].message;
  EXPECT_NE(lines[0].message.find("1 note(s) outside the pitch limits 10 to 180 left out"), std::string::npos)
      << lines[0].message;
  EXPECT_NE(lines[0].message.find("1 note(s) never ended left out"), std::string::npos) << lines[0].message;
  EXPECT_TRUE(m_log.Find(spdlog::level::err, "").empty());
}

TEST_F(MidiRereadTest, EveryCorpusFileThatOpensKeepsItsMusicThroughAWriteAndASecondRead) {
  std::size_t reread = 0;
  for (const std::filesystem::path& path : MidiCorpusFiles()) {
    SCOPED_TRACE(path.string());
    m_log.Clear();  // each file's lines only
    const MidiBytes original = ReadAll(path);
    m_context.crotchetDuration = MidiFileDivision(original);
    if (m_context.crotchetDuration <= 0 || m_context.crotchetDuration > 0x7FFF || !Succeeded(Load(original))) {
      continue;  // refused files are the corpus test's
    }
    ExpectRereadKeepsTheMusic(original);
    ++reread;
  }
  EXPECT_GE(reread, 20u);
}

TEST_F(MidiRereadTest, AFileCutAtATrackBoundaryIsRefusedByItsTrackCount) {
  const MidiBytes whole = ReadAll(MidiCorpusFolder() / "midifile-ts-tracks.mid");
  MidiFile file;
  ASSERT_EQ(file.OpenBytes(whole), 1);
  const int declared = file.GetTrackCount();
  ASSERT_GE(declared, 3);
  // The bytes up to the end of the second chunk: whole chunks only.
  const std::uint8_t* third = file.GetTrackChunk(2);
  ASSERT_NE(third, nullptr);
  const auto cut = static_cast<std::size_t>(third - file.GetTrackChunk(0)) + 14;
  const MidiBytes shorter(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
  const LoadResult result = Load(shorter);
  EXPECT_FALSE(Succeeded(result));
  EXPECT_EQ(SongOf(result), nullptr);
  EXPECT_TRUE(m_log.Contains(spdlog::level::err, fmt::format("declares {} track(s) but only 2 fit in the file",
                                                             declared)));
}

}  // namespace
}  // namespace qv::test
