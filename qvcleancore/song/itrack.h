#pragma once

// The narrow face of a track: whether its objects may be changed, and its name.

#include <string>

namespace qv {

class ITrack {
 public:
  virtual ~ITrack() = default;

  // False when the objects of the track may not be changed: every guarded
  // setter of a score object on the track then does nothing.
  virtual bool IsEditable() const = 0;
  virtual int GetClassId() const = 0;
  virtual std::string GetTrackName() const = 0;
};

}  // namespace qv
