#pragma once

// Copy and restore of an object for undo.

#include <cstdint>
#include <memory>

namespace qv {

class IPersistable;

class IUndoable {
 public:
  virtual ~IUndoable() = default;

  // A new object of the same class copied from this one (same id, same links,
  // same weak references): the saved state of an undo record.
  virtual std::shared_ptr<IUndoable> Clone() const = 0;
  virtual int GetClassId() const = 0;
  virtual std::uint64_t hashValue() const = 0;
  virtual bool IsSameObject(const IPersistable& other) const = 0;
  virtual std::uint64_t GetId() const = 0;
  virtual void SetId(std::uint64_t id) = 0;
  virtual std::int64_t GetLastOpCount() const = 0;
  virtual void NotifyRemoved() const = 0;
  // Puts back the state saved in copy (a Clone of this object) and sets the
  // last-copy number to the operation number minus 1, so that a further
  // change in the same operation takes a fresh copy.
  virtual void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) = 0;
  virtual bool IsLastOpCount(int operationNumber) const = 0;
  // Copies every field of other, which must be of this object's class
  // (std::bad_cast otherwise). Returns this object.
  virtual IPersistable& CopyFrom(const IPersistable& other) = 0;
};

}  // namespace qv
