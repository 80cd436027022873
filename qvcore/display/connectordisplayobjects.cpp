#include "qvcore/display/connectordisplayobjects.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "common/log.h"
#include "common/saturate.h"
#include "common/text_forms.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/tiegeometry.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/ruler.h"

namespace qv {
namespace connector_displays_detail {

using Point = geom::Point<int>;
using Rect = geom::Rect<int>;

// One end as the factory places it: its point, its tick and the type of its
// end part.
struct ConnectorEnd {
  Expected<Point> point;
  Tick tick;
  DisplayObjectType type;
};

// The half curve's rectangle from x0 to x1 at y with height h: the curve's
// reach and two line gaps beyond it.
Rect ConnectorHalfRect(int x0, int x1, int y, int h, int g) {
  const std::int64_t top = std::min<std::int64_t>(y, std::int64_t{y} + h);
  const std::int64_t bottom = std::max<std::int64_t>(y, std::int64_t{y} + h);
  const std::int64_t reach = (h < 0 ? -std::int64_t{h} : std::int64_t{h}) + 2 * std::int64_t{g};
  return {SaturateToInt(std::int64_t{x0} - g), SaturateToInt(top - reach), SaturateToInt(std::int64_t{x1} + g),
          SaturateToInt(bottom + reach)};
}

}  // namespace connector_displays_detail

using namespace connector_displays_detail;

Rect ConnectorEndRect(DisplayObjectType type, Point p, int g) {
  switch (type) {
    case DisplayObjectType::TripletLeft:
      return {p.x - g, p.y - g / 2, p.x, p.y + g / 2};
    case DisplayObjectType::TripletRight:
      return {p.x, p.y - g / 2, p.x + g, p.y + g / 2};
    default:
      return {p.x, p.y, p.x, p.y};
  }
}

namespace connector_displays_detail {

// The display objects of one connector as they are made: the curve's part
// and its two end parts, each with its ruler.
struct ConnectorParts {
  IQVCoreContext& context;
  const TieImpl& connector;
  const std::shared_ptr<IMusicObjectBase>& object;
  graphics::OutputDeviceType device;
  int g;
  std::vector<DisplayablePtr>& out;

  void Make(Point at, const Rect& rect, DisplayObjectType type, const std::shared_ptr<Ruler>& ruler) const {
    out.push_back(DisplayObjectFactory::CreateDisplayObject(&context, at, rect, object, type, ruler, -1));
  }
  void MakeEnd(const ConnectorEnd& end, const std::shared_ptr<Ruler>& ruler) const {
    Make(*end.point, ConnectorEndRect(end.type, *end.point, g), end.type, ruler);
  }

  // Both ends on one system: one curve between them; nothing when an end or
  // the apex cannot be placed.
  void MakeOnOneSystem(const Layout& layout, const ConnectorEnd& first, const ConnectorEnd& second) const {
    const Expected<Point> apex = TieGeometry::ApexPos(&context, connector, device);
    if (!first.point || !second.point || !apex) return;
    const IPageSize* pageSize = context.GetPageSize();
    if (pageSize != nullptr && apex->x < pageSize->GetMargins().left) {
      QV_LOG_ERROR("Attempted to add tie out of bounds");
    }
    const Point s = *first.point;
    const Point e = *second.point;
    const int top = std::min({s.y, e.y, apex->y});
    const int bottom = std::max({s.y, e.y, apex->y});
    const int left = std::min(s.x, e.x);
    const int right = std::max(s.x, e.x);
    const std::shared_ptr<Ruler> ruler = layout.GetRulerOfTick(first.tick);
    Make(*apex,
         {SaturateToInt(std::int64_t{left} - g / 2), SaturateToInt(std::int64_t{top} - g / 2),
          SaturateToInt(std::int64_t{right} + g / 2), SaturateToInt(std::int64_t{bottom} + g / 2)},
         connector.GetDisplayType(), ruler);
    // The start end before the end end, whichever comes first on the page.
    const ConnectorEnd& startEnd = first.type == connector.GetLeftDisplayType() ? first : second;
    const ConnectorEnd& endEnd = first.type == connector.GetLeftDisplayType() ? second : first;
    MakeEnd(startEnd, ruler);
    MakeEnd(endEnd, ruler);
  }

  // The ends on two systems: a half curve from the first end to the first
  // system's closing bar line, and one from just left of the second system's start to the
  // second end; an end on no system of the page (the next page's first
  // tick) has no half here. False when that start cannot be found.
  bool MakeAcrossSystems(const Layout& layout, const ConnectorEnd& first, const ConnectorEnd& second, int h) const {
    if (const std::shared_ptr<Ruler> ruler = layout.GetRulerHoldingTick(first.tick); ruler && first.point) {
      const int right = ruler->GetRightXPos();
      const Point s = *first.point;
      Make({SaturateToInt(s.x + (std::int64_t{right} - s.x) / 2), SaturateToInt(std::int64_t{s.y} + h)},
           ConnectorHalfRect(s.x, right, s.y, h, g), connector.GetDisplayType(), ruler);
      MakeEnd(first, ruler);
    }
    if (const std::shared_ptr<Ruler> ruler = layout.GetRulerHoldingTick(second.tick); ruler && second.point) {
      const Expected<int> systemStart =
          ruler->GetXOfTick(ruler->GetStartTick(), RuleMarkType::AnyRight, context.GetSnap());
      if (!systemStart) {
        QV_LOG_ERROR("{}", ErrorText(systemStart.error()));
        return false;
      }
      const int x0 = SaturateToInt(std::int64_t{*systemStart} - 2 * std::int64_t{g});
      const Point e = *second.point;
      Make({SaturateToInt(x0 + (std::int64_t{e.x} - x0) / 2), SaturateToInt(std::int64_t{e.y} + h)},
           ConnectorHalfRect(x0, e.x, e.y, h, g), connector.GetDisplayType(), ruler);
      MakeEnd(second, ruler);
    }
    return true;
  }
};

}  // namespace connector_displays_detail

std::vector<DisplayablePtr> TieCreateDisplayObjects(IQVCoreContext& context, const TieImpl& connector,
                                                    const std::shared_ptr<IMusicObjectBase>& object,
                                                    graphics::OutputDeviceType device) {
  std::vector<DisplayablePtr> out;
  const std::shared_ptr<ITieable> from = connector.GetTieFrom();
  const std::shared_ptr<ITieable> to = connector.GetTieTo();
  const Layout* layout = context.GetLayout();
  if (!from || !to || layout == nullptr) return out;
  const auto stave = std::dynamic_pointer_cast<const Stave>(from->GetStave());
  const std::shared_ptr<Ruler> current = layout->GetCurrentRuler();
  if (!current || !current->ContainsStave(stave)) return out;
  if (stave && !stave->IsShown(device)) return out;

  const IQVContext* own = connector.GetContext();
  const int g = own != nullptr ? own->GetLineGap() : context.GetLineGap();
  const int h = TieGeometry::CurveHeight(connector);
  ConnectorEnd first{TieGeometry::StartPos(&context, connector, device), from->GetTick(),
                     connector.GetLeftDisplayType()};
  ConnectorEnd second{TieGeometry::EndPos(&context, connector, device), to->GetTick(), connector.GetRightDisplayType()};
  // Ends stored the wrong way round are placed in tick order here rather
  // than exchanged in the song: drawing must never edit the document.
  if (second.tick < first.tick) std::swap(first, second);

  if (const PageDetails* details = context.GetPageDetails()) {
    const auto [pageStart, pageEnd] = details->GetPageTicks(context.GetCurrentPage());
    auto onPage = [&](Tick tick) { return pageStart <= tick && tick < pageEnd; };
    if (!onPage(first.tick) && !onPage(second.tick)) return out;
  }

  const ConnectorParts parts{context, connector, object, device, g, out};
  if (layout->GetRulerHoldingTick(first.tick) == layout->GetRulerHoldingTick(second.tick)) {
    parts.MakeOnOneSystem(*layout, first, second);
    return out;
  }
  if (!parts.MakeAcrossSystems(*layout, first, second, h)) return {};
  return out;
}

}  // namespace qv
