#pragma once

// The accidental and the three flags that every score object carries, passed
// to constructors as one record.

#include "qvcleancore/values/accidental.h"

namespace qv {

struct ObjectAttributes {
  Accidental accidental = Accidental::None;
  bool isVisible = true;
  bool isPrintable = true;
  bool isEditable = true;

  friend bool operator==(const ObjectAttributes&, const ObjectAttributes&) = default;
};

}  // namespace qv
