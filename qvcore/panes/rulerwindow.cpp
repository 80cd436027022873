/*
 * Paints the current system's rule marks as vertical lines with beat and bar numbers, and keeps
 * one marker line at the latest cursor tick. The layout supplies marks and marker places in page
 * coordinates, and the page window's mapping turns them into device x, so the bar lines up with
 * the page below. SetContext has to come before Setup, which subscribes through the notifier;
 * after that, notifications only invalidate areas, and the drawing is left to Paint. ShowMarker
 * hands its result to Paint through the marker's shown flag and its device x.
 */
#include "qvcore/panes/rulerwindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/window/ipagewindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"

namespace qv {

namespace ruler_window {

// Lines start below the band the numbers are written in.
constexpr int kLabelBand = 15;
// How far right of a mark its centred number can reach to the left: marks
// further right of the area being painted leave it untouched. A line's marks
// run to the whole width of the page, most of them out of sight.
constexpr int kLabelReach = 32;
// Bar numbers use these two fixed colours, whereas beat numbers take the theme's text colour.
constexpr Colour kBarNumberColour(0xFFFF0000u);
constexpr Colour kBarNumberShadow(0xFFFFFFFFu);

graphics::FontSpec LabelFont() {
  graphics::FontSpec font;
  font.face = "Arial";
  font.size = 12.0f;
  font.sizeUnit = 1;
  return font;
}

graphics::Pen LinePen(const Colour& colour) {
  graphics::Pen pen;
  pen.colour = colour;
  pen.width = 1.0f;
  return pen;
}

}  // namespace ruler_window

RulerWindow::RulerWindow(int offset) : m_initialRect{0, offset + 50, 470, offset + 74} {}

RulerWindow::~RulerWindow() = default;

// Only stores the pointers; Setup and the later handlers read them, so both objects have to
// outlive their use here.
void RulerWindow::SetContext(IQVCoreContext* context, INotifier* notifier) {
  m_context = context;
  m_notifier = notifier;
}

// Without a notifier nothing is subscribed and the bar changes only when it is painted for other
// reasons. The connections are scoped, so they end with the window whose this pointer the handlers
// hold.
void RulerWindow::Setup() {
  if (m_notifier == nullptr) {
    return;
  }
  // Both handlers wait while the bar is hidden: showing it repaints it whole.
  m_subscriptions.emplace_back(m_notifier->SubscribeProperty(PropertyId::CurrentRuler, false, [this](const std::string&) {
    if (GetPeer() != nullptr && GetPeer()->IsVisible()) {
      GetPeer()->Invalidate({});
    }
  }));
  m_subscriptions.emplace_back(
      m_notifier->SubscribeCursorLocation(MessageType::Cursor, [this](const CursorLocation& location) {
        if (GetPeer() != nullptr && GetPeer()->IsVisible()) {
          ShowMarker(location);
        }
      }));
}

void RulerWindow::OnSize(const Size& /*clientSize*/) {
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  // Only the strip a widening uncovers (and the 5 pixels before it, where the
  // old right edge was drawn) needs painting.
  Rect rect = peer->GetClientRect();
  // Going from 470 to 600 pixels invalidates 465 to 600. Narrowing from 600 to 500 gives a left of
  // 595, beyond the new right edge, so nothing is invalidated. The first call starts from width 0
  // and covers the whole bar.
  rect.left = std::max(m_previousWidth - 5, 0);
  m_previousWidth = rect.right;
  if (rect.left < rect.right) {
    peer->Invalidate(rect);
  }
}

// Without a page window the page x is returned unmapped.
int RulerWindow::ToDeviceX(int pageX) const {
  IPageWindow* page = m_context != nullptr ? m_context->GetPageWindowInterface() : nullptr;
  return page != nullptr ? page->LogicalToDevice({pageX, 0}).x : pageX;
}

// Covers the marker's column and the one before it, below the label band only, so moving the
// marker does not invalidate the numbers.
void RulerWindow::InvalidateMarkerStrip(int x) {
  if (IWindowPeer* peer = GetPeer()) {
    peer->Invalidate({x - 1, ruler_window::kLabelBand, x + 1, peer->GetClientRect().bottom});
  }
}

void RulerWindow::ShowMarker(const CursorLocation& location) {
  const Layout* layout = m_context != nullptr ? m_context->GetLayout() : nullptr;
  if (layout == nullptr) {
    return;
  }
  if (layout->GetRulerOfTick(location.tick) == nullptr) {
    // No system of the page holds the tick (a song without staves, a page
    // past the song's end): there is nowhere to mark it.
    if (m_markerShown) {
      InvalidateMarkerStrip(m_markerX);
      m_markerShown = false;
    }
    return;
  }
  // The tick is placed under the current snap setting, so the marker can stand at a snapped
  // position instead of the raw tick.
  const Expected<int> x = layout->GetXOfTick(location.tick, RuleMarkType::AnyRight, m_context->GetSnap());
  if (!x.has_value()) {
    QV_LOG_ERROR("{}", x.error());
    return;
  }
  // The old strip has to be invalidated before m_markerX is overwritten, or the previous line
  // would stay on screen.
  if (m_markerShown) {
    InvalidateMarkerStrip(m_markerX);
  }
  m_markerShown = true;
  // The device x is stored, not the tick, so the marker keeps this place until the next cursor
  // location.
  m_markerX = ToDeviceX(x.value());
  InvalidateMarkerStrip(m_markerX);
}

WindowParams RulerWindow::GetWindowParams() const {
  WindowParams params;
  params.plainPainting = true;
  return params;
}

void RulerWindow::Paint(graphics::IRenderer& renderer, const Rect& updateRect) {
  using namespace ruler_window;
  if (updateRect.right <= updateRect.left || updateRect.bottom <= updateRect.top) {
    return;
  }
  // Leaves before even the background is filled, so what is on screen stays while the context is
  // redrawing.
  if (m_context != nullptr && m_context->GetRedrawing()) {
    return;
  }
  const ThemePalette palette = m_context != nullptr ? m_context->GetThemeColours() : MakeBuiltInPalette(false);
  const Colour background = palette.Get(ThemeRole::SurfaceRaised);
  const Rect client = GetPeer() != nullptr ? GetPeer()->GetClientRect() : updateRect;
  // The whole client area is filled, not just the update area.
  renderer.FillRect(client, background);

  const Layout* layout = m_context != nullptr ? m_context->GetLayout() : nullptr;
  const auto ruler = layout != nullptr && layout->HasRulers() ? layout->GetCurrentRuler() : nullptr;
  if (ruler != nullptr) {
    QV_LOG_DEBUG("the ruler pane shows the system of ticks {} to {}", ruler->GetStartTick(), ruler->GetEndTick());
    const auto song = m_context->GetSong();
    const ControlFlags& flags = m_context->GetControlFlags();
    const int crotchet = static_cast<int>(m_context->GetCrotchetDuration());
    const graphics::FontSpec font = LabelFont();
    int lastLabelEnd = 0;
    // The page window's mapping is found once for all the marks, not once
    // per mark (each time a device context of its own).
    const std::vector<RuleMark>& marks = ruler->GetMarks();
    std::vector<geom::Point<int>> places;
    places.reserve(marks.size());
    for (const RuleMark& mark : marks) {
      places.push_back({mark.x, 0});
    }
    if (IPageWindow* page = m_context->GetPageWindowInterface()) {
      places = page->LogicalToDeviceMany(places);
    }
    // The second bound guards against a mapping that returns fewer points than it was given.
    for (std::size_t i = 0; i < marks.size() && i < places.size(); ++i) {
      const RuleMark& mark = marks[i];
      const int x = places[i].x;
      if (x > updateRect.right + kLabelReach) {
        continue;
      }
      ColourRef colour = m_context->GetRulerDivisionColour();
      if (mark.type == RuleMarkType::Bar) {
        colour = m_context->GetRulerBarColour();
      } else if (mark.type == RuleMarkType::Triplet) {
        colour = m_context->GetRulerTripletColour();
      }
      renderer.Line({x, kLabelBand}, {x, updateRect.bottom}, LinePen(Colour::FromColorRef(colour)));
      // The column to the right is cleared to the background, which separates a line from one
      // drawn earlier directly beside it.
      renderer.Line({x + 1, kLabelBand}, {x + 1, updateRect.bottom}, LinePen(background));
      if (song == nullptr) {
        continue;
      }
      const ObjectList& globals = song->GetGlobalsList();
      // A beat number needs more than 9 pixels between the end of the last one and this mark's x,
      // so dense divisions drop numbers instead of overlapping them. Bar numbers do not move
      // lastLabelEnd.
      if (mark.type == RuleMarkType::Division && lastLabelEnd < x - 9) {
        const int bar = GetBarAtTick(globals, mark.tick, crotchet, flags.defaultNumerator, flags.defaultDenominator);
        const Tick start =
            GetBarStartTick(globals, bar, crotchet, flags.defaultNumerator, flags.defaultDenominator);
        const int beat = GetBeatLengthAtTick(globals, mark.tick, crotchet, flags.defaultDenominator);
        // With a bar starting at tick 1920 and a beat of 480, a mark at 2880 is 960 ticks in and
        // gets the number 3; one at 2640 is 720 in and gets none. The zero check also protects the
        // division.
        if (beat > 0 && (mark.tick - start) % beat == 0) {
          const std::string text = std::to_string((mark.tick - start) / beat + 1);
          renderer.DrawText(text, {x, 2}, font, palette.Get(ThemeRole::Text), graphics::TextAlign::TopCentre);
          lastLabelEnd = x + renderer.MeasureText(text, font).width / 2;
        }
      } else if (mark.type == RuleMarkType::Bar) {
        const int bar = GetBarAtTick(globals, mark.tick, crotchet, flags.defaultNumerator, flags.defaultDenominator);
        const std::string text = std::to_string(bar + 1);
        // The shadow goes first, one pixel right and down, so that the number itself lies on top.
        // Bars count from 0 internally, hence the added 1.
        renderer.DrawText(text, {x + 1, 3}, font, kBarNumberShadow, graphics::TextAlign::TopCentre);
        renderer.DrawText(text, {x, 2}, font, kBarNumberColour, graphics::TextAlign::TopCentre);
      }
    }
  }
  // Drawn last, over the lines and numbers, and also when there is no ruler to show.
  if (m_markerShown) {
    renderer.Line({m_markerX, kLabelBand}, {m_markerX, client.bottom},
                  LinePen(Colour::FromColorRef(m_context->GetRulerMarkerColour())));
  }
}

}  // namespace qv
