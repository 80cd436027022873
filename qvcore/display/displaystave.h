#pragma once

// The stave's display objects of one system: its lines, title or short
// title, the brace, the bar lines and the bar numbers, told apart by code.
// Shown also without a stave (it then draws nothing).

#include "qvcleancore/song/stave.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayStave : public TypedDisplayObject<Stave> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
  // Empty when the score object is no stave.
  const std::shared_ptr<Stave>& GetStave() const { return m_object; }
};

}  // namespace qv
