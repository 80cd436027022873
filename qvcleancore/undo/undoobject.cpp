/*
 * Builds the records of the undo and redo lists, each through the factory for its kind, which
 * fills just the fields that kind uses. Names and callables sit in a shared constant block, and
 * the getters fall back to one empty block for records without it.
 */
#include "qvcleancore/undo/undoobject.h"

#include <utility>

UndoObject UndoObject::MakeMarker(const std::string& name) {
  UndoObject record(Kind::Marker);
  record.m_named = std::make_shared<const Named>(Named{name, {}, {}});
  return record;
}

UndoObject UndoObject::MakeAdded(ObjectPtr object) {
  UndoObject record(Kind::Added);
  record.m_object = std::move(object);
  return record;
}

UndoObject UndoObject::MakeRemoved(ObjectPtr object) {
  UndoObject record(Kind::Removed);
  record.m_object = std::move(object);
  return record;
}

UndoObject UndoObject::MakeChanged(ObjectPtr object, ObjectPtr savedCopy) {
  UndoObject record(Kind::Changed);
  record.m_object = std::move(object);
  record.m_savedCopy = std::move(savedCopy);
  return record;
}

UndoObject UndoObject::MakeAction(qv::IUndo::Action undoAction, qv::IUndo::Action redoAction, const std::string& name) {
  UndoObject record(Kind::Action);
  record.m_named = std::make_shared<const Named>(Named{name, std::move(undoAction), std::move(redoAction)});
  return record;
}

// A static object, because the getters return references into it that must outlive the call.
const UndoObject::Named& UndoObject::NoName() {
  static const Named none;
  return none;
}

const std::string& UndoObject::GetName() const { return (m_named ? *m_named : NoName()).name; }

const qv::IUndo::Action& UndoObject::GetUndoAction() const { return (m_named ? *m_named : NoName()).undoAction; }

const qv::IUndo::Action& UndoObject::GetRedoAction() const { return (m_named ? *m_named : NoName()).redoAction; }

void UndoObject::ReleaseData() {
  m_savedCopy.reset();
  // A removed record gives up its object too; Undo::Apply calls this after the opposite record has
  // taken its own reference, so the object lives on there.
  if (m_kind == Kind::Removed) {
    m_object.reset();
  }
}
