/*
 * Drags staves to a height on the page and checks where they land in the song's list and how they
 * are numbered afterwards. Each test builds a small song with a ruler, calls MoveStaveToY and
 * compares the result as short texts. Refused moves must leave the list as it was.
 */
#include "qvcore/layout/staveplacement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcore/layout/ruler.h"
#include "tests/support/fake_context.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

// Three staves A, B and C, 1000 page units apart, in one ruler.
struct ThreeStaves {
  ThreeStaves() {
    for (const char* name : {"A", "B", "C"}) {
      std::shared_ptr<Stave> stave = env.AddStave(name);
      // The new stave is already counted, hence the minus one: A lies at 0, B at 1000 and C at
      // 2000.
      stave->SetScreenOffset(1000 * static_cast<int>(env.song->GetStaves().size() - 1));
    }
    ruler = std::make_shared<Ruler>(&context, &env.notifier, 0, 3000, Named("A"), Named("C"));
  }

  std::shared_ptr<Stave> Named(const std::string& name) const {
    for (const std::shared_ptr<Stave>& stave : env.song->GetStaves()) {
      if (stave->GetStaveName() == name) {
        return stave;
      }
    }
    return nullptr;
  }

  // The names in the vector's order, each with its number.
  std::vector<std::string> Order() const {
    std::vector<std::string> order;
    for (const std::shared_ptr<Stave>& stave : env.song->GetStaves()) {
      // "C0" is stave C with number 0, so a move that reorders the staves without renumbering them
      // fails too.
      order.push_back(stave->GetStaveName() + std::to_string(stave->GetStaveNumber()));
    }
    return order;
  }

  test::TestSongEnvironment env;
  test::FakeContext context;
  std::shared_ptr<Ruler> ruler;
};

TEST(StavePlacement, TheDraggedStaveGoesInFrontOfTheFirstStaveBelowItOrToTheEnd) {
  struct Case {
    const char* dragged;
    int y;
    std::vector<std::string> order;
  };
  // -1 lies above A, so C goes first; 1500 lies between B and C, so A goes in front of C; 5000
  // lies below them all, so A goes last.
  const std::vector<Case> cases{
      {"C", -1, {"C0", "A1", "B2"}},
      {"A", 1500, {"B0", "A1", "C2"}},
      {"A", 5000, {"B0", "C1", "A2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dragged) + " to " + std::to_string(c.y));
    // Built anew for each case, since a move changes the order the next one would start from.
    ThreeStaves staves;
    EXPECT_TRUE(MoveStaveToY(staves.env.song->GetStaves(), staves.ruler, staves.Named(c.dragged), c.y));
    EXPECT_EQ(staves.Order(), c.order);
  }
}

TEST(StavePlacement, NoStaveOrAStaveOfAnotherSongMovesNothing) {
  ThreeStaves staves;
  test::TestSongEnvironment other;
  const std::shared_ptr<Stave> stranger = other.AddStave("X");
  // At -1 a stave of this song would go to the front, so an unchanged order shows the refusal.
  for (const std::shared_ptr<Stave>& dragged : {std::shared_ptr<Stave>(), stranger}) {
    EXPECT_FALSE(MoveStaveToY(staves.env.song->GetStaves(), staves.ruler, dragged, -1));
    EXPECT_EQ(staves.Order(), (std::vector<std::string>{"A0", "B1", "C2"}));
  }
}

}  // namespace
}  // namespace qv
