#pragma once

// One record of the undo and redo lists, a value type. What a record is about
// depends on its kind:
//   Marker:  names an operation (opening and closing marker alike);
//   Added:   the object was added to the song;
//   Removed: the object was removed from the song;
//   Changed: the object changed; the saved copy holds its earlier state;
//   Action:  a pair of callables that reverse and repeat a change.
//
// Records hold the song's objects as const: applying a record changes the
// object through the song, never through the record.
//
// A long edit leaves a record for every object it adds, removes or changes,
// so a record is kept small: the name and the callables that only markers
// and action records carry live in a block of their own, shared by the
// copies of the record.

#include <cstdint>
#include <memory>
#include <string>

#include "qvcleancore/undo/iundo.h"

namespace qv {
class IUndoable;
}

class UndoObject {
 public:
  enum class Kind : std::int32_t {
    Marker = 1,
    Added = 2,
    Removed = 3,
    Changed = 4,
    Action = 5,
  };
  using ObjectPtr = std::shared_ptr<const qv::IUndoable>;

  static UndoObject MakeMarker(const std::string& name);
  static UndoObject MakeAdded(ObjectPtr object);
  static UndoObject MakeRemoved(ObjectPtr object);
  static UndoObject MakeChanged(ObjectPtr object, ObjectPtr savedCopy);
  static UndoObject MakeAction(qv::IUndo::Action undoAction, qv::IUndo::Action redoAction, const std::string& name);

  // Drops the saved copy, and for a removed record the object too.
  void ReleaseData();

  Kind GetKind() const { return m_kind; }
  bool IsMarker() const { return m_kind == Kind::Marker; }
  const ObjectPtr& GetObject() const { return m_object; }
  const ObjectPtr& GetSavedCopy() const { return m_savedCopy; }
  // Markers and action records; empty for the other kinds.
  const std::string& GetName() const;
  const qv::IUndo::Action& GetUndoAction() const;
  const qv::IUndo::Action& GetRedoAction() const;

 private:
  struct Named {
    std::string name;
    qv::IUndo::Action undoAction;
    qv::IUndo::Action redoAction;
  };

  explicit UndoObject(Kind kind) : m_kind(kind) {}
  static const Named& NoName();

  Kind m_kind;
  ObjectPtr m_savedCopy;
  ObjectPtr m_object;
  std::shared_ptr<const Named> m_named;
};
