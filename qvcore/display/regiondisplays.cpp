/*
 * Looks up the rulers holding a region's start and end ticks, takes an x and y from each, and
 * compares the two y values to choose the form to draw. Failed position lookups are logged and
 * return an empty list; pieces are made only after the lookups, so such a failure leaves no
 * half-built region.
 */
#include "qvcore/display/scoreobjectdisplays.h"

#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/objects/regionimpl.h"

namespace qv::score_displays {

// Two pieces: within one system the whole region and its end point; over a
// system break a start piece to the printable area's right edge and an end
// piece from the end system's start. Systems in between show nothing.
Displays RegionDisplays(const Placing& p) {
  Displays out;
  const auto region = std::dynamic_pointer_cast<RegionImpl>(p.object);
  if (!region) return out;
  // Only success matters here; the x used for drawing comes from the start ruler below.
  if (const Expected<int> adjusted = p.AdjustedTickX(); !adjusted) {
    LogError(adjusted.error());
    return out;
  }
  Expected<geom::Point<int>> at = p.GetLayout().CalcPosition(p.device, p.GetTick(), p.object->GetPitch(), p.GetStave(),
                                                             RuleMarkType::AnyRight, false);
  if (!at) {
    LogError(at.error());
    return out;
  }
  const int y = at->y;
  const int gap = p.Gap();
  int rightEdge = 0;
  if (const IPageSize* page = p.context->GetPageSize()) rightEdge = page->GetSize().width - page->GetMargins().right;
  const Tick tick = p.GetTick();
  const Tick endTick = region->GetRegionEndTick();
  // Both ends use this anchor, the same pitch and the same stave for their y, so sy and ey can
  // differ only through their rulers.
  const Tick anchor = region->GetAnchorTick(tick);
  int sx = 0;
  int sy = 0;
  int ex = 0;
  int ey = 0;
  int endLeft = 0;
  const std::shared_ptr<Ruler> startRuler = p.GetLayout().GetRulerOfTick(tick);
  if (startRuler) {
    Expected<int> x = startRuler->GetXOfTick(tick, RuleMarkType::Bar, Snap::On);
    // The bar position is preferred; the general mark is the fallback when the tick has none.
    if (!x) x = startRuler->GetXOfTick(tick, RuleMarkType::AnyRight, Snap::On);
    if (!x) {
      LogError(x.error());
      return out;
    }
    sx = *x;
    sy = startRuler->GetYFromPitchOnStave(p.GetStave(), p.object->GetPitch(), anchor);
  }
  const std::shared_ptr<Ruler> endRuler = p.GetLayout().GetRulerOfTick(endTick);
  if (endRuler) {
    Expected<int> x = endRuler->GetXOfTick(endTick, RuleMarkType::Bar, Snap::On);
    if (!x) x = endRuler->GetXOfTick(endTick, RuleMarkType::AnyRight, Snap::On);
    // This comes before the test of x, so a failed lookup does no harm at a system's end. In a
    // ruler ending at tick 1920, ends at 1919 and 1920 both reach the right edge.
    if (endTick == endRuler->GetEndTick() || endTick == endRuler->GetEndTick() - 1) {
      ex = rightEdge;
    } else if (!x) {
      LogError(x.error());
      return out;
    } else {
      ex = *x;
    }
    ey = endRuler->GetYFromPitchOnStave(p.GetStave(), p.object->GetPitch(), anchor);
    const Expected<int> left = endRuler->GetXOfTick(endRuler->GetStartTick(), RuleMarkType::AnyRight, Snap::On);
    if (!left) {
      LogError(left.error());
      return out;
    }
    endLeft = *left;
  }
  if (!startRuler && !endRuler) return out;
  // Both ends move inward by a quarter gap in whole units: with a gap of 10, a region from 100 to
  // 300 is drawn from 102 to 298.
  sx += gap / 4;
  ex -= gap / 4;
  if (sy == ey) {
    p.Make(out, {sx, y}, {sx - gap, y - 2 * gap, ex + gap, y + 2 * gap}, region->GetDisplayType(), startRuler);
    // The end point gets a rectangle without area, since the first piece already covers the whole
    // region.
    p.Make(out, {ex, y}, {ex, y, ex, y}, region->GetToDisplayType(), endRuler);
  } else {
    p.Make(out, {sx, y}, {sx - gap, y - 2 * gap, rightEdge + gap, y + 2 * gap}, region->GetStartDisplayType(),
           startRuler);
    // With a gap of 10 the rectangle reaches 10 units beyond each side and 20 above and below ey,
    // the end system's own y.
    p.Make(out, {ex, ey}, {endLeft - gap, ey - 2 * gap, ex + gap, ey + 2 * gap}, region->GetEndDisplayType(), endRuler);
  }
  return out;
}

}  // namespace qv::score_displays
