/*
 * Declares display classes for regions that add no fields and inherit their constructors. The
 * hairpins and pedal lines are bound to their region's class through TypedDisplayObject; the
 * octave, repeat and multi-bar rest classes share DisplayRegionObject instead, whose Show is the
 * one method defined here.
 */
#pragma once

// The display objects of regions; each class takes the four codes of its
// region family (whole, start, end, to).

#include "qvcleancore/objects/regions.h"
#include "qvcore/display/displayobject.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayCrescendoRegion : public TypedDisplayObject<CrescendoRegion> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
};

class DisplayDecrescendoRegion : public TypedDisplayObject<DecrescendoRegion> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
};

class DisplayPedalRegion : public TypedDisplayObject<PedalRegion> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
};

class DisplayPedalUpRegion : public TypedDisplayObject<PedalUpRegion> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
};

// Common base for the classes below that are not bound to one region class. A change to its Show
// reaches all five of them, but not the hairpins and pedal lines above.
class DisplayRegionObject : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }
};

class DisplayLowOctaveRegion : public DisplayRegionObject {
 public:
  using DisplayRegionObject::DisplayRegionObject;
};

class DisplayHighOctaveRegion : public DisplayRegionObject {
 public:
  using DisplayRegionObject::DisplayRegionObject;
};

class DisplayRepeatContinue : public DisplayRegionObject {
 public:
  using DisplayRegionObject::DisplayRegionObject;
};

class DisplayRepeatRegion : public DisplayRegionObject {
 public:
  using DisplayRegionObject::DisplayRegionObject;
};

class DisplayMultiBarRestRegion : public DisplayRegionObject {
 public:
  using DisplayRegionObject::DisplayRegionObject;
};

}  // namespace qv
