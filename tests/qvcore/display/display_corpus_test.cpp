// Every page of every song of the MIDI corpus gets display objects for the
// score objects in its systems without an error, every note head within the
// page's margins, and building them leaves the song as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/pagesize.h"
#include "qvcore/layout/ruler.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/qvcore/layout/corpus_song_layout.h"
#include "tests/qvcleancore/song/song_dump.h"

namespace qv::test {
namespace {

class DisplayCorpusTest : public MidiReaderTest {};

TEST_F(DisplayCorpusTest, EveryPageOfEverySongGetsDisplayObjectsWithoutAnError) {
  const int songsShown = ForEachLaidOutCorpusSong(m_context, &m_notifier, [&](ISong& theSong, CorpusSongLayout& laidOut) {
    ISong* song = &theSong;
    Layout& layout = laidOut.layout;
    PageDetails& pages = laidOut.pages;
    const std::vector<std::string> before = DumpSong(*song);
    m_log.Clear();

    std::vector<std::shared_ptr<IMusicObjectBase>> objects;
    for (const ObjectList* list : {&song->GetNoteList(), &song->GetExtrasList(), &song->GetKeySigList(),
                                   &song->GetGlobalsList()}) {
      for (const auto& entry : *list) {
        if (auto object = std::dynamic_pointer_cast<IMusicObjectBase>(entry.second)) objects.push_back(object);
      }
    }
    for (int page = 1; page <= 199; ++page) {
      SCOPED_TRACE(page);
      pages.GotoPage(graphics::OutputDeviceType::Screen, page);
      ASSERT_TRUE(layout.HasRulers());
      const Tick start = layout.GetRulers().front()->GetStartTick();
      const Tick end = layout.GetRulers().back()->GetEndTick();
      std::size_t shown = 0;
      for (const auto& object : objects) {
        if (object->GetTick() < start || object->GetTick() >= end) continue;
        for (const auto& display : DisplayObjectFactory::CreateDisplaysFor(&m_context, object,
                                                                           graphics::OutputDeviceType::Screen)) {
          ASSERT_TRUE(display);
          EXPECT_EQ(display->GetMusicObject(), object);
          if (display->GetType() == DisplayObjectType::Note) {
            // Every head stands within the margins (a head turned to the
            // other side of its stem at a system's end may reach a little
            // into the right one) and lies on the page.
            const int x = display->GetPosition().x;
            EXPECT_GE(x, kDefaultPageMargin) << object->GetTick();
            EXPECT_LE(x, kA4PageSize.width - kDefaultPageMargin) << object->GetTick();
            EXPECT_GE(display->GetRect().left, 0) << object->GetTick();
            EXPECT_LE(display->GetRect().right, kA4PageSize.width) << object->GetTick();
          }
          ++shown;
        }
      }
      EXPECT_GT(shown, 0u);
      if (end >= song->GetEndTick()) break;
    }
    EXPECT_TRUE(m_log.Find(spdlog::level::err, "").empty()) << "an error was logged";
    EXPECT_EQ(DumpSong(*song), before);
  });
  EXPECT_GE(songsShown, 20);
}

}  // namespace
}  // namespace qv::test
