// Every song of the MIDI corpus lays out page by page up to its last tick
// without an error: each ruler's marks rise strictly in x, and no system
// reaches outside the printable width.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/pagesize.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/qvcore/layout/corpus_song_layout.h"

namespace qv::test {
namespace {

class LayoutCorpusTest : public MidiReaderTest {};

TEST_F(LayoutCorpusTest, EverySongOfTheCorpusLaysOutWithinThePrintableWidth) {
  const int left = kDefaultPageMargin;
  const int right = kA4PageSize.width - kDefaultPageMargin;
  const int songsLaidOut = ForEachLaidOutCorpusSong(m_context, &m_notifier, [&](ISong& theSong, CorpusSongLayout& laidOut) {
    ISong* song = &theSong;
    Layout& layout = laidOut.layout;
    PageDetails& pages = laidOut.pages;
    m_log.Clear();

    const int lastPage = pages.GetPageOfTick(graphics::OutputDeviceType::Screen, song->GetEndTick());
    EXPECT_GE(lastPage, 1);
    EXPECT_TRUE(m_log.Find(spdlog::level::err, "").empty()) << "an error was logged";
    // The lookup leaves the layout as it was: going to the last page from a
    // fresh table lays every page up to it out into the layout.
    pages.ResetPagesAfter(0);
    pages.GotoPage(graphics::OutputDeviceType::Screen, lastPage);
    ASSERT_TRUE(layout.HasRulers());
    EXPECT_GE(layout.GetRulers().back()->GetEndTick(), song->GetEndTick());
    for (const std::shared_ptr<Ruler>& ruler : layout.GetRulers()) {
      const std::vector<RuleMark>& marks = ruler->GetMarks();
      ASSERT_FALSE(marks.empty());
      EXPECT_GE(marks.front().x, left);
      EXPECT_LT(marks.back().x, right);
      for (std::size_t i = 1; i < marks.size(); ++i) {
        ASSERT_LT(marks[i - 1].x, marks[i].x) << "ruler " << RulerText(*ruler) << " mark " << i;
        ASSERT_LE(marks[i - 1].tick, marks[i].tick) << "ruler " << RulerText(*ruler) << " mark " << i;
      }
      EXPECT_GT(ruler->GetEndTick(), ruler->GetStartTick());
    }
  });
  EXPECT_GE(songsLaidOut, 20);
}

}  // namespace
}  // namespace qv::test
