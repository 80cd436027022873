// The tools' note player: the user-interface thread never waits for a note
// to end, notes sound one at a time, and a newer note replaces one waiting.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcore/tools/asyncnoteplayer.h"
#include "tests/support/fake_click_players.h"

namespace qv::test {
namespace {

TEST(AsyncNotePlayer, NotesSoundOneAtATimeAndTheNewestWaitingNoteWins) {
  ClickPlayerLog log;
  auto player = MakeAsyncNotePlayer(std::make_unique<FakeNotePlayer>(log, 3));
  // The fake's note sounds until released: each call comes back at once.
  player->PlayNote(1, 2, 60, 100, 500);
  ASSERT_TRUE(log.WaitFor([&log] { return log.notes.size() == 1; }));
  player->PlayNote(1, 2, 62, 100, 500);
  player->PlayNote(1, 2, 64, 100, 500);
  EXPECT_EQ(log.Notes().size(), 1u) << "a second note waits for the first to end";
  log.SetRelease(true);
  ASSERT_TRUE(log.WaitFor([&log] { return log.ended.size() == 2; }));
  const std::vector<std::string> notes = log.Notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[1].find(" 64 "), std::string::npos) << notes[1];
}

TEST(AsyncNotePlayer, LettingThePlayerGoCutsTheSoundingNoteShort) {
  ClickPlayerLog log;
  auto player = MakeAsyncNotePlayer(std::make_unique<FakeNotePlayer>(log, 0));
  player->PlayNote(0, 0, 60, 100, 60000);
  ASSERT_TRUE(log.WaitFor([&log] { return log.notes.size() == 1; }));
  player.reset();
  EXPECT_EQ(log.Ended(), (std::vector<std::string>{"stopped"}));
}

TEST(AsyncNotePlayer, NoBlockingPlayerMakesNoPlayer) { EXPECT_EQ(MakeAsyncNotePlayer(nullptr), nullptr); }

}  // namespace
}  // namespace qv::test
