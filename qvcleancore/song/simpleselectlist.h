#pragma once

// A working selection with the operations of the song's selection that
// publishes nothing and listens to nothing: the song's temporary
// collections of objects (deleting or inserting a span of time).

#include <memory>

#include "qvcleancore/song/iselectlist.h"

namespace qv {

class IQVContext;
class IUndoManager;

class SimpleSelectList final : public ISelectList {
 public:
  // Keeps the context and a copy of the entries; the undo manager is not
  // kept.
  SimpleSelectList(IQVContext* context, IUndoManager* undoManager, Entries objects = {});
  ~SimpleSelectList() override;

  std::unique_ptr<ISelectList> Clone() const override;
  // Exchanges the entries with the argument's.
  void SetObjects(Entries& objects) override;
  void AddObject(const Entry& object) override;
  void RemoveObject(const ISelectable* object) override;
  void RemoveObject(const Entry& object) override;
  void ToggleObject(const Entry& object) override;
  bool Contains(const ISelectable* object) const override;
  bool Contains(const Entry& object) const override;
  void DeselectAll() override;
  // Deletes the listed objects from their song (SelectionUtils) and empties
  // the list.
  void ClearObjects() override;
  std::shared_ptr<IMusicObjectBase> GetStartObject() const override;
  ObjectPair GetTerminalObjects() const override;
  std::shared_ptr<IMusicObjectBase> GetTailObject() const override;
  std::pair<Tick, Tick> GetRange() const override;
  EditSelectedValues GetSelectedValues() const override;
  const Entries& GetObjects() const override;
  // Callers may append to it.
  Entries& GetObjects() override;
  Entries::const_iterator begin() const override;
  Entries::const_iterator cbegin() const override;
  Entries::const_iterator end() const override;
  Entries::const_iterator cend() const override;
  void push_back(const Entry& object) override;
  void Clear() override;
  std::size_t size() const override;
  bool empty() const override;

  IQVContext* GetContext() const { return m_context; }

 private:
  // Moves the entries out first, so that code run by the release of an
  // object sees an empty list.
  void Empty();

  IQVContext* m_context;
  Entries m_objects;
};

}  // namespace qv
