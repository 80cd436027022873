#include "qvcore/display/tiedragoperations.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "common/log.h"
#include "common/saturate.h"
#include "common/text_forms.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/values/display_object_type.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/layout_math.h"
#include "qvcore/layout/ruler.h"

namespace qv {
namespace tiedrag_detail {

using Point = geom::Point<int>;
using layout_math::RoundToInt;

struct TieDragSettings {
  double minCurvature = 5;
  double maxCurvature = 100;
  double maxCurveOffset = 200;
};

TieDragSettings ReadTieDragSettings(const TieImpl& tie) {
  TieDragSettings settings;
  const IQVContext* context = tie.GetContext();
  const std::shared_ptr<IConfig> config = context != nullptr ? context->GetConfig() : nullptr;
  if (config) {
    settings.minCurvature = config->GetInt("Display.minCurvature", 5);
    settings.maxCurvature = config->GetInt("Display.maxCurvature", 100);
    settings.maxCurveOffset = config->GetInt("Display.maxCurveOffset", 200);
  }
  return settings;
}

// The bound when the value lies beyond it, else the value; well defined
// whatever order the settings put the bounds in.
double DragBound(double value, double low, double high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

int DragHalfway(int a, int b) { return SaturateToInt(a + (std::int64_t{b} - a) / 2); }

// Moves y away from the notes by `distance` page units.
int DragAway(int y, int orientation, int distance) {
  return SaturateToInt(orientation == 1 ? std::int64_t{y} - distance : std::int64_t{y} + distance);
}

// The right edge of the printable page; empty without a page size.
std::optional<int> DragPrintableRight(const IQVCoreContext& context) {
  const IPageSize* pageSize = context.GetPageSize();
  if (pageSize == nullptr) return std::nullopt;
  return SaturateToInt(std::int64_t{pageSize->GetSize().width} - pageSize->GetMargins().right);
}

std::array<int, 5> TieShape(const TieImpl& tie) {
  return {tie.GetStartHorizOffset(), tie.GetStartGap(), tie.GetEndHorizOffset(), tie.GetEndGap(), tie.GetMidOffset()};
}

bool IsTieStartPart(int part) {
  return part == static_cast<int>(DisplayObjectType::TieLeft) ||
         part == static_cast<int>(DisplayObjectType::TripletLeft);
}

bool IsTieEndPart(int part) {
  return part == static_cast<int>(DisplayObjectType::TieRight) ||
         part == static_cast<int>(DisplayObjectType::TripletRight);
}

}  // namespace tiedrag_detail

using namespace tiedrag_detail;

namespace TieDragOperations {

int MaxEndGap(IQVCoreContext* context, const TieImpl& tie, const ITieable& endObject, Point base,
              graphics::OutputDeviceType device, int lineGap) {
  YBand band;
  const Layout* layout = context != nullptr ? context->GetLayout() : nullptr;
  if (layout != nullptr) {
    if (const std::shared_ptr<Ruler> ruler = layout->GetRulerOfTick(endObject.GetTick())) {
      band = ruler->GetStaveYRange(device, std::dynamic_pointer_cast<const Stave>(endObject.GetStave()));
    }
  }
  return TieGeometry::GapToBand(base, band, tie.GetOrientation(), lineGap);
}

}  // namespace TieDragOperations

namespace tiedrag_detail {

// One drag of a tie's part: the pointer, the tie's points as the drag moves
// them, and what bounds them. Every distance is counted in tenths of the
// line gap.
struct TieDrag {
  using Setter = void (TieImpl::*)(int);

  IQVCoreContext* context;
  TieImpl& tie;
  graphics::OutputDeviceType device;
  Point point;
  bool preview;
  // The line gap, a tenth of it, and the tie's orientation.
  int L;
  double I;
  int O;
  TieDragSettings settings;
  bool sameRuler;
  // Where the ends sit without their offsets and gaps.
  Point bs;
  Point be;
  // The start, the end, the apex and the middle between the ends.
  Point s;
  Point e;
  Point a;
  Point m;

  // The apex over the middle of the ends at the connector's stored height.
  void ApexAtStoredHeight() {
    m.y = DragHalfway(s.y, e.y);
    a.y = DragAway(m.y, O, RoundToInt(tie.GetMidOffset() * I));
  }

  // The dragged end's new point: sideways by the pointer within the offset
  // limit, away from its note by the pointer within its stave's band. The
  // offset and then the gap are written when committing.
  Point MoveEnd(Point base, const ITieable& object, Setter setOffset, Setter setGap) {
    const double u =
        DragBound((point.x - static_cast<double>(base.x)) / I, -settings.maxCurveOffset, settings.maxCurveOffset);
    const double dist = O != 0 ? static_cast<double>(base.y) - point.y : static_cast<double>(point.y) - base.y;
    const double g = DragBound(dist / I, 0, TieDragOperations::MaxEndGap(context, tie, object, base, device, L));
    if (!preview) {
      (tie.*setOffset)(RoundToInt(u));
      (tie.*setGap)(RoundToInt(g));
    }
    return Point{SaturateToInt(std::int64_t{base.x} + RoundToInt(u * I)), DragAway(base.y, O, RoundToInt(g * I))};
  }

  void DragStart(const ITieable& from) {
    s = MoveEnd(bs, from, &TieImpl::SetStartHorizOffset, &TieImpl::SetStartGap);
    a.x = DragHalfway(s.x, e.x);
    if (!sameRuler) e.y = s.y;
    ApexAtStoredHeight();
    if (!sameRuler) {
      if (const std::optional<int> right = DragPrintableRight(*context)) e.x = *right;
      a.x = DragHalfway(s.x, e.x);
    }
  }

  // False when the start of the end's system cannot be found.
  bool DragEnd(const Layout& layout, const ITieable& to) {
    e = MoveEnd(be, to, &TieImpl::SetEndHorizOffset, &TieImpl::SetEndGap);
    a.x = DragHalfway(s.x, e.x);
    if (!sameRuler) s.y = e.y;
    ApexAtStoredHeight();
    if (!sameRuler) {
      // The second half comes in from just left of its system's start.
      if (const std::shared_ptr<Ruler> ruler = layout.GetRulerOfTick(to.GetTick())) {
        const Expected<int> x0 = ruler->GetXOfTick(ruler->GetStartTick(), RuleMarkType::AnyRight, context->GetSnap());
        if (!x0) {
          QV_LOG_ERROR("{}", ErrorText(x0.error()));
          return false;
        }
        s.x = SaturateToInt(std::int64_t{*x0} - 2 * std::int64_t{L});
      }
      a.x = DragHalfway(s.x, e.x);
    }
    return true;
  }

  // The middle: the curve's height follows the pointer within the bounds.
  void DragCurve() {
    if (!sameRuler) {
      m.y = s.y;
      if (const std::optional<int> right = DragPrintableRight(*context)) e.x = *right;
      e.y = s.y;
      a.x = DragHalfway(s.x, e.x);
    }
    const double P = O == 0 ? static_cast<double>(point.y) - m.y : static_cast<double>(m.y) - point.y;
    const double N = TieGeometry::NaturalCurvature(bs, be, L);
    double limit = N < settings.maxCurvature ? N : settings.maxCurvature;
    if (limit < settings.minCurvature) limit = settings.minCurvature;
    const double c = DragBound(P / I, settings.minCurvature, limit);
    if (!preview) tie.SetMidOffset(RoundToInt(c));
    a.y = DragAway(m.y, O, RoundToInt(c * I));
  }
};

}  // namespace tiedrag_detail

namespace TieDragOperations {

TieDragPoints Tweak(IQVCoreContext* context, TieImpl& tie, graphics::OutputDeviceType device, Point point, int partType,
                    bool preview) {
  const TieDragPoints nowhere{};
  const IQVContext* own = tie.GetContext();
  const std::shared_ptr<ITieable> from = tie.GetTieFrom();
  const std::shared_ptr<ITieable> to = tie.GetTieTo();
  if (context == nullptr || own == nullptr || context->GetLayout() == nullptr || !from || !to) return nowhere;
  const int L = own->GetLineGap();
  // Every distance below is measured in tenths of the line gap.
  if (L <= 0) return nowhere;
  const double I = L / 10.0;
  const TieDragSettings settings = ReadTieDragSettings(tie);
  const bool allowDoubleDots = context->GetDisplayIni().allowDoubleDottedNotes == 1;
  const Layout& layout = *context->GetLayout();
  // The systems the tie is drawn in: a note at the tick the page's last
  // system ends at stands on the next page.
  const bool sameRuler = layout.GetRulerHoldingTick(from->GetTick()) == layout.GetRulerHoldingTick(to->GetTick());
  const int O = tie.GetOrientation();

  const auto bs = TieGeometry::BaseStartPos(context, tie, device, allowDoubleDots);
  const auto be = TieGeometry::BaseEndPos(context, tie, device, allowDoubleDots);
  const auto mid = TieGeometry::MidPos(context, tie, device);
  const auto start = TieGeometry::StartPos(context, tie, device);
  const auto end = TieGeometry::EndPos(context, tie, device);
  const auto apex = TieGeometry::ApexPos(context, tie, device);
  if (!bs || !be || !mid || !start || !end || !apex) return nowhere;
  const std::array<int, 5> before = TieShape(tie);
  TieDrag drag{context, tie, device, point, preview, L, I, O, settings, sameRuler, *bs, *be, *start, *end, *apex, *mid};
  if (IsTieStartPart(partType)) {
    drag.DragStart(*from);
  } else if (IsTieEndPart(partType)) {
    if (!drag.DragEnd(layout, *to)) return nowhere;
  } else {
    drag.DragCurve();
  }
  // One notice for the whole drop, and none for a drop that changed nothing
  // (a track that refuses changes, or the values already stored).
  if (!preview && TieShape(tie) != before) tie.NotifyChanged();
  return TieDragPoints{drag.e, drag.a, drag.s};
}

}  // namespace TieDragOperations
}  // namespace qv
