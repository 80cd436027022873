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

class TypedTool final : public IMusicTool {
 public:
  explicit TypedTool(MusicToolType type) : m_type(type) {}
  MusicToolType GetToolType() const override { return m_type; }

 private:
  MusicToolType m_type;
};

class IconWindowTest : public test::PaneFixture {
 protected:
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
  void Click(int controlId) {
    icons->OnButton(controlId);
    if (!context.musicToolRequests.empty()) {
      MakeCurrent(context.musicToolRequests.back());
      context.musicToolRequests.clear();
    }
  }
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
  static constexpr int kPointer = 2001;
  static constexpr int kBeam = 2015;
  static constexpr int kTie = 2014;
  static constexpr int kSave = 4012;
};

TEST_F(IconWindowTest, TwentyButtonsInFourGroupsFivePixelsApart) {
  const std::vector<int> lefts{0,   36,  72,  108, 149, 185, 221, 257, 293, 329,
                               365, 401, 442, 478, 514, 550, 591, 627, 663, 699};
  ASSERT_EQ(icons->GetEntries().size(), lefts.size());
  for (std::size_t i = 0; i < lefts.size(); ++i) {
    const IconEntry& entry = icons->GetEntries()[i];
    EXPECT_EQ(PeerOf(*entry.button).windowRect, (geom::Rect<int>{lefts[i], 0, lefts[i] + 36, 26})) << i;
    EXPECT_EQ(PeerOf(*icons).controlToolTips.at(entry.controlId), 42 + static_cast<int>(i)) << i;
  }
}

TEST_F(IconWindowTest, ASecondClickOnTheBeamButtonInvertsTheTool) {
  EXPECT_EQ(Pressed(), (std::vector<std::pair<int, int>>{{kPointer, 1}}));
  Click(kBeam);
  EXPECT_EQ(context.currentMusicToolType, MusicToolType::Beam);
  EXPECT_EQ(Pressed(), (std::vector<std::pair<int, int>>{{kBeam, 1}}));
  Click(kBeam);
  EXPECT_EQ(context.currentMusicToolType, MusicToolType::InvertedBeam);
  EXPECT_EQ(Pressed(), (std::vector<std::pair<int, int>>{{kBeam, 2}}));
  EXPECT_EQ(Entry(kBeam).button->GetImageForState(2), 5015);
  Click(kBeam);
  EXPECT_EQ(context.currentMusicToolType, MusicToolType::Beam);
  EXPECT_EQ(Pressed(), (std::vector<std::pair<int, int>>{{kBeam, 1}}));
}

TEST_F(IconWindowTest, TheTieButtonBringsBackTheVariantUsedLast) {
  MakeCurrent(MusicToolType::InvertedTie);
  Click(kPointer);
  EXPECT_EQ(Pressed(), (std::vector<std::pair<int, int>>{{kPointer, 1}}));
  Click(kTie);
  EXPECT_EQ(context.currentMusicToolType, MusicToolType::InvertedTie);
  EXPECT_EQ(Pressed(), (std::vector<std::pair<int, int>>{{kTie, 2}}));
}

TEST_F(IconWindowTest, ToolsWithoutAButtonLeaveThePressedOne) {
  for (MusicToolType type : {MusicToolType::ZoomIn, MusicToolType::Marker, MusicToolType::Player}) {
    MakeCurrent(type);
    EXPECT_EQ(Pressed(), (std::vector<std::pair<int, int>>{{kPointer, 1}}));
  }
  env.notifier.Notify(PropertyId::ContextMusicTool, "Hammer");
  EXPECT_EQ(Pressed(), (std::vector<std::pair<int, int>>{{kPointer, 1}}));
}

TEST_F(IconWindowTest, CommandButtonsPostTheirCommandAndPressNothing) {
  TakeFrameCommands();
  for (int id : {4083, kSave, 2006, 2021, 2011}) {
    Click(id);
  }
  EXPECT_EQ(TakeFrameCommands(), (std::vector<int>{24331, 24333, 512, 514, 548}));
  EXPECT_EQ(Pressed(), (std::vector<std::pair<int, int>>{{kPointer, 1}}));
}

TEST_F(IconWindowTest, WideningRepaintsOnlyTheNewStrip) {
  auto& peer = PeerOf(*icons);
  peer.windowRect = {-1, 0, 399, 28};
  icons->OnSize({400, 28});
  peer.invalidated.clear();
  peer.windowRect = {-1, 0, 699, 28};
  icons->OnSize({700, 28});
  EXPECT_EQ(peer.invalidated, (std::vector<geom::Rect<int>>{{395, 0, 700, 28}}));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(IconWindowTest, AnImageButtonShowsItsStateAndRepaintsOnlyOnAChange) {
  std::vector<int> clicks;
  IconButton& button = *new IconButton(77, 10, 0, 12, [&clicks](int id) { clicks.push_back(id); });
  factory.CreateChildWindow(button, *icons, {0, 0, 36, 26});
  // A state without its own image shows the up image.
  EXPECT_EQ(button.GetImageForState(0), 10);
  EXPECT_EQ(button.GetImageForState(1), 10);
  EXPECT_EQ(button.GetImageForState(2), 12);
  auto& peer = PeerOf(button);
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
  const graphics::Image up(std::make_shared<int>(1), 0);
  const graphics::Image down(std::make_shared<int>(2), 0);
  test::RecordingRenderer renderer;
  renderer.SetImageResource(10, up);
  renderer.SetImageResource(11, down);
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
