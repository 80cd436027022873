/*
 * Checks the icon bar, which draws and hit-tests its own buttons, and then the icon button as a
 * child window with a peer of its own. A release over the bar ends in a frame command or in a tool
 * request stored in the context. The bar does not switch tools itself: the fixture plays the
 * context's part by making the requested tool current and sending the notification that the bar's
 * pressed buttons follow.
 */
#include "qvcore/panes/iconwindow.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcore/panes/iconbutton.h"
#include "qvcore/tools/imusictool.h"
#include "tests/qvcore/panes/pane_fixture.h"
#include "tests/support/recording_renderer.h"

namespace qv {
namespace {

// The smallest tool that will do: it reports its type and nothing else.
class TypedTool final : public IMusicTool {
 public:
  explicit TypedTool(MusicToolType type) : m_type(type) {}
  MusicToolType GetToolType() const override { return m_type; }

 private:
  MusicToolType m_type;
};

class IconWindowTest : public test::PaneFixture {
 protected:
  // The order matters. The tool source must be there before a tool is made current, and the bar
  // needs its context before it is placed. The pointer is chosen last, so that the bar hears of it
  // and shows it pressed.
  IconWindowTest() {
    context.musicToolSource = [](MusicToolType type) { return std::make_shared<TypedTool>(type); };
    // Made now, so that it hears every tool change that follows.
    context.GetCurrentToolProperties();
    auto window = std::make_unique<IconWindow>();
    window->SetContext(&context, &env.notifier);
    icons = Place(std::move(window), {-1, 0, 801, 28});
    MakeCurrent(MusicToolType::Pointer);
  }

  // What the context does when a tool becomes current.
  void MakeCurrent(MusicToolType type) {
    context.SetCurrentMusicTool(type);
    env.notifier.Notify(PropertyId::ContextMusicTool, MusicToolTypeName(type));
  }
  // Presses a button and carries out the newest tool request, if there is one. Requests are
  // emptied afterwards so that the next click does not repeat an old one; a button that requests
  // no tool leaves the current tool alone.
  void Click(int controlId) {
    icons->OnButton(controlId);
    if (!context.musicToolRequests.empty()) {
      MakeCurrent(context.musicToolRequests.back());
      context.musicToolRequests.clear();
    }
  }
  // An unknown id throws, so the test fails with the number of the missing button.
  const IconEntry& Entry(int controlId) const {
    for (const IconEntry& entry : icons->GetEntries()) {
      if (entry.controlId == controlId) {
        return entry;
      }
    }
    throw std::out_of_range("no button " + std::to_string(controlId));
  }
  int State(int controlId) const { return Entry(controlId).button->GetState(); }
  // Control ids of the buttons shown pressed.
  std::vector<std::pair<int, int>> Pressed() const {
    std::vector<std::pair<int, int>> pressed;
    for (const IconEntry& entry : icons->GetEntries()) {
      if (entry.button->GetState() != 0) {
        pressed.emplace_back(entry.controlId, entry.button->GetState());
      }
    }
    return pressed;
  }

  IconWindow* icons = nullptr;  // owned by its peer
  // These are control ids, not the commands sent to the frame: the save button is control 4012 and
  // sends 24333.
  static constexpr int kPointer = 2001;
  static constexpr int kBeam = 2015;
  static constexpr int kTie = 2014;
  static constexpr int kSave = 4012;
};

TEST_F(IconWindowTest, TwentyButtonsInFourGroupsFivePixelsApart) {
  // Buttons are 36 wide and touch within a group; each new group adds 5. The first group ends at
  // 108 + 36 = 144, so the second starts at 149. The groups hold 4, 8, 4 and 4 buttons.
  const std::vector<int> lefts{0,   36,  72,  108, 149, 185, 221, 257, 293, 329,
                               365, 401, 442, 478, 514, 550, 591, 627, 663, 699};
  ASSERT_EQ(icons->GetEntries().size(), lefts.size());
  for (std::size_t i = 0; i < lefts.size(); ++i) {
    const IconEntry& entry = icons->GetEntries()[i];
    const geom::Rect<int> rect{lefts[i], 0, lefts[i] + 36, 26};
    EXPECT_EQ(entry.button->GetRect(), rect) << i;
    // Drawn by the bar: no window of its own.
    EXPECT_EQ(entry.button->GetPeer(), nullptr) << i;
    // The tips are areas of the bar, since the buttons have no windows to hang them on. Their text
    // ids run from 42 to 61 in button order.
    EXPECT_EQ(PeerOf(*icons).areaToolTips.at(entry.controlId), (std::pair{rect, 42 + static_cast<int>(i)})) << i;
  }
  EXPECT_TRUE(PeerOf(*icons).controlToolTips.empty());
}

TEST_F(IconWindowTest, AReleaseOverAButtonIsItsClickAndOneBetweenThemIsNothing) {
  // Throws away whatever the set-up sent, so the first case sees only its own command.
  TakeFrameCommands();
  struct Case {
    geom::Point<int> point;
    std::vector<int> commands;
    MusicToolType tool;
  };
  // Right and bottom edges lie outside a button: y 25 hits and y 26 misses. x 146 falls in the gap
  // from 144 to 149, and the last button ends at 699 + 36 = 735.
  const std::vector<Case> cases{
      {{90, 13}, {24333}, MusicToolType::Pointer},  // save
      {{0, 0}, {24331}, MusicToolType::Pointer},    // the first pixel of the first
      {{146, 13}, {}, MusicToolType::Pointer},      // between the file and tool groups
      {{200, 26}, {}, MusicToolType::Pointer},      // below the note button
      {{740, 13}, {}, MusicToolType::Pointer},      // right of the last
      {{200, 25}, {}, MusicToolType::Note},         // the last row of the note button
  };
  for (const Case& c : cases) {
    icons->MouseUp(c.point, MouseModifier::None);
    EXPECT_EQ(TakeFrameCommands(), c.commands) << c.point.x << "," << c.point.y;
    // No request reads as Pointer here, so Pointer in the table stands for a click that chose no
    // tool.
    const MusicToolType requested =
        context.musicToolRequests.empty() ? MusicToolType::Pointer : context.musicToolRequests.back();
    EXPECT_EQ(requested, c.tool) << c.point.x << "," << c.point.y;
    context.musicToolRequests.clear();
  }
}

TEST_F(IconWindowTest, AToolChangeRepaintsOnlyTheButtonsItPressesAndReleases) {
  auto& peer = PeerOf(*icons);
  peer.invalidated.clear();
  Click(kBeam);
  // The released button comes first, then the pressed one. Both rectangles are in the bar's
  // coordinates because the bar's peer does the repainting.
  EXPECT_EQ(peer.invalidated, (std::vector<geom::Rect<int>>{Entry(kPointer).button->GetRect(),
                                                             Entry(kBeam).button->GetRect()}));
  EXPECT_EQ(Entry(kBeam).button->GetRect(), (geom::Rect<int>{221, 0, 257, 26}));
  peer.invalidated.clear();
  // A state changed directly on the button, without a click, must still reach the bar's peer.
  Entry(kSave).button->ToggleState();
  EXPECT_EQ(peer.invalidated, (std::vector<geom::Rect<int>>{{72, 0, 108, 26}}));
}

TEST_F(IconWindowTest, ThePaintDrawsEachButtonsOwnPictureAtItsRectangle) {
  // Puts one button in the pressed state, so that the paint covers both pressed and released
  // pictures.
  Click(kTie);
  test::RecordingRenderer renderer;
  std::vector<const IconButton*> buttons;
  for (const IconEntry& entry : icons->GetEntries()) {
    buttons.push_back(entry.button);
  }
  const std::vector<graphics::Image> pictures = ShownPictures(renderer, buttons);
  icons->Paint(renderer, {0, 0, 802, 28});
  const std::vector<test::RenderCall> drawn = renderer.Drawn();
  ASSERT_FALSE(drawn.empty());
  // The bar's own fill comes first; the buttons lie over it.
  EXPECT_EQ(drawn.front().op, test::RenderOp::FillRect);
  EXPECT_EQ(drawn.front().rect, (geom::Rect<int>{0, 0, 802, 28}));
  EXPECT_EQ(renderer.CallsOf(test::RenderOp::DrawImage).size(), 20u);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_TRUE(DrewButton(renderer, *buttons[i], pictures[i])) << i;
  }
  // The pressed one included.
  EXPECT_NE(Entry(kTie).button->GetState(), 0);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(IconWindowTest, AnImageButtonShowsItsStateAndRepaintsOnlyOnAChange) {
  std::vector<int> clicks;
  // The arguments are the command id, the images for states 0, 1 and 2, and the click handler.
  // Image 0 means none, so state 1 falls back to image 10.
  IconButton& button = *new IconButton(77, 10, 0, 12, [&clicks](int id) { clicks.push_back(id); });
  factory.CreateChildWindow(button, *icons, {0, 0, 36, 26});
  // A state without its own image shows the up image.
  EXPECT_EQ(button.GetImageForState(0), 10);
  EXPECT_EQ(button.GetImageForState(1), 10);
  EXPECT_EQ(button.GetImageForState(2), 12);
  auto& peer = PeerOf(button);
  // The button starts in state 0, so this changes nothing. Of the two calls with 2 below, only the
  // first repaints.
  button.SetState(0);
  EXPECT_TRUE(peer.invalidated.empty());
  button.SetState(2);
  button.SetState(2);
  EXPECT_EQ(peer.invalidated.size(), 1u);
  button.MouseUp({3, 3}, MouseModifier::None);
  EXPECT_EQ(clicks, (std::vector<int>{77}));
  EXPECT_EQ(button.GetCommandId(), 77);
}

TEST_F(IconWindowTest, AButtonLoadsEachPictureOnceAndDrawsTheKeptOneOnLaterPaints) {
  IconButton& button = *new IconButton(77, 10, 11, 0);
  factory.CreateChildWindow(button, *icons, {0, 0, 36, 26});
  // The handles are compared by address, so two separate allocations are enough to tell the
  // pictures apart; the ints in them do not matter.
  const graphics::Image up(std::make_shared<int>(1), 0);
  const graphics::Image down(std::make_shared<int>(2), 0);
  test::RecordingRenderer renderer;
  renderer.SetImageResource(10, up);
  renderer.SetImageResource(11, down);
  // Five paints switch picture four times. Keeping only the latest picture would load five times;
  // keeping both loads 10 and 11 once each.
  for (const int state : {0, 1, 0, 1, 0}) {
    button.SetState(state);
    button.Paint(renderer, {});
  }
  std::vector<int> loaded;
  for (const test::RenderCall& call : renderer.CallsOf(test::RenderOp::LoadImageResource)) {
    loaded.push_back(call.value);
  }
  EXPECT_EQ(loaded, (std::vector<int>{10, 11}));
  std::vector<const void*> drawn;
  for (const test::RenderCall& call : renderer.CallsOf(test::RenderOp::DrawImage)) {
    drawn.push_back(call.image.GetHandle());
  }
  EXPECT_EQ(drawn, (std::vector<const void*>{up.GetHandle(), down.GetHandle(), up.GetHandle(), down.GetHandle(),
                                             up.GetHandle()}));
}

}  // namespace
}  // namespace qv
