/*
 * Counts the entries of an object list by stave, by track or by object type, and works out the
 * playable worth of a single entry. The list counts walk the list once and add up what each entry
 * gives; the count by type hands every non-null entry to EntryCount, which picks the cast and the
 * test for that type. The filtered counts all end in PassesStaveAndTrackFilter, so a change there
 * moves them together. CountPlayableInEntry applies no filter and leaves that to its caller.
 */
#include "qvcleancore/song/objectcounts.h"

#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/song/playable_types.h"

namespace qv {

bool PassesStaveAndTrackFilter(const MusicObjectBase& object, const IStave* stave, const ITrack* track) {
  // The object's stave is fetched only when there is a stave to compare with, so an unfiltered
  // count skips that work.
  if (stave != nullptr && object.GetStave().get() != stave) {
    return false;
  }
  return track == nullptr || object.GetTrack().get() == track;
}

namespace {

bool PassesFilters(const MusicObjectBase& object, const std::shared_ptr<IStave>& stave,
                   const std::shared_ptr<ITrack>& track) {
  return PassesStaveAndTrackFilter(object, stave.get(), track.get());
}

// 1 for an ornament of type 14 that passes the filters and whose rest-ness
// is the one asked for.
std::size_t OrnamentCount(const IPersistable& entry, bool rests, const std::shared_ptr<IStave>& stave,
                          const std::shared_ptr<ITrack>& track) {
  const auto* ornament = dynamic_cast<const Ornament*>(&entry);
  // The cast alone does not decide: an Ornament instance that reports another object type gives 0
  // whichever value rests has.
  if (ornament == nullptr || ornament->GetObjectType() != ObjectType::Ornament || ornament->IsRest() != rests) {
    return 0;
  }
  return PassesFilters(*ornament, stave, track) ? 1 : 0;
}

std::size_t EntryCount(const IPersistable& entry, ObjectType type, const std::shared_ptr<IStave>& stave,
                       const std::shared_ptr<ITrack>& track) {
  // The three named cases are not compared with the entry's own object type. AfterTouch can also
  // add more than 1: a note with 5 samples gives 5.
  switch (type) {
    case ObjectType::AfterTouch: {
      const auto* note = dynamic_cast<const Note*>(&entry);
      return note != nullptr && PassesFilters(*note, stave, track) ? note->GetAfterTouchCount() : 0;
    }
    case ObjectType::Rest:
      return OrnamentCount(entry, true, stave, track);
    case ObjectType::OrnamentExceptRest:
      return OrnamentCount(entry, false, stave, track);
    default: {
      const auto* object = dynamic_cast<const MusicObjectBase*>(&entry);
      return object != nullptr && object->GetObjectType() == type && PassesFilters(*object, stave, track) ? 1 : 0;
    }
  }
}

}  // namespace

std::size_t CountObjectsOnStave(const ObjectList& list, const std::shared_ptr<IStave>& stave) {
  std::size_t count = 0;
  for (const auto& [key, entry] : list) {
    const auto* object = dynamic_cast<const MusicObjectBase*>(entry.get());
    if (object != nullptr && PassesFilters(*object, stave, nullptr)) {
      ++count;
    }
  }
  return count;
}

std::size_t CountObjectsOnTrack(const ObjectList& list, const std::shared_ptr<ITrack>& track) {
  std::size_t count = 0;
  for (const auto& [key, entry] : list) {
    const auto* object = dynamic_cast<const MusicObjectBase*>(entry.get());
    if (object != nullptr && PassesFilters(*object, nullptr, track)) {
      ++count;
    }
  }
  return count;
}

std::size_t CountObjectsOfTypeInList(const ObjectList& list, ObjectType type, const std::shared_ptr<IStave>& stave,
                                     const std::shared_ptr<ITrack>& track) {
  std::size_t count = 0;
  for (const auto& [key, entry] : list) {
    // EntryCount takes a reference, so null is skipped here; the two counts above rely on
    // dynamic_cast turning null into null.
    if (entry != nullptr) {
      count += EntryCount(*entry, type, stave, track);
    }
  }
  return count;
}

std::size_t CountPlayableInEntry(const IPersistable& entry) {
  // By type and class alone: a checked cast for every entry of a large song
  // costs more than the rest of a start of playback. After-touch is counted
  // inside the notes, never as an object of its own.
  const ObjectType type = entry.GetObjectType();
  // AfterTouch is itself in the playable list and has to be ruled out by hand. An entry of type
  // Note with 3 samples gives 1 + 3 = 4.
  std::size_t count = type != ObjectType::AfterTouch && IsPlayableType(type) ? 1 : 0;
  // The unchecked cast rests on this test alone, so no class but Note may report this class id.
  if (entry.GetClassId() == Note::kClassId) {
    count += static_cast<const Note&>(entry).GetAfterTouchCount();
  }
  return count;
}

}  // namespace qv
