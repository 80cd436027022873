// Real music on a real renderer: MIDI files of the corpus are read, laid out
// and painted by the page window through Direct2D, with the program's music
// font, and the pixels are checked where a machine can judge them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "file/midifilereader.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/qvcore/layout/corpus_song_layout.h"
#include "tests/qvwin32/page_picture.h"

namespace qv::test {
namespace {

using ::testing::IsEmpty;

class CorpusPagePixelsTest : public MidiReaderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SetUpDrawingEnvironment());
    // The spaces the program gives a new stave.
    m_context.addStaveArgs.spaceAbove = 4;
    m_context.addStaveArgs.spaceBelow = 4;
  }
};

TEST_F(CorpusPagePixelsTest, TheFirstPageShowsStaveLinesWhereTheRulerSaysGlyphInkInEachMarkAndNothingOffThePage) {
  for (const char* file : {"satie-gymnopedie-no1.mid", "the-entertainer.mid"}) {
    SCOPED_TRACE(file);
    MidiFileReader reader(&m_context, "Quillotone Solivane 5");
    const std::shared_ptr<ISong> song = std::get<0>(reader.LoadFile(MidiCorpusFolder() / file, 0, 0, false, nullptr));
    ASSERT_NE(song, nullptr);
    CorpusSongLayout laidOut(m_context, &m_notifier, song);
    PagePicture picture(m_context, &m_notifier);
    picture.Paint(1);
    const std::string stem = std::filesystem::path(file).stem().string();
    EXPECT_TRUE(picture.Save("corpus_page_" + stem + ".png") || TestOutputFolder().empty());

    std::size_t notes = 0;
    for (const DisplayablePtr& display : picture.List().GetObjects()) {
      notes += display->GetType() == DisplayObjectType::Note ? 1 : 0;
    }
    EXPECT_GT(notes, 40u) << "the page holds too little music to judge";
    EXPECT_THAT(picture.StaveLineFaults(), IsEmpty());
    // Each head, accidental, dot, flag, clef and signature draws ink of its
    // own: the stave lines under it do not count.
    EXPECT_THAT(picture.MissingOwnInkFaults({DisplayObjectType::Note, DisplayObjectType::Clef,
                                             DisplayObjectType::KeySig, DisplayObjectType::TimeSig,
                                             DisplayObjectType::NoteAccident, DisplayObjectType::NoteDot,
                                             DisplayObjectType::NoteTail}),
                IsEmpty());
    EXPECT_THAT(picture.OutsidePageFaults(), IsEmpty());
  }
}

}  // namespace
}  // namespace qv::test
