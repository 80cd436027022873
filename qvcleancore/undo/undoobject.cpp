#include "qvcleancore/undo/undoobject.h"

#include <utility>

UndoObject UndoObject::MakeMarker(const std::string& name) {
  UndoObject record(Kind::Marker);
  record.m_name = name;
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
  record.m_undoAction = std::move(undoAction);
  record.m_redoAction = std::move(redoAction);
  record.m_name = name;
  return record;
}

void UndoObject::ReleaseData() {
  m_savedCopy.reset();
  if (m_kind == Kind::Removed) {
    m_object.reset();
  }
}
