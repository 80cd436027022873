/*
 * Collects a song's layout objects into typed pointer lists and answers questions about a tick by
 * searching them. The constructor sorts the entries of the two song lists by class and by stave,
 * then orders each list by tick, which the searches depend on. Three small templates do the
 * searching, and the public lookups turn the object found into sizes, ticks or info values. The
 * pointers are not owned, so a caller keeps a set only while Serves or ServesSong holds. Bar
 * counting is the exception: its counter is made on demand and kept.
 */
#include "qvcore/layout/rulerlookups.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"

namespace qv {
namespace ruler_lookups_detail {

// The entry's object when it is exactly a T (every kind here is a final
// class); the class number turns the other objects away cheaply.
template <typename T>
const T* EntryOf(const std::shared_ptr<IPersistable>& entry) {
  const IPersistable* object = entry.get();
  // The null test has to come first, since typeid on a dereferenced null pointer throws. The exact
  // type match is what makes the static_cast below valid.
  if (object == nullptr || object->GetClassId() != T::kClassId || typeid(*object) != typeid(T)) {
    return nullptr;
  }
  return static_cast<const T*>(object);
}

// Objects in tick order; those at one tick keep their list order.
template <typename T>
void SortByTick(std::vector<const T*>& objects) {
  // A stable sort matters for ties: LastAtOrBefore picks the last of several objects at one tick,
  // so list order decides which one wins.
  std::stable_sort(objects.begin(), objects.end(), [](const T* a, const T* b) { return a->GetTick() < b->GetTick(); });
}

// Strictly after: with objects at 0, 960, 960 and 1920, tick 960 gives the one at 1920, and tick
// 1920 gives null.
template <typename T>
const T* FirstAfter(const std::vector<const T*>& objects, Tick tick) {
  const auto found = std::upper_bound(objects.begin(), objects.end(), tick,
                                      [](Tick wanted, const T* object) { return wanted < object->GetTick(); });
  return found == objects.end() ? nullptr : *found;
}

// Includes the tick itself: with objects at 0, 960, 960 and 1920, tick 960 gives the first of the
// two at 960, and tick 961 gives the one at 1920.
template <typename T>
const T* FirstAtOrAfter(const std::vector<const T*>& objects, Tick tick) {
  const auto found = std::lower_bound(objects.begin(), objects.end(), tick,
                                      [](const T* object, Tick wanted) { return object->GetTick() < wanted; });
  return found == objects.end() ? nullptr : *found;
}

// The object in force at the tick: with objects at 0, 960, 960 and 1920, tick 960 gives the second
// of the two at 960. A tick before the first object, or an empty list, gives null; without the
// test against begin, the step back would leave the vector.
template <typename T>
const T* LastAtOrBefore(const std::vector<const T*>& objects, Tick tick) {
  const auto after = std::upper_bound(objects.begin(), objects.end(), tick,
                                      [](Tick wanted, const T* object) { return wanted < object->GetTick(); });
  return after == objects.begin() ? nullptr : *(after - 1);
}

}  // namespace ruler_lookups_detail

using namespace ruler_lookups_detail;

RulerLookups::Generations RulerLookups::GenerationsOf(const ISong& song) {
  return Generations{song.GetGlobalsList().GetGeneration(), song.GetKeySigList().GetGeneration(),
                     MusicObjectBase::PlacementGeneration()};
}

// Keeps the song's stave order, so comparing two results in Serves also notices staves that
// changed places.
std::vector<const IStave*> RulerLookups::ShownStaves(const ISong& song, graphics::OutputDeviceType device) {
  std::vector<const IStave*> shown;
  for (const std::shared_ptr<Stave>& stave : song.GetStaves()) {
    if (stave->IsShown(device)) {
      shown.push_back(stave.get());
    }
  }
  return shown;
}

RulerLookups::RulerLookups(const ISong& song, graphics::OutputDeviceType device, const IStave* onlyStave)
    : m_song(&song),
      m_device(device),
      m_onlyStave(onlyStave),
      m_generations(GenerationsOf(song)),
      m_shown(ShownStaves(song, device)) {
  for (const auto& [key, entry] : song.GetGlobalsList()) {
    (void)key;
    if (const TimeSig* timeSig = EntryOf<TimeSig>(entry)) {
      m_timeSigs.push_back(timeSig);
    } else if (const Pad* pad = EntryOf<Pad>(entry)) {
      m_pads.push_back(pad);
    } else if (const CustomSpace* space = EntryOf<CustomSpace>(entry)) {
      // Custom spaces of the one shown stave, or of no stave.
      const std::shared_ptr<IStave> stave = space->GetStave();
      // With onlyStave null, just the spaces that belong to no stave are kept.
      if (stave == nullptr || (onlyStave != nullptr && stave.get() == onlyStave)) {
        m_customSpaces.push_back(space);
      }
    } else if (const EndOfSong* mark = EntryOf<EndOfSong>(entry)) {
      m_endMarks.push_back(mark);
    }
  }
  const auto isShown = [this](const IStave* stave) {
    return stave != nullptr && std::find(m_shown.begin(), m_shown.end(), stave) != m_shown.end();
  };
  for (const auto& [key, entry] : song.GetKeySigList()) {
    (void)key;
    if (const Clef* clef = EntryOf<Clef>(entry)) {
      const std::shared_ptr<IStave> stave = clef->GetStave();
      if (stave != nullptr) {
        // A clef is filed under its stave even when that stave is hidden, because ClefForTick
        // answers for any stave; m_clefs below takes the shown ones only. Key signatures are split
        // the same way.
        m_clefsOfStave[stave.get()].push_back(clef);
      }
      if (isShown(stave.get())) {
        m_clefs.push_back(clef);
      }
    } else if (const KeySig* keySig = EntryOf<KeySig>(entry)) {
      const std::shared_ptr<IStave> stave = keySig->GetStave();
      if (stave != nullptr) {
        m_keySigsOfStave[stave.get()].push_back(keySig);
      }
      if (isShown(stave.get())) {
        m_keySigs.push_back(keySig);
      }
    }
  }
  SortByTick(m_timeSigs);
  SortByTick(m_pads);
  SortByTick(m_customSpaces);
  SortByTick(m_endMarks);
  SortByTick(m_clefs);
  SortByTick(m_keySigs);
  for (auto& [stave, keySigs] : m_keySigsOfStave) {
    (void)stave;
    SortByTick(keySigs);
  }
  for (auto& [stave, clefs] : m_clefsOfStave) {
    (void)stave;
    SortByTick(clefs);
  }
}

bool RulerLookups::ServesSong(const ISong& song) const {
  return m_song == &song && m_generations == GenerationsOf(song);
}

bool RulerLookups::Serves(const ISong& song, graphics::OutputDeviceType device, const IStave* onlyStave) const {
  // The cheap comparisons run first; the list of shown staves is built again only when they all
  // hold.
  return m_device == device && m_onlyStave == onlyStave && ServesSong(song) && m_shown == ShownStaves(song, device);
}

Tick RulerLookups::GetEndMarkTick() const {
  // The last mark that ends the song; its flag is read now, as it may have
  // changed since the marks were collected.
  const auto last = std::find_if(m_endMarks.rbegin(), m_endMarks.rend(),
                                 [](const EndOfSong* mark) { return mark->GetTreatAsEnd(); });
  // Searching from the back finds the latest mark whose flag is set, passing over later marks
  // without it. The result is -1 when no mark has it.
  return last != m_endMarks.rend() ? (*last)->GetTick() : -1;
}

const TimeSig* RulerLookups::TimeSigAtTick(Tick tick) const { return LastAtOrBefore(m_timeSigs, tick); }

int RulerLookups::GetBarLengthAtTick(Tick tick, int crotchet, int defaultNumerator, int defaultDenominator) const {
  return BarLengthOfTimeSig(TimeSigAtTick(tick), crotchet, defaultNumerator, defaultDenominator);
}

int RulerLookups::GetBeatLengthAtTick(Tick tick, int crotchet, int defaultDenominator) const {
  return BeatLengthOfTimeSig(TimeSigAtTick(tick), crotchet, defaultDenominator);
}

std::optional<TimeSigInfo> RulerLookups::FindTimeSigAt(Tick tick, int unit) const {
  // A time signature at the tick itself is passed over: to find one at 960 the caller must ask
  // with a smaller tick, such as 959. Custom spaces, pads and end-of-song marks are looked up by
  // the same rule.
  const TimeSig* timeSig = FirstAfter(m_timeSigs, tick);
  return timeSig != nullptr ? std::optional<TimeSigInfo>(TimeSigInfoOf(*timeSig, unit)) : std::nullopt;
}

CustomSpaceInfo RulerLookups::FindCustomSpaceAt(Tick tick, int referenceWidth) const {
  const CustomSpace* space = FirstAfter(m_customSpaces, tick);
  return space != nullptr ? CustomSpaceInfoOf(*space, referenceWidth) : CustomSpaceInfo{};
}

CustomSpaceInfo RulerLookups::FindCustomSpaceBefore(Tick tick, int referenceWidth) const {
  // Unlike FindCustomSpaceAt, this includes a space at the tick itself.
  const CustomSpace* space = LastAtOrBefore(m_customSpaces, tick);
  return space != nullptr ? CustomSpaceInfoOf(*space, referenceWidth) : CustomSpaceInfo{};
}

PadInfo RulerLookups::FindPadAt(Tick tick, int unit) const {
  const Pad* pad = FirstAfter(m_pads, tick);
  return pad != nullptr ? PadInfoOf(*pad, unit) : PadInfo{};
}

EndOfSongInfo RulerLookups::FindEndOfSongAfter(Tick tick) const {
  // Takes the next mark whatever its flag says, whereas GetEndMarkTick skips marks that do not end
  // the song.
  const EndOfSong* mark = FirstAfter(m_endMarks, tick);
  return mark != nullptr ? EndOfSongInfoOf(*mark) : EndOfSongInfo{};
}

std::optional<Tick> RulerLookups::FindClefAtOrAfter(Tick tick) const {
  const Clef* clef = FirstAtOrAfter(m_clefs, tick);
  return clef != nullptr ? std::optional<Tick>(clef->GetTick()) : std::nullopt;
}

// Gathers the shown key signatures placed exactly at the tick and has them measured together. Both
// callers pass the tick of a key signature they have just found, so the range holds at least one.
std::optional<TickAndSpace> RulerLookups::SizeOfKeySigsAt(Tick tick, bool cancel) const {
  const auto first = std::lower_bound(m_keySigs.begin(), m_keySigs.end(), tick,
                                      [](const KeySig* object, Tick wanted) { return object->GetTick() < wanted; });
  const auto last = std::upper_bound(first, m_keySigs.end(), tick,
                                     [](Tick wanted, const KeySig* object) { return wanted < object->GetTick(); });
  const std::vector<const KeySig*> atTick(first, last);
  return bl::KeySigUtils::GetSizeOfKeySigsAtTick(atTick, cancel, [this](const KeySig& keySig) -> const KeySig* {
    // The last key signature of its stave before it.
    const std::shared_ptr<IStave> stave = keySig.GetStave();
    // The lowest possible tick has nothing before it, and subtracting 1 from it below would
    // overflow.
    if (stave == nullptr || keySig.GetTick() == std::numeric_limits<Tick>::min()) {
      return nullptr;
    }
    const auto found = m_keySigsOfStave.find(stave.get());
    // Searching up to one tick earlier keeps a key signature from finding itself or another at its
    // own tick: for one at 1920 the search runs to 1919 and may return the one at 0.
    return found != m_keySigsOfStave.end() ? LastAtOrBefore(found->second, keySig.GetTick() - 1) : nullptr;
  });
}

std::optional<TickAndSpace> RulerLookups::GetSizeOfKeySigForTick(Tick tick, bool cancel) const {
  // The latest tick among all shown staves decides. If one stave has a key signature at 0 and
  // another at 1920, asking at 2000 measures only the one at 1920.
  const KeySig* inForce = LastAtOrBefore(m_keySigs, tick);
  return inForce != nullptr ? SizeOfKeySigsAt(inForce->GetTick(), cancel) : std::nullopt;
}

std::optional<TickAndSpace> RulerLookups::GetSizeOfNextKeySigForTick(Tick tick, bool cancel) const {
  const KeySig* next = FirstAtOrAfter(m_keySigs, tick);
  return next != nullptr ? SizeOfKeySigsAt(next->GetTick(), cancel) : std::nullopt;
}

Expected<std::shared_ptr<Clef>> RulerLookups::ClefForTick(Tick tick, const IStave* stave) const {
  // Tick -1 is treated as the start of the song, and the error texts then name tick 0.
  if (tick == -1) {
    tick = 0;
  }
  const auto found = m_clefsOfStave.find(stave);
  if (found == m_clefsOfStave.end()) {
    return Fail(bl::KeySigUtils::ClefForTickError(tick, ", but clefs is empty"));
  }
  const std::vector<const Clef*>& clefs = found->second;
  // A stave's list is created by adding its first clef, so front() always exists here; after
  // sorting it is the earliest clef.
  if (clefs.front()->GetTick() != 0) {
    return Fail(bl::KeySigUtils::ClefForTickError(tick, ", but first clefs is not at tick 0"));
  }
  const Clef* clef = LastAtOrBefore(clefs, tick);
  // With the first clef at 0, this is reached only by negative ticks other than -1.
  if (clef == nullptr) {
    return Fail(bl::KeySigUtils::ClefForTickError(tick, ", but found none at or before it"));
  }
  // The result shares ownership of the song's own clef, not a copy, so changing it changes the
  // song.
  return std::const_pointer_cast<Clef>(clef->shared_from_this());
}

std::shared_ptr<KeySig> RulerLookups::KeySigForTick(Tick tick, const IStave* stave) const {
  const auto found = m_keySigsOfStave.find(stave);
  // Null covers both a stave without key signatures and a tick before its first one; neither is an
  // error here, unlike in ClefForTick.
  const KeySig* keySig = found != m_keySigsOfStave.end() ? LastAtOrBefore(found->second, tick) : nullptr;
  return keySig != nullptr ? std::const_pointer_cast<KeySig>(keySig->shared_from_this()) : nullptr;
}

int RulerLookups::GetBarAtTick(Tick tick, int crotchet, int defaultNumerator, int defaultDenominator) const {
  // The counter is kept for one set of lengths, so callers that alternate between two sets rebuild
  // it on each call. It is filled from the globals at that moment and not checked against later
  // changes, so the caller must make sure ServesSong still holds. This const method writes m_bars,
  // so calls must not overlap across threads.
  if (m_bars.lookup == nullptr || m_bars.crotchet != crotchet || m_bars.defaultNumerator != defaultNumerator ||
      m_bars.defaultDenominator != defaultDenominator) {
    m_bars = Bars{crotchet, defaultNumerator, defaultDenominator,
                  std::make_unique<BarLookup>(crotchet, defaultNumerator, defaultDenominator)};
    m_bars.lookup->Reset(m_song->GetGlobalsList());
  }
  return m_bars.lookup->BarAt(tick);
}

}  // namespace qv
