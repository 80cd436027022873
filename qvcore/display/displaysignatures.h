#pragma once

// Clefs, key and time signatures and tempo marks, including the clef and
// key signature in force shown again at the start of a system and a time
// signature on the further staves of a system.

#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcore/display/displayobject.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayClef : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }
};

class DisplayKeySig : public TypedDisplayObject<KeySig> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
};

class DisplayTimeSig : public TypedDisplayObject<TimeSig> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
};

class DisplayTempo : public TypedDisplayObject<Tempo> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
};

}  // namespace qv
