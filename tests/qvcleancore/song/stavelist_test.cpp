/*
 * Exercises StaveList, a set of static functions that work on a vector of staves passed in by the
 * caller. The functions that add or remove also take a notifier, through which they announce the
 * change. A stave's number normally equals its place in the vector: adding and inserting keep the
 * two in step, while removing leaves gaps until Renumber is called. The second half checks how
 * staves are divided into parts when they do not fit on one page, and which first and last stave a
 * page number selects.
 */
#include "qvcleancore/song/stavelist.h"

#include <gtest/gtest.h>

#include "qvcleancore/graphics/ipagesize.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using graphics::OutputDeviceType;

class StaveListTest : public ::testing::Test {
 protected:
  // The stave refers to the environment's song but is not added to it. The tests put it into
  // m_staves themselves, so the song's own list plays no part.
  std::shared_ptr<Stave> Make(const std::string& name, int number = 0) {
    return std::make_shared<Stave>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 10, 10, name, true,
                                   true, 1, number, true, true, false, false);
  }
  // Joins names and numbers in vector order, so one comparison checks both the order and the
  // numbering: "A0 B1 " is A at 0 followed by B at 1.
  static std::string Names(const StaveVector& staves) {
    std::string names;
    for (const auto& stave : staves) {
      names += stave->GetStaveName() + std::to_string(stave->GetStaveNumber()) + " ";
    }
    return names;
  }

  test::TestSongEnvironment m_env;
  // Declared after the environment it refers to and before the recorder that is built from it.
  // Moving it would bind the recorder to a reference not yet initialised.
  Notifier& m_notifier = m_env.notifier;
  test::RecordingSubscriber m_recorder{m_notifier};
  StaveVector m_staves;
};

TEST_F(StaveListTest, NewStavesGoToTheEndInTheOrderAdded) {
  m_recorder.WatchSignal(SignalType::StavesChanged);
  for (const char* name : {"A", "B", "C"}) {
    // Each stave arrives with number 0, yet the result is 0, 1, 2: Add numbers a new stave by the
    // end of the list and ignores the number it came with.
    EXPECT_NE(StaveList::Add(m_staves, m_notifier, Make(name)), 0u);
  }
  EXPECT_EQ(Names(m_staves), "A0 B1 C2 ");
  EXPECT_EQ(m_recorder.Signals().size(), 3u);
  ASSERT_EQ(m_recorder.Actions().size(), 3u);
  EXPECT_EQ(m_recorder.Actions().back().type, ActionType::Add);
}

TEST_F(StaveListTest, AStaveInsertedWithANumberTakesThatPlace) {
  for (const char* name : {"A", "B", "C"}) {
    StaveList::Add(m_staves, m_notifier, Make(name));
  }
  const auto brought = Make("X", 1);
  brought->SetId(12345);
  // Unlike Add, Insert honours the stave's own number. X takes place 1, and B and C move up to 2
  // and 3.
  EXPECT_EQ(StaveList::Insert(m_staves, m_notifier, brought), 0u);
  EXPECT_EQ(Names(m_staves), "A0 X1 B2 C3 ");
  // Add again ignores the number, so Y becomes 4 and not 9 and leaves no gap.
  StaveList::Add(m_staves, m_notifier, Make("Y", 9));
  EXPECT_EQ(Names(m_staves), "A0 X1 B2 C3 Y4 ");
}

TEST_F(StaveListTest, RemovingKeepsTheOthersNumbersUntilRenumbered) {
  for (const char* name : {"A", "B", "C"}) {
    StaveList::Add(m_staves, m_notifier, Make(name));
  }
  m_recorder.WatchSignal(SignalType::StavesChanged);
  const auto stranger = Make("S");
  // Removing a stave that is not in the list must not send a signal, or listeners would refresh
  // for nothing.
  StaveList::Remove(m_staves, m_notifier, stranger.get());
  EXPECT_TRUE(m_recorder.Signals().empty());
  StaveList::Remove(m_staves, m_notifier, m_staves[1].get());
  // C keeps its 2 after B has gone, so the number and the place in the vector disagree until
  // Renumber runs.
  EXPECT_EQ(Names(m_staves), "A0 C2 ");
  EXPECT_EQ(m_recorder.Signals().size(), 1u);
  StaveList::Renumber(m_staves);
  EXPECT_EQ(Names(m_staves), "A0 C1 ");
  // The temporary vector holds its own reference to A, which keeps the stave alive while it is
  // taken out of the list. C stays at 1, since RemoveAll does not renumber either.
  StaveList::RemoveAll(m_staves, StaveVector{m_staves[0]});
  EXPECT_EQ(Names(m_staves), "C1 ");
}

TEST_F(StaveListTest, NamesAreFoundIgnoringCaseAndAnEmptyNameFindsNothing) {
  StaveList::Add(m_staves, m_notifier, Make("Violin"));
  StaveList::Add(m_staves, m_notifier, Make(""));
  EXPECT_EQ(StaveList::FindByName(m_staves, "VIOLIN"), m_staves[0]);
  // The whole name must match, so the beginning of a name is not enough.
  EXPECT_EQ(StaveList::FindByName(m_staves, "Viol"), nullptr);
  // A stave with an empty name is in the list, and it still must not be found by that name. It can
  // be reached by its number and appears in GetNames.
  EXPECT_EQ(StaveList::FindByName(m_staves, ""), nullptr);
  EXPECT_FALSE(StaveList::ContainsName(m_staves, ""));
  EXPECT_TRUE(StaveList::ContainsName(m_staves, "violin"));
  EXPECT_EQ(StaveList::FindByNumber(m_staves, 1), m_staves[1]);
  EXPECT_EQ(StaveList::FindByNumber(m_staves, 2), nullptr);
  EXPECT_EQ(StaveList::GetNames(m_staves), (std::vector<std::string>{"Violin", ""}));
}

TEST_F(StaveListTest, AUniqueNameSkipsNamesInUseWhateverTheirCase) {
  // Numbering begins at 2 even when the list is empty.
  EXPECT_EQ(StaveList::MakeUniqueName(m_staves), "Untitled Stave 2");
  StaveList::Add(m_staves, m_notifier, Make("Untitled Stave 2"));
  StaveList::Add(m_staves, m_notifier, Make("untitled stave 3"));
  // Numbers 2 and 3 are taken, the 3 in lower case, so the next free name has a 4. Comparing with
  // case would have offered 3, a name that FindByName could not tell from the existing one.
  EXPECT_EQ(StaveList::MakeUniqueName(m_staves), "Untitled Stave 4");
}

TEST_F(StaveListTest, ShownStavesAreFoundUniquelyAndBackwards) {
  for (const char* name : {"A", "B", "C", "D"}) {
    StaveList::Add(m_staves, m_notifier, Make(name));
  }
  // Four staves are shown, so none is unique and the answer is null, not the first one.
  EXPECT_EQ(StaveList::FindUnique(m_staves, OutputDeviceType::Screen), nullptr);
  m_staves[1]->SetHidden(true);
  m_staves[2]->SetHidden(true);
  m_staves[3]->SetHidden(true);
  EXPECT_EQ(StaveList::FindUnique(m_staves, OutputDeviceType::Screen), m_staves[0]);
  // Searches back from D. B and C are hidden on screen, which leaves A at place 0.
  EXPECT_EQ(StaveList::FindPreviousShown(m_staves, OutputDeviceType::Screen, m_staves[3].get(), 0, 3), m_staves[0]);
  // Printers ignore the hidden flag, so the nearest stave before D is C.
  EXPECT_EQ(StaveList::FindPreviousShown(m_staves, OutputDeviceType::Printer, m_staves[3].get(), 1, 3), m_staves[2]);
  // The fourth argument is the lowest place the search may reach. Starting at 1 shuts out A, the
  // one stave still shown on screen.
  EXPECT_EQ(StaveList::FindPreviousShown(m_staves, OutputDeviceType::Screen, m_staves[3].get(), 1, 3), nullptr);
  const auto stranger = Make("S");
  EXPECT_EQ(StaveList::FindPreviousShown(m_staves, OutputDeviceType::Printer, stranger.get(), 0, 9), nullptr);
  EXPECT_EQ(StaveList::Filter(m_staves, [](const Stave& s) { return s.IsHidden(); }).size(), 3u);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A page of the given height with top and bottom margins of 100.
class PageOfHeight final : public IPageSize {
 public:
  // The usable height is the page height less both margins, so a page of 1200 leaves 1000.
  explicit PageOfHeight(int height) : m_size{1000, height} {}
  void SetSize(geom::Size<int> size) override { m_size = size; }
  geom::Size<int> GetSize() const override { return m_size; }
  void SetMargins(geom::Rect<int> margins) override { m_margins = margins; }
  geom::Rect<int> GetMargins() const override { return m_margins; }
  // The interface demands these setters, but the page tests do not use their values.
  void SetValue1(int /*value*/) override {}
  void SetValue2(int /*value*/) override {}
  void SetValue3(int /*value*/) override {}

 private:
  geom::Size<int> m_size;
  geom::Rect<int> m_margins{50, 100, 50, 100};
};

class StavePagesTest : public StaveListTest {
 protected:
  // Staves named by the letters, each 24 line gaps high, in order.
  void Staves(const std::string& names) {
    for (const char name : names) {
      StaveList::Add(m_staves, m_notifier, Make(std::string(1, name)));
    }
  }
  std::string PageOf(const PageOfHeight& page, int lineGap, int number,
                     OutputDeviceType device = OutputDeviceType::Screen) const {
    // Yields the names of the first and last stave on the page as two letters, with a dash for a
    // null pointer. "AD" means A to D, and "--" means that the page has no staves.
    const auto [first, last] = StaveList::FindPageStaves(m_staves, page, lineGap, device, number);
    return (first ? first->GetStaveName() : std::string("-")) + (last ? last->GetStaveName() : std::string("-"));
  }
};

TEST_F(StavePagesTest, StavesThatFitOnOnePageMakeOnePart) {
  Staves("ABC");
  const PageOfHeight page(1200);  // 1000 usable
  // Three staves of 24 gaps at 10 each take 3 * 240 = 720, which fits into 1000.
  EXPECT_EQ(StaveList::GetPageStaveHeight(m_staves, page, 10, OutputDeviceType::Screen), std::make_pair(720, 1));
  EXPECT_EQ(PageOf(page, 10, 1), "AC");
  EXPECT_EQ(PageOf(page, 10, 2), "AC") << "pages go round the parts";
}

TEST_F(StavePagesTest, AStaveThatOverflowsStartsTheNextPartAndCountsTwice) {
  Staves("ABCDEF");
  const PageOfHeight page(1200);
  // E overflows the first part at 1200 and is counted again at the start of
  // the second: 6 staves plus E again.
  EXPECT_EQ(StaveList::GetPageStaveHeight(m_staves, page, 10, OutputDeviceType::Screen), std::make_pair(1680, 2));
  // A to D take 4 * 240 = 960 and fit; E would make 1200 and opens the second part. The total
  // above is 7 * 240 = 1680 because E is counted in both.
  EXPECT_EQ(PageOf(page, 10, 1), "AD");
  EXPECT_EQ(PageOf(page, 10, 2), "EF");
  // With two parts, page 3 comes round to the first part again.
  EXPECT_EQ(PageOf(page, 10, 3), "AD");
  EXPECT_EQ(PageOf(page, 10, 0), "EF") << "page 0 counts back from the last part";

  // The last stave overflowing is not counted again.
  m_staves.pop_back();
  // Without F, the overflowing E is the last stave. The total is 5 * 240 = 1200, but there are
  // still two parts, and the second begins and ends with E.
  EXPECT_EQ(StaveList::GetPageStaveHeight(m_staves, page, 10, OutputDeviceType::Screen), std::make_pair(1200, 2));
  EXPECT_EQ(PageOf(page, 10, 2), "EE");
}

TEST_F(StavePagesTest, OnlyStavesShownOnTheDeviceCount) {
  Staves("ABCDEF");
  m_staves[1]->SetHidden(true);
  const PageOfHeight page(1200);
  // With B hidden, five staves remain. A, C, D and E fill 960, and F overflows as the last one,
  // giving 1200 and two parts.
  EXPECT_EQ(StaveList::GetPageStaveHeight(m_staves, page, 10, OutputDeviceType::Screen), std::make_pair(1200, 2));
  EXPECT_EQ(PageOf(page, 10, 1), "AE");
  EXPECT_EQ(StaveList::GetPageStaveHeight(m_staves, page, 10, OutputDeviceType::Printer), std::make_pair(1680, 2))
      << "the printer goes by the printable flag";
  for (const auto& stave : m_staves) {
    stave->SetHidden(true);
  }
  // With nothing shown there are 0 parts, so choosing a page must not divide by that count.
  EXPECT_EQ(StaveList::GetPageStaveHeight(m_staves, page, 10, OutputDeviceType::Screen), std::make_pair(0, 0));
  EXPECT_EQ(PageOf(page, 10, 1), "--");
}

TEST_F(StavePagesTest, AStaveTallerThanThePageFitsOnNoPart) {
  const PageOfHeight page(1200);
  EXPECT_EQ(PageOf(page, 10, 1), "--") << "no staves";
  Staves("A");
  // At a gap of 50 a stave is 24 * 50 = 1200 high, more than the usable 1000. Moving it to a new
  // part would not help, so the answer is no height and no parts.
  EXPECT_EQ(StaveList::GetPageStaveHeight(m_staves, page, 50, OutputDeviceType::Screen), std::make_pair(0, 0));
  Staves("BC");
  // Staves now holds A, B and C, none of which fits, and the result must be the same as for one.
  EXPECT_EQ(StaveList::GetPageStaveHeight(m_staves, page, 50, OutputDeviceType::Screen), std::make_pair(0, 0));
  EXPECT_EQ(PageOf(page, 50, 1), "--");
}

}  // namespace
}  // namespace qv
