#pragma once

// Pads (with their end mark) and custom spaces.

#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/pad.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayPad : public TypedDisplayObject<Pad> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
};

class DisplayCustomSpace : public TypedDisplayObject<CustomSpace> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
};

}  // namespace qv
