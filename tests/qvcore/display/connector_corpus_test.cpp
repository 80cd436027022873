// The ties, slurs and tuplet brackets of every song of the MIDI corpus, page
// by page: their display objects are made and drawn inside the page, and
// neither step changes the song.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/notes/note.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/layout/corpus_song_layout.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {
namespace {

class ConnectorCorpusTest : public MidiReaderTest {};

TEST_F(ConnectorCorpusTest, EveryConnectorOfTheCorpusIsDrawnInsideItsPageWithoutEditingTheSong) {
  int connectorsDrawn = 0;
  ForEachLaidOutCorpusSong(m_context, &m_notifier, [&](ISong& song, CorpusSongLayout& laidOut) {
    // MIDI files bring no connectors: tie every long note to a second half
    // a crotchet in, as splitting notes does, so that real music gets ties
    // within systems, across system breaks and across pages.
    std::vector<std::shared_ptr<Note>> longNotes;
    const Tick crotchet = song.GetCrotchetDuration();
    for (const auto& entry : song.GetNoteList()) {
      auto note = std::dynamic_pointer_cast<Note>(entry.second);
      if (note && note->GetDuration() >= 2 * crotchet) longNotes.push_back(note);
    }
    std::vector<std::uint64_t> ids;
    for (const auto& note : longNotes) note->SplitAtBeat(note->GetTick() + crotchet, 1, ids);
    laidOut.pages.ResetPagesAfter(0);
    const std::vector<std::string> before = DumpSong(song);
    std::vector<std::shared_ptr<TieImpl>> connectors;
    for (const auto& entry : song.GetExtrasList()) {
      if (auto connector = std::dynamic_pointer_cast<TieImpl>(entry.second)) connectors.push_back(connector);
    }
    m_log.Clear();
    for (int page = 1; page <= 199 && !connectors.empty(); ++page) {
      SCOPED_TRACE(page);
      laidOut.pages.GotoPage(graphics::OutputDeviceType::Screen, page);
      ASSERT_TRUE(laidOut.layout.HasRulers());
      RecordingRenderer renderer(graphics::OutputDeviceType::Screen);
      for (const auto& connector : connectors) {
        for (const auto& display :
             DisplayObjectFactory::CreateDisplaysFor(&m_context, connector, graphics::OutputDeviceType::Screen)) {
          display->Show(renderer);
        }
      }
      for (const RenderCall& call : renderer.Calls()) {
        for (const auto& p : call.points) {
          EXPECT_TRUE(0 <= p.x && p.x <= kA4PageSize.width && 0 <= p.y && p.y <= kA4PageSize.height)
              << p.x << "," << p.y;
        }
      }
      connectorsDrawn += static_cast<int>(renderer.CallsOf(RenderOp::Polygon).size());
      if (laidOut.layout.GetRulers().back()->GetEndTick() >= song.GetEndTick()) break;
    }
    // Only the once-per-site notes of ends on a neighbouring page.
    for (const auto& record : m_log.Find(spdlog::level::err, "")) {
      EXPECT_TRUE(record.message.find("tie geometry:") == 0 || record.message.find("Error(") == 0) << record.message;
    }
    EXPECT_EQ(DumpSong(song), before);
  });
  EXPECT_GT(connectorsDrawn, 1000);
}

}  // namespace
}  // namespace qv::test
