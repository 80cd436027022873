#pragma once

// Turning a score object's stored pitch into a place on the stave and back,
// and picking the layout query for a page y or a stave position, by the
// object's pitch category:
//   0 (notes and most objects) and 3 (clefs, signatures): note pitch, placed
//     with the clef in force;
//   1 (regions): note pitch placed as if the stave had the default clef;
//   2 (lyrics, ornaments, symbols, guitar tabs): the display pitch itself;
//   4 (events, pads, custom spaces): note pitch, hung from the ruler's top.
// A display pitch counts half line gaps with 35 on the middle line.

#include <memory>

#include "common/geom.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/values/display_object_type.h"
#include "qvcore/layout/layout.h"

namespace qv {

class IDisplayable;
class Ruler;
class Stave;

struct PitchUtils {
  // Logged at debug level, except for category 2.
  static NotePitch DisplayPitchToNotePitch(int clef, int category, int displayPitch);
  // -1 (an object not placed by pitch) stays -1.
  static int NotePitchToDisplayPitch(int clef, int category, NotePitch pitch);
};

StavePitch GetStavePitchAtY(const Layout& layout, graphics::OutputDeviceType device,
                            const std::shared_ptr<Stave>& hint, int clef, Tick tick, int category, int y);
StavePitch GetDisplayPitchAtYForwarder(const Layout& layout, graphics::OutputDeviceType device,
                                       const std::shared_ptr<Stave>& hint, int y);
int GetYOfStavePitch(const Layout& layout, const std::shared_ptr<Ruler>& ruler, int category, StavePitch stavePitch,
                     int clef, Tick tick);
// Category 4 hangs `offset` below the ruler's top; every other category is
// placed by display pitch.
int GetAnchorY(const Layout& layout, const std::shared_ptr<Ruler>& ruler, int category, StavePitch stavePitch,
               int offset);

// BeamLeft, BeamRight, TripletLeft or TripletRight.
bool IsBeamOrTripletEnd(const IDisplayable& displayable);
bool IsBeamOrTripletEndType(DisplayObjectType type);
// A note's tail, stem, dot, accent or ledger lines (2030 to 2039).
bool IsNotePartType(int type);
bool IsNullRect(const geom::Rect<int>& rect);
// Rectangles that share only an edge or a corner touch.
bool RectsTouch(const geom::Rect<int>& a, const geom::Rect<int>& b);

}  // namespace qv
