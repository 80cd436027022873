#pragma once

// A page window on a fake window peer, set as the context's page window, at
// zoom 1 with no scrolling (page units are device pixels): for drag
// feedback, which lands in the peer's overlays, and repaints, which count in
// its updates. Declare it after the context it is given.

#include <memory>

#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_window.h"

namespace qv::test {

struct FakePeerPageWindow {
  explicit FakePeerPageWindow(FakeContext& context) : m_context(context) {
    context.windowFactory = &factory;
    auto window = std::make_unique<PageWindow>();
    window->SetContext(&context, nullptr, &state);
    page = window.get();
    factory.CreateTopLevelWindow(*window.release(), {0, 0, 20000, 20000});
    peer = factory.PeerOf(*page);
    context.SetPageWindow(page);
  }
  ~FakePeerPageWindow() {
    m_context.SetPageWindow(nullptr);
    m_context.windowFactory = nullptr;
  }
  FakePeerPageWindow(const FakePeerPageWindow&) = delete;
  FakePeerPageWindow& operator=(const FakePeerPageWindow&) = delete;

 private:
  FakeContext& m_context;

 public:
  FakeWindowFactory factory;
  PositionState state;
  PageWindow* page = nullptr;
  FakeWindowPeer* peer = nullptr;
};

}  // namespace qv::test
