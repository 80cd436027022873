#pragma once

// The song's ordered object lists and the detach argument.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "qvcleancore/objects/ipersistable.h"

namespace qv {

class MusicObjectBase;

// Key: the object's hashValue when it was inserted (not updated when the
// object changes later). Equal keys keep insertion order; walking the list
// visits score objects in tick order.
//
// Beside the multimap, a list can keep an index of its score objects by
// tick, object type and stave, so that finding an object equivalent to a
// new one costs the same whatever the list's size. The index is made by the
// first FindEquivalent, kept up by the list's own insertions and erasures,
// and dropped when a score object anywhere changes its tick, type or stave
// in place (MusicObjectBase::PlacementGeneration), to be made again when it
// is next needed.
//
// Every list also carries a generation: a number that no other list, and no
// earlier state of this one, has had. It changes with each insertion,
// erasure, clear, swap and assignment, so a reader that collected what it
// needs from the list can tell by one comparison whether that still holds.
class ObjectList : public std::multimap<std::uint64_t, std::shared_ptr<IPersistable>> {
  using Base = std::multimap<std::uint64_t, std::shared_ptr<IPersistable>>;

 public:
  ObjectList();
  ~ObjectList();
  ObjectList(const ObjectList& other);
  ObjectList& operator=(const ObjectList& other);
  ObjectList(ObjectList&& other) noexcept;
  ObjectList& operator=(ObjectList&& other) noexcept;

  // The multimap's insertions and erasures, keeping the index.
  template <typename... Args>
  iterator emplace(Args&&... args) {
    const iterator node = Base::emplace(std::forward<Args>(args)...);
    ++m_insertions;
    Changed();
    Indexed(node);
    return node;
  }
  template <typename... Args>
  iterator emplace_hint(const_iterator hint, Args&&... args) {
    const iterator node = Base::emplace_hint(hint, std::forward<Args>(args)...);
    ++m_insertions;
    Changed();
    Indexed(node);
    return node;
  }
  iterator insert(const value_type& value) { return emplace(value); }
  iterator erase(const_iterator node);
  iterator erase(iterator node) { return erase(const_iterator(node)); }
  void clear() noexcept;
  void swap(ObjectList& other) noexcept;

  // The node of a score object with the object's tick, object type and
  // stave (the same stave object, or both none); end() when there is none.
  // Among several, one filed under the object's own key comes first.
  iterator FindEquivalent(const MusicObjectBase& object);

  std::uint64_t GetGeneration() const { return m_generation; }
  // How many insertions and how many erasures the list has had (a clear,
  // swap or assignment counts as an erasure): a reader that knows what it
  // filed itself can tell from them that nothing else came or went.
  std::uint64_t GetInsertions() const { return m_insertions; }
  std::uint64_t GetErasures() const { return m_erasures; }

 private:
  void Changed() noexcept;
  class Index;
  void Indexed(iterator node);
  // The index when it is still good; null (and dropped) otherwise.
  Index* LiveIndex();

  std::unique_ptr<Index> m_index;
  std::uint64_t m_generation;
  std::uint64_t m_insertions = 0;
  std::uint64_t m_erasures = 0;
};

// Why an object leaves the song: Keep when it is taken out to be put back
// (re-filing, undo restores), Delete when it is being deleted. Only Keep (0)
// and the rest are told apart.
enum class ShouldDelete : int {
  Keep = 0,
  Delete = 2,
};

}  // namespace qv
