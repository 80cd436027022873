#include "qvcore/panes/playbar.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/song/property_decoding.h"
#include "qvcleancore/theme/theme.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/panes/playwindow.h"

namespace qv {

namespace play_bar {

// Songs up to this many ticks map one tick to one bar unit.
constexpr Tick kUnitsPerScale = 32000;
// A thin thumb is still this easy to take hold of.
constexpr int kMinThumbHitWidth = 12;

// A filled triangle pointing left or right, centred in the box.
std::vector<geom::Point<int>> ArrowPoints(int boxLeft, int boxRight, int top, int bottom, bool pointsLeft) {
  const int h = bottom - top;
  const int cx = (boxLeft + boxRight) / 2;
  const int cy = (top + bottom) / 2;
  const int back = pointsLeft ? cx + h / 8 : cx - h / 8;
  const int tip = pointsLeft ? cx - h / 8 : cx + h / 8;
  return {{back, cy - h / 4}, {back, cy + h / 4}, {tip, cy}};
}

}  // namespace play_bar

PlayBar::PlayBar(PlayWindow& playWindow) : m_playWindow(playWindow) {}

PlayBar::~PlayBar() = default;

void PlayBar::SetContext(IQVCoreContext* context, INotifier* notifier) {
  m_context = context;
  m_notifier = notifier;
}

WindowParams PlayBar::GetWindowParams() const {
  WindowParams params;
  params.name = "PlayBar";
  params.border = false;
  // An expose repaints it from the copy: a screen-renderer paint costs
  // milliseconds even when nothing in it changed.
  params.keepLastPaint = true;
  return params;
}

void PlayBar::Setup() {
  if (m_notifier == nullptr) {
    return;
  }
  m_subscriptions.emplace_back(m_notifier->SubscribeProperty(
      PropertyId::PlayTick, false, [this](const std::string& payload) { SetPlayTick(DecodeTick(payload)); }));
}

void PlayBar::Invalidate() {
  if (GetPeer() != nullptr) {
    GetPeer()->Invalidate({});
  }
}

bool PlayBar::SetPlayTick(Tick tick) {
  if (m_pressed) {
    return false;
  }
  // Held within the bar: a recording runs on past the song's end.
  m_thumb = std::clamp<Tick>(tick / m_divisor, m_rangeStart, m_rangeEnd);
  Invalidate();
  return true;
}

void PlayBar::UpdateScale() {
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  m_songEnd = song != nullptr ? std::max<Tick>(0, song->GetHighestTick()) : 0;
  m_divisor = m_songEnd / play_bar::kUnitsPerScale + 1;
  m_rangeStart = 0;
  m_rangeEnd = m_songEnd / m_divisor;
  m_smallStep = std::max(1, m_rangeEnd / 200);
  m_largeStep = 10 * m_smallStep;
  // The thumb shows the play-from marker (the song's start while it is not
  // placed), as the next Play.Tick would.
  const PlayMarkerSet* markers = song != nullptr ? song->GetPlayMarkers() : nullptr;
  const Tick playFrom = markers != nullptr ? std::max<Tick>(0, markers->GetPlayFrom()) : 0;
  m_thumb = playFrom / m_divisor;
  Invalidate();
}

PlayBar::Geometry PlayBar::Measure() const {
  Geometry g;
  g.client = GetPeer() != nullptr ? GetPeer()->GetClientRect() : Rect{};
  g.h = g.client.bottom - g.client.top;
  g.trackLength = (g.client.right - g.h) - (g.client.left + g.h);
  g.thumbWidth = std::max(2, g.h / 4);
  g.span = std::max(1, m_rangeEnd - m_rangeStart);
  const std::int64_t offset = static_cast<std::int64_t>(m_thumb - m_rangeStart) * (g.trackLength - g.thumbWidth);
  g.thumbLeft = g.client.left + g.h + static_cast<int>(offset / g.span);
  return g;
}

void PlayBar::StepThumb(int delta) {
  m_thumb = delta < 0 ? std::max(m_rangeStart, m_thumb + delta) : std::min(m_rangeEnd, m_thumb + delta);
  Invalidate();
}

void PlayBar::MouseDown(const Point& point, MouseModifier /*modifier*/) {
  m_pressed = true;
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  // Held for every press, not only a drag: a release off the bar must still
  // come here, or the bar would stop following playback.
  peer->CaptureMouse();
  const Geometry g = Measure();
  if (g.h <= 0) {
    return;
  }
  const int x = point.x;
  if (x >= g.client.left && x < g.client.left + g.h) {
    StepThumb(-m_smallStep);
    return;
  }
  if (x >= g.client.right - g.h && x < g.client.right) {
    StepThumb(m_smallStep);
    return;
  }
  const int hitWidth = std::max(g.thumbWidth, play_bar::kMinThumbHitWidth);
  const int widen = (hitWidth - g.thumbWidth) / 2;
  if (x >= g.thumbLeft - widen && x < g.thumbLeft + g.thumbWidth + widen) {
    m_dragging = true;
    return;
  }
  StepThumb(x < g.thumbLeft ? -m_largeStep : m_largeStep);
}

void PlayBar::MouseMove(const Point& point, MouseModifier /*modifier*/) {
  if (!m_hovered) {
    m_hovered = true;
    Invalidate();
  }
  if (!m_dragging) {
    return;
  }
  const Geometry g = Measure();
  if (g.h <= 0 || g.trackLength <= 0) {
    return;
  }
  const int low = g.client.left + g.h;
  const int high = g.client.right - g.h - g.thumbWidth;
  const int x = std::max(low, std::min(point.x, high));
  const std::int64_t moved = static_cast<std::int64_t>(x - low) * g.span;
  m_thumb = m_rangeStart + static_cast<int>(moved / std::max(1, g.trackLength - g.thumbWidth));
  Invalidate();
}

void PlayBar::MouseUp(const Point& /*point*/, MouseModifier /*modifier*/) {
  const bool dropped = m_dragging;
  // Both flags go before the restart, so the position it publishes shows.
  m_dragging = false;
  m_pressed = false;
  if (GetPeer() != nullptr) {
    GetPeer()->ReleaseMouse();
  }
  if (dropped) {
    const std::int64_t tick = static_cast<std::int64_t>(m_thumb) * m_divisor;
    m_playWindow.PlayFrom(static_cast<Tick>(std::min<std::int64_t>(tick, m_songEnd)));
  }
}

void PlayBar::OnMouseLeave() {
  if (m_hovered) {
    m_hovered = false;
    Invalidate();
  }
}

void PlayBar::OnSize(const Size& /*clientSize*/) { Invalidate(); }

void PlayBar::Paint(graphics::IRenderer& renderer, const Rect& /*updateRect*/) {
  const Geometry g = Measure();
  const Rect& c = g.client;
  if (c.right - c.left <= 0 || g.h <= 0) {
    return;
  }
  const ThemePalette palette = m_context != nullptr ? m_context->GetThemeColours() : GetThemePalette();
  const Colour raised = palette.Get(ThemeRole::SurfaceRaised);
  renderer.FillRect(c, raised);
  if (g.trackLength > 0) {
    renderer.FillRect({c.left + g.h, c.top, c.right - g.h, c.bottom}, palette.Get(ThemeRole::SurfaceSunken));
  }
  renderer.FillRect({g.thumbLeft, c.top, g.thumbLeft + g.thumbWidth, c.bottom}, palette.Get(ThemeRole::Border));
  if (!m_hovered) {
    return;
  }
  graphics::Pen ink;
  ink.colour = palette.Get(ThemeRole::Text);
  ink.fill = true;
  ink.fillColour = ink.colour;
  renderer.FillRect({c.left, c.top, c.left + g.h, c.bottom}, raised);
  renderer.Polygon(play_bar::ArrowPoints(c.left, c.left + g.h, c.top, c.bottom, true), ink);
  renderer.FillRect({c.right - g.h, c.top, c.right, c.bottom}, raised);
  renderer.Polygon(play_bar::ArrowPoints(c.right - g.h, c.right, c.top, c.bottom, false), ink);
}

std::unique_ptr<IPlayBar> MakePlayBar(PlayWindow& playWindow) { return std::make_unique<PlayBar>(playWindow); }

}  // namespace qv
