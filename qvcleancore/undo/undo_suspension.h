#pragma once

// Switches undo recording off for a scope and back on at its end, also when
// the scope is left by an exception, so the enable counter stays balanced.
// A null manager is allowed and does nothing.

#include "qvcleancore/undo/iundomanager.h"

namespace qv {

class UndoSuspension {
 public:
  explicit UndoSuspension(IUndoManager* manager) : m_manager(manager) {
    if (m_manager != nullptr) {
      m_manager->EnableUndo(false);
    }
  }
  ~UndoSuspension() {
    if (m_manager != nullptr) {
      m_manager->EnableUndo(true);
    }
  }
  UndoSuspension(const UndoSuspension&) = delete;
  UndoSuspension& operator=(const UndoSuspension&) = delete;

 private:
  IUndoManager* m_manager;
};

}  // namespace qv
