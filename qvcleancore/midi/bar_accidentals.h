#pragma once

// The accidentals written earlier in a bar, which stay in force for later
// notes of the same step on the same stave until the bar ends. The event
// builder of the player keeps one list while it turns notes into MIDI
// messages: a note without an accidental of its own looks up its stave
// number and step and plays with the remembered accidental when the entry is
// of its own bar (and forgets an entry of another bar); a note played with an
// accidental is remembered.
//
// The list holds at most one entry per (stave number, step), kept by its key:
// a score remembers hundreds, and every note looks one up.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qv {

class BarAccidentals {
 public:
  struct Entry {
    std::int32_t staveNumber = 0;
    std::int32_t step = 0;
    std::int32_t bar = 0;
    // 1 None, 2 Flat, 3 Sharp, 4 Natural, 5 DoubleFlat, 6 DoubleSharp.
    std::int32_t accidental = 1;

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  struct Found {
    std::int32_t accidental = 1;
    std::int32_t bar = -1;

    friend bool operator==(const Found&, const Found&) = default;
  };

  // The accidental and bar of the entry for the key; (1, -1) when there is none.
  Found Find(std::int32_t staveNumber, std::int32_t step) const;

  // The entry for the key takes the bar and accidental; a new entry is
  // appended when there is none.
  void Remember(std::int32_t staveNumber, std::int32_t step, std::int32_t bar, std::int32_t accidental);

  // Removes the entry for the key (later entries keep their order); nothing
  // when there is none.
  void Forget(std::int32_t staveNumber, std::int32_t step);

  // The entries in the order they were first remembered (since last
  // forgotten).
  std::vector<Entry> GetEntries() const;

 private:
  struct Value {
    std::int32_t bar = 0;
    std::int32_t accidental = 1;
    // The order of remembering.
    std::uint64_t order = 0;
  };
  static std::uint64_t KeyOf(std::int32_t staveNumber, std::int32_t step) {
    return (std::uint64_t{static_cast<std::uint32_t>(staveNumber)} << 32) | static_cast<std::uint32_t>(step);
  }

  std::unordered_map<std::uint64_t, Value> m_entries;
  std::uint64_t m_nextOrder = 0;
};

}  // namespace qv
