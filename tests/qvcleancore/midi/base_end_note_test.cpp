/*
 * Checks that a pending event finds its stave by number through the context's current song, and
 * answers null when the context, the song or the stave is absent.
 */
#include "qvcleancore/midi/base_end_note.h"

#include <gtest/gtest.h>

#include "tests/support/fake_context.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

TEST(BaseEndNoteTest, ThePendingEventFindsItsStaveByNumberInTheCurrentSong) {
  test::TestSongEnvironment env;
  const auto upper = env.AddStave("Upper");
  const auto lower = env.AddStave("Lower");
  test::FakeContext context;

  EXPECT_EQ(BaseEndNote(&context, 0).GetStave(), nullptr) << "no song";
  EXPECT_EQ(BaseEndNote(nullptr, 0).GetStave(), nullptr) << "no context";

  context.song = env.song;
  EXPECT_EQ(BaseEndNote(&context, 0).GetStave(), upper);
  EXPECT_EQ(BaseEndNote(&context, 1).GetStave(), lower);
  // Two staves make 0 and 1 the valid numbers, so 2 and -1 test both ends.
  EXPECT_EQ(BaseEndNote(&context, 2).GetStave(), nullptr);
  EXPECT_EQ(BaseEndNote(&context, -1).GetStave(), nullptr);
}

}  // namespace
}  // namespace qv
