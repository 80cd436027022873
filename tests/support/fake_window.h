#pragma once

// A window system for tests: a factory whose peers keep their state in
// public fields and share one message queue, as the windows of one
// user-interface thread do. Posted messages, commands and close requests wait
// in the queue until a peer pumps them: PumpMessagesFor dispatches those of
// the target window and its children and throws the rest away, PumpMessages
// dispatches all.
//
// Ownership follows the real platform: a peer takes over its program window
// and deletes it when destroyed. The factory keeps every peer it made, the
// destroyed ones too, so tests can look at them afterwards (a destroyed
// peer's window is gone; `destroyed` is set and `window` is null).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/window/icontrols.h"
#include "qvcleancore/window/iscroller.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"

namespace qv::test {

class FakeWindowFactory;
class FakeWindowPeer;

// The scroll state of a fake peer, behaving as the platform's: positions
// clamped to 0 .. range - page, pages worked out from the peer's client
// size. The thumb requests move to `trackPosition`.
class FakeScroller final : public IScroller {
 public:
  explicit FakeScroller(FakeWindowPeer& peer) : m_peer(peer) {}

  void SetUnitSize(int xPixels, int yPixels) override;
  void SetRange(int xRange, int yRange) override;
  void UpdatePageSize() override;
  void SetOptions(bool alwaysBlit) override { options = alwaysBlit; }
  bool GetOptions() override { return options; }
  int GetXPos() override { return xPos; }
  int GetYPos() override { return yPos; }
  void SetXPos(int position) override { xPos = position; }
  void SetYPos(int position) override { yPos = position; }
  void ScrollTo(int x, int y) override;
  void OnHScroll(ScrollCode code) override { OnScroll(true, code); }
  void OnVScroll(ScrollCode code) override { OnScroll(false, code); }
  int GetXUnit() override { return xUnit; }
  int GetYUnit() override { return yUnit; }
  int GetXRange() override { return xRange; }
  int GetYRange() override { return yRange; }
  int GetXPage() override { return xPage; }
  int GetYPage() override { return yPage; }
  int GetXLine() override { return 1; }
  int GetYLine() override { return 1; }

  bool options = true;
  int xPos = 0;
  int yPos = 0;
  int xUnit = 1;
  int yUnit = 1;
  int xRange = 0;
  int yRange = 0;
  int xPage = 1;
  int yPage = 1;
  int trackPosition = 0;
  // Above 0: a vertical bar this wide shows while the vertical range is
  // longer than the client is high, and narrows the peer's client area as
  // the platform's bar does.
  int verticalBarWidth = 0;

 private:
  void OnScroll(bool horizontal, ScrollCode code);

  FakeWindowPeer& m_peer;
};

// An edit control whose state lies in public fields. As a native edit
// control does, it tells its parent of every change of its text at once
// (onChange, set by the factory to the parent's OnEditChange).
// A list box as the palettes use it: its rows, the selected row and where
// it was placed. Choose and DoubleClick act as the user does, telling the
// parent window.
class FakeListBox final : public IListBox {
 public:
  void AddString(const std::string& text) override { items.push_back(text); }
  void Clear() override {
    items.clear();
    selected = -1;
  }
  std::string GetSelectedText() override;
  void SelectString(const std::string& prefix, int startIndex) override;
  void SetSelection(int index) override { selected = index; }
  void Move(const geom::Rect<int>& to) override { rect = to; }
  void SetTabStops(const int* stops, int count) override { tabStops.assign(stops, stops + count); }
  void Choose(int row);
  void DoubleClick(int row);

  int id = 0;
  IWindow* parent = nullptr;
  std::vector<std::string> items;
  int selected = -1;
  geom::Rect<int> rect;
  std::vector<int> tabStops;
};

class FakeEditControl final : public IEditControl {
 public:
  void SetText(const std::string& value) override { Type(value); }
  std::string GetText() override { return text; }
  void Clear() override { Type(std::string()); }
  // The text changed, by the program or by the user typing.
  void Type(const std::string& value) {
    text = value;
    if (onChange) onChange();
  }
  void SelectAll() override { ++selectAllCalls; }
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  bool IsVisible() override { return visible; }
  void SetFocus() override { ++focusCalls; }
  void Move(const geom::Rect<int>& to) override { rect = to; }
  void SetFont(const std::string& newFace, int height, bool isBold, bool isItalic) override;
  void SetAlignment(int value) override { alignment = value; }

  int id = 0;
  std::string text;
  bool visible = false;
  int selectAllCalls = 0;
  int focusCalls = 0;
  geom::Rect<int> rect;
  std::string face;
  int pixelHeight = 0;
  bool bold = false;
  bool italic = false;
  int setFontCalls = 0;
  int alignment = 0;
  std::function<void()> onChange;
};

// A program window that only paints, and paints nothing: for tests that need
// a window but not its behaviour.
class PlainWindow final : public IWindow {
 public:
  void Paint(graphics::IRenderer& /*renderer*/, const Rect& /*updateRect*/) override {}
};

class FakeWindowPeer : public IWindowPeer {
 public:
  static constexpr unsigned kCommandMessage = 0x0111;
  static constexpr unsigned kCloseMessage = 0x0010;

  // Attaches itself to the window and takes it over.
  FakeWindowPeer(FakeWindowFactory& factory, IWindow& window, FakeWindowPeer* parent);
  ~FakeWindowPeer() override;

  void SetTimer(unsigned timerId, int elapseMs) override { timers[timerId] = elapseMs; }
  void Destroy() override;
  void Invalidate(const Rect& rect) override { invalidated.push_back(rect); }
  void InvalidateOver(const Rect& rect) override {
    invalidated.push_back(rect);
    invalidatedOver.push_back(rect);
  }
  void Update() override { ++updates; }
  void PostMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) override;
  void Close() override;
  void SetOverlays(const std::vector<WindowOverlay>& list) override { overlays = list; }
  void AddOverlay(const WindowOverlay& overlay) override;
  void* GetNativeHandle() override { return this; }
  Rect GetClientRect() override;
  bool IsVisible() override { return visible; }
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  void Move(const Rect& rect) override { windowRect = rect; }
  void BringToTop() override { ++broughtToTop; }
  void CaptureMouse() override { mouseCaptured = true; }
  void ReleaseMouse() override { mouseCaptured = false; }
  Point GetCursorScreenPos() override { return cursorScreenPos; }
  Point ScreenToClient(const Point& point) override;
  Point ScreenToParentClient(const Point& point) override;
  Rect GetParentClientRect() override;
  Rect GetWindowRect() override { return windowRect; }
  void SetControlToolTip(int childControlId, int stringId) override { controlToolTips[childControlId] = stringId; }
  void SetAreaToolTip(int toolId, const Rect& area, int stringId) override { areaToolTips[toolId] = {area, stringId}; }
  void SetFocus() override { ++focusCalls; }
  void SetCursor(int cursorCode) override { cursor = cursorCode; }
  void DestroyCaret() override {}
  void SetTitle(const std::string& utf8) override { title = utf8; }
  void Enable(bool enable) override { enabled = enable; }
  bool IsMinimized() override { return false; }
  bool IsMaximized() override { return false; }
  void AcceptDroppedFiles(bool accept) override { acceptsDroppedFiles = accept; }
  void PostCommand(int commandId) override;
  void PumpMessagesFor(IWindow* target) override;
  void PumpMessages() override { PumpMessagesFor(nullptr); }
  void DrawNow(const std::function<void(graphics::IRenderer&)>& draw) override;
  void SetMenu(IMenu* newMenu) override { menu = newMenu; }
  IMenu* GetMenu() override { return menu; }
  void LoadAccelerators(int resourceId) override { acceleratorId = resourceId; }
  IScroller* GetScroller() override { return &scroller; }

  // True when the peer is this one or lies below it.
  bool IsWithin(const FakeWindowPeer& ancestor) const;

  FakeWindowFactory& factory;
  FakeWindowPeer* parent;
  // The program window; null once destroyed.
  std::unique_ptr<IWindow> window;
  WindowParams params;
  bool destroyed = false;
  // Screen coordinates for a top-level window, parent client coordinates for
  // a child; the client area is the same size.
  Rect windowRect;
  bool visible = false;
  bool enabled = true;
  bool mouseCaptured = false;
  bool acceptsDroppedFiles = false;
  std::string title;
  int cursor = 0;
  int acceleratorId = 0;
  Point cursorScreenPos;
  IMenu* menu = nullptr;
  std::map<unsigned, int> timers;
  // Every rectangle marked for repainting; those that keep the window's
  // picture (InvalidateOver) are also in invalidatedOver.
  std::vector<Rect> invalidated;
  std::vector<Rect> invalidatedOver;
  int updates = 0;
  // How many times the window was raised above its siblings.
  int broughtToTop = 0;
  std::vector<WindowOverlay> overlays;
  std::map<int, int> controlToolTips;
  // By tool id: the area and string of the last SetAreaToolTip.
  std::map<int, std::pair<Rect, int>> areaToolTips;
  // The target of every PumpMessagesFor call (null for PumpMessages); called
  // with the target before the messages are dispatched, when set.
  std::vector<const IWindow*> pumpedFor;
  std::function<void(IWindow* target)> onPump;
  // What DrawNow draws with; DrawNow does nothing without it.
  graphics::IRenderer* drawNowRenderer = nullptr;
  FakeScroller scroller{*this};
  int focusCalls = 0;
};

class FakeWindowFactory : public IWindowFactory {
 public:
  struct PostedMessage {
    FakeWindowPeer* peer = nullptr;
    unsigned message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
  };

  FakeWindowFactory();
  ~FakeWindowFactory() override;

  // Makes a peer, calls Setup, then places and shows the window (its window
  // rectangle is the client rectangle: the fake adds no frame). With
  // `refuseCreation` set no peer is made, the window is left alone and the
  // answer is false. A Setup that throws takes the peer and the children it
  // made away again and leaves the window to its creator, as the real
  // factory does.
  bool CreateTopLevelWindow(IWindow& window, const geom::Rect<int>& clientRect) override;
  bool CreateChildWindow(IWindow& window, IWindow& parent, const geom::Rect<int>& rect) override;
  // The fake has no list boxes unless `makeListBoxes` is set, and no
  // dialogs unless `dialogPeers` is set: these make nothing and give null,
  // as for a parent without a peer.
  IListBox* CreateListBox(IWindow& parent, int controlId, const geom::Rect<int>& rect) override;
  IEditControl* CreateEditControl(IWindow& parent, int controlId, const geom::Rect<int>& rect) override;
  IDialogPeer* CreateDialogPeer(IDialog& dialog, IWindow* parent, int templateId) override;

  // The peer of a window made here; null when there is none.
  FakeWindowPeer* PeerOf(const IWindow& window) const;
  // Dispatches one queued message to its peer's window.
  void Dispatch(const PostedMessage& posted);

  bool refuseCreation = false;
  // Makes the dialog peers when set (see fake_dialog.h); otherwise no
  // dialog gets a peer.
  std::function<IDialogPeer*(IDialog& dialog, IWindow* parent, int templateId)> dialogPeers;
  // When set, CreateEditControl makes a FakeEditControl (for a parent with
  // a peer) and keeps a pointer to it here; the caller owns it.
  bool makeEditControls = false;
  std::vector<FakeEditControl*> editControls;
  // When set, CreateListBox makes a FakeListBox (for a parent with a peer)
  // and keeps a pointer to it here; the caller owns it.
  bool makeListBoxes = false;
  std::vector<FakeListBox*> listBoxes;
  std::vector<std::unique_ptr<FakeWindowPeer>> peers;
  std::vector<geom::Rect<int>> topLevelRects;
  std::deque<PostedMessage> queue;

 private:
  FakeWindowPeer& MakePeer(IWindow& window, FakeWindowPeer* parent);
};

}  // namespace qv::test
