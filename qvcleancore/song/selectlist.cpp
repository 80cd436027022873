/*
 * Holds the song's selection as an ordered list of shared entries and keeps it in step with
 * objects leaving and re-entering the song. A Remove notice only marks an entry as out of the
 * song; Flush, which the readers call first, moves marked entries into a parked store, and an Add
 * notice lifts the mark or puts the parked entry back. Changing calls start with Settle, which
 * also gives up what is parked. An address index answers membership and has to be stamped after
 * every change to the list.
 */
#include "qvcleancore/song/selectlist.h"

#include <algorithm>

#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/song/selectlistutils.h"
#include "qvcleancore/song/simpleselectlist.h"

namespace qv {

SelectList::SelectList(IQVContext* context, INotifier* notifier, IUndoManager* undoManager)
    : m_context(context), m_notifier(notifier), m_undoManager(undoManager) {
  if (m_notifier != nullptr) {
    m_removalConnection =
        m_notifier->SubscribeAction([this](ActionType type, const IPersistable* object) { OnAction(type, object); });
  }
}

// The copy has no notifier and makes no subscription, so it publishes nothing and does not follow
// later removals.
SelectList::SelectList(CopyKey, const SelectList& other)
    : m_context(other.m_context), m_notifier(nullptr), m_undoManager(other.m_undoManager), m_objects(other.m_objects) {}

SelectList::~SelectList() {
  Empty();
  // The callback captures this, so it must be cut off before the members are destroyed.
  m_removalConnection.disconnect();
}

std::unique_ptr<ISelectList> SelectList::Clone() const {
  // The copy takes over the entries but not the out-of-song marks, so marked entries must be gone
  // first.
  Flush();
  return std::make_unique<SelectList>(CopyKey{}, *this);
}

void SelectList::SetObjects(Entries& objects) {
  Settle();
  // The caller gets the old entries back through the swap. A caller passing the list it got from
  // GetObjects swaps nothing, but the notice still goes out.
  if (&objects != &m_objects) {
    m_objects.swap(objects);
    m_indexValid = false;
  }
  Publish(ActionType::SelectionReplaced, nullptr);
}

void SelectList::AddObject(const Entry& object) {
  Settle();
  Index& index = AddressIndex();
  if (index.contains(object.get())) {
    return;
  }
  m_objects.push_back(object);
  index.insert(object.get());
  // The push can move the array and does change its size; stamping records both, so the index just
  // updated by hand is not rebuilt.
  StampIndex();
  Publish(ActionType::Select, object.get());
}

void SelectList::RemoveObject(const ISelectable* object) {
  Settle();
  if (!AddressIndex().contains(object)) {
    return;
  }
  // Held until the notice is out, so that it never names a released object.
  const Entries removed = TakeOut(object);
  Publish(ActionType::Deselect, object);
}

void SelectList::RemoveObject(const Entry& object) { RemoveObject(object.get()); }

void SelectList::ToggleObject(const Entry& object) {
  Settle();
  if (AddressIndex().contains(object.get())) {
    const Entries removed = TakeOut(object.get());
    Publish(ActionType::Deselect, object.get());
    return;
  }
  m_objects.push_back(object);
  // AddressIndex has already brought m_index up to date in the test above, so it can be used
  // directly.
  m_index.insert(object.get());
  StampIndex();
  Publish(ActionType::Select, object.get());
}

bool SelectList::Contains(const ISelectable* object) const {
  // Answers without a Flush, so the entries stay where they are; that is why the marks are checked
  // as well.
  return AddressIndex().contains(object) && !m_outOfSong.contains(object);
}

bool SelectList::Contains(const Entry& object) const { return Contains(object.get()); }

void SelectList::DeselectAll() {
  Settle();
  if (m_objects.empty()) {
    return;
  }
  // One notice covers the whole selection, and it goes out while the entries are still in the
  // list.
  Publish(ActionType::SelectionCleared, nullptr);
  Empty();
}

void SelectList::ClearObjects() {
  Settle();
  Entries deleted;
  SelectionUtils::DeleteSelected(deleted, m_objects,
                                 [this](const Entry& entry) { Publish(ActionType::Deselect, entry.get()); });
  Empty();
}

std::shared_ptr<IMusicObjectBase> SelectList::GetStartObject() const {
  // Flushing first keeps objects that have left the song out of the answer; the other readers
  // below do the same.
  Flush();
  return SelectionUtils::GetFirst(m_objects);
}

ISelectList::ObjectPair SelectList::GetTerminalObjects() const {
  Flush();
  return SelectionUtils::GetLastAndFirst(m_objects);
}

std::shared_ptr<IMusicObjectBase> SelectList::GetTailObject() const {
  Flush();
  return SelectionUtils::GetFirstOnStave(m_objects);
}

std::pair<Tick, Tick> SelectList::GetRange() const {
  Flush();
  return SelectionUtils::GetTickRange(m_objects);
}

EditSelectedValues SelectList::GetSelectedValues() const {
  Flush();
  return SelectionUtils::GetEditSelectedArgs(m_objects);
}

const ISelectList::Entries& SelectList::GetObjects() const {
  Flush();
  return m_objects;
}

ISelectList::Entries& SelectList::GetObjects() {
  Flush();
  return m_objects;
}

ISelectList::Entries::const_iterator SelectList::begin() const {
  // Whichever of begin and end runs first does the flushing, so the pair matches. If an entry is
  // removed from the song during a walk, a later call that flushes shifts the entries and spoils
  // the iterators.
  Flush();
  return m_objects.cbegin();
}

ISelectList::Entries::const_iterator SelectList::cbegin() const { return begin(); }

ISelectList::Entries::const_iterator SelectList::end() const {
  Flush();
  return m_objects.cend();
}

ISelectList::Entries::const_iterator SelectList::cend() const { return end(); }

void SelectList::push_back(const Entry& object) {
  Settle();
  Index& index = AddressIndex();
  // Unlike AddObject, this neither checks for duplicates nor publishes, so one object can stand in
  // the list several times.
  m_objects.push_back(object);
  index.insert(object.get());
  StampIndex();
}

void SelectList::Clear() { Empty(); }

std::size_t SelectList::size() const {
  Flush();
  return m_objects.size();
}

bool SelectList::empty() const {
  Flush();
  return m_objects.empty();
}

void SelectList::OnAction(ActionType type, const IPersistable* object) {
  if (object == nullptr || (type != ActionType::Remove && type != ActionType::Add)) {
    return;
  }
  // A removal matters only to a selected object, an addition only to one put
  // aside: when there is none, the cast below (dearer than the rest of
  // filing an object) is skipped, as it is for nearly every object a reader
  // files.
  if (type == ActionType::Remove ? m_objects.empty() : m_outOfSong.empty() && m_parked.empty()) {
    return;
  }
  // Entries are keyed by their ISelectable address, which can differ from the IPersistable one, so
  // the object has to be converted before any lookup.
  const ISelectable* selectable = AsMusicObject(object);
  if (selectable == nullptr) {
    selectable = dynamic_cast<const ISelectable*>(object);
  }
  if (selectable == nullptr) {
    return;
  }
  if (type == ActionType::Remove) {
    if (AddressIndex().contains(selectable)) {
      // The entry stays in place until the next Flush, so a walk under way is not disturbed and an
      // Add that follows at once only has to lift the mark.
      m_outOfSong.insert(selectable);
    }
    return;
  }
  // Deleted for good and put back: it stays out until the next Flush drops it.
  if (m_forgotten.contains(selectable)) {
    return;
  }
  // Put straight back (re-filed): selected again.
  if (m_outOfSong.erase(selectable) == 0) {
    Unpark(selectable);
  }
}

void SelectList::ForgetRemoved(const ISelectable* object) {
  if (object == nullptr || (!m_outOfSong.contains(object) && !m_parked.contains(object))) {
    return;
  }
  // Still among the entries: the next Flush drops it with the others, in
  // one pass, so deleting every selected object costs one walk, not one
  // per object.
  if (m_outOfSong.contains(object)) {
    m_forgotten.insert(object);
  }
  const auto parked = m_parked.find(object);
  if (parked != m_parked.end()) {
    // Moved to a local so that the release comes at the end of the block, after the map no longer
    // holds the address.
    const std::vector<Parked> entries = std::move(parked->second);
    m_parked.erase(parked);
  }
}

void SelectList::Publish(ActionType type, const ISelectable* object) const {
  if (m_notifier == nullptr) {
    return;
  }
  m_notifier->Notify(type, PersistableOf(object));
}

SelectList::Index& SelectList::AddressIndex() const {
  // A moved array or a new size shows that the list was edited through the non-const GetObjects.
  // An edit that keeps both must clear m_indexValid, as SetObjects does.
  if (!m_indexValid || m_indexedData != m_objects.data() || m_indexedSize != m_objects.size()) {
    m_index.clear();
    m_index.reserve(m_objects.size());
    for (const Entry& entry : m_objects) {
      m_index.insert(entry.get());
    }
    StampIndex();
  }
  return m_index;
}

void SelectList::StampIndex() const {
  m_indexValid = true;
  m_indexedData = m_objects.data();
  m_indexedSize = m_objects.size();
}

// Compacts the list in one pass and parks each marked entry with its index in the compacted list.
// With A B C D and B marked, B is parked at 1, D ends up at 2 and the tail is erased.
void SelectList::Flush() const {
  if (m_outOfSong.empty()) {
    return;
  }
  Index& index = AddressIndex();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_objects.size(); ++i) {
    Entry& entry = m_objects[i];
    if (m_outOfSong.contains(entry.get())) {
      // The address is read before the entry is moved from, because it is the key to park under.
      const ISelectable* address = entry.get();
      m_parked[address].push_back(Parked{kept, std::move(entry)});
      continue;
    }
    if (kept != i) {
      m_objects[kept] = std::move(entry);
    }
    ++kept;
  }
  m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(kept), m_objects.end());
  for (const ISelectable* address : m_outOfSong) {
    index.erase(address);
  }
  m_outOfSong.clear();
  // Released after the list is consistent: a released object's destructor
  // may come back to the selection.
  std::vector<std::vector<Parked>> released;
  released.reserve(m_forgotten.size());
  for (const ISelectable* address : m_forgotten) {
    if (const auto parked = m_parked.find(address); parked != m_parked.end()) {
      released.push_back(std::move(parked->second));
      m_parked.erase(parked);
    }
  }
  m_forgotten.clear();
  StampIndex();
}

// After this an object that returns to the song is no longer reselected, since its parked entry is
// gone. Readers call Flush alone and so keep that possibility.
void SelectList::Settle() {
  Flush();
  if (!m_parked.empty()) {
    // Released after the list is consistent: a released object's destructor
    // may come back to the selection.
    auto parked = std::move(m_parked);
    m_parked.clear();
  }
}

void SelectList::Empty() {
  // The entries move to locals that are released on return, so a destructor that calls back finds
  // an empty, consistent selection.
  Entries released = std::move(m_objects);
  m_objects.clear();
  auto parked = std::move(m_parked);
  m_parked.clear();
  m_outOfSong.clear();
  m_forgotten.clear();
  m_index.clear();
  StampIndex();
}

void SelectList::Unpark(const ISelectable* object) {
  const auto found = m_parked.find(object);
  if (found == m_parked.end()) {
    return;
  }
  std::vector<Parked> entries = std::move(found->second);
  m_parked.erase(found);
  Index& index = AddressIndex();
  std::size_t inserted = 0;
  for (Parked& parked : entries) {
    // Earlier insertions shift the later ones. X A X parks X at 0 and 1; reinserting at 0 + 0 and
    // 1 + 1 restores X A X. The minimum guards against a list that has become shorter since.
    const std::size_t position = std::min(parked.position + inserted++, m_objects.size());
    m_objects.insert(m_objects.begin() + static_cast<std::ptrdiff_t>(position), std::move(parked.entry));
    index.insert(object);
  }
  StampIndex();
}

// Removes every entry with this address, duplicates included, so the index can drop the address
// outright. The caller holds the returned entries until its notice is out.
ISelectList::Entries SelectList::TakeOut(const ISelectable* object) {
  Index& index = AddressIndex();
  Entries removed;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_objects.size(); ++i) {
    Entry& entry = m_objects[i];
    if (entry.get() == object) {
      removed.push_back(std::move(entry));
      continue;
    }
    if (kept != i) {
      m_objects[kept] = std::move(entry);
    }
    ++kept;
  }
  m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(kept), m_objects.end());
  index.erase(object);
  StampIndex();
  return removed;
}

std::unique_ptr<ISelectList> CreateSelectList(bool simple, IQVContext* context, INotifier* notifier,
                                              IUndoManager* undoManager) {
  if (simple) {
    // The simple list is built without the notifier, so that argument has no effect here.
    return std::make_unique<SimpleSelectList>(context, undoManager);
  }
  return std::make_unique<SelectList>(context, notifier, undoManager);
}

}  // namespace qv
