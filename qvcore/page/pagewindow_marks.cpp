// The two moving marks over the page: the insertion marker (a small cross
// where the tools enter the next object) and the play tracker (a line
// through the system at the tick being played). Both turn the page and
// scroll the window to stay in view; their state is the position record's.

#include <algorithm>
#include <cmath>

#include "common/debug.h"
#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/window/iscroller.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/page/nextnotefinder.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"

namespace qv {

namespace page_window_marks_detail {

// How near an edge of the visible part, in zoomed page units, a mark may come before BringIntoView
// scrolls.
constexpr int kViewMargin = 20;

// Differs from Zoomed on negative halves: -2.5 becomes -3 here, while int(-2.5 + 0.5) gives -2.
int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

// Page units to zoomed page coordinates, as int(v * z + 0.5).
int Zoomed(double value, double zoom) { return static_cast<int>(value * zoom + 0.5); }

graphics::Pen MarkPen(const IQVCoreContext* context) {
  graphics::Pen pen;
  pen.colour = Colour::FromColorRef(context != nullptr ? context->GetHighlightColour() : 0);
  pen.width = 1.0f;
  return pen;
}

bool MarkerTrace() { return debug::IsFlagSet("marker"); }

}  // namespace page_window_marks_detail

namespace marks = page_window_marks_detail;

// Returns -1 without a song. The two SetPosBP methods read -1 as "no end to check against".
Tick PageWindow::EndOfSongTick() const {
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  return song ? GetEndMarkTick(song->GetGlobalsList()) : -1;
}

// Returns true only if the page was turned. With updateAtOnce the new page is painted before the
// call returns; otherwise it waits for the next paint.
bool PageWindow::TurnPageForTick(graphics::OutputDeviceType device, Tick tick, bool updateAtOnce) {
  PageDetails* details = m_context != nullptr ? m_context->GetPageDetails() : nullptr;
  if (details == nullptr) return false;
  const int page = details->GetPageOfTick(device, tick);
  // Past the last page there is no page to turn to.
  if (page < 1 || page == m_context->GetCurrentPage()) return false;
  QV_LOG_DEBUG("the page turns to page {} for tick {}", page, tick);
  details->GotoPage(device, page);
  // Set before the repaint is asked for, so that a paint made by Update already finds the relayout
  // mark.
  SetDisplayListRelayout();
  if (IWindowPeer* peer = GetPeer()) {
    peer->Invalidate({});
    if (updateAtOnce) peer->Update();
  }
  return true;
}

// Scrolls until the rectangle that position yields is in view, and returns it in zoomed page
// units. Each pass reads the scroll state afresh, asks position again and scrolls at most one page
// each way. The passes end when one moves nothing, and a direction once taken is not reversed, so
// the view cannot swing between two places.
geom::Rect<int> PageWindow::BringIntoView(Tick tick, bool updateAtOnce, bool tracker,
                                          const std::function<bool(geom::Rect<int>&)>& position) {
  IScroller* scroller = Scroller();
  IWindowPeer* peer = GetPeer();
  Layout* layout = m_context != nullptr ? m_context->GetLayout() : nullptr;
  const double zoom = EffectiveZoom();
  VerticalDirection vertical = VerticalDirection::None;
  HorizontalDirection horizontal = HorizontalDirection::None;
  geom::Rect<int> rect{0, 0, 0, 0};
  for (int pass = 1;; ++pass) {
    const int yPos = scroller != nullptr ? scroller->GetYPos() : 0;
    const int yPage = scroller != nullptr ? scroller->GetYPage() : 0;
    const int yRange = scroller != nullptr ? scroller->GetYRange() : 0;
    const int xPos = scroller != nullptr ? scroller->GetXPos() : 0;
    const int xPage = scroller != nullptr ? scroller->GetXPage() : 0;
    const int xRange = scroller != nullptr ? scroller->GetXRange() : 0;
    // The scroll range may be narrower than the zoomed page, so the page's width is the least
    // limit for x.
    const int xMax = std::max(xRange, marks::Zoomed(kPageWidth, zoom));
    // Must precede position: the callbacks take y from the current ruler, which has to be the one
    // of this tick.
    if (layout != nullptr) layout->SetCurrentRulerForTick(tick);
    geom::Rect<int> computed = rect;
    // A failure on the first pass returns {0, 0, 0, 0}; on a later pass it returns the rectangle
    // of the pass before.
    if (!position(computed)) break;
    computed.left = std::clamp(computed.left, 0, xMax);
    computed.right = std::clamp(computed.right, 0, xMax);
    computed.top = std::clamp(computed.top, 0, std::max(0, yRange));
    computed.bottom = std::clamp(computed.bottom, 0, std::max(0, yRange));
    rect = computed;
    // Without a scroller there is nothing to move, so the first rectangle is final.
    if (scroller == nullptr) break;

    const int top = std::max(yPos, 0);
    // The visible band ends where the range ends. With yPos 400, yPage 600 and yRange 1500 it runs
    // from 400 to 1000, so a rectangle whose top is at 985 is past 980 and scrolls down.
    const int bottom = std::min(yPos + yPage, yRange);
    const int left = std::max(xPos, 0);
    const int right = std::min(xPos + xPage, xMax);
    bool changed = false;
    // A scroll shows the same page elsewhere: the kept picture holds.
    const auto scrolled = [&] {
      if (peer != nullptr) {
        peer->InvalidateOver({});
        if (updateAtOnce) peer->Update();
      }
    };
    if (rect.top > bottom - marks::kViewMargin) {
      // At the end of the range there is nothing further to show, so a mark close to the bottom
      // edge is accepted there.
      if (vertical != VerticalDirection::Up && bottom < yRange) {
        scroller->OnVScroll(ScrollCode::PageDown);
        scrolled();
        // Compared with the position at the start of the pass: a scroller that could not move
        // leaves changed false, and the loop can end.
        changed = changed || scroller->GetYPos() != yPos;
        vertical = VerticalDirection::Down;
      }
    } else if (rect.bottom < top + marks::kViewMargin && vertical != VerticalDirection::Down && top > 0) {
      // The reverse case: with top at 400, a rectangle whose bottom lies above 420 pages up,
      // unless the view is already at the start or has paged down in this call.
      scroller->OnVScroll(ScrollCode::PageUp);
      scrolled();
      changed = changed || scroller->GetYPos() != yPos;
      vertical = VerticalDirection::Up;
    }
    // The same rules sideways, tested separately, so one pass may scroll both ways.
    if (rect.left > right - marks::kViewMargin) {
      if (horizontal != HorizontalDirection::Left && right < xMax) {
        scroller->OnHScroll(ScrollCode::PageDown);
        scrolled();
        changed = changed || scroller->GetXPos() != xPos;
        horizontal = HorizontalDirection::Right;
      }
    } else if (rect.left < left + marks::kViewMargin && horizontal != HorizontalDirection::Right && left > 0) {
      scroller->OnHScroll(ScrollCode::PageUp);
      scrolled();
      changed = changed || scroller->GetXPos() != xPos;
      horizontal = HorizontalDirection::Left;
    }
    if (tracker) {
      QV_LOG_DEBUG(
          "SetPlayTrackerPosBP loop {} tick {} scrollYStart {} scrollYNow {} needToRecalc {} top {} bottom {} yMax {} "
          "posTop {} posBottom {} dir {} rawPos {} rawPage {} rawRange {}",
          pass, tick, yPos, scroller->GetYPos(), changed, top, bottom, yRange, rect.top, rect.bottom,
          static_cast<int>(vertical), scroller->GetYPos(), scroller->GetYPage(), scroller->GetYRange());
    }
    if (!changed) break;
  }
  return rect;
}

// --- Insertion marker ---

void PageWindow::DrawMarker(graphics::IRenderer& renderer) {
  if (m_positionState == nullptr) return;
  const MarkerState& marker = m_positionState->m_markerDisplay;
  // The point 0,0 stands for a marker that has no place yet.
  if (!marker.visible || (marker.point.x == 0 && marker.point.y == 0)) return;
  if (marks::MarkerTrace()) QV_LOG_TRACE("draw markerPos {}", marker.point);
  // The arms are 10 device pixels long, converted to page units, so the cross looks equally large
  // at every zoom.
  const int h = renderer.DeviceToLogicalLength(10);
  const graphics::Pen pen = marks::MarkPen(m_context);
  const geom::Point<int> p = marker.point;
  renderer.Line({p.x - h, p.y}, {p.x + h, p.y}, pen);
  renderer.Line({p.x, p.y - h}, {p.x, p.y + h}, pen);
}

void PageWindow::InvalidateMarker(const geom::Point<int>& pagePoint) {
  // Matches the arm length in DrawMarker: 10 pixels are 5 page units at zoom 2 and 20 at zoom 0.5.
  // If one changes the other must follow, or parts of the cross stay behind.
  const int h = marks::RoundHalfAway(10.0 / EffectiveZoom());
  WithRenderer([&](graphics::IRenderer& renderer) {
    const geom::Point<int> a = renderer.LogicalToDevice({pagePoint.x - h, pagePoint.y - h});
    const geom::Point<int> b = renderer.LogicalToDevice({pagePoint.x + h, pagePoint.y + h});
    // One more pixel on each side takes up the pen's width and the rounding.
    GetPeer()->InvalidateOver({a.x - 1, a.y - 1, b.x + 1, b.y + 1});
  });
}

// Changes the drawn place only, not the score position in m_marker. A marker still on view has its
// old place repainted before the point is overwritten, since afterwards that place is no longer
// known.
void PageWindow::SetMarkerPoint(const geom::Point<int>& pagePoint) {
  if (m_positionState == nullptr) return;
  MarkerState& marker = m_positionState->m_markerDisplay;
  if (marker.visible) InvalidateMarker(marker.point);
  marker.SetMarkerPoint(pagePoint);
  marker.SetMarkerVisible(true);
  InvalidateMarker(pagePoint);
  if (m_notifier != nullptr) m_notifier->Notify(MessageType::Marker, pagePoint);
  // The text box hangs on the marker's point, so it has to be placed anew after the point is set.
  UpdateEditControl();
}

// Clears the visibility but not the point; StepMarker reads the point after this call.
void PageWindow::HideMarker() {
  if (m_positionState == nullptr) return;
  MarkerState& marker = m_positionState->m_markerDisplay;
  if (!marker.visible) return;
  if (marks::MarkerTrace()) QV_LOG_TRACE("hide marker");
  InvalidateMarker(marker.point);
  marker.SetMarkerVisible(false);
}

namespace page_window_marks_detail {

// Both ends are inclusive, so a point on the far edge stays. The constants serve when the context
// has no page size.
geom::Point<int> ClampToPage(const IQVCoreContext* context, const geom::Point<int>& point) {
  geom::Size<int> size{PageWindow::kPageWidth, PageWindow::kPageHeight};
  if (context != nullptr && context->GetPageSize() != nullptr) size = context->GetPageSize()->GetSize();
  return {std::clamp(point.x, 0, std::max(0, size.width)), std::clamp(point.y, 0, std::max(0, size.height))};
}

}  // namespace page_window_marks_detail

// Moves the cross only; m_marker keeps its tick, stave and pitch. The overload below records a
// score position as well.
void PageWindow::MoveMarkerTo(const geom::Point<int>& pagePoint) {
  if (marks::MarkerTrace()) QV_LOG_TRACE("where {}", pagePoint);
  const geom::Point<int> clamped = marks::ClampToPage(m_context, pagePoint);
  HideMarker();
  SetMarkerPoint(clamped);
}

void PageWindow::MoveMarkerTo(graphics::OutputDeviceType device, const geom::Point<int>& pagePoint,
                              const std::shared_ptr<Stave>& stave) {
  if (marks::MarkerTrace()) QV_LOG_TRACE("where {}", pagePoint);
  const geom::Point<int> clamped = marks::ClampToPage(m_context, pagePoint);
  Layout* layout = m_context != nullptr ? m_context->GetLayout() : nullptr;
  if (layout != nullptr && m_positionState != nullptr) {
    // Asks for more kinds of rule marks than the mouse tracking does, such as bars, clefs and
    // signatures, so the marker can also snap to those.
    const auto [pos, snapped] = layout->GetAdjustedPosition(
        device, m_context->GetLineGap(), m_context->GetSnap(),
        {RuleMarkType::Division, RuleMarkType::TimeSig, RuleMarkType::KeySig, RuleMarkType::Bar, RuleMarkType::Pad,
         RuleMarkType::Triplet, RuleMarkType::Clef},
        stave, clamped);
    if (marks::MarkerTrace()) QV_LOG_TRACE("where {}", snapped);
    // The stave the caller gave replaces the one in the found position.
    m_positionState->SetMarker(pos.WithStave(stave));
  }
  HideMarker();
  // The cross is drawn at the clamped point, not the snapped one; snapping affects only the
  // recorded position.
  SetMarkerPoint(clamped);
  RefreshToolOverlay();
}

// Puts the marker at a tick, pitch and stave: turns the page if needed, scrolls the place into
// view, then moves the cross and records the position. It returns nothing, so callers compare
// m_marker afterwards to learn whether the move took place.
void PageWindow::SetMarkerPosBP(graphics::IRenderer& renderer, Tick tick, NotePitch pitch,
                                const std::shared_ptr<Stave>& stave, bool recalcXY) {
  if (marks::MarkerTrace()) {
    QV_LOG_TRACE("tick {} pitch {} stave {}", tick, pitch, stave ? stave->GetStaveName() : std::string("<unknown>"));
  }
  if (!stave || m_positionState == nullptr || m_context == nullptr) return;
  const Tick end = EndOfSongTick();
  // The end itself is excluded: with an end of 1920, tick 1919 is accepted and 1920 refused. An
  // end of 0 refuses every tick, and -1 lets every tick pass.
  if (!(end == -1 || (end > 0 && tick < end))) return;
  TurnPageForTick(renderer.GetOutputDeviceType(), tick, true);
  // Negative ticks pass the test above and are placed at the song's start.
  if (tick < 0) tick = 0;

  Layout* layout = m_context->GetLayout();
  const std::shared_ptr<ISong> song = m_context->GetSong();
  const double zoom = EffectiveZoom();
  const geom::Rect<int> placed = BringIntoView(tick, true, false, [&](geom::Rect<int>& rect) {
    int x = 0;
    int y = 0;
    // Without recalcXY the present point is kept, and only the scrolling and the recorded position
    // follow the tick.
    if (recalcXY) {
      // Stays 0 if there is no song or the lookup fails; the failure is logged and the marker is
      // placed all the same.
      int clef = 0;
      if (song) {
        const Expected<std::shared_ptr<Clef>> found = bl::KeySigUtils::ClefForTick(song->GetKeySigList(), tick, stave.get());
        if (found) {
          clef = static_cast<int>((*found)->GetClef());
        } else {
          QV_LOG_ERROR("{}", found.error());
        }
      }
      if (layout == nullptr) return false;
      const Expected<int> tickX = layout->GetXOfTick(tick, RuleMarkType::AnyRight, Snap::On);
      if (!tickX) {
        QV_LOG_ERROR("{}", tickX.error());
        return false;
      }
      x = *tickX;
      y = GetYOfStavePitch(*layout, layout->GetCurrentRuler(), 2, StavePitch{stave, pitch}, clef, tick);
    } else {
      x = m_positionState->m_markerDisplay.point.x;
      y = m_positionState->m_markerDisplay.point.y;
    }
    const int dx = marks::Zoomed(x, zoom);
    const int dy = marks::Zoomed(y, zoom);
    // The marker is a point, so the rectangle has no width or height.
    rect = {dx, dy, dx, dy};
    return true;
  });

  HideMarker();
  // Back from zoomed to page units: x 333 at zoom 1.5 was zoomed to 500, and 500 / 1.5 rounds to
  // 333 again.
  SetMarkerPoint({marks::RoundHalfAway(placed.left / zoom), marks::RoundHalfAway(placed.top / zoom)});
  // Keeps the ruler already recorded and replaces tick, stave and pitch.
  m_positionState->SetMarker(ScorePos(tick, m_positionState->m_marker.GetRuler(), stave, pitch));
  RefreshToolOverlay();
}

// Steps to the next or previous multiple of the division length. Returns true only if the marker's
// tick really changed, so a refusal at the song's end or a step back from tick 0 gives false.
bool PageWindow::MoveMarkerByDivision(bool forward) {
  if (m_context == nullptr || m_positionState == nullptr) return false;
  const int pageLimit = m_context->GetControlFlags().maxNumPages;
  // Stepping forward stops on the last page the control flags allow; stepping back is still
  // possible there.
  if (forward && m_context->GetCurrentPage() >= pageLimit) return false;
  const ScorePos marker = m_positionState->m_marker;
  const std::shared_ptr<Stave> stave = marker.GetStave();
  Layout* layout = m_context->GetLayout();
  if (!marker.IsValid() || !stave || layout == nullptr || !layout->GetRulerOfTick(marker.GetTick())) return false;
  // The factor may be a fraction, so the product is rounded to whole ticks: 480 * 1.5 gives 720.
  const Tick step =
      static_cast<Tick>(std::llround(static_cast<double>(m_context->GetTicksPerDivision()) * m_context->GetDivisionFactor()));
  // A division of no ticks would never move the marker (and cannot divide).
  if (step <= 0) return false;
  // With a step of 240, tick 250 goes forward to 490, cut to 480, and back to 249, cut to 240. The
  // minus 1 makes a marker already on 240 go back to 0. From 0 the target is -1, whose remainder
  // is -1, so it ends at 0 again.
  Tick target = forward ? marker.GetTick() + step : marker.GetTick() - 1;
  target -= target % step;
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) return false;
  const Tick before = marker.GetTick();
  // The marker is read right after this call, so the callback has to have run by the time DrawNow
  // returns.
  peer->DrawNow([&](graphics::IRenderer& renderer) {
    SetWorld(renderer);
    SetMarkerPosBP(renderer, target, marker.GetPitch(), stave, true);
  });
  return m_positionState->m_marker.GetTick() != before;
}

bool PageWindow::MoveMarkerToNextNote(bool forward, const Track* track) {
  if (m_context == nullptr || m_positionState == nullptr) return false;
  const ScorePos marker = m_positionState->m_marker;
  const std::shared_ptr<Stave> stave = marker.GetStave();
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (!marker.IsValid() || !stave || !song) return false;
  // Searches the given track first, then any track, both times on the marker's own stave, so the
  // marker does not jump to another stave.
  std::optional<Tick> found = NextNoteFinder::Build(song->GetNoteList(), marker.GetTick(), track, stave.get(), forward);
  if (!found && track != nullptr) {
    QV_LOG_DEBUG("next note: '{}' has none {} tick {}, falling back to any track on '{}'", track->GetTrackName(),
                 forward ? "after" : "before", marker.GetTick(), stave->GetStaveName());
    found = NextNoteFinder::Build(song->GetNoteList(), marker.GetTick(), nullptr, stave.get(), forward);
  }
  if (!found) return false;
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) return false;
  const Tick target = *found;
  peer->DrawNow([&](graphics::IRenderer& renderer) {
    SetWorld(renderer);
    SetMarkerPosBP(renderer, target, marker.GetPitch(), stave, true);
  });
  // A found note may still be refused, for example at or past the end mark; comparing with the
  // target reports that as false.
  return m_positionState->m_marker.GetTick() == target;
}

// Success means that tick, stave and pitch all arrived as asked; a position that was refused or
// altered on the way gives false.
bool PageWindow::MoveMarkerToScoreCoord(const ScorePos& pos) {
  if (m_positionState == nullptr) return false;
  const std::shared_ptr<Stave> stave = pos.GetStave();
  if (!pos.IsValid() || !stave) return false;
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) return false;
  peer->DrawNow([&](graphics::IRenderer& renderer) {
    SetWorld(renderer);
    SetMarkerPosBP(renderer, pos.GetTick(), pos.GetPitch(), stave, true);
  });
  const ScorePos& marker = m_positionState->m_marker;
  return marker.IsValid() && marker.GetTick() == pos.GetTick() && marker.GetStave() == stave &&
         marker.GetPitch() == pos.GetPitch();
}

// Lays the page out now rather than at the next paint, for callers that need current positions.
// Costs nothing when no relayout is pending.
void PageWindow::LayOutPendingChange() {
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr || !NeedsRelayout()) return;
  peer->DrawNow([&](graphics::IRenderer& renderer) {
    SetWorld(renderer);
    DoPage(renderer);
  });
}

namespace page_window_marks_detail {

// Moves the cross by half a line gap, one staff step; y grows downwards, so direction 1 is down.
// The tick, pitch and stave in m_marker stay as they are.
void StepMarker(PageWindow& window, IQVCoreContext* context, PositionState* state, int direction,
                const char* handler) {
  if (context == nullptr || state == nullptr) return;
  const bool trace = debug::IsFlagSet("gdihandle");
  if (trace) QV_LOG_DEBUG(">> {}", handler);
  if (Layout* layout = context->GetLayout()) layout->SetCurrentRulerForTick(state->m_cursor.GetTick());
  window.HideMarker();
  const geom::Point<int> point = state->m_markerDisplay.point;
  // The halving is in whole numbers: a gap of 9 moves the cross by 4.
  window.MoveMarkerTo(geom::Point<int>{point.x, point.y + direction * (context->GetLineGap() / 2)});
  window.PublishCursorLocation();
  if (trace) QV_LOG_DEBUG("<< {}", handler);
}

}  // namespace page_window_marks_detail

void PageWindow::OnDownArrow() { marks::StepMarker(*this, m_context, m_positionState, 1, "OnDownArrow"); }

void PageWindow::OnUpArrow() { marks::StepMarker(*this, m_context, m_positionState, -1, "OnUpArrow"); }

// --- Play tracker ---

void PageWindow::DrawPlayTracker(graphics::IRenderer& renderer) {
  if (m_positionState == nullptr) return;
  const PlayTrackerState& tracker = m_positionState->m_trackerDisplay;
  if (!tracker.visible || !tracker.drawnRect) return;
  const geom::Rect<int> r = *tracker.drawnRect;
  // BringIntoView yields zeros when no place was found; such a line is not drawn.
  if (r.left == 0 && r.top == 0) {
    QV_LOG_DEBUG("DrawPlayTracker SKIPPED: where TopLeft is 0,0");
    return;
  }
  const double zoom = EffectiveZoom();
  // The stored rectangle is in zoomed units, while the mapping set below applies the zoom itself,
  // so it is divided out first.
  const geom::Point<int> from{marks::RoundHalfAway(r.left / zoom), marks::RoundHalfAway(r.top / zoom)};
  const geom::Point<int> to{marks::RoundHalfAway(r.right / zoom), marks::RoundHalfAway(r.bottom / zoom)};
  const WorldMapping mapping = GetPageMapping();
  QV_LOG_DEBUG("DrawPlayTracker LINE ({},{}) -> ({},{}) logical ({},{}) -> ({},{}) paperOrigin ({},{}) scroll ({},{})",
               r.left, r.top, r.right, r.bottom, from.x, from.y, to.x, to.y, mapping.windowOrgX, mapping.windowOrgY,
               -mapping.viewportOrgX, -mapping.viewportOrgY);
  renderer.SetWorldMapping(mapping);
  renderer.Line(from, to, marks::MarkPen(m_context));
}

void PageWindow::InvalidateTracker(const geom::Rect<int>& zoomedRect) {
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) return;
  const double zoom = EffectiveZoom();
  const WorldMapping mapping = GetPageMapping();
  const auto toDevice = [zoom](int c, int origin, int scroll) {
    return marks::RoundHalfAway((c / zoom - origin) * zoom + scroll);
  };
  const int sx = -mapping.viewportOrgX;
  const int sy = -mapping.viewportOrgY;
  peer->InvalidateOver({toDevice(zoomedRect.left, mapping.windowOrgX, sx) - 2,
                    toDevice(zoomedRect.top, mapping.windowOrgY, sy) - 2,
                    toDevice(zoomedRect.right, mapping.windowOrgX, sx) + 2,
                    toDevice(zoomedRect.bottom, mapping.windowOrgY, sy) + 2});
}

void PageWindow::HidePlayTracker() {
  if (m_positionState == nullptr) return;
  PlayTrackerState& tracker = m_positionState->m_trackerDisplay;
  if (!tracker.visible) return;
  if (marks::MarkerTrace()) QV_LOG_TRACE("hide playtracker");
  // Asked for before the rectangle is cleared, as the old place is needed to erase the line.
  if (tracker.drawnRect) InvalidateTracker(*tracker.drawnRect);
  tracker.SetPlayTrackerVisible(false);
  // Without this, the next ShowPlayTracker near the same place would count as too small a step and
  // the line would stay hidden.
  tracker.ClearPlayTrackerRect();
}

// Stores the line and asks for its repaint; DrawPlayTracker does the drawing. The rectangle is in
// zoomed page units.
void PageWindow::ShowPlayTracker(const geom::Rect<int>& zoomedRect) {
  if (m_positionState == nullptr) return;
  PositionState& state = *m_positionState;
  // During a scroll the call is dropped, not put off: the line keeps its old place until a later
  // call.
  if (state.m_scrollsInProgress != 0) {
    QV_LOG_DEBUG("ShowPlayTracker SUPPRESSED: CanDraw false (stack busy)");
    return;
  }
  PlayTrackerState& tracker = state.m_trackerDisplay;
  // With a least step of 4 and the line at 100, 103 is skipped and 104 accepted. The distance
  // counts from the last accepted place, so small steps add up. A different top, as on another
  // system, is accepted at once.
  if (tracker.drawnRect && tracker.drawnRect->top == zoomedRect.top) {
    const int dx = std::abs(zoomedRect.left - tracker.drawnRect->left);
    if (dx < state.m_minTrackerStep) {
      QV_LOG_DEBUG("ShowPlayTracker SKIPPED: same top {} dx {} minInterval {}", zoomedRect.top, dx,
                   state.m_minTrackerStep);
      return;
    }
  }
  QV_LOG_DEBUG("ShowPlayTracker where l {} t {} r {} b {}", zoomedRect.left, zoomedRect.top, zoomedRect.right,
               zoomedRect.bottom);
  // The old place must be repainted before drawnRect is overwritten, or the old line would stay on
  // the page.
  if (tracker.visible && tracker.drawnRect) InvalidateTracker(*tracker.drawnRect);
  tracker.drawnRect = zoomedRect;
  tracker.SetPlayTrackerVisible(true);
  InvalidateTracker(zoomedRect);
}

// The tracker's counterpart of SetMarkerPosBP, with the same test against the song's end. It
// passes false for updateAtOnce, so page turns and scrolls are left to the next paint.
void PageWindow::SetPlayTrackerPosBP(graphics::IRenderer& renderer, Tick tick, bool recalcXY) {
  QV_LOG_DEBUG("SetPlayTrackerPosBP enter tick {} recalcXY {}", tick, recalcXY);
  if (m_positionState == nullptr || m_context == nullptr) return;
  const Tick end = EndOfSongTick();
  if (!(end == -1 || (end > 0 && tick < end))) {
    QV_LOG_DEBUG("SetPlayTrackerPosBP early-return endOfSongTick {} tick {}", end, tick);
    return;
  }
  TurnPageForTick(renderer.GetOutputDeviceType(), tick, false);
  if (tick < 0) tick = 0;
  Layout* layout = m_context->GetLayout();
  const double zoom = EffectiveZoom();
  const geom::Rect<int> line = BringIntoView(tick, false, true, [&](geom::Rect<int>& rect) {
    if (layout == nullptr) return false;
    const Expected<int> x = layout->GetXOfTick(tick, RuleMarkType::AnyRight, Snap::On);
    if (!x) {
      QV_LOG_ERROR("{}", x.error());
      return false;
    }
    const std::shared_ptr<Ruler> ruler = layout->GetCurrentRuler();
    const int left = marks::Zoomed(*x, zoom);
    // A vertical line: left and right are equal, and it spans the current ruler from top to
    // bottom. Without a ruler both ends are 0.
    rect = {left, ruler ? marks::Zoomed(ruler->GetTop(), zoom) : 0, left,
            ruler ? marks::Zoomed(ruler->GetBottom(), zoom) : 0};
    return true;
  });
  ShowPlayTracker(line);
  // Recorded even if ShowPlayTracker skipped the step, so the play position keeps up while the
  // drawn line lags a little.
  m_positionState->SetPlayTracker(m_positionState->m_playTracker.WithTick(tick));
}

// For callers without a renderer; does nothing if the window has no peer.
void PageWindow::SetPlayTrackerPosBP(Tick tick, bool recalcXY) {
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) return;
  peer->DrawNow([&](graphics::IRenderer& renderer) { SetPlayTrackerPosBP(renderer, tick, recalcXY); });
}

}  // namespace qv
