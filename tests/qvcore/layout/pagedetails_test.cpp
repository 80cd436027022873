// The page table: laying out pages up to a page, the page of a tick, pages
// that share a system's ticks, staves that cannot be placed, and the text
// form. With the fixture's values a page of one stave holds 10 systems of 3
// bars: 115,200 ticks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/rulerconstructor.h"
#include "tests/qvcore/layout/layout_fixture.h"

namespace qv::test {
namespace {

using graphics::OutputDeviceType;

constexpr Tick kPage = 115'200;

class PageDetailsTest : public LayoutFixture {
 protected:
  int Goto(int page) { return pageDetails->GotoPage(OutputDeviceType::Screen, page); }
  int PageOf(Tick tick) { return pageDetails->GetPageOfTick(OutputDeviceType::Screen, tick); }
  std::pair<Tick, Tick> Ticks(int page) const { return pageDetails->GetPageTicks(page); }
};

TEST_F(PageDetailsTest, GoingToAPageLaysOutEveryPageUpToItOnce) {
  AddStave("Piano");
  EXPECT_EQ(Goto(0), 2);
  EXPECT_EQ(Ticks(1), std::make_pair(Tick{0}, kPage));
  EXPECT_EQ(Ticks(2), std::make_pair(Tick{0}, Tick{0}));
  EXPECT_EQ(Goto(-4), 2);
  EXPECT_EQ(Goto(3), 4);
  EXPECT_EQ(context.currentPage, 3);
  EXPECT_EQ(Ticks(3), std::make_pair(2 * kPage, 3 * kPage));

  // Pages that are up to date are left alone: no rulers are built for them.
  layout.ClearRulers();
  EXPECT_EQ(Goto(3), 4);
  EXPECT_FALSE(layout.HasRulers());

  // A new song: every page is laid out again.
  pageDetails->ResetPagesAfter(0);
  EXPECT_EQ(Ticks(3), std::make_pair(Tick{0}, Tick{0}));
  Goto(2);
  EXPECT_TRUE(layout.HasRulers());
  EXPECT_EQ(Ticks(2), std::make_pair(kPage, 2 * kPage));

  // Beyond the limit the walk stops at the limit.
  context.config->SetInt("Limits.MaxNoOfPages", 5);
  context.ReloadControlFlags();
  PageDetails small(&context, &env.notifier);
  context.pageDetails = &small;
  EXPECT_EQ(small.GotoPage(OutputDeviceType::Screen, 50), 6);
  EXPECT_EQ(context.currentPage, 5);
  EXPECT_EQ(small.GetPageTicks(5), std::make_pair(4 * kPage, 5 * kPage));
  EXPECT_EQ(small.GetPageTicks(6), std::make_pair(Tick{0}, Tick{0}));
  small.SetPageTicks(6, 1, 2);
  small.SetPageTicks(-1, 1, 2);
  EXPECT_EQ(small.GetPageTicks(-1), std::make_pair(Tick{0}, Tick{0}));
  EXPECT_EQ(small.GetPageTicks(6), std::make_pair(Tick{0}, Tick{0}));
}

TEST_F(PageDetailsTest, ThePageOfATickPastTheEndIsTheLastPageWithMusic) {
  AddStave("Piano");
  AddEnd(2 * kPage + 10 * 3840, true);  // ends after 10 bars of page 3
  context.currentPage = 9;
  EXPECT_EQ(PageOf(0), 1);
  EXPECT_EQ(PageOf(kPage - 1), 1);
  EXPECT_EQ(PageOf(kPage + 5), 2);
  EXPECT_EQ(PageOf(3 * kPage), 3);
  EXPECT_EQ(PageOf(2'000'000'000), 3);
  EXPECT_EQ(context.currentPage, 9) << "the current page is restored";
  EXPECT_EQ(Ticks(3).second, 2 * kPage + 10 * 3840);
  EXPECT_EQ(Ticks(4), std::make_pair(Ticks(3).second, Ticks(3).second)) << "a page without music";
}

TEST_F(PageDetailsTest, FindingThePageOfATickLeavesThePageShownAndItsRulersAsTheyWere) {
  AddStave("Piano");
  // Page 2 drawn as the page window draws it, the cursor on its second
  // system.
  Goto(2);
  layout.ClearRulers();
  RulerConstructor::ConstructRulers(context, &env.notifier, OutputDeviceType::Screen, 2, Ticks(2).first,
                                    pageDetails->MakeTitleMeasure());
  ASSERT_GT(layout.GetRulers().size(), 1u);
  layout.SetCurrentRuler(layout.GetRulers()[1]);
  const std::vector<std::shared_ptr<Ruler>> rulers = layout.GetRulers();
  const std::shared_ptr<Ruler> current = layout.GetCurrentRuler();

  // Ticks on an earlier page, the page shown and a later page not laid out
  // yet.
  for (const Tick tick : {Tick{0}, kPage + 10, 5 * kPage + 10}) {
    SCOPED_TRACE(tick);
    EXPECT_EQ(PageOf(tick), tick / kPage + 1);
    EXPECT_EQ(context.currentPage, 2);
    EXPECT_TRUE(layout.GetRulers() == rulers) << "the rulers of the page shown, no others";
    EXPECT_EQ(layout.GetCurrentRuler().get(), current.get());
    EXPECT_EQ(layout.GetCurrentRulerStartTick(), kPage + 3 * 3840);
  }
  EXPECT_EQ(Ticks(6), std::make_pair(5 * kPage, 6 * kPage)) << "the page table keeps what the walk learnt";
}

TEST_F(PageDetailsTest, PagesOfOneSystemShareItsTicks) {
  for (int i = 0; i < 12; ++i) {
    AddStave("Stave " + std::to_string(i));  // too tall for one page: two pages a system
  }
  Goto(4);
  EXPECT_EQ(Ticks(1), Ticks(2));
  EXPECT_EQ(Ticks(3), Ticks(4));
  EXPECT_EQ(Ticks(3).first, Ticks(1).second);
  EXPECT_GT(Ticks(1).second, 0);
  EXPECT_EQ(PageOf(0), 1);
  EXPECT_EQ(PageOf(Ticks(3).first), 3);
}

TEST_F(PageDetailsTest, StavesThatCannotBePlacedLayOutNothing) {
  AddStave("Tall", 200, 4);  // 208 line gaps: taller than the printable height
  context.currentPage = 7;
  const std::string before = PageDetailsToString(*pageDetails);
  EXPECT_EQ(Goto(3), 0);
  EXPECT_EQ(PageDetailsToString(*pageDetails), before);
  EXPECT_EQ(context.currentPage, 7);
  EXPECT_EQ(PageOf(0), -1);
  EXPECT_EQ(context.currentPage, 7);
  EXPECT_FALSE(layout.HasRulers());
}

TEST_F(PageDetailsTest, TheTextFormListsEveryEntry) {
  const std::string text = PageDetailsToString(*pageDetails);
  const std::string entry = "startTick 0 endTick 0 isDirty false";
  std::string expected = entry;
  for (int i = 1; i <= 199; ++i) {
    expected += ", " + entry;
  }
  EXPECT_EQ(text, expected);
  pageDetails->SetPageTicks(1, 0, 960);
  EXPECT_EQ(PageDetailsToString(*pageDetails).rfind("startTick 0 endTick 0 isDirty false, startTick 0 endTick 960 "
                                                    "isDirty false, startTick 0",
                                                    0),
            0u);
}

}  // namespace
}  // namespace qv::test
