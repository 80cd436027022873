/*
 * Simulates windows, controls and their message queue in memory. The factory wraps a program
 * window in a peer, which attaches itself before the window's Setup runs; messages the peer posts
 * go into the factory's queue and come back through Dispatch to the window's handlers when some
 * peer pumps. Peers and queued messages point at each other with raw pointers, so a destroyed peer
 * normally stays in the factory's list and only its window and messages go.
 */
#include "tests/support/fake_window.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace qv::test {

// The window must come from new, because the peer's unique_ptr deletes it unless it is released
// first, as MakePeer does when Setup fails.
FakeWindowPeer::FakeWindowPeer(FakeWindowFactory& owner, IWindow& programWindow, FakeWindowPeer* parentPeer)
    : factory(owner), parent(parentPeer), window(&programWindow), params(programWindow.GetWindowParams()) {
  programWindow.SetPeer(this);
}

FakeWindowPeer::~FakeWindowPeer() = default;

void FakeWindowPeer::Destroy() {
  if (destroyed) {
    return;
  }
  // Children go with their parent, as native windows do.
  for (const auto& peer : factory.peers) {
    if (peer.get() != this && peer->parent == this) {
      peer->Destroy();
    }
  }
  // Set before the window is deleted, so a Destroy call made by the window's destructor returns at
  // once and PeerOf no longer finds this peer.
  destroyed = true;
  visible = false;
  // Messages for a destroyed window are never dispatched.
  std::erase_if(factory.queue, [this](const FakeWindowFactory::PostedMessage& m) { return m.peer == this; });
  window.reset();
}

void FakeWindowPeer::PostMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) {
  factory.queue.push_back({this, message, wParam, lParam});
}

// Only queues the request: the window stays until a pump dispatches it, and its OnClose can still
// refuse.
void FakeWindowPeer::Close() { PostMessage(kCloseMessage, 0, 0); }

void FakeWindowPeer::PostCommand(int commandId) {
  // Only the low 16 bits travel, so -1 arrives as 65535 and 65537 as 1.
  PostMessage(kCommandMessage, static_cast<std::uint64_t>(static_cast<unsigned>(commandId) & 0xFFFFu), 0);
}

void FakeWindowPeer::AddOverlay(const WindowOverlay& overlay) {
  if (std::find(overlays.begin(), overlays.end(), overlay) == overlays.end()) {
    overlays.push_back(overlay);
  }
}

FakeWindowPeer::Rect FakeWindowPeer::GetClientRect() {
  const int width = windowRect.right - windowRect.left;
  const int height = windowRect.bottom - windowRect.top;
  // With a window of 100 by 50, a bar 16 wide and a range of 80, the client area is 84 by 50; with
  // a range of 50 no bar shows and it stays 100 wide.
  const bool bar = scroller.verticalBarWidth > 0 && scroller.yRange > height;
  return {0, 0, bar ? std::max(0, width - scroller.verticalBarWidth) : width, height};
}

FakeWindowPeer::Point FakeWindowPeer::ScreenToClient(const Point& point) {
  // A child's rectangle is relative to its parent, so the origins add up along the chain. For a
  // child at (10, 20) in a top-level window at (100, 100), screen point (115, 125) becomes (5, 5).
  Point origin{windowRect.left, windowRect.top};
  for (const FakeWindowPeer* p = parent; p != nullptr; p = p->parent) {
    origin.x += p->windowRect.left;
    origin.y += p->windowRect.top;
  }
  return {point.x - origin.x, point.y - origin.y};
}

FakeWindowPeer::Point FakeWindowPeer::ScreenToParentClient(const Point& point) {
  return parent != nullptr ? parent->ScreenToClient(point) : point;
}

FakeWindowPeer::Rect FakeWindowPeer::GetParentClientRect() {
  return parent != nullptr ? parent->GetClientRect() : Rect{};
}

void FakeWindowPeer::DrawNow(const std::function<void(graphics::IRenderer&)>& draw) {
  if (drawNowRenderer != nullptr) {
    draw(*drawNowRenderer);
  }
}

bool FakeWindowPeer::IsWithin(const FakeWindowPeer& ancestor) const {
  for (const FakeWindowPeer* p = this; p != nullptr; p = p->parent) {
    if (p == &ancestor) {
      return true;
    }
  }
  return false;
}

void FakeWindowPeer::PumpMessagesFor(IWindow* target) {
  pumpedFor.push_back(target);
  if (onPump) {
    onPump(target);
  }
  const FakeWindowPeer* targetPeer = target != nullptr ? factory.PeerOf(*target) : nullptr;
  // Each message is copied and taken off before its handler runs, so a handler may post or pump
  // again. Messages posted meanwhile are handled in this same loop, which ends only when the queue
  // is empty.
  while (!factory.queue.empty()) {
    const FakeWindowFactory::PostedMessage posted = factory.queue.front();
    factory.queue.pop_front();
    if (targetPeer == nullptr || posted.peer->IsWithin(*targetPeer)) {
      factory.Dispatch(posted);
    }
  }
}

FakeWindowFactory::FakeWindowFactory() = default;

FakeWindowFactory::~FakeWindowFactory() {
  // Texts of undelivered messages belong to nobody now; the fake only owns
  // the windows.
  queue.clear();
  // Windows are deleted while the peers still exist, so a window's destructor can still reach its
  // peer.
  for (const auto& peer : peers) {
    peer->window.reset();
  }
}

bool FakeWindowFactory::CreateTopLevelWindow(IWindow& window, const geom::Rect<int>& clientRect) {
  if (refuseCreation) {
    return false;
  }
  // Noted before Setup runs, so an attempt whose Setup throws is listed as well.
  topLevelRects.push_back(clientRect);
  FakeWindowPeer& peer = MakePeer(window, nullptr);
  // Setup has already run inside MakePeer, so it did not see this rectangle, and a Move it made is
  // overwritten here.
  peer.windowRect = clientRect;
  peer.visible = true;
  ++peer.updates;
  return true;
}

bool FakeWindowFactory::CreateChildWindow(IWindow& window, IWindow& parent, const geom::Rect<int>& rect) {
  FakeWindowPeer* parentPeer = PeerOf(parent);
  if (parentPeer == nullptr || refuseCreation) {
    return false;
  }
  FakeWindowPeer& peer = MakePeer(window, parentPeer);
  peer.windowRect = rect;
  peer.visible = true;
  return true;
}

FakeWindowPeer& FakeWindowFactory::MakePeer(IWindow& window, FakeWindowPeer* parent) {
  // Holds the peer's own address rather than a reference into the vector, since children created
  // in Setup can make the vector grow and move its elements.
  FakeWindowPeer* peer = peers.emplace_back(std::make_unique<FakeWindowPeer>(*this, window, parent)).get();
  if (parent == nullptr) {
    peer->title = peer->params.name;
  }
  try {
    window.Setup();
  } catch (...) {
    // As a native window whose creation fails: the children Setup made go,
    // the window itself stays its creator's, with no peer.
    static_cast<void>(peer->window.release());
    // The release has to come first: Destroy would otherwise delete a window its creator still
    // owns. The children's windows are deleted.
    peer->Destroy();
    window.SetPeer(nullptr);
    // Done in two passes because IsWithin follows parent pointers: freeing a peer while others are
    // still being tested would leave those pointers dangling. The erase then compares addresses
    // only.
    std::vector<const FakeWindowPeer*> gone;
    for (const auto& made : peers) {
      if (made->IsWithin(*peer)) {
        gone.push_back(made.get());
      }
    }
    std::erase_if(peers, [&gone](const std::unique_ptr<FakeWindowPeer>& made) {
      return std::find(gone.begin(), gone.end(), made.get()) != gone.end();
    });
    throw;
  }
  return *peer;
}

IListBox* FakeWindowFactory::CreateListBox(IWindow& parent, int controlId, const geom::Rect<int>& rect) {
  if (!makeListBoxes || PeerOf(parent) == nullptr) {
    return nullptr;
  }
  auto control = std::make_unique<FakeListBox>();
  control->id = controlId;
  control->parent = &parent;
  control->rect = rect;
  // This pointer does not own the control, so it is valid only as long as the caller keeps the
  // list box.
  listBoxes.push_back(control.get());
  return control.release();
}

std::string FakeListBox::GetSelectedText() {
  return selected >= 0 && selected < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(selected)]
                                                                     : std::string();
}

// Looks for the next row after startIndex that begins with prefix, ignoring case; -1 starts at the
// first row. With rows "Arial" and "Arial Black", prefix "ARIAL" and startIndex 0 select row 1.
// The search does not wrap around, and without a match the selection stays.
void FakeListBox::SelectString(const std::string& prefix, int startIndex) {
  const auto lower = [](std::string text) {
    // The cast matters: tolower is undefined for negative values other than EOF, and bytes above
    // 127 may be negative as char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  for (int i = startIndex + 1; i < static_cast<int>(items.size()); ++i) {
    if (lower(items[static_cast<std::size_t>(i)]).rfind(lower(prefix), 0) == 0) {
      selected = i;
      return;
    }
  }
}

void FakeListBox::Choose(int row) {
  // Selected before the parent is told, so its handler already reads the new row.
  selected = row;
  if (parent != nullptr) parent->OnListBoxSelChange(id);
}

void FakeListBox::DoubleClick(int row) {
  selected = row;
  if (parent != nullptr) parent->OnListBoxDoubleClick(id);
}

IEditControl* FakeWindowFactory::CreateEditControl(IWindow& parent, int controlId, const geom::Rect<int>& rect) {
  if (!makeEditControls || PeerOf(parent) == nullptr) {
    return nullptr;
  }
  auto control = std::make_unique<FakeEditControl>();
  control->id = controlId;
  control->rect = rect;
  // Captures the parent by reference, so the parent must still exist whenever the control's text
  // changes.
  control->onChange = [&parent, controlId] { parent.OnEditChange(controlId); };
  editControls.push_back(control.get());
  return control.release();
}

IDialogPeer* FakeWindowFactory::CreateDialogPeer(IDialog& dialog, IWindow* parent, int templateId) {
  return dialogPeers ? dialogPeers(dialog, parent, templateId) : nullptr;
}

FakeWindowPeer* FakeWindowFactory::PeerOf(const IWindow& window) const {
  for (const auto& peer : peers) {
    if (!peer->destroyed && peer->window.get() == &window) {
      return peer.get();
    }
  }
  return nullptr;
}

void FakeWindowFactory::Dispatch(const PostedMessage& posted) {
  FakeWindowPeer& peer = *posted.peer;
  if (peer.destroyed || !peer.window) {
    return;
  }
  IWindow& window = *peer.window;
  if (posted.message == FakeWindowPeer::kCloseMessage) {
    if (window.OnClose()) {
      // This deletes the window, so the reference above must not be used afterwards.
      peer.Destroy();
    }
  } else if (posted.message == FakeWindowPeer::kCommandMessage) {
    window.OnCommand(static_cast<int>(posted.wParam & 0xFFFFu));
  } else if (posted.message >= 1024 && posted.message <= 32767) {
    // Numbers outside this range, other than close and command, are dropped silently.
    window.OnUserMessage(posted.message, posted.wParam, posted.lParam);
  }
}

void FakeEditControl::SetFont(const std::string& newFace, int height, bool isBold, bool isItalic) {
  // Such a call is ignored whole, so setFontCalls counts only fonts that were applied.
  if (height <= 0) {
    return;
  }
  face = newFace;
  pixelHeight = height;
  bold = isBold;
  italic = isItalic;
  ++setFontCalls;
}

void FakeScroller::SetUnitSize(int xPixels, int yPixels) {
  xUnit = xPixels;
  yUnit = yPixels;
  UpdatePageSize();
}

void FakeScroller::SetRange(int newXRange, int newYRange) {
  xRange = newXRange;
  yRange = newYRange;
  // Scrolling to the current position clamps it again: with a page of 5, position 30 drops to 15
  // when the range shrinks to 20.
  ScrollTo(xPos, yPos);
}

void FakeScroller::UpdatePageSize() {
  const geom::Rect<int> client = m_peer.GetClientRect();
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // A zero size or unit keeps the old page, which also avoids dividing by zero. With a unit of 10,
  // a width of 99 gives a page of 9 and 98 gives 8; the page never falls below 1.
  if (width != 0 && xUnit > 0) {
    xPage = std::max(1, (width + 1) / xUnit - 1);
  }
  if (height != 0 && yUnit > 0) {
    yPage = std::max(1, (height + 1) / yUnit - 1);
  }
}

void FakeScroller::ScrollTo(int x, int y) {
  // The outer max has the last word: a range of 3 with a page of 5 gives -2, which becomes 0.
  const auto clamp = [](int position, int range, int page) { return std::max(0, std::min(position, range - page)); };
  xPos = clamp(x, xRange, xPage);
  yPos = clamp(y, yRange, yPage);
}

void FakeScroller::OnScroll(bool horizontal, ScrollCode code) {
  const int position = horizontal ? xPos : yPos;
  const int page = horizontal ? xPage : yPage;
  const int range = horizontal ? xRange : yRange;
  int to = position;
  switch (code) {
    case ScrollCode::LineUp:
      to = position - 1;
      break;
    case ScrollCode::LineDown:
      to = position + 1;
      break;
    case ScrollCode::PageUp:
      to = position - page;
      break;
    case ScrollCode::PageDown:
      to = position + page;
      break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack:
      to = trackPosition;
      break;
    case ScrollCode::Top:
      to = 0;
      break;
    case ScrollCode::Bottom:
      // Targets may overshoot here because ScrollTo clamps them: range 100 with page 9 ends at 91.
      to = range;
      break;
    case ScrollCode::EndScroll:
      return;
  }
  if (horizontal) {
    // The other axis keeps its position, though ScrollTo clamps it too if SetXPos or SetYPos
    // stored one out of range.
    ScrollTo(to, yPos);
  } else {
    ScrollTo(xPos, to);
  }
}

}  // namespace qv::test
