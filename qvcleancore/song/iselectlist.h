#pragma once

// The selection of a song: an ordered list of selectable objects compared by
// address, never by id (an undo copy shares its object's id but is another
// entry). The song owns one; its implementations publish each change on the
// bus or, for working lists, nothing.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/iselectable.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/edit_values.h"

namespace qv {

class ISelectList {
 public:
  using Entry = std::shared_ptr<const ISelectable>;
  using Entries = std::vector<Entry>;
  using ObjectPair = std::pair<std::shared_ptr<IMusicObjectBase>, std::shared_ptr<IMusicObjectBase>>;

  virtual ~ISelectList() = default;

  // A copy with the same objects.
  virtual std::unique_ptr<ISelectList> Clone() const = 0;
  // Exchanges the selection with the given objects (the caller receives the
  // previous selection).
  virtual void SetObjects(Entries& objects) = 0;
  // Adds the object unless it is already selected.
  virtual void AddObject(const Entry& object) = 0;
  // Removes the object if it is selected.
  virtual void RemoveObject(const ISelectable* object) = 0;
  virtual void RemoveObject(const Entry& object) = 0;
  // Removes a selected object, adds an unselected one.
  virtual void ToggleObject(const Entry& object) = 0;
  virtual bool Contains(const ISelectable* object) const = 0;
  virtual bool Contains(const Entry& object) const = 0;
  // Empties the selection.
  virtual void DeselectAll() = 0;
  // Deletes the selected objects from the song.
  virtual void ClearObjects() = 0;
  // The selected music object with the lowest tick; empty when none.
  virtual std::shared_ptr<IMusicObjectBase> GetStartObject() const = 0;
  // The latest and the earliest selected music objects.
  virtual ObjectPair GetTerminalObjects() const = 0;
  virtual std::shared_ptr<IMusicObjectBase> GetTailObject() const = 0;
  // The ticks of the latest and of the earliest selected music objects;
  // (0, 0) when none is selected.
  virtual std::pair<Tick, Tick> GetRange() const = 0;
  // The edit-dialog values of the selected objects, gathered in selection
  // order.
  virtual EditSelectedValues GetSelectedValues() const = 0;
  virtual const Entries& GetObjects() const = 0;
  virtual Entries& GetObjects() = 0;
  virtual Entries::const_iterator begin() const = 0;
  virtual Entries::const_iterator cbegin() const = 0;
  virtual Entries::const_iterator end() const = 0;
  virtual Entries::const_iterator cend() const = 0;
  // Appends without a duplicate test and without a notice.
  virtual void push_back(const Entry& object) = 0;
  // Empties without a notice.
  virtual void Clear() = 0;
  virtual std::size_t size() const = 0;
  virtual bool empty() const = 0;
};

}  // namespace qv
