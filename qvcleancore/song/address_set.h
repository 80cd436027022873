#pragma once

// A set of object addresses for presence tests against large selections.
// The addresses sit in one array (open addressing, linear probing, at most
// half full), so a test reads one or two cache lines, where a node-based set
// follows a bucket and a chain of nodes spread over the heap: a walk that
// asks for each of a hundred thousand notes whether it is selected is
// otherwise dominated by those misses. Null is a member like any other.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

class AddressSet {
 public:
  bool contains(const void* address) const;
  // Adds the address; false when it was there already.
  bool insert(const void* address);
  // Removes the address; false when it was not there.
  bool erase(const void* address);
  // Empties the set; room for about as many addresses as it held stays.
  void clear();
  // Makes room for `count` addresses without growing again.
  void reserve(std::size_t count);
  std::size_t size() const { return m_size + (m_hasNull ? 1 : 0); }
  bool empty() const { return size() == 0; }

 private:
  std::size_t Home(const void* address) const;
  // The slot of the address, or of the empty slot where it would go.
  std::size_t Find(const void* address) const;
  void Rehash(std::size_t capacity);

  // Null marks an empty slot; the null address itself is m_hasNull.
  std::vector<const void*> m_slots;
  std::size_t m_size = 0;
  unsigned m_shift = 64;
  bool m_hasNull = false;
};

}  // namespace qv
