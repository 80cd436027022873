/*
 * Stores the selected entries in the order they arrive and answers the selection interface
 * straight from that list. AddObject and ToggleObject check for an entry's address first, while
 * push_back, SetObjects and the mutable GetObjects let duplicates in. Two public counters record
 * calls to SetObjects and DeselectAll for tests to read.
 */
#pragma once

// A selection for the song tests: a plain ordered list compared by address
// that counts the calls the song makes and publishes nothing.

#include <algorithm>
#include <memory>

#include "qvcleancore/song/iselectlist.h"

namespace qv::test {

class FakeSelectList final : public ISelectList {
 public:
  // The copy takes over the two call counters as well as the entries, so a clone does not start
  // counting from zero.
  std::unique_ptr<ISelectList> Clone() const override { return std::make_unique<FakeSelectList>(*this); }
  void SetObjects(Entries& objects) override {
    ++setObjectsCalls;
    // Swapping hands the previous selection back in the caller's container, so the caller must not
    // expect its own objects there afterwards.
    m_objects.swap(objects);
  }
  void AddObject(const Entry& object) override {
    if (!Contains(object)) {
      m_objects.push_back(object);
    }
  }
  void RemoveObject(const ISelectable* object) override {
    // Removes every entry with this address, including duplicates from push_back, and does nothing
    // when there is none.
    std::erase_if(m_objects, [object](const Entry& entry) { return entry.get() == object; });
  }
  void RemoveObject(const Entry& object) override { RemoveObject(object.get()); }
  void ToggleObject(const Entry& object) override {
    if (Contains(object)) {
      RemoveObject(object);
    } else {
      m_objects.push_back(object);
    }
  }
  bool Contains(const ISelectable* object) const override {
    return std::any_of(m_objects.begin(), m_objects.end(),
                       [object](const Entry& entry) { return entry.get() == object; });
  }
  bool Contains(const Entry& object) const override { return Contains(object.get()); }
  void DeselectAll() override {
    ++deselectAllCalls;
    m_objects.clear();
  }
  // Empties the list like DeselectAll but leaves deselectAllCalls alone, as does Clear, so a test
  // can tell which way the selection was emptied.
  void ClearObjects() override { m_objects.clear(); }
  std::shared_ptr<IMusicObjectBase> GetStartObject() const override { return nullptr; }
  ObjectPair GetTerminalObjects() const override { return {}; }
  std::shared_ptr<IMusicObjectBase> GetTailObject() const override { return nullptr; }
  // (latest, earliest) of the selected music objects, (0, 0) when none.
  std::pair<Tick, Tick> GetRange() const override {
    // Tells the first music object from later ones. Without it the initial 0 would win every
    // minimum: ticks 960 and 480 must give (960, 480), not (960, 0). Entries that are not music
    // objects are passed over.
    bool any = false;
    Tick low = 0;
    Tick high = 0;
    for (const Entry& entry : m_objects) {
      if (const auto* music = dynamic_cast<const IMusicObjectBase*>(entry.get()); music != nullptr) {
        low = any ? std::min(low, music->GetTick()) : music->GetTick();
        high = any ? std::max(high, music->GetTick()) : music->GetTick();
        any = true;
      }
    }
    return {high, low};
  }
  const Entries& GetObjects() const override { return m_objects; }
  Entries& GetObjects() override { return m_objects; }
  Entries::const_iterator begin() const override { return m_objects.begin(); }
  Entries::const_iterator cbegin() const override { return m_objects.cbegin(); }
  Entries::const_iterator end() const override { return m_objects.end(); }
  Entries::const_iterator cend() const override { return m_objects.cend(); }
  void push_back(const Entry& object) override { m_objects.push_back(object); }
  void Clear() override { m_objects.clear(); }
  std::size_t size() const override { return m_objects.size(); }
  bool empty() const override { return m_objects.empty(); }

  int setObjectsCalls = 0;
  int deselectAllCalls = 0;

 private:
  Entries m_objects;
};

}  // namespace qv::test
