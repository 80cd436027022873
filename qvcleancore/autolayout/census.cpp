/*
 * Checks the entries of the song's four object lists in one pass each and reports the damage as
 * log lines plus one line of totals. CensusLists asks the cached switch first and returns at once
 * when it is off, so a disabled census never touches the lists. One CensusCounts travels through
 * all four passes, which makes its counters both the totals and the limit on detailed messages.
 * Within a pass the tests run from the least to the most trusting: the pointer alone, then its
 * owner count, then its address, and only then the object itself.
 */
#include "qvcleancore/autolayout/census.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <unordered_set>

#include "common/log.h"
#include "common/os.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/list_entry_check.h"

namespace qv {

namespace {

// -1 not looked up yet, 0 off, 1 on. Two threads that look at once find
// the same answer, so a plain atomic is enough.
std::atomic<int> g_censusSwitch{-1};

// Only the presence of the variable counts, its text is ignored. After the first call the stored 0
// or 1 answers until ForgetCensusSwitch puts -1 back.
bool CensusSwitchedOn() {
  int state = g_censusSwitch.load(std::memory_order_acquire);
  if (state < 0) {
    std::string value;
    state = os::ReadEnvironment("QV_AUTOLAYOUT_CENSUS", value) ? 1 : 0;
    g_censusSwitch.store(state, std::memory_order_release);
  }
  return state == 1;
}

// Holds per kind of damage and per census, not per list: five stale entries in the notes leave no
// stale message for the extras, though the count goes on. Dead entries are logged without a limit.
constexpr int kCensusLogLimit = 5;

struct CensusCounts {
  int dead = 0;
  int empty = 0;
  int stale = 0;
  int duplicate = 0;
  int unowned = 0;
};

void CensusOneList(const char* name, const ObjectList& list, std::string_view label, CensusCounts& counts) {
  std::unordered_set<const void*> met;
  met.reserve(list.size());
  for (const auto& [key, object] : list) {
    if (!object) {
      ++counts.empty;
      continue;
    }
    const void* address = object.get();
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    // A shared_ptr can hold an address and still have a use_count of 0, for example when it was
    // aliased from an empty one, so the null test above does not catch this.
    const bool owned = object.use_count() != 0;
    if (!owned) {
      if (counts.unowned < kCensusLogLimit) {
        QV_LOG_ERROR("autolayout census: {} holds a node whose own shared_ptr has no owners - key {}, at {:#x} ({})",
                     name, key, at, label);
      }
      ++counts.unowned;
    }
    // Must come before hashValue(), which reads the object. An entry can count as unowned and dead
    // at once; a dead one is left out of the stale and duplicate checks.
    if (const char* reason = UnwalkablePointerReason(address)) {
      QV_LOG_ERROR(
          "autolayout census: {} holds an object that cannot be walked - key {}, at {:#x}: {}; its node's use_count "
          "is {} ({})",
          name, key, at, reason, object.use_count(), label);
      ++counts.dead;
      continue;
    }
    // The key is only compared for an object the entry keeps alive: one
    // that nothing owns may already be destroyed.
    if (owned) {
      const std::uint64_t current = object->hashValue();
      if (current != key) {
        if (counts.stale < kCensusLogLimit) {
          QV_LOG_ERROR(
              "autolayout census: {} holds an object under a key that no longer matches it - node key {}, its "
              "hashValue() {}, at {:#x} ({}; thread {})",
              name, key, current, at, label, std::hash<std::thread::id>{}(std::this_thread::get_id()));
        }
        ++counts.stale;
      }
    }
    // The set is new for each list, so an object filed in two lists is no duplicate. Three nodes
    // with the same object count as two.
    if (!met.insert(address).second) {
      if (counts.duplicate < kCensusLogLimit) {
        QV_LOG_ERROR("autolayout census: {} holds the same object at more than one node - at {:#x} ({})", name, at,
                     label);
      }
      ++counts.duplicate;
    }
  }
}

}  // namespace

void ForgetCensusSwitch() { g_censusSwitch.store(-1, std::memory_order_release); }

void CensusLists(const ISong& song, std::string_view label) {
  if (!CensusSwitchedOn()) {
    return;
  }
  CensusCounts counts;
  const ObjectList& notes = song.GetNoteList();
  const ObjectList& extras = song.GetExtrasList();
  const ObjectList& keysigs = song.GetKeySigList();
  const ObjectList& globals = song.GetGlobalsList();
  CensusOneList("notes", notes, label, counts);
  CensusOneList("extras", extras, label, counts);
  CensusOneList("keysigs", keysigs, label, counts);
  CensusOneList("globals", globals, label, counts);
  QV_LOG_INFO(
      "autolayout census: notes {}, extras {}, keysigs {}, globals {}, dead {}, empty {}, stale {}, duplicate {}, "
      "unowned {} ({})",
      notes.size(), extras.size(), keysigs.size(), globals.size(), counts.dead, counts.empty, counts.stale,
      counts.duplicate, counts.unowned, label);
}

}  // namespace qv
