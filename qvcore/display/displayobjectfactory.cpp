/*
 * Turns a display type code into an object of the matching display class. The short overload fills
 * in neutral values and calls the long one, which looks the code up in a switch, then tries the
 * region range by arithmetic, and ends with a plain DisplayObject. The result is therefore never
 * null. The chosen class also receives the type code, so one class can serve several codes and
 * still tell them apart.
 */
#include "qvcore/display/displayobjectfactory.h"

#include <cstdint>

#include "qvcore/display/displayjump.h"
#include "qvcore/display/displaybeam.h"
#include "qvcore/display/displaytie.h"
#include "qvcore/display/displayevent.h"
#include "qvcore/display/displaynote.h"
#include "qvcore/display/displayregion.h"
#include "qvcore/display/displaysignatures.h"
#include "qvcore/display/displaycustomspace.h"
#include "qvcore/display/displaystave.h"
#include "qvcore/display/displayguitartab.h"
#include "qvcore/display/displaylyric.h"
#include "qvcore/display/displayornament.h"
#include "qvcore/display/displaypad.h"
#include "qvcore/display/displayplaymarker.h"
#include "qvcore/display/displaysymbol.h"
#include "qvcore/display/displaytext.h"

namespace qv {
namespace display_factory_detail {

// Each class named in the switch needs a constructor taking these seven values in this order. The
// score object and the ruler are shared with the caller, not duplicated.
template <typename Class>
DisplayablePtr Make(IQVCoreContext* context, const geom::Point<int>& position, const geom::Rect<int>& rect,
                    const std::shared_ptr<IMusicObjectBase>& musicObject, DisplayObjectType type,
                    const std::shared_ptr<Ruler>& ruler, int index) {
  // One block for the object and its count; make_shared also sets the
  // object's weak reference to itself.
  return std::make_shared<Class>(context, position, rect, musicObject, type, ruler, index);
}

}  // namespace display_factory_detail

DisplayablePtr DisplayObjectFactory::CreateDisplayObject(IQVCoreContext* context, const geom::Point<int>& position,
                                                         const geom::Rect<int>& rect,
                                                         const std::shared_ptr<IMusicObjectBase>& musicObject,
                                                         DisplayObjectType type, const std::shared_ptr<Ruler>& ruler,
                                                         int index) {
  using display_factory_detail::Make;
// The macro contains the return, so a case needs no break and cannot run on into the next. It uses
// the parameter names of this function and works only inside it.
#define QV_MAKE(Class) return Make<Class>(context, position, rect, musicObject, type, ruler, index)
  const std::int32_t code = static_cast<std::int32_t>(type);
  switch (code) {
    // A code may stand under one label only, or the switch does not compile.
    case 0: case 2: case 1050: case 1051: case 2020: case 2021: case 2023: case 2024:
      QV_MAKE(DisplayStave);
    case 10: case 1100: case 2030: case 2031: case 2033: case 2034: case 2035:
      QV_MAKE(DisplayNote);
    case 11: QV_MAKE(DisplayOrnament);
    case 12: QV_MAKE(DisplayPlayMarker);
    case 20: case 1010: case 1011: case 2050: QV_MAKE(DisplayTie);
    case 30: case 1020: case 1021: case 2080: QV_MAKE(DisplayBeam);
    case 40: case 1030: case 1031: case 2060: QV_MAKE(DisplaySlur);
    case 45: case 1140: case 1141: case 2070: QV_MAKE(DisplayTriplet);
    case 50: QV_MAKE(DisplayLyric);
    case 51: QV_MAKE(DisplayText);
    case 60: case 2151: QV_MAKE(DisplayTimeSig);
    case 61: case 2150: QV_MAKE(DisplayKeySig);
    case 70: QV_MAKE(DisplayEvent);
    case 80: case 2090: QV_MAKE(DisplayGuitarTab);
    case 85: QV_MAKE(DisplaySymbol);
    // Both codes give the same class, which picks its start or end mark from the type passed on to
    // it.
    case 90: case 1040: QV_MAKE(DisplayPad);
    case 120: QV_MAKE(DisplayTempo);
    case 130: QV_MAKE(DisplayCustomSpace);
    // 2149 lies just past the region range below, so without its label here it would become a
    // plain DisplayObject.
    case 131: case 2101: case 2102: case 2103: case 2104: case 2105: case 2106: case 2107: case 2149:
      QV_MAKE(DisplayClef);
    case 132: QV_MAKE(DisplayChannelPressure);
    case 133: QV_MAKE(DisplayPitchWheel);
    case 134: QV_MAKE(DisplaySysEx);
    case 136: case 2110: QV_MAKE(DisplayEndOfSong);
    case 137: case 139: QV_MAKE(DisplayRepeatEnd);
    case 138: case 140: QV_MAKE(DisplayRepeatStart);
    case 2111: case 2112: QV_MAKE(DisplayDoubleBar);
    default: break;
  }
  // The region families, four codes each from 2113; the base region codes
  // (110, 115, 2011) have no score object of their own and stay plain.
  if (code >= 2113 && code <= 2148) {
    // Integer division maps four neighbouring codes to one family: 2113 to 2116 give 0, 2117 gives
    // 1, and 2130 gives 17 / 4 = 4, the crescendo region.
    switch ((code - 2113) / 4) {
      case 0: QV_MAKE(DisplayLowOctaveRegion);
      case 1: QV_MAKE(DisplayHighOctaveRegion);
      case 2: QV_MAKE(DisplayRepeatContinue);
      case 3: QV_MAKE(DisplayRepeatRegion);
      case 4: QV_MAKE(DisplayCrescendoRegion);
      case 5: QV_MAKE(DisplayDecrescendoRegion);
      case 6: QV_MAKE(DisplayPedalRegion);
      case 7: QV_MAKE(DisplayPedalUpRegion);
      // Within the range check only 8 is left for this label, that is codes 2145 to 2148. Widening
      // the range without adding cases would send the new codes here.
      default: QV_MAKE(DisplayMultiBarRestRegion);
    }
  }
  QV_MAKE(DisplayObject);
#undef QV_MAKE
}

DisplayablePtr DisplayObjectFactory::CreateDisplayObject(IQVCoreContext* context,
                                                         const std::shared_ptr<IMusicObjectBase>& musicObject,
                                                         DisplayObjectType type) {
  // Going through the long overload keeps the choice of class the same for both.
  return CreateDisplayObject(context, {0, 0}, {0, 0, 0, 0}, musicObject, type, nullptr, -1);
}

}  // namespace qv
