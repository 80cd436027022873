// Auto Layout of a file whose few notes lie millions of bars apart: what it
// writes grows with the notes, not with the silence between them.

#include <gtest/gtest.h>

#include <memory>

#include "file/midifilereader.h"
#include "qvcleancore/objects/multibarrestregion.h"
#include "qvcleancore/objects/ornament.h"
#include "tests/file/autolayout_whole_score.h"
#include "tests/file/native/native_fixture.h"
#include "tests/file/silent_bars_midi.h"

namespace qv::test {
namespace {

class AutoLayoutSilentBarsTest : public NativeFixture {};

TEST_F(AutoLayoutSilentBarsTest, NotesMillionsOfBarsApartGetOneMultiBarRestForEachSilence) {
  MidiFileReader reader(&m_context, "Quillotone Solivane 5");
  const auto song = std::get<0>(reader.LoadBytes(SilentBarsMidiFile(), "silent.mid", 0, nullptr));
  ASSERT_NE(song, nullptr);

  const AutoLayoutStats stats = AutoLayoutWholeScore(m_context, song);

  // Three silences of about 560,000 bars each, after the first, second and
  // third notes; the other notes all stand at the last tick.
  std::vector<std::shared_ptr<MultiBarRestRegion>> longRests;
  std::size_t rests = 0;
  for (const auto& [key, object] : song->GetNoteList()) {
    if (auto region = std::dynamic_pointer_cast<MultiBarRestRegion>(object)) {
      longRests.push_back(region);
    } else if (auto ornament = std::dynamic_pointer_cast<Ornament>(object); ornament && ornament->IsRest()) {
      ++rests;
    }
  }
  ASSERT_EQ(longRests.size(), 3u);
  for (const auto& region : longRests) {
    EXPECT_GT(region->GetNumberToShow(), 500'000);
    EXPECT_EQ(region->GetTick() % 960, 0);
    EXPECT_EQ(region->GetRegionEndTick() % 960, 0);
  }
  EXPECT_LT(rests, 40u);
  EXPECT_EQ(stats.restsAdded, static_cast<int>(rests + longRests.size()));
}

}  // namespace
}  // namespace qv::test
