/*
 * Draws the score's bar-line marks and carries them through a drag. One drawing routine serves all
 * the kinds: each concrete class supplies only a Shape, worked out from the anchor's x and the
 * line gap, and DisplayJump paints its two bars and any dots. While the mark is dragged,
 * GetDragLine turns the cursor into a line across the system and Drag paints it. StartDrag opens
 * the undo step, and FinishDrag then records the old state and sets the new tick.
 */
#include "qvcore/display/displayjump.h"

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/graphics/notationdrawing.h"
#include "qvcleancore/objects/jumpimpl.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

void DisplayJump::Show(graphics::IRenderer& renderer) { ShowUnlessHidden(renderer); }

void DisplayJump::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)position;
  (void)tick;
  if (m_musicObject && m_musicObject->IsHidden()) return;
  if (m_context == nullptr) return;
  const int gap = m_context->GetLineGap();
  const Colour ink = renderer.GetInkColour();
  const bool centreLine = m_context->GetControlFlags().verticalLineFix;
  const int top = m_rect.top;
  const int height = m_rect.bottom - m_rect.top;
  const Shape shape = GetShape(m_position.x, gap);
  DrawBarLines(renderer, {shape.thick.x, top}, height, shape.thick.width, ink, centreLine);
  DrawBarLines(renderer, {shape.thin.x, top}, height, shape.thin.width, ink, centreLine);
  if (!shape.dots) return;
  // Each dot is a square of side 2 * half about its centre: with a gap of 8, half is 2 and the
  // dots are 4 by 4, centred 4 above and 4 below the anchor.
  const int half = gap / 4;
  for (const int cy : {m_position.y - gap / 2, m_position.y + gap / 2}) {
    renderer.FillRect({shape.dotsX - half, cy - half, shape.dotsX + half, cy + half}, ink);
  }
}

// The anchor's x is the right-hand bar. With a gap of 9 both bars are 1 wide and the other one
// stands 3 to the left.
DisplayJump::Shape DisplayDoubleBar::GetShape(int x, int gap) const {
  return {{x, gap / 8}, {x - gap / 3, gap / 8}, false, 0};
}

DisplayJump::Shape DisplayEndOfSong::GetShape(int x, int gap) const {
  return {{x, gap / 2}, {x - gap / 2, gap / 8}, false, 0};
}

// The dots' distance is twice the halved gap, not the gap itself, so both spacings stay equal
// after rounding: a gap of 9 puts the thin bar at x + 4 and the dots at x + 8.
DisplayJump::Shape DisplayRepeatStart::GetShape(int x, int gap) const {
  return {{x, gap / 2}, {x + gap / 2, gap / 8}, true, x + 2 * (gap / 2)};
}

DisplayJump::Shape DisplayRepeatEnd::GetShape(int x, int gap) const {
  return {{x, gap / 2}, {x - gap / 2, gap / 8}, true, x - 2 * (gap / 2)};
}

void DisplayJump::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)unused;
  (void)dragType;
  // A line comes back only when m_context is set, so the colour lookup needs no check of its own.
  if (const auto line = GetDragLine(cursor)) {
    DrawFeedbackLine(renderer, line->first, line->second, Colour::FromColorRef(m_context->GetHighlightColour()));
  }
}

std::optional<std::pair<geom::Point<int>, geom::Point<int>>> DisplayJump::GetDragLine(const CursorPos& cursor) const {
  if (!m_musicObject || !cursor.scorePos.IsValid() || m_context == nullptr) return std::nullopt;
  const Layout* layout = m_context->GetLayout();
  if (layout == nullptr) return std::nullopt;
  const Tick tick = cursor.scorePos.GetTick();
  const std::shared_ptr<Ruler> ruler = layout->GetRulerOfTick(tick);
  if (!ruler) return std::nullopt;
  const Snap snap = m_context->GetSnap();
  Expected<int> x = ruler->GetXOfTick(tick, RuleMarkType::Bar, snap);
  if (!x) x = ruler->GetXOfTick(tick, RuleMarkType::AnyRight, snap);
  const int lineX = x ? *x : cursor.rawPt.x;
  const int gap = m_context->GetLineGap();
  const int rulerTop = layout->GetRulerTopOfTick(tick);
  int top = rulerTop;
  if (const std::shared_ptr<Stave> first = ruler->GetFirstStave()) {
    top += first->GetScreenOffset() + first->GetSpaceAbove() * gap;
  }
  int bottom = rulerTop;
  if (const std::shared_ptr<Stave> last = ruler->GetLastStave()) {
    // The five lines of a stave span four gaps, hence the 4. With a ruler top of 0, an offset of
    // 100, 3 gaps of space above and a gap of 8, the top line lies at 124 and the bottom line at
    // 156.
    bottom += last->GetScreenOffset() + (last->GetSpaceAbove() + 4) * gap;
  }
  return std::make_pair(geom::Point<int>{lineX, top}, geom::Point<int>{lineX, bottom});
}

void DisplayJump::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  (void)dragType;
  if (dynamic_cast<const JumpImpl*>(m_musicObject.get()) == nullptr) return;
  OpenUndoStep("Move");
}

void DisplayJump::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                             const std::shared_ptr<IDisplayable>& self) {
  (void)device;
  (void)pitch;
  (void)self;
  auto* jump = dynamic_cast<JumpImpl*>(m_musicObject.get());
  if (jump == nullptr) return;
  const IQVContext* context = jump->GetContext();
  if (context != nullptr && context->GetPlayerStatus() == PlayerStatus::Playing) return;
  // Recorded before SetTick, so that the undo state still holds the old tick.
  jump->BuildUndoObject();
  jump->SetTick(cursor.scorePos.GetTick());
}

}  // namespace qv
