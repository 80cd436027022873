#include "qvcleancore/song/address_set.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace qv {

namespace {

constexpr std::size_t kSmallestCapacity = 16;

// Room for `count` addresses with the array at most half full.
std::size_t CapacityFor(std::size_t count) { return std::bit_ceil(std::max(kSmallestCapacity, 2 * count + 2)); }

}  // namespace

std::size_t AddressSet::Home(const void* address) const {
  // Fibonacci hashing: object addresses share their low bits (alignment),
  // the product's high bits are spread over the whole table.
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> m_shift);
}

std::size_t AddressSet::Find(const void* address) const {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t slot = Home(address);
  while (m_slots[slot] != nullptr && m_slots[slot] != address) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

bool AddressSet::contains(const void* address) const {
  if (address == nullptr) {
    return m_hasNull;
  }
  return m_size != 0 && m_slots[Find(address)] == address;
}

bool AddressSet::insert(const void* address) {
  if (address == nullptr) {
    return !std::exchange(m_hasNull, true);
  }
  if (2 * (m_size + 1) + 2 > m_slots.size()) {
    Rehash(CapacityFor(m_size + 1));
  }
  const std::size_t slot = Find(address);
  if (m_slots[slot] == address) {
    return false;
  }
  m_slots[slot] = address;
  ++m_size;
  return true;
}

bool AddressSet::erase(const void* address) {
  if (address == nullptr) {
    return std::exchange(m_hasNull, false);
  }
  if (m_size == 0) {
    return false;
  }
  std::size_t hole = Find(address);
  if (m_slots[hole] == nullptr) {
    return false;
  }
  // Linear probing leaves no tombstones: the entries after the hole that
  // probed past it move back into it, so every search still ends at the
  // first empty slot.
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t next = (hole + 1) & mask; m_slots[next] != nullptr; next = (next + 1) & mask) {
    const std::size_t home = Home(m_slots[next]);
    if (((next - home) & mask) >= ((next - hole) & mask)) {
      m_slots[hole] = m_slots[next];
      hole = next;
    }
  }
  m_slots[hole] = nullptr;
  --m_size;
  return true;
}

void AddressSet::clear() {
  std::fill(m_slots.begin(), m_slots.end(), nullptr);
  m_size = 0;
  m_hasNull = false;
}

void AddressSet::reserve(std::size_t count) {
  if (CapacityFor(count) > m_slots.size()) {
    Rehash(CapacityFor(count));
  }
}

void AddressSet::Rehash(std::size_t capacity) {
  std::vector<const void*> old(capacity, nullptr);
  old.swap(m_slots);
  m_shift = 64 - static_cast<unsigned>(std::countr_zero(capacity));
  for (const void* address : old) {
    if (address != nullptr) {
      m_slots[Find(address)] = address;
    }
  }
}

}  // namespace qv
