#pragma once

// What the selection needs of an object.

#include <cstdint>

#include "qvcleancore/objects/object_type.h"

namespace qv {

// The value sets from which the edit-selected dialog is prepared; made by the
// selection list, filled by the selected objects.
struct EditSelectedValues;

class ISelectable {
 public:
  virtual ~ISelectable() = default;

  virtual std::uint64_t GetId() const = 0;
  virtual ObjectType GetObjectType() const = 0;
  virtual int GetClassId() const = 0;
  // Adds the object's values to the dialog's value sets; most objects add
  // nothing.
  virtual void GatherEditValues(EditSelectedValues& values) const = 0;
  // True only for a tuplet bracket.
  virtual bool IsGroupSelection() const = 0;
};

}  // namespace qv
