#pragma once

// The panes' world: a song laid out on a context (the layout fixture), a
// fake window system whose top-level plain window stands for the frame
// window, and a text measurer of 10 pixels a character and 20 a line.

#include <memory>

#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/fake_text_measurer.h"
#include "tests/support/fake_window.h"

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

  FakeTextMeasurer measurer;
  FakeWindowFactory factory;
  PlainWindow* frame = new PlainWindow;  // owned by its peer
};

}  // namespace qv::test
