/*
 * Shows the record range as two markers on the song's length and lets the user drag them.
 * UpdateRange turns the marker set's ticks into x positions, and MouseUp turns x back into ticks
 * with the same margin, width and song length. During a drag just the x positions change; the
 * release writes both ends to the marker set, whose notification leads back to UpdateRange. Setup
 * has to run first, because it sets the margin that both conversions use.
 */
#include "qvcore/panes/recordwindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>
#include <utility>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/theme/theme.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/panes/playwindow.h"

namespace qv {

namespace record_window {

// SM_CXHSCROLL of Windows' default metrics.
constexpr int kDefaultScrollArrowWidth = 17;
// How far from a marker's apex a press still takes hold of it.
constexpr int kMarkerHitDistance = 3;

// Starts out empty, and an empty function makes ScrollArrowWidth fall back to the default.
std::function<int()>& ScrollArrowWidthSource() {
  static std::function<int()> source;
  return source;
}

int ScrollArrowWidth() {
  const auto& source = ScrollArrowWidthSource();
  return source ? source() : kDefaultScrollArrowWidth;
}

// Apex at the top, base along the bottom row.
std::vector<geom::Point<int>> MarkerPoints(int x, int bottom) {
  // For a bottom of 10 the apex is at row 0 and the base runs from x - 3 to x + 3 at row 9.
  return {{x, 0}, {x - bottom / 3, bottom - 1}, {x + bottom / 3, bottom - 1}};
}

}  // namespace record_window

RecordWindow::RecordWindow(PlayWindow& playWindow) : m_playWindow(playWindow) {}

RecordWindow::~RecordWindow() = default;

// Setup reads the width once for the margin, so a source set later does not move a window already
// set up.
void RecordWindow::SetScrollArrowWidthSource(std::function<int()> source) {
  record_window::ScrollArrowWidthSource() = std::move(source);
}

void RecordWindow::SetContext(IQVCoreContext* context, INotifier* notifier) {
  m_context = context;
  m_notifier = notifier;
}

WindowParams RecordWindow::GetWindowParams() const {
  WindowParams params;
  params.name = "Record";
  params.border = false;
  // An expose repaints it from the copy: a screen-renderer paint costs
  // milliseconds even when nothing in it changed.
  params.keepLastPaint = true;
  return params;
}

void RecordWindow::Setup() {
  // Multiplied before the integer division: 17 gives 51 / 2 = 25, where dividing first would give
  // 17.
  m_margin = record_window::ScrollArrowWidth() * 3 / 2;
  if (m_notifier == nullptr) {
    return;
  }
  m_subscriptions.emplace_back(m_notifier->SubscribeAction([this](ActionType type, const IPersistable* object) {
    // Heard for every object an edit changes: the class is final, so its
    // type alone answers, without a cast through the whole class tree.
    if ((type == ActionType::Add || type == ActionType::Change) && object != nullptr &&
        typeid(*object) == typeid(PlayMarker)) {
      UpdateRange();
    }
  }));
}

void RecordWindow::Invalidate() {
  if (GetPeer() != nullptr) {
    GetPeer()->Invalidate({});
  }
}

int RecordWindow::ClientWidth() const {
  if (GetPeer() == nullptr) {
    return 0;
  }
  const Rect client = GetPeer()->GetClientRect();
  return client.right - client.left;
}

// At least 1, also without a peer or in a window narrower than both margins, because MouseUp
// divides by it.
int RecordWindow::RangeWidth() const { return std::max(1, ClientWidth() - 2 * m_margin); }

void RecordWindow::UpdateRange() {
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  const PlayMarkerSet* markers = song != nullptr ? song->GetPlayMarkers() : nullptr;
  m_songLength = song != nullptr ? song->GetHighestTick() : 0;
  // An unplaced marker stands at the song's start.
  m_startTick = markers != nullptr ? std::max<Tick>(0, markers->GetRecordFrom()) : 0;
  m_endTick = markers != nullptr ? std::max<Tick>(0, markers->GetRecordTo()) : 0;
  // An empty song would mean a division by zero below, so both markers stand at the left margin.
  if (m_songLength < 1) {
    m_start.x = m_margin;
    m_end.x = m_margin;
  } else {
    // A double keeps the fraction until the final cast. With a length of 10000, a width of 250 and
    // a margin of 25, tick 2000 lands at 50 + 25 = 75.
    const double width = RangeWidth();
    m_start.x = static_cast<int>(m_startTick * width / m_songLength + m_margin);
    m_end.x = static_cast<int>(m_endTick * width / m_songLength + m_margin);
  }
  Invalidate();
}

void RecordWindow::OnSize(const Size& /*clientSize*/) { UpdateRange(); }

void RecordWindow::MouseDown(const Point& point, MouseModifier /*modifier*/) {
  using record_window::kMarkerHitDistance;
  double tick = 0;
  // The end marker is tested first, so where both markers lie together it is the one taken. A
  // marker at 75 is caught from 72 to 78.
  if (std::abs(point.x - m_end.x) <= kMarkerHitDistance) {
    m_end.dragging = true;
    tick = m_endTick;
  } else if (std::abs(point.x - m_start.x) <= kMarkerHitDistance) {
    m_start.dragging = true;
    tick = m_startTick;
  } else {
    return;
  }
  if (GetPeer() != nullptr) {
    // Keeps the moves and the release coming here when the pointer leaves this low strip during a
    // drag.
    GetPeer()->CaptureMouse();
  }
  m_playWindow.ShowTick(static_cast<Tick>(tick));
}

void RecordWindow::MouseMove(const Point& point, MouseModifier /*modifier*/) {
  // The lower bound is applied last, so a window too narrow for both margins yields the left
  // margin.
  const int x = std::max(m_margin, std::min(point.x, ClientWidth() - m_margin));
  // Just the position moves here; the ticks and the marker set stay as they were until the
  // release.
  if (m_start.dragging) {
    m_start.x = x;
  } else if (m_end.dragging) {
    m_end.x = x;
  }
  Invalidate();
}

void RecordWindow::MouseUp(const Point& /*point*/, MouseModifier /*modifier*/) {
  m_start.dragging = false;
  m_end.dragging = false;
  if (GetPeer() != nullptr) {
    GetPeer()->ReleaseMouse();
  }
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  PlayMarkerSet* markers = song != nullptr ? song->GetPlayMarkers() : nullptr;
  if (markers == nullptr) {
    return;
  }
  const double width = RangeWidth();
  const auto tickAt = [&](int x) {
    // The inverse of UpdateRange: x 75 gives 50 * 10000 / 250 = 2000. It rounds to the nearest
    // tick.
    return static_cast<Tick>(std::llround((x - m_margin) * static_cast<double>(m_songLength) / width));
  };
  // Both ticks are worked out before either setter runs, because the first setter's notification
  // makes UpdateRange overwrite m_start.x and m_end.x.
  const Tick first = tickAt(m_start.x);
  const Tick second = tickAt(m_end.x);
  // Each setter publishes its change, which lays the markers out again.
  markers->SetRecordFrom(std::min(first, second));
  // The markers can be dragged past each other, so the smaller tick becomes the start and the
  // larger the end.
  markers->SetRecordTo(std::max(first, second));
}

void RecordWindow::Paint(graphics::IRenderer& renderer, const Rect& updateRect) {
  const Rect client = GetPeer() != nullptr ? GetPeer()->GetClientRect() : updateRect;
  const ThemePalette palette = m_context != nullptr ? m_context->GetThemeColours() : GetThemePalette();
  renderer.FillRect(client, palette.Get(ThemeRole::SurfaceRaised));
  // With an empty song just the background is drawn.
  if (m_songLength < 1) {
    return;
  }
  graphics::Pen ink;
  ink.colour = palette.Get(ThemeRole::Text);
  ink.fill = true;
  ink.fillColour = ink.colour;
  // The marker being dragged lies on top.
  const Marker& under = m_start.dragging ? m_end : m_start;
  // With no drag the end marker is on top, which matches MouseDown trying it first.
  const Marker& over = m_start.dragging ? m_start : m_end;
  renderer.Polygon(record_window::MarkerPoints(under.x, client.bottom), ink);
  renderer.Polygon(record_window::MarkerPoints(over.x, client.bottom), ink);
}

std::unique_ptr<IRecordWindow> MakeRecordWindow(PlayWindow& playWindow) {
  return std::make_unique<RecordWindow>(playWindow);
}

}  // namespace qv
