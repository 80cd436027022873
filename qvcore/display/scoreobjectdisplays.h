#pragma once

// What the handlers of the kinds of score object share when they make their
// display objects: the score object, its context and device, and the
// placement rules built on the layout. Each kind's handler lives in the file
// named after it; DisplayObjectFactory::CreateDisplayObjects picks one by
// the object's kind.

#include <cmath>
#include <memory>
#include <vector>

#include "common/error.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"

namespace qv::score_displays {

using Displays = std::vector<DisplayablePtr>;
using graphics::OutputDeviceType;

struct Placing {
  IQVCoreContext* context;
  const std::shared_ptr<IMusicObjectBase>& object;
  OutputDeviceType device;

  const Layout& GetLayout() const { return *context->GetLayout(); }
  int Gap() const { return context->GetLineGap(); }
  Tick GetTick() const { return object->GetTick(); }
  std::shared_ptr<const Stave> GetStave() const { return std::dynamic_pointer_cast<const Stave>(object->GetStave()); }
  std::shared_ptr<Ruler> RulerOfTick() const { return GetLayout().GetRulerOfTick(GetTick()); }
  RuleMarkType MarkType() const {
    const auto* base = dynamic_cast<const MusicObjectBase*>(object.get());
    return static_cast<RuleMarkType>(base ? base->GetSpace() : 1);
  }
  int XAdjust() const {
    const auto* base = dynamic_cast<const MusicObjectBase*>(object.get());
    return base ? base->GetXAdjust() : 0;
  }

  Expected<int> ObjectTickX() const { return GetLayout().GetXOfTick(GetTick(), MarkType(), Snap::On); }
  Expected<int> AdjustedTickX() const {
    Expected<int> x = ObjectTickX();
    if (!x) return x;
    return *x + XAdjust();
  }
  Expected<int> MiddleLineY(bool useClefAtTick) const {
    Expected<geom::Point<int>> point =
        GetLayout().CalcPosition(device, GetTick(), -1, GetStave(), RuleMarkType::AnyRight, useClefAtTick);
    if (!point) return Fail(std::move(point).error());
    return point->y;
  }
  Expected<int> StaveMiddleY() const { return MiddleLineY(true); }
  Expected<int> DisplayPitchY() const {
    Expected<int> y = MiddleLineY(false);
    if (!y) return y;
    return *y - static_cast<int>(std::lround(Gap() * (object->GetPitch() - 35) * 0.5));
  }
  int RulerTopGapY() const { return GetLayout().GetRulerTopOfTick(GetTick()) + Gap(); }
  // The ruler's x of the tick for the first mark type, else for the second.
  Expected<int> RulerX(const Ruler& ruler, RuleMarkType first, RuleMarkType second) const {
    Expected<int> x = ruler.GetXOfTick(GetTick(), first, Snap::On);
    if (x) return x;
    return ruler.GetXOfTick(GetTick(), second, Snap::On);
  }
  geom::Rect<int> ExtentsRect(geom::Point<int> at, const geom::Rect<int>& e) const {
    return {at.x + e.left, at.y + e.top, at.x + e.right, at.y + e.bottom};
  }
  geom::Rect<int> ExtentsRect(geom::Point<int> at) const { return ExtentsRect(at, object->GetExtents()); }
  void Make(Displays& out, geom::Point<int> at, const geom::Rect<int>& rect, DisplayObjectType type,
            const std::shared_ptr<Ruler>& ruler) const {
    out.push_back(DisplayObjectFactory::CreateDisplayObject(context, at, rect, object, type, ruler, -1));
  }
};

// One warning from an x part and a y part: "x is not valid " and
// "y is not valid" run together when both are missing.
bool PositionValid(const Expected<int>& x, const Expected<int>& y);
// Logs the error's text at error level.
void LogError(const Error& error);

// Clefs, key signatures, and time signatures on every stave of the system.
Displays ClefDisplays(const Placing& p);
Displays KeySigDisplays(const Placing& p);
Displays TimeSigDisplays(const Placing& p);

// The marks of one tick: tempo marks and MIDI events above the system, play
// markers, custom spaces and pads at the bar, ornaments, symbols, and texts
// at their page point.
Displays TempoDisplays(const Placing& p);
Displays EventDisplays(const Placing& p);
Displays AtBarDisplays(const Placing& p, DisplayObjectType type);
// Whether layout marks (pads, custom spaces) are shown: on the screen, when
// the display settings ask for them.
bool LayoutMarksShown(const Placing& p);
Displays PadDisplays(const Placing& p);
Displays OrnamentDisplays(const Placing& p);
Displays SymbolDisplays(const Placing& p);
Displays TextDisplays(const Placing& p);

// Jumps, repeat bars, double lines and the end mark: one object per stave.
Displays JumpDisplays(const Placing& p);
Displays EndOfSongDisplays(const Placing& p);

Displays LyricDisplays(const Placing& p);
Displays RegionDisplays(const Placing& p);
Displays GuitarTabDisplays(const Placing& p);

}  // namespace qv::score_displays
