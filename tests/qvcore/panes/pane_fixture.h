#pragma once

// The panes' world: a song laid out on a context (the layout fixture), a
// fake window system whose top-level plain window stands for the frame
// window, and a text measurer of 10 pixels a character and 20 a line.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/theme/theme.h"
#include "qvcore/panes/iconbutton.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/fake_text_measurer.h"
#include "tests/support/fake_window.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {

class PaneFixture : public LayoutFixture {
 protected:
  PaneFixture() {
    factory.makeEditControls = true;
    factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
    context.frameWindow = frame;
    context.windowFactory = &factory;
    context.textMeasurer = &measurer;
  }

  // Makes the pane's native window inside the frame at the rectangle, then
  // tells it its size, as the platform does after creation.
  template <typename Pane>
  Pane* Place(std::unique_ptr<Pane> pane, const geom::Rect<int>& rect) {
    Pane* raw = pane.release();
    factory.CreateChildWindow(*raw, *frame, rect);
    raw->OnSize({rect.right - rect.left, rect.bottom - rect.top});
    return raw;
  }

  FakeWindowPeer& PeerOf(const IWindow& window) { return *factory.PeerOf(window); }
  FakeWindowPeer& FramePeer() { return PeerOf(*frame); }
  // The commands posted to the frame window, in order; the queue is emptied.
  std::vector<int> TakeFrameCommands() {
    std::vector<int> commands;
    for (const auto& posted : factory.queue) {
      if (posted.peer == &FramePeer() && posted.message == FakeWindowPeer::kCommandMessage) {
        commands.push_back(static_cast<int>(posted.wParam));
      }
    }
    factory.queue.clear();
    return commands;
  }

  // A picture of its own for the image each button shows now, as the
  // renderer loads it; in the buttons' order.
  static std::vector<graphics::Image> ShownPictures(RecordingRenderer& renderer,
                                                    const std::vector<const IconButton*>& buttons) {
    std::vector<graphics::Image> pictures;
    for (const IconButton* button : buttons) {
      const int shown = button->GetImageForState(button->GetState());
      pictures.emplace_back(std::make_shared<int>(shown), 0);
      renderer.SetImageResource(shown, pictures.back());
    }
    return pictures;
  }
  // Whether a pane's paint drew the button as the button draws itself, at
  // its rectangle: the fill of its state, then the picture, a 20 pixel high
  // one centred top to bottom.
  static ::testing::AssertionResult DrewButton(const RecordingRenderer& renderer, const IconButton& button,
                                               const graphics::Image& picture) {
    const Colour fill =
        GetThemePalette().Get(button.GetState() == 0 ? ThemeRole::SurfaceRaised : ThemeRole::SurfaceSunken);
    const int offset = (button.GetRect().bottom - button.GetRect().top - 20) / 2;
    const std::vector<RenderCall> drawn = renderer.Drawn();
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const RenderCall& image = drawn[i];
      if (image.op != RenderOp::DrawImage || image.image.GetHandle() != picture.GetHandle()) {
        continue;
      }
      if (image.rect != button.GetRect() || image.value != offset) {
        return ::testing::AssertionFailure() << "button " << button.GetCommandId() << ": its picture at a wrong place";
      }
      if (i == 0 || drawn[i - 1].op != RenderOp::FillRect || drawn[i - 1].rect != button.GetRect() ||
          drawn[i - 1].colour != fill) {
        return ::testing::AssertionFailure() << "button " << button.GetCommandId() << ": no fill of its state under it";
      }
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "button " << button.GetCommandId() << ": its picture is not drawn";
  }

  FakeTextMeasurer measurer;
  FakeWindowFactory factory;
  PlainWindow* frame = new PlainWindow;  // owned by its peer
};

}  // namespace qv::test
