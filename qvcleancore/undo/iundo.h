#pragma once

// The undo and redo history of the open song.
//
// Each list holds records, oldest first: a marker naming an operation, an
// added object, a removed object, a changed object with its saved copy, or a
// pair of actions. An operation is a marker, its records and a closing marker
// with the same name. Undoing applies the newest operation's records newest
// first and moves each one's inverse to the redo list; redoing moves them
// back.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qv {

class ISong;
class IUndoable;

class IUndo {
 public:
  using Action = std::function<void()>;

  virtual ~IUndo() = default;

  // Appends one record while undo recording is on, then trims the list:
  // object and savedCopy: the object changed and savedCopy is its earlier
  // state; object only: it was added; savedCopy only: it (the argument) was
  // removed; neither: a new operation named name starts (the open one is
  // closed first).
  virtual void Register(const std::shared_ptr<const IUndoable>& object,
                        const std::shared_ptr<const IUndoable>& savedCopy, const std::string& name) = 0;
  // Appends a record that runs undoAction when undone and redoAction when
  // redone, while undo recording is on; never trims.
  virtual void RegisterActions(Action undoAction, Action redoAction, const std::string& name) = 0;
  // Writes both lists to the log at debug level.
  virtual void DumpUndoList() const = 0;
  // Empties the undo list.
  virtual void Reset() = 0;
  // Undoes the newest operation of the undo list (nothing with fewer than two
  // records or no marker before the newest record).
  virtual void PerformUndo(const std::shared_ptr<ISong>& song) = 0;
  // Redoes the newest operation of the redo list, likewise.
  virtual void PerformRedo(const std::shared_ptr<ISong>& song) = 0;
  // The name of the newest marker; empty when the list has none.
  virtual std::string UndoName() const = 0;
  virtual std::string RedoName() const = 0;
  // No effect: an operation is closed when the next one starts.
  virtual void EndOperation() = 0;
  // The flag has no effect.
  virtual void ClearUndoList(bool flag) = 0;
  virtual void ClearUndoList() = 0;
  virtual void ClearRedoList(bool flag) = 0;
  // Records, markers included.
  virtual std::uint64_t GetUndoCount() const = 0;
  virtual std::uint64_t GetRedoCount() const = 0;
  // True when the undo list holds more than one record.
  virtual bool CanUndo() const = 0;
  virtual bool IsUndoListEmpty() const = 0;
  virtual bool IsRedoListEmpty() const = 0;
  // The number of records the undo list may keep; a negative limit keeps all.
  virtual void SetLimit(int limit) = 0;
  virtual int GetLimit() const = 0;
};

}  // namespace qv
