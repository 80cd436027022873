// A MIDI file opened, saved as a document and opened again keeps every
// track, stave and sounding note. The document tells its parts apart by
// name, so the import must never give two parts one name.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "file/native/object_record.h"
#include "file/native/qv2filereader.h"
#include "file/native/qv2filewriter.h"
#include "qvcleancore/song/isong.h"
#include "tests/file/midi_sounding.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/support/temp_folder.h"

namespace qv::test {
namespace {

class MidiDocumentRoundTripTest : public MidiReaderTest {
 protected:
  MidiDocumentRoundTripTest() {
    // The layout values of a new document, so that the reopen reads them
    // without a warning.
    m_context.lineGap = 100;
    m_context.widthFactor = 100;
  }

  // The names as a document stores them: their first 79 bytes.
  static std::vector<std::string> Stored(std::vector<std::string> names) {
    for (std::string& name : names) {
      name = std::string(native::CutAtCharacter(name, 79));
    }
    return names;
  }
  // The song saved as a document and opened again.
  LoadResult Reopen(ISong& song) {
    QV2FileWriter writer(&m_context, "Quillotone Solivane 5");
    const auto bytes = writer.SaveBytes(song, 0, 78, true, nullptr);
    EXPECT_TRUE(bytes.has_value());
    QV2FileReader reader(&m_context, "Quillotone Solivane 5");
    LoadResult result = reader.LoadBytes(bytes.value_or(std::vector<std::uint8_t>{}), "song.duz", 0, 0, false, nullptr);
    m_notices = reader.Notices();
    return result;
  }
  // The song exported as a MIDI file, as bytes.
  MidiBytes Export(ISong& song) { return WrittenMidiBytes(&m_context, song, m_folder / "exported.mid"); }

  // The file opened, saved as a document and reopened: the same tracks and
  // staves by name, in order, nothing renamed on the way, and the export of
  // each song plays the same notes with the same channels and programs.
  // Returns the opened song; empty when the file does not open.
  std::shared_ptr<ISong> ExpectTheDocumentKeepsEveryPart(const MidiBytes& file) {
    const LoadResult opened = Load(file);
    if (!Succeeded(opened)) {
      return nullptr;
    }
    const std::shared_ptr<ISong> song = SongOf(opened);
    const MidiBytes exported = Export(*song);
    const LoadResult reopened = Reopen(*song);
    EXPECT_TRUE(Succeeded(reopened));
    if (!Succeeded(reopened)) {
      return song;
    }
    const std::shared_ptr<ISong> again = SongOf(reopened);
    EXPECT_EQ(TrackNames(*again), Stored(TrackNames(*song)));
    EXPECT_EQ(StaveNames(*again), Stored(StaveNames(*song)));
    EXPECT_TRUE(m_notices.empty()) << m_notices.front();
    ExpectSameNotes(Decode(exported, 0).notes, Decode(Export(*again), 0).notes,
                    "the exports of the opened file and of its reopened document");
    return song;
  }

  MidiBytes Program(std::uint8_t channel, std::uint8_t program) {
    return Concat({Delta(0), {static_cast<std::uint8_t>(0xC0 | channel), program}});
  }

  TempFolder m_folder;
  std::vector<std::string> m_notices;
};

TEST_F(MidiDocumentRoundTripTest, TwoChunksOfOneNameStayTwoPartsWithTheirOwnNotesAndPrograms) {
  // A flute on channel 1 (program 73) and another on channel 5 (program 0),
  // both chunks named Flute; a third chunk named flute in other letters.
  const MidiBytes file =
      SmfBytes(1, {TrackChunk({Meta(0x51, {0x07, 0xA1, 0x20})}),
                   TrackChunk({MetaText(0x03, "Flute"), Program(0, 73), NoteEvents(0, 72), NoteEvents(0, 74)}),
                   TrackChunk({MetaText(0x03, "Flute"), Program(4, 0), NoteEvents(4, 60)}),
                   TrackChunk({MetaText(0x03, "FLUTE"), Program(6, 20), NoteEvents(6, 64)})});
  const std::shared_ptr<ISong> song = ExpectTheDocumentKeepsEveryPart(file);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(TrackNames(*song), (std::vector<std::string>{"Flute", "Flute 2", "FLUTE 3"}));
  EXPECT_EQ(StaveNames(*song), (std::vector<std::string>{"Flute", "Flute 2", "FLUTE 3"}));
  // And what each part plays is the file's.
  const std::vector<Sounding> notes = Decode(Export(*song), 0).notes;
  const std::vector<Sounding> expected = {
      {0, 60, 96, 4, 0}, {0, 64, 96, 6, 20}, {0, 72, 96, 0, 73}, {96, 74, 96, 0, 73}};
  ExpectSameNotes(expected, notes, "the file and the export of the opened file");
}

TEST_F(MidiDocumentRoundTripTest, EveryCorpusFileKeepsItsTracksStavesAndNotesThroughADocument) {
  std::size_t kept = 0;
  for (const std::filesystem::path& path : MidiCorpusFiles()) {
    SCOPED_TRACE(path.string());
    const MidiBytes original = ReadAll(path);
    // At the file's own division no tick is rounded on the way.
    m_context.crotchetDuration = MidiFileDivision(original);
    if (m_context.crotchetDuration <= 0 || m_context.crotchetDuration > 0x7FFF) {
      continue;  // refused files are the corpus test's
    }
    if (ExpectTheDocumentKeepsEveryPart(original) != nullptr) {
      ++kept;
    }
  }
  EXPECT_GE(kept, 20u);
}

}  // namespace
}  // namespace qv::test
