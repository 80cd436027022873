/*
 * Drives the palette windows through fake peers and a recording renderer, without a real window
 * system. Mouse tests set the cursor on the peer, call the mouse handlers and read back the window
 * rectangle, the capture flag and the current palette. Painting tests draw into the renderer and
 * check the recorded calls, their order and their theme colours. The remaining tests check how
 * palettes are sized, how the layout is saved and restored, and how a change of tool affects the
 * current palette.
 */
#include <gtest/gtest.h>

#include "qvcleancore/theme/palette.h"
#include "qvcleancore/theme/theme.h"
#include "qvcore/palettes/objectpalettes.h"
#include "qvcore/palettes/palette_factory.h"
#include "qvcore/panes/iconbutton.h"
#include "qvcore/panes/textbutton.h"
#include "tests/qvcore/palettes/palette_fixture.h"
#include "tests/support/recording_renderer.h"

namespace qv {
namespace {

using K = PaletteKind;

// A palette with one picture button and one captioned button that records
// the clicks that reach it.
class CaptionedPalette final : public PaletteComponent {
 public:
  CaptionedPalette() : PaletteComponent("Captioned") { SetInitialSize(80, 70); }
  // Both pointers stay null until this has run. The picture button starts at y 18, directly below
  // the title bar, and the captioned one takes a rectangle of 72 by 24 in the palette's own
  // coordinates.
  void Setup() override {
    picture = AddButton(11, 2241, 2242, 0, {0, 18});
    apply = AddTextButton(12, "Apply", {4, 44, 76, 68});
  }
  void ResetButtons() override {}
  // Records the ids in order of arrival, so a test can see that both kinds of button end up in
  // this one handler.
  void OnButton(int commandId) override { clicked.push_back(commandId); }

  IconButton* picture = nullptr;
  TextButton* apply = nullptr;
  std::vector<int> clicked;
};

class PaletteComponentTest : public test::PaletteFixture {
 protected:
  // The rectangle is 38 wide and 176 high, the clef palette's initial size, placed at (100, 100).
  // The drag tests expect these dimensions to survive each move.
  PaletteComponentTest() {
    clefs = &Component(K::Clef);
    // Made hidden; the user handles a shown one.
    clefs->ShowPalette();
    PeerOf(*clefs).windowRect = {100, 100, 138, 276};
  }
  test::FakeWindowPeer& Peer() { return PeerOf(*clefs); }
  // The cursor in screen coordinates; the work window's client area starts
  // at (0, 60) on the screen.
  void CursorAt(geom::Point<int> workPoint) { Peer().cursorScreenPos = {workPoint.x, workPoint.y + 60}; }

  // A plain pointer to a palette that the work window made; the fixture does not delete it.
  PaletteComponent* clefs = nullptr;
};

TEST_F(PaletteComponentTest, APressAndReleaseWithoutMovingMakesThePaletteCurrentAndADragMovesItOnly) {
  CursorAt({110, 105});
  clefs->MouseDown({10, 5}, MouseModifier::None);
  EXPECT_TRUE(Peer().mouseCaptured);
  clefs->MouseUp({10, 5}, MouseModifier::None);
  EXPECT_FALSE(Peer().mouseCaptured);
  EXPECT_EQ(Current(), clefs);

  // Clears the result of the plain click, so that the check after the drag can show that a drag
  // does not make the palette current.
  host->SetCurrentPalette(nullptr);
  // The press is at y 30, below the 18 high title bar, so a drag may start on the palette's body
  // as well. With the cursor moved to (210, 145), the new corner is 210 - 10 - 1 = 199 and 145 -
  // 30 - 1 = 114.
  clefs->MouseDown({10, 30}, MouseModifier::None);
  CursorAt({210, 145});
  clefs->MouseMove({110, 70}, MouseModifier::None);
  // The grabbed point stays under the cursor (less the border).
  EXPECT_EQ(Peer().windowRect, (geom::Rect<int>{199, 114, 237, 290}));
  clefs->MouseUp({110, 70}, MouseModifier::None);
  EXPECT_EQ(Current(), nullptr);
}

TEST_F(PaletteComponentTest, ADragStopsAtTheWorkWindowsTopRightAndBottomEdges) {
  CursorAt({110, 110});
  // One press serves all the steps below, so the grabbed point stays (10, 10) and each expected
  // corner is the limited cursor position less 11.
  clefs->MouseDown({10, 10}, MouseModifier::None);
  // Work window client: 800 x 500.
  const struct {
    // In work window coordinates. For (900, 200) x is limited to 800, which gives a left edge of
    // 789 and a top of 189. For (-40, 900) the limits are 0 and 500, which give -11 and 489.
    geom::Point<int> cursor;
    geom::Rect<int> expected;
  } cases[] = {
      {{300, -50}, {289, -1, 327, 175}},   // the grabbed point stops 10 below the top
      {{900, 200}, {789, 189, 827, 365}},  // the cursor stops at the right edge
      {{-40, 900}, {-11, 489, 27, 665}},   // ... and at the left and bottom edges
  };
  for (const auto& step : cases) {
    CursorAt(step.cursor);
    // The same point is passed at every step while the expected rectangles differ, so the move has
    // to follow the cursor position read from the peer.
    clefs->MouseMove({0, 0}, MouseModifier::None);
    EXPECT_EQ(Peer().windowRect, step.expected) << step.cursor.x << "," << step.cursor.y;
  }
}

TEST_F(PaletteComponentTest, TheCloseBoxWorksOnlyOverTheTitleBarAndOnlyWhenReleasedOnIt) {
  // Client width 38: the box is (21, 1, 37, 17).
  EXPECT_EQ(clefs->GetCloseBox(38), (geom::Rect<int>{21, 1, 37, 17}));
  clefs->MouseMove({25, 30}, MouseModifier::None);
  EXPECT_FALSE(clefs->IsTitleHover());
  clefs->MouseMove({25, 8}, MouseModifier::None);
  EXPECT_TRUE(clefs->IsTitleHover());
  // Only the title strip needs repainting when the hover begins, as the close box is drawn there.
  EXPECT_EQ(Peer().invalidated.back(), (geom::Rect<int>{0, 0, 38, 18}));

  clefs->MouseDown({25, 8}, MouseModifier::None);
  // Let go below the box, the press is dropped: the palette stays visible, but the mouse capture
  // must still end.
  clefs->MouseUp({25, 40}, MouseModifier::None);
  EXPECT_TRUE(clefs->IsVisible());
  EXPECT_FALSE(Peer().mouseCaptured);

  clefs->MouseDown({25, 8}, MouseModifier::None);
  // The release need not hit the point of the press; (26, 9) is still inside the box, so the
  // palette closes and no palette is current.
  clefs->MouseUp({26, 9}, MouseModifier::None);
  EXPECT_FALSE(clefs->IsVisible());
  EXPECT_EQ(Current(), nullptr);

  // The palette was closed just above and has to be shown again before the hover can be tried once
  // more.
  clefs->ShowPalette();
  clefs->MouseMove({25, 8}, MouseModifier::None);
  clefs->OnMouseLeave();
  EXPECT_FALSE(clefs->IsTitleHover());
}

TEST_F(PaletteComponentTest, PaintsTheTitleBarInTheThemesColoursWithTheCloseBoxOnlyWhileHovered) {
  // Replaces the context's colours before painting, so the checks prove that the palette reads
  // them from its context at that time.
  context.themeColours = MakeBuiltInPalette(true);
  const ThemePalette& dark = context.themeColours;
  test::RecordingRenderer renderer;
  clefs->Paint(renderer, {});
  auto fills = renderer.CallsOf(test::RenderOp::FillRect);
  // The body is filled first and the title bar over it. The count is asserted because the entries
  // are indexed next.
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].colour, dark.Get(ThemeRole::SurfaceRaised));
  EXPECT_EQ(fills[1].rect, (geom::Rect<int>{0, 0, 38, 18}));
  EXPECT_EQ(fills[1].colour, dark.Get(ThemeRole::Accent));
  const auto texts = renderer.CallsOf(test::RenderOp::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Clefs");
  EXPECT_EQ(texts[0].points[0], (geom::Point<int>{4, 0}));
  EXPECT_EQ(texts[0].colour, dark.Get(ThemeRole::OnAccent));
  EXPECT_TRUE(renderer.CallsOf(test::RenderOp::Line).empty());

  clefs->MouseMove({25, 8}, MouseModifier::None);
  // The renderer collects calls until it is cleared; without this the first painting would be
  // counted in again.
  renderer.Clear();
  clefs->Paint(renderer, {});
  fills = renderer.CallsOf(test::RenderOp::FillRect);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[2].rect, clefs->GetCloseBox(38));
  EXPECT_EQ(fills[2].colour, Colour(0xFFE06060u));
  // The cross is the box (21, 1, 37, 17) drawn in by 5 on each side, with corners at (26, 6) and
  // (32, 12).
  EXPECT_EQ(renderer.PointsOf(test::RenderOp::Line),
            (std::vector<std::vector<geom::Point<int>>>{{{26, 6}, {32, 12}}, {{26, 12}, {32, 6}}}));
}

TEST_F(PaletteComponentTest, AButtonShowsItsStatesPictureTintedInTheThemesTextColourAndAFrameWhenDown) {
  auto& button = dynamic_cast<IconButton&>(*ButtonWindow(K::Note, 2100));  // sharp: 2241, 2242, 2020
  const graphics::Image image(std::make_shared<int>(1), 0);
  {
    const ThemePalette colours = GetThemePalette();
    for (const auto& [state, picture] : std::vector<std::pair<int, int>>{{0, 2241}, {1, 2242}, {2, 2020}}) {
      // A fresh renderer for each state keeps the counts apart, and only the picture expected for
      // that state is registered with it.
      test::RecordingRenderer renderer;
      renderer.SetImageResource(picture, image);
      button.SetState(state);
      button.Paint(renderer, {});
      const auto frames = renderer.CallsOf(test::RenderOp::RoundRect);
      // State 0 has no frame; states 1 and 2 both have one, filled with the selection colour.
      ASSERT_EQ(frames.size(), state == 0 ? 0u : 1u);
      if (state != 0) {
        EXPECT_EQ(frames[0].rect, (geom::Rect<int>{1, 1, 35, 25}));
        EXPECT_EQ(frames[0].pen.fillColour, colours.Get(ThemeRole::Selection));
      }
      const auto drawn = renderer.CallsOf(test::RenderOp::DrawImageTinted);
      ASSERT_EQ(drawn.size(), 1u) << state;
      EXPECT_EQ(drawn[0].image.GetHandle(), image.GetHandle());
      // The image was registered with mode 0, so the button has to switch it to the tinted mode
      // itself while keeping the same handle.
      EXPECT_EQ(drawn[0].image.GetMode(), graphics::Image::kModeTinted);
      EXPECT_EQ(drawn[0].colour, colours.Get(ThemeRole::Text));
      EXPECT_EQ(drawn[0].value, 3);
    }
  }
}

TEST_F(PaletteComponentTest, ATextButtonsClickReachesOnButtonAndRaisesThePaletteLeavingTheLastButtonAlone) {
  auto* palette = new CaptionedPalette;  // owned by its peer
  palette->SetContext(&context, &env.notifier);
  ASSERT_TRUE(factory.CreateChildWindow(*palette, *work, {10, 10, 90, 80}));
  // The test never calls Setup itself, and the pointer is set only there, so this also shows that
  // Setup has run by now.
  ASSERT_NE(palette->apply, nullptr);
  test::FakeWindowPeer& buttonPeer = PeerOf(*palette->apply);
  EXPECT_EQ(buttonPeer.parent, &PeerOf(*palette));
  EXPECT_EQ(buttonPeer.windowRect, (geom::Rect<int>{4, 44, 76, 68}));
  EXPECT_EQ(buttonPeer.params.childId, 12);

  palette->picture->MouseUp({2, 2}, MouseModifier::None);
  EXPECT_EQ(palette->GetLastButton(), palette->picture);
  // The count is taken after the picture button's click, so that only a raise by the text button
  // can add the one expected below.
  const int raised = PeerOf(*palette).broughtToTop;
  palette->apply->MouseUp({2, 2}, MouseModifier::None);
  EXPECT_EQ(palette->clicked, (std::vector<int>{11, 12}));
  EXPECT_EQ(PeerOf(*palette).broughtToTop, raised + 1);
  // The text button reports its click but does not take the place of the last button, which stays
  // the picture button.
  EXPECT_EQ(palette->GetLastButton(), palette->picture);

  // Without a handler a click does nothing.
  TextButton loose(5, "Loose");
  // Nothing is checked afterwards; the test only needs this call to return although the button has
  // neither palette nor window.
  loose.MouseUp({1, 1}, MouseModifier::None);
}

TEST_F(PaletteComponentTest, ATextButtonDrawsAFramedBoxWithItsCaptionCentredInTheThemesColours) {
  const ThemePalette colours = GetThemePalette();
  const struct {
    // The anchor is half the width and, for the baseline, (height + 16) / 2 - 4, in whole numbers.
    // For 51 by 19 that is 25 and 35 / 2 - 4 = 17 - 4 = 13.
    geom::Rect<int> rect;
    geom::Point<int> anchor;
  } cases[] = {
      {{0, 0, 72, 24}, {36, 16}},  // baseline: (24 + 16) / 2 - 4
      {{0, 0, 51, 19}, {25, 13}},  // odd sizes truncate
  };
  for (const auto& c : cases) {
    TextButton button(12, "Apply");
    test::RecordingRenderer renderer;
    renderer.SetDeviceRect(c.rect);
    button.Paint(renderer, {});
    const auto fills = renderer.CallsOf(test::RenderOp::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    // The fill reaches one unit past the rectangle at the right and bottom, so 72 by 24 is filled
    // up to (73, 25), while the frame keeps to the rectangle itself.
    EXPECT_EQ(fills[0].rect, (geom::Rect<int>{0, 0, c.rect.right + 1, c.rect.bottom + 1}));
    EXPECT_EQ(fills[0].colour, colours.Get(ThemeRole::SurfaceRaised));
    const auto frames = renderer.CallsOf(test::RenderOp::Rectangle);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rect, c.rect);
    EXPECT_EQ(frames[0].pen.colour, colours.Get(ThemeRole::Border));
    EXPECT_FALSE(frames[0].pen.fill);
    // The caption is the last ink, over the fill and the frame.
    const auto drawn = renderer.Drawn();
    ASSERT_EQ(drawn.size(), 3u);
    const test::RenderCall& caption = drawn.back();
    EXPECT_EQ(caption.op, test::RenderOp::DrawTextUnscaled);
    EXPECT_EQ(caption.text, "Apply");
    EXPECT_EQ(caption.points[0], c.anchor) << c.rect.right;
    EXPECT_EQ(caption.align, graphics::TextAlign::BaselineCentre);
    EXPECT_EQ(caption.colour, colours.Get(ThemeRole::Text));
    EXPECT_EQ(caption.font.face, "Arial");
    EXPECT_EQ(caption.font.size, 16.0f);
    EXPECT_EQ(caption.font.sizeUnit, 1);
  }
}

TEST_F(PaletteComponentTest, ToggleStateFlipsTheButtonBetweenUpAndDownAndRepaintsItEveryTime) {
  auto& button = dynamic_cast<IconButton&>(*ButtonWindow(K::Note, 2100));
  test::FakeWindowPeer& peer = PeerOf(button);
  peer.invalidated.clear();
  const struct {
    int before;
    // State 2 also goes to 0, so a toggle brings a button up from either of its down states and
    // only state 0 leads to 1.
    int after;
  } cases[] = {{0, 1}, {1, 0}, {2, 0}};
  for (const auto& c : cases) {
    button.SetState(c.before);
    // SetState may ask for a repaint of its own, so the list is emptied here to leave only what
    // the toggle adds.
    peer.invalidated.clear();
    button.ToggleState();
    EXPECT_EQ(button.GetState(), c.after) << c.before;
    // The list must hold exactly one entry, a default-constructed rectangle, and not be empty.
    EXPECT_EQ(peer.invalidated, (std::vector<geom::Rect<int>>{{}})) << c.before;
  }
}

TEST_F(PaletteComponentTest, TheWorkWindowMakesEachPaletteByItsLayoutNameAtItsGridsSize) {
  const struct {
    K kind;
    const char* name;
    // The sizes follow from the button count: 36 per column plus 2 across, and 26 per row plus 20
    // down. The 14 key signatures in two columns need 7 rows, so 2 * 36 + 2 = 74 and 7 * 26 + 20 =
    // 202.
    geom::Rect<int> rect;
  } cases[] = {
      {K::Note, "Notes", {0, 0, 74, 280}},         {K::Rest, "Rests", {0, 0, 74, 124}},
      {K::TimeSig, "Time Signatures", {0, 0, 110, 124}}, {K::Clef, "Clefs", {0, 0, 38, 176}},
      {K::KeySig, "Key Sigs", {0, 0, 74, 202}},    {K::Dynamic, "Dyn.", {0, 0, 38, 306}},
      {K::MidiEvent, "Midi", {0, 0, 38, 150}},     {K::Ornament, "Ornaments", {0, 0, 74, 358}},
      {K::Region, "Regions", {0, 0, 74, 228}},     {K::Player, "Play Marks", {0, 0, 74, 72}},
  };
  for (const auto& c : cases) {
    IPalette* palette = work->GetPalette(c.kind);
    ASSERT_NE(palette, nullptr) << c.name;
    EXPECT_EQ(palette->GetName(), c.name);
    EXPECT_EQ(palette->GetInitialRect(), c.rect) << c.name;
    EXPECT_NE(PeerOf(palette->GetWindow()).window, nullptr) << c.name;
  }
  // An unknown name gives a null result, so a caller has to check before using it.
  EXPECT_EQ(MakePalette("NoSuchPalette"), nullptr);
}

TEST_F(PaletteComponentTest, TheLayoutKeepsWhichPalettesAreShownAndWhere) {
  // Screen and work-window coordinates agree.
  PeerOf(*work).windowRect = {0, 0, 800, 500};
  for (int i = 0; i < kPaletteKindCount; ++i) {
    // Not every kind need have a palette, hence the null check. Hiding them all makes the visible
    // flags saved below depend only on this test.
    if (IPalette* palette = work->GetPalette(static_cast<K>(i))) {
      palette->Hide();
    }
  }
  work->GetPalette(K::Rest)->ShowPalette();
  work->GetPalette(K::Rest)->SetRect({40, 50, 114, 174});
  work->SaveLayout();
  // Each default is the opposite of the expected value, so a missing entry fails the check and
  // both flags must really have been stored.
  EXPECT_TRUE(context.config->GetBool("Layout.RestPalette.Visible", false));
  EXPECT_FALSE(context.config->GetBool("Layout.NotePalette.Visible", true));

  // Turns both palettes round after the save, so that restoring has to change each of them back.
  work->GetPalette(K::Rest)->Hide();
  work->GetPalette(K::Note)->ShowPalette();
  work->RestoreLayout();
  EXPECT_TRUE(work->GetPalette(K::Rest)->IsVisible());
  EXPECT_EQ(PeerOf(work->GetPalette(K::Rest)->GetWindow()).windowRect, (geom::Rect<int>{40, 50, 114, 174}));
  EXPECT_FALSE(work->GetPalette(K::Note)->IsVisible());
}

TEST_F(PaletteComponentTest, OnlyTheNoteToolKeepsAPaletteCurrent) {
  Click(K::Clef, 2401);
  EXPECT_EQ(Current(), work->GetPalette(K::Clef));
  // Publishes the tool's name directly, without changing the context's tool, so the reaction
  // tested here is to the notification.
  env.notifier.Notify(PropertyId::ContextMusicTool, "Note");
  EXPECT_EQ(Current(), work->GetPalette(K::Clef));
  env.notifier.Notify(PropertyId::ContextMusicTool, "Pointer");
  EXPECT_EQ(Current(), nullptr);
  // Losing the current place also releases the button that was down.
  EXPECT_TRUE(Latched(K::Clef).empty());
}

}  // namespace
}  // namespace qv
