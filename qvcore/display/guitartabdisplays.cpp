#include "qvcore/display/scoreobjectdisplays.h"

#include <string>

#include "qvcleancore/graphics/itextmeasurer.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "qvcore/display/displayguitartab.h"

namespace qv::score_displays {

// The diagram at the tick and the tab's name above it, centred on the tab's
// horizontal adjustment and one gap wider than the name on each side.
Displays GuitarTabDisplays(const Placing& p) {
  Displays out;
  const auto tab = std::dynamic_pointer_cast<GuitarTab>(p.object);
  if (!tab) return out;
  const Expected<int> x = p.ObjectTickX();
  Expected<int> y = p.MiddleLineY(true);
  if (y) y = *y - (p.Gap() / 2) * (p.object->GetPitch() - 35);
  if (!PositionValid(x, y)) return out;
  const geom::Point<int> at{*x, *y};
  const std::shared_ptr<Ruler> ruler = p.RulerOfTick();
  p.Make(out, at, p.ExtentsRect(at), DisplayObjectType::GuitarTab, ruler);

  const auto definition = FindGuitarTabDefinition(p.context->GetGuitarTabs(), tab->GetTabName());
  const std::string name = definition ? definition->GetDisplayTitle() : std::string("abc");
  geom::Size<int> size;
  if (const graphics::ITextMeasurer* measurer = p.context->GetTextMeasurer()) {
    size = measurer->MeasureText(name, GuitarTabNameFont(p.context->GetTabFont()));
  }
  const int gap = p.Gap();
  const int width = size.width + 2 * gap;
  const int left = p.XAdjust() - width / 2;
  p.Make(out, at, p.ExtentsRect(at, {left, -(size.height + gap), left + width, gap}), DisplayObjectType::GuitarTabName,
         ruler);
  return out;
}

}  // namespace qv::score_displays
