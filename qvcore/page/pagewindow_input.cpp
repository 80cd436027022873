// The page window's input: the mouse goes to the current tool in page units,
// the pointer's snapped score position goes to the status line, the editing
// keys go to the tool, and the in-place text box follows the insertion
// marker while a lyric is typed on the page. Invalidation of page rectangles
// lives here too.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/fonts/font_utils.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/graphics/itextmeasurer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/window/icontrols.h"
#include "qvcleancore/window/iscroller.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displayable.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"

namespace qv {

namespace page_window_input_detail {

// The frame's accelerator tables: FocusEditControl loads the second one, and EndEditText puts the
// first one back.
constexpr int kNormalAcceleratorTable = 1000;
constexpr int kTextBoxAcceleratorTable = 133;

geom::Rect<int> Widen(const geom::Rect<int>& rect, int by) {
  return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

// An empty rectangle is not left out: joining {0, 0, 0, 0} with {50, 60, 70, 80} gives {0, 0, 70,
// 80}.
geom::Rect<int> Union(const geom::Rect<int>& a, const geom::Rect<int>& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int RoundToInt(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace page_window_input_detail

// Places the text box in client pixels from the marker's page point. It uses only its arguments,
// so the caller must pass the zoom, paper origin and scroll that the page is shown with now. The
// box is reported visible only when the marker itself lies in the client area.
EditRect ComputeEditRect(const geom::Point<int>& markerPoint, double zoom, const geom::Point<int>& paperOrigin,
                         const geom::Point<int>& scroll, const geom::Rect<int>& client, const EditFontInfo& font,
                         int alignment) {
  using page_window_input_detail::RoundToInt;
  EditRect result;
  if (client.right <= client.left || client.bottom <= client.top) return result;
  // Page units become client pixels: with x 300, paper origin 100, zoom 1.5 and scroll 50 the
  // anchor is (300 - 100) * 1.5 - 50 = 250.
  const geom::Point<int> anchor{RoundToInt((markerPoint.x - paperOrigin.x) * zoom - scroll.x),
                                RoundToInt((markerPoint.y - paperOrigin.y) * zoom - scroll.y)};
  // The right and bottom edges are exclusive. A marker just outside hides the box, even where part
  // of the box would still reach into view.
  if (anchor.x < client.left || anchor.x >= client.right || anchor.y < client.top || anchor.y >= client.bottom) {
    return result;
  }
  // Size and line height must both be usable; otherwise line height, ascent and size all fall back
  // together, so that they fit each other.
  const bool valid = font.size >= 1 && font.lineHeight >= 1;
  const int line = RoundToInt((valid ? font.lineHeight : 20) * zoom);
  const int ascent = RoundToInt((valid ? font.ascent : 10) * zoom);
  // Text is kept at 9 pixels or more, so that it stays readable on a page zoomed far out.
  // UpdateEditControl applies the same floor to the font; change both together.
  const int text = std::max(9, RoundToInt((valid ? font.size : 13) * zoom));
  const int height = std::max(text, line);
  // Starts one ascent above the marker, so the text's baseline falls near it. The 2 is half of the
  // 4 pixels the box is taller than its text: an anchor at 200 with ascent 16 gives a top of 182.
  int top = anchor.y - ascent - 2;
  const int width = std::min(client.right - client.left, PageWindow::kEditWidth);
  int left = anchor.x;
  // 1 centres the box on the marker and 2 ends it there; with other values it begins at the
  // marker.
  if (alignment == 1) {
    left -= width / 2;
  } else if (alignment == 2) {
    left -= width;
  }
  // std::clamp needs a lower bound no greater than the upper one, hence the inner max. In a client
  // area too low for the box, the top is pinned and the box runs out below.
  left = std::clamp(left, client.left, std::max(client.left, client.right - width));
  top = std::clamp(top, client.top, std::max(client.top, client.bottom - height - 4));
  result.rect = {left, top, left + width, top + height + 4};
  result.visible = true;
  return result;
}

// Steps back over UTF-8 continuation bytes (binary 10xxxxxx) to the lead byte and cuts there. An
// "a" followed by the two bytes C3 A9 is cut from index 2 back to 1, which leaves "a".
std::string RemoveLastUtf8Character(const std::string& text) {
  // Must come first: size() is unsigned, so size() - 1 would wrap round on an empty text.
  if (text.empty()) return text;
  std::size_t cut = text.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
  return text.substr(0, cut);
}

// --- Mouse ---

void PageWindow::CallTool(const Point& devicePoint, MouseModifier modifier,
                          bool (IMusicTool::*operation)(graphics::IRenderer&, const Point&, MouseModifier)) {
  WithRenderer([&](graphics::IRenderer& renderer) {
    // The local shared_ptr keeps the tool alive while its handler runs, even if the handler
    // changes the current tool.
    const std::shared_ptr<IMusicTool> tool = CurrentTool();
    if (!tool) return;
    const Point pagePoint = renderer.DeviceToLogical(devicePoint);
    ((*tool).*operation)(renderer, pagePoint, modifier);
  });
}

void PageWindow::MouseDown(const Point& point, MouseModifier modifier) {
  // The page takes the focus before the tool acts, so a focus the tool sets while handling the
  // click is not taken back here.
  if (IWindowPeer* peer = GetPeer()) peer->SetFocus();
  CallTool(point, modifier, &IMusicTool::LButtonDown);
}

void PageWindow::MouseUp(const Point& point, MouseModifier modifier) {
  CallTool(point, modifier, &IMusicTool::LButtonUp);
}

void PageWindow::MouseDoubleClick(const Point& point, MouseModifier modifier) {
  PublishCursorLocation();
  CallTool(point, modifier, &IMusicTool::LButtonDblClk);
}

// Does nothing unless the control flag is set. The current tool gets the click before the switch
// to the pointer; in the other order the pointer tool would receive it.
void PageWindow::RightMouseDown(const Point& point, MouseModifier modifier) {
  if (m_context == nullptr || !m_context->GetControlFlags().rightButtonSetPointer) return;
  CallTool(point, modifier, &IMusicTool::RButtonDown);
  m_context->SetCurrentMusicTool(MusicToolType::Pointer);
}

void PageWindow::RightMouseDoubleClick(const Point& point, MouseModifier modifier) {
  CallTool(point, modifier, &IMusicTool::RButtonDblClk);
}

void PageWindow::MouseMove(const Point& point, MouseModifier modifier) {
  if (m_context != nullptr && m_context->GetRedrawing()) return;
  // Fetched once, so the cursor shape and the move below come from the same tool.
  const std::shared_ptr<IMusicTool> tool = CurrentTool();
  if (tool) {
    if (IWindowPeer* peer = GetPeer()) peer->SetCursor(tool->GetCursor());
  }
  WithRenderer([&](graphics::IRenderer& renderer) {
    // Runs before the tool's own handler, which therefore sees the cursor position and ruler
    // already brought up to date.
    TrackPointerAt(renderer, point);
    if (tool) tool->MouseMove(renderer, renderer.DeviceToLogical(point), modifier);
  });
}

// Snaps the pointer to a score position and tells the ruler and the status line, but only when
// that position differs from the stored one. FollowPointer calls it too, for a page that moves
// under a resting pointer.
void PageWindow::TrackPointerAt(graphics::IRenderer& renderer, const Point& point) {
  const Point pagePoint = renderer.DeviceToLogical(point);
  Layout* layout = m_context != nullptr ? m_context->GetLayout() : nullptr;
  if (layout == nullptr || m_positionState == nullptr) return;
  const auto [pos, snapped] =
      layout->GetAdjustedPosition(renderer.GetOutputDeviceType(), m_context->GetLineGap(), m_context->GetSnap(),
                                  {RuleMarkType::Division, RuleMarkType::Triplet}, m_positionState->m_cursor.GetStave(),
                                  pagePoint);
  (void)snapped;
  // Movement within one snapped position ends here, so it sends no notifications.
  if (pos == m_positionState->m_cursor) return;
  m_positionState->SetCursor(pos);
  // The cursor has been stored by now, even if it is not valid; only the ruler and the status line
  // are left as they were.
  if (!layout->HasRulers() || !pos.IsValid()) return;
  layout->SetCurrentRuler(pos.GetRuler());
  if (m_notifier != nullptr) {
    // Device point first, then page point: device 120,80 over page 240,160 is sent as
    // "120,80;240,160".
    m_notifier->Notify(PropertyId::StatusWindowMousePosition,
                       fmt::format("{},{};{},{}", point.x, point.y, pagePoint.x, pagePoint.y));
  }
  PublishCursorLocation();
}

void PageWindow::FollowPointer() {
  IWindowPeer* peer = GetPeer();
  Layout* layout = m_context != nullptr ? m_context->GetLayout() : nullptr;
  // Skipped while the context is redrawing, as in MouseMove.
  if (peer == nullptr || layout == nullptr || !layout->HasRulers() || m_context->GetRedrawing()) return;
  const Rect client = peer->GetClientRect();
  const Point pointer = peer->ScreenToClient(peer->GetCursorScreenPos());
  const bool over = client.left <= pointer.x && pointer.x < client.right && client.top <= pointer.y &&
                    pointer.y < client.bottom;
  WithRenderer([&](graphics::IRenderer& renderer) {
    if (over) TrackPointerAt(renderer, pointer);
    // With the pointer elsewhere, or between systems, the ruler keeps its
    // system while that is in view, and otherwise shows the first in view.
    const int top = renderer.DeviceToLogical({client.left, client.top}).y;
    const int bottom = renderer.DeviceToLogical({client.left, client.bottom}).y;
    // Touching is enough: with the view from 100 to 500, a ruler from 480 to 560 counts as in
    // view.
    const auto inView = [top, bottom](const Ruler& ruler) {
      return ruler.GetTop() <= bottom && top <= ruler.GetBottom();
    };
    const std::shared_ptr<Ruler> current = layout->GetCurrentRuler();
    if (current != nullptr && inView(*current)) return;
    const std::vector<std::shared_ptr<Ruler>>& rulers = layout->GetRulers();
    const auto shown = std::find_if(rulers.begin(), rulers.end(), [&](const auto& ruler) { return inView(*ruler); });
    // If no ruler is in view, for instance when only a margin shows, the current one stays.
    if (shown != rulers.end()) layout->SetCurrentRuler(*shown);
  });
}

// Acts as a click at the insertion marker. The marker's point is already in page units, so it goes
// to the tool without the conversion CallTool makes.
void PageWindow::DropObject() {
  if (m_positionState == nullptr) return;
  const Point marker = m_positionState->m_markerDisplay.point;
  WithRenderer([&](graphics::IRenderer& renderer) {
    if (const std::shared_ptr<IMusicTool> tool = CurrentTool()) {
      tool->LButtonDown(renderer, marker, MouseModifier::None);
    }
  });
}

// --- Keys ---

void PageWindow::OnPreviousKey() {
  if (const std::shared_ptr<IMusicTool> tool = CurrentTool()) tool->OnShiftTabKey();
}

void PageWindow::OnNextKey() {
  if (const std::shared_ptr<IMusicTool> tool = CurrentTool()) tool->OnTabKey();
}

void PageWindow::OnCtrlTabKey() {
  if (const std::shared_ptr<IMusicTool> tool = CurrentTool()) tool->OnCtrlTabKey();
}

void PageWindow::OnCtrlShiftTabKey() {
  if (const std::shared_ptr<IMusicTool> tool = CurrentTool()) tool->OnCtrlShiftTabKey();
}

void PageWindow::EndToolEdit() {
  if (const std::shared_ptr<IMusicTool> tool = CurrentTool()) tool->OnEnterKey();
}

// Works in two steps: while the tool is editing only that edit is cancelled, and a call with no
// edit running selects the pointer tool.
void PageWindow::CancelToolEdit() {
  const std::shared_ptr<IMusicTool> tool = CurrentTool();
  if (tool && tool->IsEditing()) {
    tool->CancelEdit();
  } else if (m_context != nullptr) {
    m_context->SetCurrentMusicTool(MusicToolType::Pointer);
  }
}

// --- Text box ---

void PageWindow::OnEditChange(int controlId) {
  // m_settingText marks changes this window makes itself; letting them through would report them
  // as typing.
  if (controlId != kEditControlId || !m_editControl || m_settingText || m_notifier == nullptr) return;
  m_notifier->Notify(PropertyId::StatusEditChar, m_editControl->GetText());
}

// Returns true when the shown box has used the key, and false when the caller may treat it as
// something else.
bool PageWindow::OnBackspace() {
  if (!m_editControl || !m_editShown) return false;
  const std::string text = m_editControl->GetText();
  if (!text.empty()) {
    // The flag keeps the box's own change event quiet, so the shortened text is reported once, by
    // the Notify below.
    m_settingText = true;
    m_editControl->SetText(RemoveLastUtf8Character(text));
    m_settingText = false;
    if (m_notifier != nullptr) m_notifier->Notify(PropertyId::StatusEditChar, m_editControl->GetText());
  } else if (m_notifier != nullptr) {
    // With nothing left to delete the key is passed on as a message of its own, not as a text
    // change.
    m_notifier->Notify(PropertyId::LyricToolBackspace, std::string());
  }
  return true;
}

bool PageWindow::IsEditOnPage() const { return m_context != nullptr && m_context->GetControlFlags().lyricOnPage; }

// The box is made on first need and kept. If a part is lacking or creation fails the pointer stays
// null, so a later request tries again.
void PageWindow::EnsureEditControl() {
  if (m_editControl || m_context == nullptr || GetPeer() == nullptr) return;
  IWindowFactory* factory = m_context->GetWindowFactory();
  if (factory == nullptr) return;
  m_editControl.reset(factory->CreateEditControl(*this, kEditControlId, {0, 0, kEditWidth, 24}));
  if (m_editControl) m_editControl->Hide();
}

void PageWindow::SetFrameAccelerators(int table) {
  if (m_context == nullptr) return;
  IWindow* frame = m_context->GetFrameWindow();
  if (frame != nullptr && frame->GetPeer() != nullptr) frame->GetPeer()->LoadAccelerators(table);
}

// Pairs with EndEditText, which restores the normal accelerator table; until then the frame keeps
// the text box's table.
void PageWindow::FocusEditControl() {
  if (!m_editControl) return;
  SetFrameAccelerators(page_window_input_detail::kTextBoxAcceleratorTable);
  m_editControl->SetFocus();
}

EditFontInfo PageWindow::GetEditFont() const {
  EditFontInfo info;
  if (m_context == nullptr) return info;
  const graphics::ITextMeasurer* measurer = m_context->GetTextMeasurer();
  if (measurer == nullptr) return info;
  const std::shared_ptr<IMusicTool> tool = CurrentTool();
  const std::optional<ToolEditState> state = tool ? tool->GetEditState() : std::nullopt;
  // The font of an edit in progress in the tool goes before the context's current font.
  const FontDescription description = state ? state->font : m_context->GetCurrentFont();
  const FontUtils::HeightConverter convert = FontUtils::GetHeightConverter();
  const int height = convert ? convert(description.height) : description.height;
  // Only a negative height is accepted, and its magnitude becomes the size: -16 gives 16. Zero or
  // a positive height returns the info unfilled.
  if (height >= 0) return info;
  info.face = description.faceName;
  // Weight 700 is bold on the usual 100 to 900 scale, so 700 and up count.
  info.bold = description.weight > 699;
  info.italic = description.italic != 0;
  info.size = -height;
  graphics::FontSpec spec;
  spec.face = info.face;
  spec.size = static_cast<float>(info.size);
  spec.bold = info.bold;
  spec.italic = info.italic;
  spec.sizeUnit = 0;
  // The sample has a letter that rises high and one that reaches below the baseline, so its height
  // stands for a full line.
  const int measured = measurer->MeasureText("Hg", spec).height;
  info.lineHeight = measured < 1 ? info.size : measured;
  int descent = measurer->GetDescent(spec);
  if (descent < 1) descent = 0;
  // A line height of 18 with a descent of 4 gives an ascent of 14.
  info.ascent = std::max(0, info.lineHeight - descent);
  return info;
}

// Brings the box in line with the marker, zoom and scroll. It can be called at any time: without
// an active edit it returns at once, and font, alignment and place are set only when they changed.
// The test on the zoom is written so that NaN fails it too.
void PageWindow::UpdateEditControl() {
  IWindowPeer* peer = GetPeer();
  if (!m_editActive || !m_editControl || m_positionState == nullptr || peer == nullptr || !(m_zoomFactor > 0.0)) {
    return;
  }
  const std::shared_ptr<IMusicTool> tool = CurrentTool();
  const int alignment = tool ? tool->GetLyricAlignment() : 0;
  const EditRect edit = ComputeEditRect(m_positionState->m_markerDisplay.point, m_zoomFactor,
                                        GetPaperOrigin(m_zoomFactor), ScrollPosition(), peer->GetClientRect(),
                                        m_editFont, alignment);
  if (edit.visible) {
    const int size = (m_editFont.size < 1 || m_editFont.lineHeight < 1) ? 13 : m_editFont.size;
    // Size 13 at zoom 0.5 is 6.5, rounded to 7 and then raised to 9.
    const int pixelHeight = std::max(9, page_window_input_detail::RoundToInt(size * m_zoomFactor));
    if (pixelHeight != m_editPixelHeight) {
      m_editPixelHeight = pixelHeight;
      m_editControl->SetFont(m_editFont.face, pixelHeight, m_editFont.bold, m_editFont.italic);
    }
    if (alignment != m_editAlignment) {
      m_editAlignment = alignment;
      m_editControl->SetAlignment(alignment);
    }
    // Must be worked out before m_editRect and m_editShown are overwritten below. A hidden box
    // counts as moved, so it is placed before it is shown.
    const bool moved = !m_editShown || edit.rect != m_editRect;
    m_editRect = edit.rect;
    if (moved) m_editControl->Move(edit.rect);
    if (!m_editShown) {
      m_editControl->Show();
      m_editShown = true;
    }
    if (moved) peer->Invalidate(edit.rect);
  } else if (m_editShown) {
    m_editControl->Hide();
    m_editShown = false;
    // m_editRect still holds the last shown place, which is the part of the page the box uncovers.
    peer->Invalidate(m_editRect);
  }
}

// Shared start of the three requests below. The result tells whether the box is on view, and
// callers move the focus only then.
bool PageWindow::StartEditRequest(const std::function<void(IEditControl&)>& setText) {
  if (!IsEditOnPage()) return false;
  EnsureEditControl();
  if (!m_editControl) return false;
  // Stays set even if the marker is out of view now, so that a later ViewMoved can show the box
  // once the marker comes into view.
  m_editActive = true;
  m_editFont = GetEditFont();
  // The box tells of its own text changes; these are not the user's typing.
  m_settingText = true;
  setText(*m_editControl);
  m_settingText = false;
  UpdateEditControl();
  return m_editShown;
}

void PageWindow::BeginEditText() {
  if (StartEditRequest([](IEditControl& box) { box.Clear(); })) FocusEditControl();
}

// Unlike BeginEditText, leaves the focus and the accelerators as they are.
void PageWindow::ContinueEditText() {
  StartEditRequest([](IEditControl& box) { box.Clear(); });
}

void PageWindow::SetEditText(const std::string& text) {
  if (StartEditRequest([&text](IEditControl& box) { box.SetText(text); })) {
    FocusEditControl();
    // With the whole text selected, the next typed character replaces it.
    m_editControl->SelectAll();
  }
}

// The active flag falls first, so an UpdateEditControl that follows cannot show the box again. The
// page takes the focus only if the box was on view; otherwise the focus may be elsewhere and is
// left there.
void PageWindow::EndEditText() {
  m_editActive = false;
  if (!m_editControl) return;
  const bool wasShown = m_editShown;
  m_editShown = false;
  m_editControl->Hide();
  SetFrameAccelerators(page_window_input_detail::kNormalAcceleratorTable);
  if (wasShown) {
    if (IWindowPeer* peer = GetPeer()) {
      peer->SetFocus();
      peer->Invalidate(m_editRect);
    }
  }
}

void PageWindow::OnSize(const Size& /*clientSize*/) {
  // The starting zoom goes before the scroller's update, which then works with the zoom that will
  // be shown.
  if (m_startZoomPending) ApplyStartZoom();
  if (IScroller* scroller = Scroller()) scroller->UpdatePageSize();
  // The page itself is unchanged: where the window's size moves it (a page
  // centred in a larger window), the kept picture's layout says so.
  if (IWindowPeer* peer = GetPeer()) peer->InvalidateOver({});
  ViewMoved();
}

void PageWindow::ViewMoved() {
  UpdateEditControl();
  FollowPointer();
}

// --- Invalidation ---

void PageWindow::InvalidateLogicalRect(const geom::Rect<int>& pageRect) {
  WithRenderer([&](graphics::IRenderer& renderer) { GetPeer()->Invalidate(renderer.LogicalToDeviceRect(pageRect)); });
}

// Takes a rectangle relative to offset and moves it to page units: offset 100,50 with {0, 0, 20,
// 10} repaints {100, 50, 120, 60}.
void PageWindow::InvalidateRegion(geom::Point<int> offset, geom::Rect<int> pageRect) {
  HideMarker();
  InvalidateLogicalRect(
      {pageRect.left + offset.x, pageRect.top + offset.y, pageRect.right + offset.x, pageRect.bottom + offset.y});
}

void PageWindow::InvalidateSelection(const IDisplayable& displayObject) {
  // Covers both what is drawn and what can be hit, as either may reach beyond the other.
  const geom::Rect<int> area = page_window_input_detail::Union(displayObject.GetRect(), displayObject.GetHitRect());
  WithRenderer([&](graphics::IRenderer& renderer) {
    // Widened after the conversion, so the margin is 3 device pixels at every zoom.
    GetPeer()->Invalidate(page_window_input_detail::Widen(renderer.LogicalToDeviceRect(area), 3));
  });
}

void PageWindow::InvalidateSelectionBounds() {
  const geom::Rect<int>& bounds = m_selectionBounds;
  if (!m_selectionBoundsValid || bounds.right <= bounds.left || bounds.bottom <= bounds.top) return;
  // An edit of many selected objects asks once for each object: the area
  // already waits for the next paint, and a renderer made for each ask held
  // the window for seconds.
  const SelectionBoundsView view{bounds, EffectiveZoom(), ScrollPosition()};
  if (m_selectionBoundsInvalidated == view) return;
  WithRenderer([&](graphics::IRenderer& renderer) {
    GetPeer()->Invalidate(page_window_input_detail::Widen(renderer.LogicalToDeviceRect(bounds), 2));
    // Recorded inside the callback, so a request that got no renderer does not count as done. A
    // change of bounds, zoom or scroll makes the views differ and lets the next request through.
    m_selectionBoundsInvalidated = view;
  });
}

void PageWindow::RefreshToolOverlay() {
  if (GetPeer() == nullptr) {
    m_toolOverlays.clear();
    return;
  }
  // The old rectangles are repainted before they are replaced, to erase the former overlay; the
  // loop at the end then covers the new one.
  for (const ToolOverlayRect& overlay : m_toolOverlays) InvalidateLogicalRect(overlay.rect);
  m_toolOverlays.clear();
  const std::shared_ptr<IMusicTool> tool = CurrentTool();
  m_toolOverlays = tool ? tool->GetOverlayRects() : std::vector<ToolOverlayRect>{};
  for (const ToolOverlayRect& overlay : m_toolOverlays) InvalidateLogicalRect(overlay.rect);
}

}  // namespace qv
