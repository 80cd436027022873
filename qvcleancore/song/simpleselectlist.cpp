/*
 * Keeps a plain vector of entries that share ownership of the selected objects, and answers the
 * questions about ticks and edit values through SelectionUtils. AddObject and ToggleObject look an
 * address up before appending it, whereas push_back, SetObjects and the modifiable GetObjects let
 * duplicates in. Presence tests walk the whole vector, so their cost grows with the list.
 */
#include "qvcleancore/song/simpleselectlist.h"

#include <algorithm>
#include <utility>

#include "qvcleancore/song/selectlistutils.h"

namespace qv {

SimpleSelectList::SimpleSelectList(IQVContext* context, IUndoManager* /*undoManager*/, Entries objects)
    : m_context(context), m_objects(std::move(objects)) {}

SimpleSelectList::~SimpleSelectList() { Empty(); }

std::unique_ptr<ISelectList> SimpleSelectList::Clone() const {
  // The copy shares the objects with this list but has its own vector. Null is enough for the undo
  // manager, since the constructor ignores it.
  return std::make_unique<SimpleSelectList>(m_context, nullptr, m_objects);
}

void SimpleSelectList::SetObjects(Entries& objects) {
  // A caller may pass back the vector it got from GetObjects; there is then nothing to exchange.
  // Otherwise the caller is left holding the old entries.
  if (&objects != &m_objects) {
    m_objects.swap(objects);
  }
}

void SimpleSelectList::AddObject(const Entry& object) {
  if (!Contains(object.get())) {
    m_objects.push_back(object);
  }
}

// Takes out every entry with the address, so duplicates that came in through push_back go
// together.
void SimpleSelectList::RemoveObject(const ISelectable* object) { SelectionUtils::Remove(m_objects, object); }

void SimpleSelectList::RemoveObject(const Entry& object) { RemoveObject(object.get()); }

void SimpleSelectList::ToggleObject(const Entry& object) {
  if (Contains(object.get())) {
    RemoveObject(object.get());
  } else {
    // Contains has just answered no, so a second test through AddObject is not needed.
    m_objects.push_back(object);
  }
}

bool SimpleSelectList::Contains(const ISelectable* object) const {
  return std::any_of(m_objects.begin(), m_objects.end(),
                     [object](const Entry& entry) { return entry.get() == object; });
}

bool SimpleSelectList::Contains(const Entry& object) const { return Contains(object.get()); }

void SimpleSelectList::DeselectAll() { Empty(); }

void SimpleSelectList::ClearObjects() {
  Entries deleted;
  // No callback is needed here. The local vector keeps the deleted objects alive until this method
  // returns, by which time m_objects is already empty.
  SelectionUtils::DeleteSelected(deleted, m_objects, nullptr);
}

std::shared_ptr<IMusicObjectBase> SimpleSelectList::GetStartObject() const {
  return SelectionUtils::GetFirst(m_objects);
}

ISelectList::ObjectPair SimpleSelectList::GetTerminalObjects() const {
  return SelectionUtils::GetLastAndFirst(m_objects);
}

std::shared_ptr<IMusicObjectBase> SimpleSelectList::GetTailObject() const {
  return SelectionUtils::GetFirstOnStave(m_objects);
}

std::pair<Tick, Tick> SimpleSelectList::GetRange() const { return SelectionUtils::GetTickRange(m_objects); }

EditSelectedValues SimpleSelectList::GetSelectedValues() const {
  return SelectionUtils::GetEditSelectedArgs(m_objects);
}

const ISelectList::Entries& SimpleSelectList::GetObjects() const { return m_objects; }
ISelectList::Entries& SimpleSelectList::GetObjects() { return m_objects; }
ISelectList::Entries::const_iterator SimpleSelectList::begin() const { return m_objects.begin(); }
ISelectList::Entries::const_iterator SimpleSelectList::cbegin() const { return m_objects.cbegin(); }
ISelectList::Entries::const_iterator SimpleSelectList::end() const { return m_objects.end(); }
ISelectList::Entries::const_iterator SimpleSelectList::cend() const { return m_objects.cend(); }

void SimpleSelectList::push_back(const Entry& object) { m_objects.push_back(object); }

void SimpleSelectList::Clear() { Empty(); }

std::size_t SimpleSelectList::size() const { return m_objects.size(); }

bool SimpleSelectList::empty() const { return m_objects.empty(); }

void SimpleSelectList::Empty() {
  // Clearing in place would run destructors while the vector is being changed; here they run when
  // the local goes out of scope.
  Entries released = std::move(m_objects);
  m_objects.clear();
}

}  // namespace qv
