/*
 * Keeps a multimap of shared objects together with a lazily built hash index from placement (tick,
 * type, stave) to list nodes. FindEquivalent builds the index when there is no live one;
 * insertions and erasures then update it, and LiveIndex drops it once the global placement
 * generation has moved on. The index stores multimap iterators, so it must lose a node before the
 * multimap does and must travel with the nodes on a move or swap. Each change to the contents also
 * draws a fresh generation number.
 */
#include "qvcleancore/song/object_list.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/song/istave.h"

namespace qv {
// Named, not anonymous: the index class, which has external linkage, holds
// these.
namespace object_list {

// What makes two score objects equivalent.
struct Placement {
  Tick tick = 0;
  ObjectType type = ObjectType::Invalid;
  // Compared and hashed by address only, never read through, so a stave that no longer exists does
  // no harm here. Null groups the objects without a stave.
  const IStave* stave = nullptr;

  bool operator==(const Placement&) const = default;
};

struct PlacementHash {
  std::size_t operator()(const Placement& placement) const noexcept {
    std::size_t hash = std::hash<Tick>{}(placement.tick);
    hash = hash * 31 + std::hash<int>{}(static_cast<int>(placement.type));
    return hash * 31 + std::hash<const IStave*>{}(placement.stave);
  }
};

Placement PlacementOf(const MusicObjectBase& object) {
  return {object.GetTick(), object.GetObjectType(), object.GetStave().get()};
}

// Null for an entry that is not a score object; such entries stay in the list but are left out of
// the index.
const MusicObjectBase* ScoreObjectOf(const ObjectList::value_type& node) {
  return dynamic_cast<const MusicObjectBase*>(node.second.get());
}

}  // namespace object_list

using object_list::Placement;
using object_list::PlacementHash;
using object_list::PlacementOf;
using object_list::ScoreObjectOf;

class ObjectList::Index {
 public:
  // Walking in list order puts the nodes of each bucket in key order at first. Nodes added later
  // go to the back of their bucket, whatever their key.
  explicit Index(ObjectList& list) : m_generation(MusicObjectBase::PlacementGeneration()) {
    for (auto node = list.begin(); node != list.end(); ++node) {
      Add(node);
    }
  }

  bool IsCurrent() const { return m_generation == MusicObjectBase::PlacementGeneration(); }

  void Add(ObjectList::iterator node) {
    if (const MusicObjectBase* object = ScoreObjectOf(*node)) {
      m_nodes[PlacementOf(*object)].push_back(node);
    }
  }

  // False when the node was not where its object's placement says.
  bool Remove(ObjectList::const_iterator node) {
    // An object that is not a score object was never indexed, so there is nothing to take out and
    // the index still counts as consistent.
    const MusicObjectBase* object = ScoreObjectOf(*node);
    if (object == nullptr) {
      return true;
    }
    const auto bucket = m_nodes.find(PlacementOf(*object));
    if (bucket == m_nodes.end()) {
      return false;
    }
    // The object's present placement picks the bucket, and the node is matched by iterator,
    // because several nodes may share a placement or even hold the same object.
    std::vector<ObjectList::iterator>& nodes = bucket->second;
    const auto found = std::find_if(nodes.begin(), nodes.end(),
                                    [node](const ObjectList::iterator& held) { return held == node; });
    if (found == nodes.end()) {
      return false;
    }
    nodes.erase(found);
    if (nodes.empty()) {
      m_nodes.erase(bucket);
    }
    return true;
  }

  ObjectList::iterator Find(const MusicObjectBase& object, ObjectList::iterator none) const {
    const auto bucket = m_nodes.find(PlacementOf(object));
    if (bucket == m_nodes.end()) {
      return none;
    }
    // A stave that has gone leaves its objects' entries behind, and a new
    // stave may take its address: each entry is checked as it is now.
    const Placement wanted = PlacementOf(object);
    // The key only ranks the candidates. With a wanted key of 50 and a bucket whose nodes are
    // filed under 40 and 50, the first is remembered and the second returned; with only the node
    // under 40, that one is returned.
    const std::uint64_t key = object.hashValue();
    ObjectList::iterator first = none;
    for (const ObjectList::iterator& node : bucket->second) {
      const MusicObjectBase* present = ScoreObjectOf(*node);
      if (present == nullptr || !(PlacementOf(*present) == wanted)) {
        continue;
      }
      if (node->first == key) {
        return node;
      }
      if (first == none) {
        first = node;
      }
    }
    return first;
  }

 private:
  std::uint64_t m_generation;
  std::unordered_map<Placement, std::vector<ObjectList::iterator>, PlacementHash> m_nodes;
};

namespace object_list {

// Shared by every list, so that a list made where another one was never
// repeats its generation.
std::atomic<std::uint64_t> lastGeneration{0};

// fetch_add gives the value before the addition, so the first number handed out is 1. Relaxed
// order is enough: the numbers have to be unique, but they order no other memory.
std::uint64_t NextGeneration() noexcept { return lastGeneration.fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace object_list

using object_list::NextGeneration;

ObjectList::ObjectList() : m_generation(NextGeneration()) {}
ObjectList::~ObjectList() = default;

// A copy starts without an index: the index holds the nodes of its own list.
ObjectList::ObjectList(const ObjectList& other) : Base(other), m_generation(NextGeneration()) {}

ObjectList& ObjectList::operator=(const ObjectList& other) {
  // Self-assignment changes no contents, so index, counts and generation stay as they are.
  if (this != &other) {
    Base::operator=(other);
    // The assignment replaced the nodes, so the iterators in the old index no longer refer to
    // entries of this list.
    m_index.reset();
    ++m_erasures;
    Changed();
  }
  return *this;
}

// A moved multimap keeps its nodes, so the index moves along.
ObjectList::ObjectList(ObjectList&& other) noexcept
    : Base(std::move(other)), m_index(std::move(other.m_index)), m_generation(NextGeneration()) {
  ++other.m_erasures;
  other.Changed();
}

ObjectList& ObjectList::operator=(ObjectList&& other) noexcept {
  Base::operator=(std::move(other));
  m_index = std::move(other.m_index);
  ++m_erasures;
  ++other.m_erasures;
  Changed();
  other.Changed();
  return *this;
}

ObjectList::iterator ObjectList::erase(const_iterator node) {
  // The index goes first, because Remove reads the object through the node, which Base::erase
  // destroys. When the node is not found under its object's placement, a stale iterator could
  // remain in another bucket, so the whole index is dropped and the next FindEquivalent rebuilds
  // it.
  if (Index* index = LiveIndex(); index != nullptr && !index->Remove(node)) {
    m_index.reset();
  }
  ++m_erasures;
  Changed();
  return Base::erase(node);
}

void ObjectList::clear() noexcept {
  Base::clear();
  m_index.reset();
  ++m_erasures;
  Changed();
}

void ObjectList::swap(ObjectList& other) noexcept {
  Base::swap(other);
  // Swapped multimaps exchange their nodes and iterators stay valid, so each index follows its
  // nodes. The insertion and erasure counts are not exchanged: they belong to the list object.
  m_index.swap(other.m_index);
  ++m_erasures;
  ++other.m_erasures;
  Changed();
  other.Changed();
}

void ObjectList::Changed() noexcept { m_generation = NextGeneration(); }

ObjectList::iterator ObjectList::FindEquivalent(const MusicObjectBase& object) {
  Index* index = LiveIndex();
  if (index == nullptr) {
    m_index = std::make_unique<Index>(*this);
    index = m_index.get();
  }
  // This list's end() serves as the "none" value, so callers can compare the result with end()
  // directly.
  return index->Find(object, end());
}

void ObjectList::Indexed(iterator node) {
  // Without a live index there is nothing to update: the next FindEquivalent reads the whole list,
  // this node included.
  if (Index* index = LiveIndex()) {
    index->Add(node);
  }
}

ObjectList::Index* ObjectList::LiveIndex() {
  // Each use of the index passes through this check, so buckets filed under placements that have
  // since changed are not consulted.
  if (m_index && !m_index->IsCurrent()) {
    m_index.reset();
  }
  return m_index.get();
}

}  // namespace qv
