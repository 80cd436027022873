#pragma once

// The narrow face of a stave: its class id and its name.

#include <string>

namespace qv {

class IStave {
 public:
  virtual ~IStave() = default;

  virtual int GetClassId() const = 0;
  virtual std::string GetStaveName() const = 0;
};

}  // namespace qv
