#pragma once

// The one undo manager of the program: made once by the context and kept for
// the whole run; a new or loaded song does not replace it.

#include <functional>
#include <memory>

#include "qvcleancore/undo/iundomanager.h"

namespace qv {

class UndoManager final : public IUndoManager {
 public:
  // Makes the undo lists for a manager (the context's undo-stack factory).
  using UndoFactory = std::function<std::unique_ptr<IUndo>(IUndoManager*)>;

  // Calls the factory with the new manager and keeps the lists it makes; an
  // empty factory leaves the manager without lists (GetUndo answers null).
  explicit UndoManager(const UndoFactory& factory);
  ~UndoManager() override;
  UndoManager(const UndoManager&) = delete;
  UndoManager& operator=(const UndoManager&) = delete;

  void IncrementOpCount() override;
  int DecrementOpCount() override;
  int MarkSaved() override;
  int MarkAsSaved() override;
  void MarkUnsaved() override;
  bool IsModified() const override;
  int EnableUndo(bool enable) override;
  bool IsUndoEnabled() const override;
  bool IsUndoing() const override;
  void SetUndoing(bool undoing) override;
  void SetOperationNumber(int number) override;
  int GetOperationNumber() const override;
  void IncrementOperationNumber() override;
  IUndo* GetUndo() override;
  const IUndo* GetUndo() const override;

 private:
  int m_opCount = 0;
  int m_savedCount = 0;
  int m_enableCount = 1;
  bool m_undoing = false;
  int m_operationNumber = 0;
  std::unique_ptr<IUndo> m_undo;
};

}  // namespace qv
