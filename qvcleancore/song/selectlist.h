#pragma once

// The song's own selection. Every change it makes is published on the bus
// (Select 3, SelectionReplaced 4, Deselect 5, SelectionCleared 6) so that
// windows and the display list can follow it, and it listens to the bus so
// that an object the song removes leaves the selection without a notice.
//
// Removal and re-filing: a change of tick or pitch takes an object out of
// its song list and puts it straight back (Remove, then Change, then Add).
// Such an object stays selected, in its place: while it is out of the song
// it does not count as selected, and its Add brings it back. An object that
// is removed and not put back before the selection is next changed, or that
// the song deletes (ForgetRemoved), is gone from it for good.
//
// Presence tests go through an index of the entries' addresses, so that the
// removal notices of a whole-song edit do not each walk the selection. The
// index follows the entries' count and storage: a caller that changes the
// entries through the modifiable GetObjects must not replace an entry in
// place (appending, erasing, swapping and reordering are fine).

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/song/address_set.h"
#include "qvcleancore/song/iselectlist.h"

namespace qv {

class IPersistable;
class IQVContext;
class IUndoManager;

class SelectList final : public ISelectList {
  struct CopyKey {};

 public:
  // Subscribes to the bus's actions; a null notifier publishes nothing and
  // hears nothing.
  SelectList(IQVContext* context, INotifier* notifier, IUndoManager* undoManager);
  // A copy of other's entries with no notifier and no subscription (Clone).
  SelectList(CopyKey, const SelectList& other);
  // Releases the entries, then disconnects.
  ~SelectList() override;
  SelectList(const SelectList&) = delete;
  SelectList& operator=(const SelectList&) = delete;

  // The copy neither publishes nor follows removals from the song.
  std::unique_ptr<ISelectList> Clone() const override;
  // Exchanges the entries with the argument's (unless it is the list's own
  // vector) and publishes SelectionReplaced, also for an empty argument.
  void SetObjects(Entries& objects) override;
  // Appends and publishes Select unless the address is already there.
  void AddObject(const Entry& object) override;
  // Removes every entry with the address and publishes Deselect once; an
  // absent object changes nothing and publishes nothing.
  void RemoveObject(const ISelectable* object) override;
  void RemoveObject(const Entry& object) override;
  void ToggleObject(const Entry& object) override;
  // Drops, without a notice, an object that the song has deleted for good,
  // so that adding it back later does not select it again. Selected objects
  // are left alone.
  void ForgetRemoved(const ISelectable* object);
  bool Contains(const ISelectable* object) const override;
  bool Contains(const Entry& object) const override;
  // Publishes SelectionCleared while the entries are still there, then
  // empties; nothing for an empty list.
  void DeselectAll() override;
  // Publishes Deselect for every entry and deletes the objects from their
  // song (SelectionUtils::DeleteSelected); the list ends empty.
  void ClearObjects() override;
  std::shared_ptr<IMusicObjectBase> GetStartObject() const override;
  ObjectPair GetTerminalObjects() const override;
  std::shared_ptr<IMusicObjectBase> GetTailObject() const override;
  std::pair<Tick, Tick> GetRange() const override;
  EditSelectedValues GetSelectedValues() const override;
  const Entries& GetObjects() const override;
  Entries& GetObjects() override;
  Entries::const_iterator begin() const override;
  Entries::const_iterator cbegin() const override;
  Entries::const_iterator end() const override;
  Entries::const_iterator cend() const override;
  // Appends without a presence test and without a notice.
  void push_back(const Entry& object) override;
  // Empties without a notice.
  void Clear() override;
  std::size_t size() const override;
  bool empty() const override;

  IQVContext* GetContext() const { return m_context; }
  IUndoManager* GetUndoManager() const { return m_undoManager; }

 private:
  using Index = AddressSet;
  struct Parked {
    std::size_t position;
    Entry entry;
  };

  void OnAction(ActionType type, const IPersistable* object);
  void Publish(ActionType type, const ISelectable* object) const;
  // The entries' addresses, rebuilt when the entries changed behind the
  // list's back.
  Index& AddressIndex() const;
  void StampIndex() const;
  // Takes the entries that are out of the song out of the vector, keeping
  // them aside until the song puts them back or the selection changes.
  void Flush() const;
  // Ends the wait for objects out of the song: they are deselected for good.
  void Settle();
  // Moves the entries out first, so that code run by the release of an
  // object sees an empty selection.
  void Empty();
  void Unpark(const ISelectable* object);
  // Takes every entry with the address out of the vector and returns them.
  Entries TakeOut(const ISelectable* object);

  IQVContext* m_context;
  INotifier* m_notifier;
  IUndoManager* m_undoManager;
  boost::signals2::scoped_connection m_removalConnection;
  mutable Entries m_objects;
  mutable Index m_index;
  mutable bool m_indexValid = false;
  mutable const Entry* m_indexedData = nullptr;
  mutable std::size_t m_indexedSize = 0;
  // Selected objects that the song has taken out; still in m_objects.
  mutable std::unordered_set<const ISelectable*> m_outOfSong;
  // Those of m_outOfSong that the song deleted for good: the next Flush
  // drops them instead of keeping them aside.
  mutable std::unordered_set<const ISelectable*> m_forgotten;
  // Objects out of the song that were taken out of m_objects, with the place
  // they had.
  mutable std::unordered_map<const ISelectable*, std::vector<Parked>> m_parked;
};

// A SimpleSelectList (context, undo manager, no entries) when simple is
// true, else a SelectList with the three pointers.
std::unique_ptr<ISelectList> CreateSelectList(bool simple, IQVContext* context, INotifier* notifier,
                                              IUndoManager* undoManager);

}  // namespace qv
