/*
 * Keeps the counters and flags that sit beside the undo lists, and owns the lists themselves. The
 * modified state is not stored: it follows from comparing two counts, so lowering the operation
 * count back to the saved one makes it read unmodified again.
 */
#include "qvcleancore/undo/undomanager.h"

namespace qv {

UndoManager::UndoManager(const UndoFactory& factory) {
  if (factory) {
    // The factory gets this manager while it is still being constructed: counters and flags
    // already hold their initial values, but GetUndo answers null until the factory returns.
    m_undo = factory(this);
  }
}

UndoManager::~UndoManager() = default;

void UndoManager::IncrementOpCount() { ++m_opCount; }

int UndoManager::DecrementOpCount() {
  if (m_opCount > 0) {
    --m_opCount;
  }
  return m_opCount;
}

int UndoManager::MarkSaved() {
  m_savedCount = m_opCount;
  return m_savedCount;
}

int UndoManager::MarkAsSaved() { return MarkSaved(); }

// The operation count never goes below 0.
void UndoManager::MarkUnsaved() { m_savedCount = -1; }

bool UndoManager::IsModified() const { return m_opCount != m_savedCount; }

int UndoManager::EnableUndo(bool enable) {
  const int change = enable ? 1 : -1;
  // The counter starts at 1, so one false gives 0 and stops recording; after two, two trues are
  // needed.
  m_enableCount += change;
  return change;
}

bool UndoManager::IsUndoEnabled() const { return m_enableCount > 0; }

bool UndoManager::IsUndoing() const { return m_undoing; }

void UndoManager::SetUndoing(bool undoing) { m_undoing = undoing; }

void UndoManager::SetOperationNumber(int number) { m_operationNumber = number; }

int UndoManager::GetOperationNumber() const { return m_operationNumber; }

void UndoManager::IncrementOperationNumber() { ++m_operationNumber; }

IUndo* UndoManager::GetUndo() { return m_undo.get(); }

const IUndo* UndoManager::GetUndo() const { return m_undo.get(); }

}  // namespace qv
