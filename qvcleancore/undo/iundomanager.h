#pragma once

// The bookkeeping beside the undo lists: the operation count and the saved
// count (their difference is the modified state), the nested enable counter
// of undo recording, the undoing flag and the operation number, which lets
// each object save its state only once per editing operation.

#include "qvcleancore/undo/iundo.h"

namespace qv {

class IUndoManager {
 public:
  virtual ~IUndoManager() = default;

  // Operation count + 1.
  virtual void IncrementOpCount() = 0;
  // Lowers the operation count by 1 when it is above 0; returns the count.
  virtual int DecrementOpCount() = 0;
  // Saved count := operation count; returns it.
  virtual int MarkSaved() = 0;
  virtual int MarkAsSaved() = 0;
  // The song differs from every file it was saved to (a copy that could
  // not hold all of it): modified until the next MarkSaved, whatever is
  // undone or redone.
  virtual void MarkUnsaved() = 0;
  // True when the operation count differs from the saved count.
  virtual bool IsModified() const = 0;
  // Nested: true adds 1 to the enable counter, false takes 1 away; returns
  // the change (+1 or -1). Recording is on while the counter is above 0.
  virtual int EnableUndo(bool enable) = 0;
  virtual bool IsUndoEnabled() const = 0;
  virtual bool IsUndoing() const = 0;
  virtual void SetUndoing(bool undoing) = 0;
  virtual void SetOperationNumber(int number) = 0;
  virtual int GetOperationNumber() const = 0;
  virtual void IncrementOperationNumber() = 0;
  // The undo lists; null when the manager was made without a factory.
  virtual IUndo* GetUndo() = 0;
  virtual const IUndo* GetUndo() const = 0;
};

}  // namespace qv
