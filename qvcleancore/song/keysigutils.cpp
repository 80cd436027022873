/*
 * Answers which clef or key signature applies at a tick, and how much ruler space or display area
 * it needs. Apart from two direct walks, the searches first gather the accepted objects of one
 * type into a vector and then binary-search it by tick, so they depend on the list being in tick
 * order. The size functions take the search as a callable, which lets backward and forward
 * searches share one way of measuring. No state is kept between calls: each search reads the list
 * afresh, and the list must not change while one runs.
 */
#include "qvcleancore/song/keysigutils.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <typeinfo>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/stave.h"

namespace qv::bl {
namespace {

// The entry's object when it is a T, else null. T is a final class, so
// comparing the dynamic type answers exactly as a dynamic cast would, at a
// small part of its cost: these lookups run for every note on a page, over
// every clef and key signature of the song. The class number, fixed per
// class, turns most other objects away before the type names are compared.
template <typename T>
T* EntryAs(const std::shared_ptr<IPersistable>& entry) {
  static_assert(std::is_final_v<T>, "the type compare stands in for a dynamic cast only for a final class");
  IPersistable* object = entry.get();
  // The null test has to stay first, because both later tests dereference the object.
  if (object == nullptr || object->GetClassId() != T::kClassId || typeid(*object) != typeid(T)) {
    return nullptr;
  }
  return static_cast<T*>(object);
}

// Keeps list order, so the result is sorted by tick whenever the list is, as the two binary
// searches below require. A null filter pointer and an empty std::function both accept everything;
// the emptiness test is needed because calling an empty std::function throws
// std::bad_function_call.
template <typename T>
std::vector<std::shared_ptr<T>> Collect(const ObjectList& list, const KeySigUtils::Filter* filter) {
  std::vector<std::shared_ptr<T>> found;
  for (const auto& entry : list) {
    T* object = EntryAs<T>(entry.second);
    if (object && (filter == nullptr || !*filter || (*filter)(static_cast<const IMusicObjectBase*>(object)))) {
      // This shared pointer shares ownership with the list entry while pointing at the derived
      // type, so the result stays alive even if the entry later leaves the list.
      found.push_back(std::shared_ptr<T>(entry.second, object));
    }
  }
  return found;
}

// upper_bound finds the first object strictly later than the tick, and the one before it is the
// answer. With ticks 0, 480, 480, 960 and tick 480 it stops at 960 and returns the second 480.
template <typename T>
std::shared_ptr<T> LastAtOrBefore(const std::vector<std::shared_ptr<T>>& objects, Tick tick) {
  const auto after =
      std::upper_bound(objects.begin(), objects.end(), tick,
                       [](Tick wanted, const std::shared_ptr<T>& object) { return wanted < object->GetTick(); });
  // When even the first object is later, or there are no objects, there is nothing to step back
  // to.
  return after == objects.begin() ? nullptr : *(after - 1);
}

// lower_bound stops at the first object not earlier than the tick, so among several at one tick
// the earliest in the list wins. With ticks 0, 480, 480, tick 1 gives the first 480 and tick 481
// gives null.
template <typename T>
std::shared_ptr<T> FirstAtOrAfter(const std::vector<std::shared_ptr<T>>& objects, Tick tick) {
  const auto first =
      std::lower_bound(objects.begin(), objects.end(), tick,
                       [](const std::shared_ptr<T>& object, Tick wanted) { return object->GetTick() < wanted; });
  return first == objects.end() ? nullptr : *first;
}

// The key signature of the stave (compared by identity) at or before the tick.
std::shared_ptr<KeySig> KeySigOfStaveAtOrBefore(const ObjectList& list, Tick tick, const IStave* stave) {
  // A null stave here would match key signatures that have no stave, so callers must pass a real
  // one.
  const KeySigUtils::Filter onStave = [stave](const IMusicObjectBase* object) {
    return object->GetStave().get() == stave;
  };
  return LastAtOrBefore(Collect<KeySig>(list, &onStave), tick);
}

// The key signature that the given one replaces on its stave: the stave's
// last one before its tick. None for a key signature without a stave.
std::shared_ptr<KeySig> ReplacedKeySig(const ObjectList& list, const KeySig& keySig) {
  const std::shared_ptr<IStave> stave = keySig.GetStave();
  // The smallest tick has nothing before it, and subtracting 1 from it below would overflow.
  if (!stave || keySig.GetTick() == std::numeric_limits<Tick>::min()) {
    return nullptr;
  }
  // Asking for one tick less leaves out the key signature itself and any other at its tick: for
  // one at 960, only those up to 959 are considered.
  return KeySigOfStaveAtOrBefore(list, keySig.GetTick() - 1, stave.get());
}

std::string ClefError(Tick tick, const char* reason) {
  return fmt::format("Expected to find clef for tick {} in KeySigUtils::ClefForTick{}", tick, reason);
}

}  // namespace

Error KeySigUtils::ClefForTickError(Tick tick, const char* reason) { return Error(0, ClefError(tick, reason)); }

Expected<std::shared_ptr<Clef>> KeySigUtils::ClefForTick(const ObjectList& list, Tick tick,
                                                         gsl::not_null<const Stave*> stave) {
  // Without this, a clef at tick 0 would count as later than -1 and the lookup would fail.
  if (tick == -1) {
    tick = 0;
  }
  const IStave* wanted = stave.get();
  // Plain pointers into the list while walking; one shared reference is
  // made for the answer.
  const Clef* first = nullptr;
  const ObjectList::value_type* found = nullptr;
  // Counts every entry visited, including key signatures, clefs of other staves and the entry that
  // ends the walk; it serves only the log line.
  std::size_t examined = 0;
  for (const auto& entry : list) {
    ++examined;
    const Clef* clef = EntryAs<Clef>(entry.second);
    if (clef == nullptr || clef->GetStave().get() != wanted) {
      continue;
    }
    // Recorded before the tick is compared, so a first clef beyond the tick still counts as
    // present and the errors below can tell the cases apart.
    if (first == nullptr) {
      first = clef;
    }
    // Tick order means no later entry can qualify. With clefs at 0, 960 and 1920 and tick 1000,
    // found moves from 0 to 960 and the walk ends at 1920.
    if (clef->GetTick() > tick) {
      break;
    }
    found = &entry;
  }
  QV_LOG_DEBUG("ClefForTick {}", fmt::format("tick {} listSize {} examined {}", tick, list.size(), examined));
  if (first == nullptr) {
    return Fail(Error(0, ClefError(tick, ", but clefs is empty")));
  }
  // Tested even when a clef was found: with clefs at 480 and 960, tick 1000 still gives this
  // error.
  if (first->GetTick() != 0) {
    return Fail(Error(0, ClefError(tick, ", but first clefs is not at tick 0")));
  }
  if (found != nullptr) {
    return std::shared_ptr<Clef>(found->second, EntryAs<Clef>(found->second));
  }
  // Only ticks below -1 get here, since the stave's first clef stands at 0 and any tick from 0 up
  // has found at least that one.
  return Fail(Error(0, ClefError(tick, ", but found none at or before it")));
}

// Unlike the stave form, this one neither turns -1 into 0 nor requires a clef at tick 0. With a
// single clef at 480, tick 1000 succeeds here but fails there.
Expected<std::shared_ptr<Clef>> KeySigUtils::ClefForTick(const ObjectList& list, Tick tick, const Filter& filter) {
  if (auto clef = LastAtOrBefore(Collect<Clef>(list, &filter), tick)) {
    return clef;
  }
  return Fail(Error(0, ClefError(tick, "")));
}

std::shared_ptr<KeySig> KeySigUtils::KeySigForTick(const ObjectList& list, Tick tick,
                                                   gsl::not_null<const Stave*> stave) {
  return KeySigOfStaveAtOrBefore(list, tick, stave.get());
}

std::shared_ptr<KeySig> KeySigUtils::FindKeySigAtOrBefore(const ObjectList& list, Tick tick) {
  return LastAtOrBefore(Collect<KeySig>(list, nullptr), tick);
}

std::shared_ptr<KeySig> KeySigUtils::FindKeySigAtOrBefore(const ObjectList& list, Tick tick, const Filter& filter) {
  return LastAtOrBefore(Collect<KeySig>(list, &filter), tick);
}

std::shared_ptr<Clef> KeySigUtils::FindClefAtOrAfter(const ObjectList& list, Tick tick, const Filter& filter) {
  return FirstAtOrAfter(Collect<Clef>(list, &filter), tick);
}

std::shared_ptr<KeySig> KeySigUtils::FindKeySigAtOrAfter(const ObjectList& list, Tick tick, const Filter& filter) {
  return FirstAtOrAfter(Collect<KeySig>(list, &filter), tick);
}

std::vector<std::shared_ptr<KeySig>> KeySigUtils::KeySigsAtTick(const ObjectList& list, Tick tick) {
  const Filter all = [](const IMusicObjectBase*) { return true; };
  return KeySigsAtTick(list, tick, all);
}

std::vector<std::shared_ptr<KeySig>> KeySigUtils::KeySigsAtTick(const ObjectList& list, Tick tick,
                                                                const Filter& filter) {
  // The tick is tested before the filter: a layout asks this for every key
  // change, and its filter is the dearer test.
  std::vector<std::shared_ptr<KeySig>> atTick;
  for (const auto& entry : list) {
    KeySig* keySig = EntryAs<KeySig>(entry.second);
    if (keySig != nullptr && keySig->GetTick() == tick && (!filter || filter(keySig))) {
      atTick.push_back(std::shared_ptr<KeySig>(entry.second, keySig));
    }
  }
  return atTick;
}

Expected<TickAndSpace> KeySigUtils::GetSizeOfClefForTick(const ObjectList& list, Tick tick, const Filter& filter) {
  const ClefLookup lookup = [&list, &filter](Tick at) { return ClefForTick(list, at, filter); };
  return GetSizeOfClef(tick, lookup);
}

std::optional<TickAndSpace> KeySigUtils::GetSizeOfNextClefForTick(const ObjectList& list, Tick tick,
                                                                  const Filter& filter) {
  if (const auto clef = FindClefAtOrAfter(list, tick, filter)) {
    return TickAndSpace{clef->GetTick(), 1};
  }
  return std::nullopt;
}

// The lookup must report a missing clef as an error, not as a null pointer, because a successful
// value is dereferenced directly.
Expected<TickAndSpace> KeySigUtils::GetSizeOfClef(Tick tick, const ClefLookup& lookup) {
  Expected<std::shared_ptr<Clef>> clef = lookup(tick);
  if (!clef) {
    return Fail(clef.error());
  }
  return TickAndSpace{clef.value()->GetTick(), 1};
}

Expected<TickAndSpace> KeySigUtils::GetSizeOfKeySig(const ObjectList& list, Tick tick, bool cancel,
                                                    const Filter& filter, const KeySigLookup& lookup) {
  const Expected<std::shared_ptr<KeySig>> found = lookup(tick);
  if (!found || !found.value()) {
    return Fail(Error(
        fmt::format("Expected to find keySig for tick {} in KeySigUtils::GetSizeOfKeySig, but found none", tick)));
  }
  // The lookup only settles which tick to measure; every accepted key signature there then
  // competes. If tick 1000 leads to 960, where two staves have 2 and 4 accidentals, the answer
  // without cancel is tick 960 with space 4.
  const std::vector<std::shared_ptr<KeySig>> atTick = KeySigsAtTick(list, found.value()->GetTick(), filter);
  std::vector<const KeySig*> plain;
  plain.reserve(atTick.size());
  for (const auto& keySig : atTick) {
    plain.push_back(keySig.get());
  }
  // The raw pointers in plain are owned by atTick. The one the lambda returns outlives its
  // temporary shared pointer because the list still holds the object.
  const std::optional<TickAndSpace> widest = GetSizeOfKeySigsAtTick(
      plain, cancel, [&list](const KeySig& keySig) { return ReplacedKeySig(list, keySig).get(); });
  if (!widest) {
    return Fail(Error(fmt::format("expected keysig to get size of at tick {}", tick)));
  }
  return *widest;
}

std::optional<TickAndSpace> KeySigUtils::GetSizeOfKeySigsAtTick(const std::vector<const KeySig*>& atTick, bool cancel,
                                                                const ReplacedLookup& replaced) {
  std::optional<TickAndSpace> widest;
  for (const KeySig* keySig : atTick) {
    // Counts are held to seven each, so a key type outside 1 to 15 cannot
    // overflow the sum.
    int count = keySig->GetDrawnAccidentalCount();
    // Cancelling draws the old key's accidentals as well: a key of 2 replacing one of 4 counts as
    // 6.
    if (cancel) {
      if (const KeySig* before = replaced(*keySig)) {
        count += before->GetDrawnAccidentalCount();
      }
    }
    // A key without accidentals still takes one unit of space.
    const TickAndSpace entry{keySig->GetTick(), std::max(count, 1)};
    if (!widest || entry.space > widest->space) {
      widest = entry;
    }
  }
  return widest;
}

Expected<TickAndSpace> KeySigUtils::GetSizeOfKeySigForTick(const ObjectList& list, Tick tick, bool cancel,
                                                           const Filter& filter) {
  const KeySigLookup atOrBefore = [&list, &filter](Tick at) -> Expected<std::shared_ptr<KeySig>> {
    if (auto keySig = FindKeySigAtOrBefore(list, at, filter)) {
      return keySig;
    }
    // This text does not reach the caller, as GetSizeOfKeySig replaces a failed lookup's error
    // with its own.
    return Fail(Error(fmt::format("No keysig found for tick {}", at)));
  };
  return GetSizeOfKeySig(list, tick, cancel, filter, atOrBefore);
}

// The returned tick is that of the key signature found, which may lie after the one asked for:
// tick 1000 with the next key at 1920 gives 1920.
std::optional<TickAndSpace> KeySigUtils::GetSizeOfNextKeySigForTick(const ObjectList& list, Tick tick, bool cancel,
                                                                    const Filter& filter) {
  const KeySigLookup atOrAfter = [&list, &filter](Tick at) -> Expected<std::shared_ptr<KeySig>> {
    if (auto keySig = FindKeySigAtOrAfter(list, at, filter)) {
      return keySig;
    }
    return Fail(Error(std::string()));
  };
  Expected<TickAndSpace> size = GetSizeOfKeySig(list, tick, cancel, filter, atOrAfter);
  if (!size) {
    return std::nullopt;
  }
  return size.value();
}

geom::Rect<int> KeySigUtils::GetDisplayExtents(const KeySig& keySig) {
  return GetDisplayExtents(keySig, FrameCancelKeySignatures(keySig.GetContext()), FrameLineGap(keySig.GetContext()));
}

geom::Rect<int> KeySigUtils::GetDisplayExtents(const KeySig& keySig, bool cancelKeySignatures, int lineGap) {
  int count = keySig.GetDrawnAccidentalCount();
  // Holding the locked pointer keeps the song, and so the key-signature list read below, alive
  // until the box is computed.
  const std::shared_ptr<ISong> song = keySig.GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return {};
  }
  if (cancelKeySignatures) {
    if (const auto replaced = ReplacedKeySig(song->GetKeySigList(), keySig)) {
      count += replaced->GetDrawnAccidentalCount();
    }
  }
  return KeySig::ExtentsForLineGap(lineGap, count);
}

int KeySigUtils::MidCOffset(const Stave& stave, ClefType clef, Tick tick) {
  // Decided before the song is looked at, so tick -1 logs nothing even when the song has gone. Any
  // other tick has no influence on the result.
  if (tick == -1) {
    return ClefMidCOffset(ClefType::Treble);
  }
  if (!stave.GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return ClefMidCOffset(ClefType::Treble);
  }
  return ClefMidCOffset(clef);
}

int KeySigUtils::DefaultMidCOffset(const Stave& /*stave*/) { return ClefMidCOffset(ClefType::Treble); }

}  // namespace qv::bl
