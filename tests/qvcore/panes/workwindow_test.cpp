/*
 * Checks the window that holds the page window and the 14 palettes: when palette windows are made,
 * how notifications reach them, and how their layout is saved, restored and arranged. The fixture
 * makes one fake palette for each kind, and all of them write to one shared log, so the order of
 * calls across palettes can be compared. Make hands the fakes over to the work window. From then
 * on tests reach them through GetPalette, which makes the palette's window on first use, or
 * FindPalette, which does not.
 */
#include "qvcore/panes/workwindow.h"

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/panes/ipalette.h"
#include "tests/qvcore/panes/fake_palette.h"
#include "tests/qvcore/panes/pane_fixture.h"
#include "tests/support/recording_subscriber.h"

namespace qv {
namespace {

using test::CallLog;
using test::FakePalette;

class WorkWindowTest : public test::PaneFixture {
 protected:
  // The fakes all start at 100 by 60, the size that the expected rectangles below rest on. Four
  // kinds are resizable; the others must keep their size whatever is stored.
  WorkWindowTest() {
    context.stateFactory = &states;
    for (int i = 0; i < kPaletteKindCount; ++i) {
      const auto kind = static_cast<PaletteKind>(i);
      const bool resizable = kind == PaletteKind::Symbol || kind == PaletteKind::GuitarTab ||
                             kind == PaletteKind::Stave || kind == PaletteKind::Track;
      palettes.push_back(std::make_unique<FakePalette>(log, PaletteSettingsName(kind),
                                                       geom::Rect<int>{0, 0, 100, 60}, resizable));
    }
  }

  // Can run once in a test, because it moves the fakes out of the palettes list. They are set
  // before SetContext, so the setup already finds all of them.
  WorkWindow& Make() {
    auto window = std::make_unique<WorkWindow>(30);
    EXPECT_EQ(window->GetDefaultRect(), (geom::Rect<int>{0, 60, 470, 160}));
    for (int i = 0; i < kPaletteKindCount; ++i) {
      window->SetPalette(static_cast<PaletteKind>(i), std::move(palettes[static_cast<std::size_t>(i)]));
    }
    window->SetContext(&context, &env.notifier);
    factory.CreateChildWindow(*window, *frame, {0, 0, 800, 500});
    // The peer owns the window from here, so the unique pointer lets go of it; otherwise it would
    // be deleted twice.
    work = window.release();
    return *work;
  }
  // Makes the palette's window if it has none yet, which adds "made" and "top" to the log. Tests
  // that compare the log therefore clear it afterwards. The cast holds because Make sets only
  // FakePalette objects.
  FakePalette& Palette(PaletteKind kind) { return static_cast<FakePalette&>(*work->GetPalette(kind)); }
  // Without a suffix this is the key of the top left corner; ".BottomRight" and ".Visible" belong
  // to the same palette.
  std::string Key(PaletteKind kind, const std::string& suffix = "") {
    return "Layout." + PaletteSettingsName(kind) + suffix;
  }

  StateFactory states;
  CallLog log;
  std::vector<std::unique_ptr<FakePalette>> palettes;
  WorkWindow* work = nullptr;  // owned by its peer
};

TEST_F(WorkWindowTest, SetupMakesThePageWindowAndEachPaletteGetsItsWindowWhenFirstAskedFor) {
  Make();
  ASSERT_NE(work->GetPageWindow(), nullptr);
  EXPECT_EQ(context.pageWindow, work->GetPageWindow());
  EXPECT_EQ(PeerOf(*work->GetPageWindow()).windowRect, (geom::Rect<int>{0, 30, 470, 130}));
  EXPECT_EQ(log, CallLog{}) << "no palette's window is made at start";
  // Every palette hears the notifications, with a window or without.
  env.notifier.Notify(PropertyId::CurrentPalette, "NotePalette");
  env.notifier.Notify(PropertyId::ContextMusicTool, "Note");
  // Two notifications to 14 palettes. The first reaches all of them in the order of the kinds
  // before the second starts, so index 14 is the first palette again.
  ASSERT_EQ(log.size(), 28u);
  EXPECT_EQ(log.front(), "KeySignaturePalette current NotePalette");
  EXPECT_EQ(log[13], "PlayerPalette current NotePalette");
  EXPECT_EQ(log[14], "KeySignaturePalette tool Note");

  // Asked for, it gets its window once: hidden, above the other palettes.
  log.clear();
  auto& note = static_cast<FakePalette&>(*work->FindPalette(PaletteKind::Note));
  // Set to true so that the check below proves the making of the window hides the palette.
  note.visible = true;
  EXPECT_EQ(note.GetPeer(), nullptr);
  EXPECT_EQ(work->GetPalette(PaletteKind::Note), &note);
  EXPECT_EQ(work->GetPalette(PaletteKind::Note), &note);
  // The second GetPalette added nothing, so the window was made only once.
  EXPECT_EQ(log, (CallLog{"NotePalette made", "NotePalette top"}));
  EXPECT_FALSE(note.visible);
  EXPECT_EQ(PeerOf(note).windowRect, (geom::Rect<int>{1, 2, 3, 4}));
  EXPECT_EQ(work->FindPalette(PaletteKind::Clef)->GetWindow().GetPeer(), nullptr);
}

TEST_F(WorkWindowTest, SavingAHiddenPaletteKeepsItsEarlierCorners) {
  Make();
  FakePalette& track = Palette(PaletteKind::Track);
  track.visible = true;
  track.rect = {40, 50, 240, 350};
  work->SaveLayout();
  auto& config = *context.config;
  EXPECT_TRUE(config.GetBool(Key(PaletteKind::Track, ".Visible"), false));
  EXPECT_EQ(config.GetPoint(Key(PaletteKind::Track), {}), (geom::Point<int>{40, 50}));
  EXPECT_EQ(config.GetPoint(Key(PaletteKind::Track, ".BottomRight"), {}), (geom::Point<int>{240, 350}));
  // The fallback is the opposite of the expected value, so the test fails if nothing was stored.
  EXPECT_FALSE(config.GetBool(Key(PaletteKind::Note, ".Visible"), true));

  track.visible = false;
  work->SaveLayout();
  EXPECT_FALSE(config.GetBool(Key(PaletteKind::Track, ".Visible"), true));
  // While hidden, only the visible flag is written; the corners from the earlier save stay.
  EXPECT_EQ(config.GetPoint(Key(PaletteKind::Track), {}), (geom::Point<int>{40, 50}));

  config.SetBool(Key(PaletteKind::Track, ".Visible"), true);
  // Moves the palette away from its saved place, so the restore has something to undo.
  track.rect = {0, 0, 10, 10};
  work->RestoreLayout();
  EXPECT_TRUE(track.visible);
  EXPECT_EQ(track.rect, (geom::Rect<int>{40, 50, 240, 350}));
}

TEST_F(WorkWindowTest, RestoringUsesDefaultsAndKeepsFixedSizes) {
  // The source is set by a static call and is not tied to one window, so a test that depends on
  // the caption height sets its own.
  WorkWindow::SetCaptionHeightSource([] { return 20; });
  Make();
  auto& config = *context.config;
  // Visible, with nothing else stored: in its own size where no other
  // palette is, within the page window (0, 30, 470, 130). At these fakes'
  // scale the paper's left margin alone is wider than the page window, so
  // the palettes fill it from its top left: here right of the Stave palette.
  config.SetBool(Key(PaletteKind::Symbol, ".Visible"), true);
  // A fixed-size palette ignores a stored bottom-right corner.
  config.SetBool(Key(PaletteKind::Note, ".Visible"), true);
  config.SetPoint(Key(PaletteKind::Note), {30, 40});
  config.SetPoint(Key(PaletteKind::Note, ".BottomRight"), {500, 500});
  // A resizable one takes it.
  config.SetBool(Key(PaletteKind::Stave, ".Visible"), true);
  config.SetPoint(Key(PaletteKind::Stave), {5, 6});
  config.SetPoint(Key(PaletteKind::Stave, ".BottomRight"), {305, 406});
  // This also makes the Clef palette's window, before the log is cleared, so its entries do not
  // show up below.
  Palette(PaletteKind::Clef).visible = true;

  test::RecordingSubscriber signals(env.notifier);
  signals.WatchSignal(static_cast<SignalType>(0));
  signals.WatchSignal(static_cast<SignalType>(1));
  // Of the log that follows, the two "fill" entries come after every window is made, and the
  // GuitarTab palette gets its own although it has no window.
  log.clear();
  work->RestoreLayout();
  // 312 is three columns of 104, each a width of 100 and a gap of 4. The Stave palette reaches to
  // 305 and so covers the columns at 0, 104 and 208.
  EXPECT_EQ(Palette(PaletteKind::Symbol).rect, (geom::Rect<int>{312, 30, 412, 90}));
  // The stored corner would make it 470 by 460; only the top left one is used, with its own 100 by
  // 60.
  EXPECT_EQ(Palette(PaletteKind::Note).rect, (geom::Rect<int>{30, 40, 130, 100}));
  EXPECT_EQ(Palette(PaletteKind::Stave).rect, (geom::Rect<int>{5, 6, 305, 406}));
  EXPECT_TRUE(Palette(PaletteKind::Symbol).visible);
  EXPECT_FALSE(Palette(PaletteKind::Clef).visible);  // never saved: hidden
  EXPECT_EQ(signals.Signals(), (std::vector<SignalType>{static_cast<SignalType>(0), static_cast<SignalType>(1)}));
  // Only the palettes saved as shown got their windows, stacked in the
  // order of the kinds.
  EXPECT_EQ(log, (CallLog{"NotePalette made", "NotePalette top", "StavePalette made", "StavePalette top",
                          "SymbolPalette made", "SymbolPalette top", "SymbolPalette fill", "GuitarTabPalette fill"}));
}

TEST_F(WorkWindowTest, SavedPlacesOutsideTheFrameOrWithoutSizeComeBackWholeInside) {
  WorkWindow::SetCaptionHeightSource([] { return 20; });
  Make();  // in a frame of 800 by 600
  auto& config = *context.config;
  struct Case {
    PaletteKind kind;  // Note: fixed size; Stave: resizable
    geom::Point<int> topLeft;
    geom::Point<int> bottomRight;
    geom::Rect<int> expected;
  };
  // A size is settled first and the place is then shifted into the frame. The corners 790,590 and
  // 1090,890 give 300 by 300, which moves back to end at 800,600. One side without a positive
  // length is enough to fall back to the palette's own size. In the last case the width is below
  // any int, so a plain int subtraction would overflow.
  const Case cases[] = {
      {PaletteKind::Note, {5000, 4000}, {0, 0}, {700, 540, 800, 600}},
      {PaletteKind::Note, {-300, -20}, {0, 0}, {0, 0, 100, 60}},
      {PaletteKind::Stave, {10, 10}, {10, 10}, {10, 10, 110, 70}},       // no size: its own
      {PaletteKind::Stave, {10, 10}, {-90, 5}, {10, 10, 110, 70}},       // less than none
      {PaletteKind::Stave, {-50, 30}, {2000, 1000}, {0, 0, 800, 600}},   // larger than the frame
      {PaletteKind::Stave, {790, 590}, {1090, 890}, {500, 300, 800, 600}},
      {PaletteKind::Stave, {std::numeric_limits<int>::max() - 5, 0}, {std::numeric_limits<int>::min(), 9},
       {700, 0, 800, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.topLeft.x << "," << c.topLeft.y);
    config.SetBool(Key(c.kind, ".Visible"), true);
    config.SetPoint(Key(c.kind), c.topLeft);
    config.SetPoint(Key(c.kind, ".BottomRight"), c.bottomRight);
    // Puts the own size back, since an earlier case may have left the palette larger and that size
    // is the fallback.
    Palette(c.kind).rect = {0, 0, 100, 60};
    work->RestoreLayout();
    EXPECT_EQ(Palette(c.kind).rect, c.expected);
  }
  // Palettes with no saved place do not cover each other, shown or not, nor
  // the Note palette at the top left; a hidden one is placed when its window
  // is made, after the restore.
  const PaletteKind unsaved[] = {PaletteKind::Ornament, PaletteKind::Dynamic, PaletteKind::Clef};
  config.SetBool(Key(PaletteKind::Ornament, ".Visible"), true);
  work->RestoreLayout();
  EXPECT_EQ(work->FindPalette(PaletteKind::Clef)->GetWindow().GetPeer(), nullptr);
  // The Note palette ends at 60, and a gap of 4 gives 64. A third one below would end at 188, past
  // the page window's bottom at 130, so the next ones go to new columns at 104 and 208.
  EXPECT_EQ(Palette(unsaved[0]).rect, (geom::Rect<int>{0, 64, 100, 124}));
  EXPECT_EQ(Palette(unsaved[1]).rect, (geom::Rect<int>{104, 30, 204, 90}));
  EXPECT_EQ(Palette(unsaved[2]).rect, (geom::Rect<int>{208, 30, 308, 90}));
  EXPECT_TRUE(Palette(unsaved[0]).visible);
  EXPECT_FALSE(Palette(unsaved[2]).visible);
}

TEST_F(WorkWindowTest, ArrangingCascadesTheVisiblePalettesInTwoGroups) {
  WorkWindow::SetCaptionHeightSource([] { return 20; });
  Make();
  for (PaletteKind kind : {PaletteKind::Track, PaletteKind::Note, PaletteKind::Stave, PaletteKind::Dynamic}) {
    Palette(kind).visible = true;
  }
  // Given another size and place than the rest, to show that arranging moves it but keeps its 200
  // by 300.
  Palette(PaletteKind::Track).rect = {300, 300, 500, 600};
  work->ArrangePalettes();
  // Takes the test's caption height away again, as it would outlast this window.
  WorkWindow::SetCaptionHeightSource({});
  EXPECT_EQ(Palette(PaletteKind::Stave).rect, (geom::Rect<int>{50, 0, 150, 60}));
  // Within a group each palette is set one caption height, here 20, further right and down, so the
  // captions below it stay in view. This group starts at x 50, the other at 0.
  EXPECT_EQ(Palette(PaletteKind::Track).rect, (geom::Rect<int>{70, 20, 270, 320}));
  EXPECT_EQ(Palette(PaletteKind::Dynamic).rect, (geom::Rect<int>{0, 0, 100, 60}));
  EXPECT_EQ(Palette(PaletteKind::Note).rect, (geom::Rect<int>{20, 20, 120, 80}));
  EXPECT_EQ(Palette(PaletteKind::Clef).rect, (geom::Rect<int>{0, 0, 100, 60}));  // hidden: not moved

  log.clear();
  work->UpdatePalettes();
  // All 14 palettes are painted, hidden ones too. The order is not that of the notifications:
  // there the Player palette was last, here it is the Track palette.
  ASSERT_EQ(log.size(), 14u);
  EXPECT_EQ(log[6], "SymbolPalette paint");
  EXPECT_EQ(log[13], "TrackPalette paint");
}

}  // namespace
}  // namespace qv
