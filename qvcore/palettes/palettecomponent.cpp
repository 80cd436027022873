/*
 * Carries the behaviour palettes share: dragging, resizing, closing, title bar painting and button
 * clicks. A press picks one gesture and records its starting values, moves carry it on and the
 * release ends it, with the flags set by the press linking the three. The native window is reached
 * through GetPeer and may be absent; most methods then do nothing, while EdgeAt, ResizeStep and
 * MoveStep rely on their callers having checked. Which palette is current is kept by the host: a
 * palette asks the host for the change and reacts in OnSetCurrentPalette.
 */
#include "qvcore/palettes/palettecomponent.h"

#include <algorithm>
#include <utility>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/context/music_tool_type.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/theme/palette.h"
#include "qvcleancore/theme/theme.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/panes/iconbutton.h"
#include "qvcore/panes/textbutton.h"
#include "qvcore/tools/imusictool.h"

namespace qv {

namespace palette_component {
// How far inside the client edge a press starts a resize.
constexpr int kResizeBand = 3;
// The close box's cross stays this far inside the box.
constexpr int kCrossInset = 5;
constexpr int kCaptionGap = 3;
constexpr int kCaptionLeft = 4;
constexpr float kCaptionSize = 16.0f;
}  // namespace palette_component

PaletteComponent::PaletteComponent(std::string name) : m_name(std::move(name)) {}

PaletteComponent::~PaletteComponent() = default;

// Both pointers are stored without taking ownership, so they must stay valid while the palette
// uses them. Either may be null; the methods that need them check first.
void PaletteComponent::SetContext(IQVCoreContext* context, INotifier* notifier) {
  m_context = context;
  m_notifier = notifier;
}

IPaletteHost* PaletteComponent::GetHost() const {
  // The cast gives null when there is no frame window or when it is not a palette host, so callers
  // have one null test for both cases.
  return m_context != nullptr ? dynamic_cast<IPaletteHost*>(m_context->GetFrameWindow()) : nullptr;
}

bool PaletteComponent::IsCurrentPalette() const {
  const IPaletteHost* host = GetHost();
  return host != nullptr && host->GetCurrentPalette() == this;
}

void PaletteComponent::MakeCurrentPalette() {
  if (IPaletteHost* host = GetHost()) {
    host->SetCurrentPalette(this);
  }
}

void PaletteComponent::MakeNoteToolCurrent() {
  if (m_context != nullptr) {
    m_context->SetCurrentMusicTool(MusicToolType::Note);
  }
}

void PaletteComponent::PrepareForTool(const std::shared_ptr<IMusicObjectBase>& object, bool evenNone) {
  if ((object == nullptr && !evenNone) || m_context == nullptr) {
    return;
  }
  if (const std::shared_ptr<IMusicTool> tool = m_context->GetCurrentMusicTool()) {
    tool->PrepareNewObject(object);
  }
}

bool PaletteComponent::IsVisible() const {
  IWindowPeer* peer = GetPeer();
  return peer != nullptr && peer->IsVisible();
}

// Unlike ShowPalette, this also asks the host to make the palette current.
void PaletteComponent::Show() {
  ShowPalette();
  if (m_context != nullptr) {
    MakeCurrentPalette();
  }
}

void PaletteComponent::ShowPalette() {
  if (IWindowPeer* peer = GetPeer()) {
    peer->Show();
  }
}

void PaletteComponent::Hide() {
  // Cleared so that the palette does not come back with its close box painted while the pointer is
  // elsewhere.
  m_titleHover = false;
  if (IWindowPeer* peer = GetPeer()) {
    peer->Hide();
  }
}

void PaletteComponent::Close() {
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  // The gesture state is cleared before the capture is released and the window hidden, so a later
  // move does not drag or resize a closed palette.
  m_moving = false;
  m_resizeEdge = ResizeEdge::None;
  // Makes MouseUp swallow one release instead of treating it as a click. The next press that
  // starts a move or a resize clears it again.
  m_ignoreClick = true;
  peer->ReleaseMouse();
  Hide();
}

void PaletteComponent::BringToTop() {
  if (IWindowPeer* peer = GetPeer()) {
    peer->BringToTop();
  }
}

void PaletteComponent::SetRect(const Rect& rect) {
  if (IWindowPeer* peer = GetPeer()) {
    peer->Move(rect);
  }
}

IWindow::Rect PaletteComponent::GetRect() const {
  IWindowPeer* peer = GetPeer();
  return peer != nullptr ? peer->GetWindowRect() : Rect{};
}

void PaletteComponent::Invalidate() {
  if (IWindowPeer* peer = GetPeer()) {
    peer->Invalidate({});
  }
}

void PaletteComponent::OnSetCurrentPalette(const std::string& paletteName) {
  // The name is the palette's identity here: two palettes sharing one would both keep their
  // buttons down and their subscriptions alive.
  if (paletteName == m_name) {
    return;
  }
  ResetButtons();
  for (auto& connection : m_currentOnlyConnections) {
    connection.disconnect();
  }
  m_currentOnlyConnections.clear();
}

void PaletteComponent::OnToolChanged(const std::string& toolName) {
  if (MusicToolTypeFromName(toolName) == MusicToolType::Note) {
    return;
  }
  if (IPaletteHost* host = GetHost()) {
    host->SetCurrentPalette(nullptr);
  }
}

void PaletteComponent::OnButton(int /*commandId*/) {}

void PaletteComponent::RestoreLastButton() {
  if (m_lastButton == nullptr) {
    return;
  }
  // The order matters: ResetButtons raises every latching button, so latching must come after it
  // or it would be undone at once.
  ResetButtons();
  m_lastButton->SetState(1);
}

void PaletteComponent::FollowWhileCurrent(PropertyId property, std::function<void(const std::string&)> handler) {
  if (m_notifier != nullptr) {
    m_currentOnlyConnections.emplace_back(m_notifier->SubscribeProperty(property, false, std::move(handler)));
  }
}

IconButton* PaletteComponent::AddButton(int commandId, int iconUp, int iconDown, int iconThird, Point topLeft) {
  auto button = std::make_unique<IconButton>(commandId, iconUp, iconDown, iconThird);
  IconButton* raw = button.get();
  button->SetAlphaIcons(true);
  // The handler keeps a plain pointer to its own button, which holds because the handler is stored
  // in that button. The last button is set before OnButton runs, so an override can already read
  // it through GetLastButton.
  button->SetClickHandler([this, raw](int id) {
    BringToTop();
    m_lastButton = raw;
    OnButton(id);
  });
  AdoptChildButton(std::move(button),
                   {topLeft.x, topLeft.y, topLeft.x + kButtonWidth, topLeft.y + kButtonHeight});
  return raw;
}

TextButton* PaletteComponent::AddTextButton(int commandId, std::string caption, Rect rect) {
  auto button = std::make_unique<TextButton>(commandId, std::move(caption));
  TextButton* raw = button.get();
  button->SetClickHandler([this](int id) {
    BringToTop();
    OnButton(id);
  });
  AdoptChildButton(std::move(button), rect);
  return raw;
}

// Ownership goes one of two ways, and the raw pointer the caller kept stays good in both. The
// palette's own window has to exist before its buttons are added for them to become child windows.
void PaletteComponent::AdoptChildButton(std::unique_ptr<IWindow> button, const Rect& rect) {
  IWindowFactory* factory = m_context != nullptr ? m_context->GetWindowFactory() : nullptr;
  if (factory != nullptr && GetPeer() != nullptr && factory->CreateChildWindow(*button, *this, rect)) {
    // Letting go only after the child window was made keeps the button from being deleted twice;
    // on failure the unique_ptr still holds it for the branch below.
    button.release();  // owned by its peer from here on
  } else {
    m_ownButtons.push_back(std::move(button));
  }
}

void PaletteComponent::SetButtonToolTip(int commandId, int stringId) {
  if (IWindowPeer* peer = GetPeer()) {
    peer->SetControlToolTip(commandId, stringId);
  }
}

WindowParams PaletteComponent::GetWindowParams() const {
  WindowParams params;
  // A child window shows no title; the name tells the palettes apart to
  // tools that list the windows.
  params.name = m_name;
  params.border = true;
  params.backgroundColour = 0xFFFFFF;
  return params;
}

// The box is the title bar's height less one pixel on each side, a square of 16. For a client
// width of 200 it is (183, 1, 199, 17) on the right, or (1, 1, 17, 17) on the left.
IWindow::Rect PaletteComponent::GetCloseBox(int clientWidth) const {
  const int t = kTitleHeight;
  IWindowPeer* peer = GetPeer();
  if (peer != nullptr && peer->IsCloseBoxOnLeft()) {
    return {1, 1, t - 1, t - 1};
  }
  return {clientWidth - t + 1, 1, clientWidth - 1, t - 1};
}

void PaletteComponent::UpdateTitleHover(const Point& point) {
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  const int w = peer->GetClientRect().right;
  const bool over = point.x >= 0 && point.x < w && point.y >= 0 && point.y < kTitleHeight;
  // Only a change of state repaints, and only the title bar, so moving the pointer about within
  // the bar causes no redrawing.
  if (over != m_titleHover) {
    m_titleHover = over;
    peer->Invalidate({0, 0, w, kTitleHeight});
  }
}

void PaletteComponent::OnMouseLeave() {
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr || !m_titleHover) {
    return;
  }
  m_titleHover = false;
  peer->Invalidate({0, 0, peer->GetClientRect().right, kTitleHeight});
}

// The caller must have checked the peer. With a client width of 200 the right band covers x from
// 197 to 199. The corners are tested before the single edges, since a corner point also satisfies
// both of its edges. The top has no band, as the title bar is there.
PaletteComponent::ResizeEdge PaletteComponent::EdgeAt(const Point& point) const {
  const Rect client = GetPeer()->GetClientRect();
  const int band = palette_component::kResizeBand;
  const bool left = point.x >= client.left && point.x < client.left + band;
  const bool right = point.x >= client.right - band && point.x < client.right;
  const bool bottom = point.y >= client.bottom - band && point.y < client.bottom;
  if (left && bottom) {
    return ResizeEdge::BottomLeft;
  }
  if (right && bottom) {
    return ResizeEdge::BottomRight;
  }
  if (left) {
    return ResizeEdge::Left;
  }
  if (right) {
    return ResizeEdge::Right;
  }
  return bottom ? ResizeEdge::Bottom : ResizeEdge::None;
}

void PaletteComponent::MouseDown(const Point& point, MouseModifier /*modifier*/) {
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  peer->BringToTop();
  // Brings the hover state up to date for this very point, as the close box test below depends on
  // it and no move need have come before the press.
  UpdateTitleHover(point);
  const Rect box = GetCloseBox(peer->GetClientRect().right);
  // Tested before the edges because the two areas overlap: with the box on the right and a width
  // of 200, x of 197 and 198 lie in both, and closing wins. The box closes on release, not here.
  if (m_titleHover && point.x >= box.left && point.x < box.right && point.y >= 1 && point.y < kTitleHeight - 1) {
    peer->CaptureMouse();
    m_closePressed = true;
    return;
  }
  if (IsResizable()) {
    if (const ResizeEdge edge = EdgeAt(point); edge != ResizeEdge::None) {
      m_resizeEdge = edge;
      m_moving = false;
      m_closePressed = false;
      m_ignoreClick = false;
      m_downPoint = point;
      const Rect window = peer->GetWindowRect();
      m_startSize = {window.right - window.left, window.bottom - window.top};
      // The start is kept in the parent's coordinates, because the palette's own client
      // coordinates shift when its left edge is dragged.
      m_startCursor = peer->ScreenToParentClient(peer->GetCursorScreenPos());
      // Works back from the cursor to the window's outer corner. With the cursor at (310, 220) in
      // the parent, the press at (2, 100) in the client area and a border of 1, the window starts
      // at (307, 119).
      m_startPosition = {m_startCursor.x - point.x - GetBorderWidth(), m_startCursor.y - point.y - GetBorderWidth()};
      peer->CaptureMouse();
      return;
    }
  }
  // Capture keeps the moves and the release coming here when the pointer runs ahead of the window.
  peer->CaptureMouse();
  m_moving = true;
  m_ignoreClick = false;
  m_downPoint = point;
  // Kept in screen coordinates for MouseUp to tell a click from a drag; the client point would
  // stay much the same while the window follows the cursor.
  m_downScreenPoint = peer->GetCursorScreenPos();
}

void PaletteComponent::ResizeStep() {
  IWindowPeer* peer = GetPeer();
  const Point c = peer->ScreenToParentClient(peer->GetCursorScreenPos());
  // Distances are taken from the start of the drag, not from the previous step, so rounding to the
  // minimum size does not build up and the edge meets the cursor again when it returns.
  const int dx = c.x - m_startCursor.x;
  const int dy = c.y - m_startCursor.y;
  int left = m_startPosition.x;
  const int top = m_startPosition.y;
  int width = m_startSize.width;
  int height = m_startSize.height;
  const bool leftEdge = m_resizeEdge == ResizeEdge::Left || m_resizeEdge == ResizeEdge::BottomLeft;
  const bool rightEdge = m_resizeEdge == ResizeEdge::Right || m_resizeEdge == ResizeEdge::BottomRight;
  const bool bottomEdge = m_resizeEdge == ResizeEdge::Bottom || m_resizeEdge == ResizeEdge::BottomLeft ||
                          m_resizeEdge == ResizeEdge::BottomRight;
  // The left edge moves the origin and the width by opposite amounts, leaving the right edge in
  // place. From left 50 and width 200, a drag of 30 to the right gives left 80 and width 170. With
  // a minimum width of 180 the left becomes 50 + 200 - 180 = 70, and the right edge is still at
  // 250.
  if (leftEdge) {
    left += dx;
    width -= dx;
  }
  if (rightEdge) {
    width += dx;
  }
  if (bottomEdge) {
    height += dy;
  }
  int minimumWidth = 0;
  int minimumHeight = 0;
  GetMinimumSize(minimumWidth, minimumHeight);
  if (width < minimumWidth) {
    if (leftEdge) {
      // The right edge stays where it was.
      left = m_startPosition.x + m_startSize.width - minimumWidth;
    }
    width = minimumWidth;
  }
  height = std::max(height, minimumHeight);
  peer->Move({left, top, left + width, top + height});
}

void PaletteComponent::MoveStep() {
  IWindowPeer* peer = GetPeer();
  Point c = peer->ScreenToParentClient(peer->GetCursorScreenPos());
  const Rect parent = peer->GetParentClientRect();
  // The cursor may not leave the work window sideways or downwards, and the
  // title bar may not rise above its top.
  c.x = c.x > parent.right ? parent.right : std::max(c.x, parent.left);
  // The lower limit includes the grab height: gripped 10 below the client top with the parent's
  // top at 0, the cursor stops at 10. With a border of 1 the window's top is then -1, and the
  // title bar starts exactly at 0.
  c.y = c.y > parent.bottom ? parent.bottom : std::max(c.y, parent.top + m_downPoint.y);
  const Rect window = peer->GetWindowRect();
  const int left = c.x - m_downPoint.x - GetBorderWidth();
  const int top = c.y - m_downPoint.y - GetBorderWidth();
  peer->Move({left, top, left + window.right - window.left, top + window.bottom - window.top});
}

void PaletteComponent::MouseMove(const Point& point, MouseModifier /*modifier*/) {
  if (GetPeer() == nullptr) {
    return;
  }
  UpdateTitleHover(point);
  // A resize takes precedence over a move. The close test matters too, since a press on the close
  // box does not itself clear the moving flag.
  if (m_resizeEdge != ResizeEdge::None) {
    ResizeStep();
  } else if (m_moving && !m_closePressed) {
    MoveStep();
  }
}

void PaletteComponent::MouseUp(const Point& point, MouseModifier /*modifier*/) {
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  // Ending a resize returns early, so it does not make the palette current.
  if (m_resizeEdge != ResizeEdge::None) {
    m_resizeEdge = ResizeEdge::None;
    peer->ReleaseMouse();
    return;
  }
  if (m_closePressed) {
    m_closePressed = false;
    peer->ReleaseMouse();
    const Rect box = GetCloseBox(peer->GetClientRect().right);
    // The release must also fall inside the box; sliding off before letting go cancels the close.
    if (point.x >= box.left && point.x < box.right && point.y >= 1 && point.y < kTitleHeight - 1) {
      Close();
    }
    return;
  }
  peer->ReleaseMouse();
  m_moving = false;
  if (m_ignoreClick) {
    m_ignoreClick = false;
    return;
  }
  // An unchanged cursor position counts as a click. A drag that ends on the very pixel where it
  // began therefore counts as one too.
  if (peer->GetCursorScreenPos() == m_downScreenPoint) {
    MakeCurrentPalette();
  }
}

void PaletteComponent::Paint(graphics::IRenderer& renderer, const Rect& /*updateRect*/) {
  IWindowPeer* peer = GetPeer();
  // Without a native window the renderer's whole surface stands in for the client area, and
  // without a context the general theme palette supplies the colours.
  const Rect client = peer != nullptr ? peer->GetClientRect() : renderer.GetDeviceRect();
  const int w = client.right;
  const ThemePalette colours = m_context != nullptr ? m_context->GetThemeColours() : GetThemePalette();
  renderer.FillRect(client, colours.Get(ThemeRole::SurfaceRaised));
  renderer.FillRect({0, 0, w, kTitleHeight}, colours.Get(ThemeRole::Accent));
  const Rect box = GetCloseBox(w);
  const bool boxOnLeft = peer != nullptr && peer->IsCloseBoxOnLeft();
  // The caption makes room only while a left-hand close box is drawn: it then starts at 17 + 3 =
  // 20, otherwise at 4.
  const int captionX =
      boxOnLeft && m_titleHover ? box.right + palette_component::kCaptionGap : palette_component::kCaptionLeft;
  graphics::FontSpec font;
  font.face = "Arial";
  font.size = palette_component::kCaptionSize;
  font.sizeUnit = 1;
  renderer.DrawText(m_name, {captionX, 0}, font, colours.Get(ThemeRole::OnAccent), graphics::TextAlign::TopLeft);
  // Painted after the caption, so that on the right the box covers a name long enough to reach it.
  if (m_titleHover) {
    renderer.FillRect(box, colours.Get(ThemeRole::Error));
    graphics::Pen cross;
    cross.colour = colours.Get(ThemeRole::OnAccent);
    const int inset = palette_component::kCrossInset;
    renderer.Line({box.left + inset, box.top + inset}, {box.right - inset, box.bottom - inset}, cross);
    renderer.Line({box.left + inset, box.bottom - inset}, {box.right - inset, box.top + inset}, cross);
  }
}

}  // namespace qv
