/*
 * Checks what pages a printout of the song offers and draws, and what the print and page setup
 * commands do. The fixture puts notes and a page window into the context, while its callbacks
 * collect error texts and count the requests to show the screen's page. Two tests build a Printout
 * directly. The other two fill in the platform's hooks, call Register and run a command id through
 * the registry, so the hooks report into the test's local variables.
 */
#include "qvcore/frame/frame_printing.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/objects/text.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcore/commands/command_registry.h"
#include "qvcore/frame/command_ids.h"
#include "tests/qvcore/page/page_window_fixture.h"
#include "tests/support/scripted_message_box.h"

namespace qv {
namespace {

using test::RecordingRenderer;
using test::RenderCall;
using test::RenderOp;

class FramePrintingTest : public test::PageWindowFixture {
 protected:
  FramePrintingTest() {
    // Eight notes, at ticks 0, 960 and so on up to 6720; the printer test counts on eight when it
    // looks for glyphs.
    for (Tick tick = 0; tick < 8 * 960; tick += 960) {
      AddNote(tick);
    }
    PageWindow& page = Make(800, 600);
    context.pageWindow = &page;
    context.SetCurrentPage(1);
  }

  // Registers the commands over a platform that records what it is asked.
  void Register() {
    // The print action below holds its own copy of this callback, because it runs after Register
    // has returned and its locals are gone.
    const auto showScreenPage = [this] { ++screenShown; };
    RegisterPrintCommands(
        registry, context, *window, platform,
        [this, showScreenPage] {
          PrintSong(context, *window, platform, [this](const std::string& text) { told.push_back(text); },
                    showScreenPage);
        },
        showScreenPage);
  }

  static std::size_t Count(const RecordingRenderer& renderer, RenderOp op) {
    const auto& calls = renderer.Calls();
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [op](const RenderCall& call) { return call.op == op; }));
  }

  CommandRegistry registry;
  PrintingPlatform platform;
  std::vector<std::string> told;
  int screenShown = 0;
};

TEST_F(FramePrintingTest, ThePrintoutDrawsTheSongsPagesForThePrinterAndShowsTheScreensPageAgain) {
  {
    Printout printout(context, "Song", [this] { ++screenShown; });
    const PrintPageInfo info = printout.GetPageInfo();
    EXPECT_EQ(info.minPage, 1);
    ASSERT_GE(info.maxPage, 1);
    EXPECT_EQ(info.fromPage, 0);
    // Pages run from 1 to maxPage, so these two are the nearest numbers outside the range.
    for (const int page : {0, info.maxPage + 1}) {
      EXPECT_FALSE(printout.HasPage(page)) << page;
    }
    EXPECT_TRUE(printout.HasPage(info.maxPage));
    RecordingRenderer printer(graphics::OutputDeviceType::Printer);
    printout.PrintPage(1, printer, {0, 0, 4960, 7016}, 0);
    // The eight note heads, at least, are drawn on the printer.
    EXPECT_GE(Count(printer, RenderOp::DrawGlyph), 8u);
    // Moves the context to the last page, so that with two or more pages the page 1 found after
    // the scope must come from the printout's destructor.
    context.SetCurrentPage(info.maxPage);
  }
  EXPECT_EQ(screenShown, 1);
  EXPECT_EQ(context.GetCurrentPage(), 1);
}

TEST_F(FramePrintingTest, ATextPlacedOnALaterPageExtendsThePrintout) {
  int musicPages = 0;
  {
    Printout printout(context, "Song", {});
    musicPages = printout.GetPageInfo().maxPage;
  }
  ASSERT_GE(musicPages, 1);
  // If the music fills one page, the text goes on page 4: the printout must then reach page 4,
  // past pages without music, and page 5 stays outside.
  const int textPage = musicPages + 3;
  env.song->AddToList(std::make_shared<Text>(&context, env.song, &env.notifier, &env.undoManager, track,
                                             geom::Point<int>{1200, 300}, textPage, "Notes", SharedFont(FontDescription{}),
                                             TextAlignment::Left));
  Printout printout(context, "Song", {});
  EXPECT_EQ(printout.GetPageInfo().maxPage, textPage);
  EXPECT_TRUE(printout.HasPage(textPage));
  EXPECT_FALSE(printout.HasPage(textPage + 1));
}

TEST_F(FramePrintingTest, PrintGoesToTheDefaultPrinterOrSaysThereIsNone) {
  const ResourceStringLoader previous = SetResourceStringLoader(
      [](int id) { return id == kNoDefaultPrinterString ? "Cannot print without a default printer." : ""; });
  std::vector<std::string> printedOn;
  int pages = 0;
  platform.print = [&](IWindow& owner, const std::string& device, IPrintout& printout) {
    EXPECT_EQ(&owner, window);
    printedOn.push_back(device);
    pages = printout.GetPageInfo().maxPage;
  };
  bool hasPrinter = false;
  platform.defaultPrinterName = [&hasPrinter]() -> std::string {
    // The platform reports a missing default printer by this exception, which must end up as the
    // loaded message in told and not escape from Run.
    if (!hasPrinter) {
      throw std::invalid_argument("");
    }
    return "Office";
  };
  Register();
  EXPECT_TRUE(registry.Run(cmd::kPrint));
  EXPECT_EQ(told, (std::vector<std::string>{"Cannot print without a default printer."}));
  EXPECT_TRUE(printedOn.empty());
  hasPrinter = true;
  EXPECT_TRUE(registry.Run(cmd::kPrint));
  EXPECT_EQ(printedOn, (std::vector<std::string>{"Office"}));
  EXPECT_GE(pages, 1);
  // Of the two runs only one asks for the screen's page again.
  EXPECT_EQ(screenShown, 1);
  // The loader is shared beyond this fixture, so the previous one goes back; the checks above are
  // EXPECTs, which do not leave the test early.
  SetResourceStringLoader(previous);
}

TEST_F(FramePrintingTest, PageSetupStartsFromThePaperAndKeepsTheChoice) {
  IPageSize* size = context.GetPageSize();
  const geom::Size<int> before = size->GetSize();
  const geom::Rect<int> margins = size->GetMargins();
  std::vector<PageSetup> shown;
  bool confirms = false;
  platform.pageSetup = [&](IWindow&, PageSetup& page) {
    // The copy is taken before the page is overwritten, so shown holds what the command filled in.
    shown.push_back(page);
    // With 1000 units to 20 mm, 50 units make 1 mm, and 10800 by 13970 is 216 by 279.4 mm. The
    // page is changed even when the answer is false, so the cancelled run proves that the command
    // discards it.
    page = PageSetup{10800, 13970, 1000, 1000, 1000, 1000};  // Letter, 20 mm margins
    return confirms;
  };
  Register();
  EXPECT_TRUE(registry.Run(kPageSetupCommand));  // cancelled: nothing changes
  EXPECT_EQ(size->GetSize(), before);
  EXPECT_EQ(screenShown, 0);
  confirms = true;
  EXPECT_TRUE(registry.Run(kPageSetupCommand));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0],
            (PageSetup{before.width, before.height, margins.left, margins.top, margins.right, margins.bottom}));
  EXPECT_EQ(size->GetSize(), (geom::Size<int>{10800, 13970}));
  EXPECT_EQ(size->GetMargins(), (geom::Rect<int>{1000, 1000, 1000, 1000}));
  EXPECT_EQ(context.GetPageSetup(), (PageSetup{10800, 13970, 1000, 1000, 1000, 1000}));
  EXPECT_EQ(screenShown, 1);
}

}  // namespace
}  // namespace qv
