/*
 * Deletes the selected objects from their songs and searches a selection for its earliest and
 * latest members. An entry is known only by its selectable face, so the helpers cast it to the
 * face they need and skip it when the cast fails. Deletion runs on a copy of the entries, and its
 * rules about what stays are judged against that copy. The tick queries share one pass that finds
 * both ends, so they agree on how equal ticks are settled.
 */
#include "qvcleancore/song/selectlistutils.h"

#include <algorithm>

#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/itrack.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/track.h"

namespace qv::SelectionUtils {
namespace {

// The address of the whole object, so that an entry and a reference of
// another face (a clef's stave) can be compared.
template <typename T>
const void* ObjectAddress(const T* face) {
  return face == nullptr ? nullptr : dynamic_cast<const void*>(face);
}

// Score objects and tracks hold their song in different ways, so each face is tried in turn. An
// entry with neither face, or whose song is already gone, gives null, and DeleteSelected passes
// over it.
std::shared_ptr<ISong> SongOf(const Entry& entry) {
  if (const auto* music = dynamic_cast<const IMusicObjectBase*>(entry.get()); music != nullptr) {
    return music->GetSong().lock();
  }
  if (const auto* track = dynamic_cast<const Track*>(entry.get()); track != nullptr) {
    return track->GetSong().lock();
  }
  return nullptr;
}

bool IsStaveSelected(const Entries& selection, const std::shared_ptr<IStave>& stave) {
  const void* wanted = ObjectAddress(stave.get());
  if (wanted == nullptr) {
    return false;
  }
  return std::any_of(selection.begin(), selection.end(), [wanted](const Entry& entry) {
    const auto* music = dynamic_cast<const IMusicObjectBase*>(entry.get());
    return music != nullptr && music->GetObjectType() == ObjectType::Stave && ObjectAddress(music) == wanted;
  });
}

// Clefs and time signatures at the start of the music are part of every
// stave: a clef there goes only with its stave, a time signature there never.
bool IsKept(const IMusicObjectBase& music, const Entries& selection) {
  // Only tick 0 is protected: a clef or time signature at tick 480 is deleted like any other
  // object.
  if (music.GetTick() != 0) {
    return false;
  }
  switch (music.GetObjectType()) {
    case ObjectType::Clef:
      return !IsStaveSelected(selection, music.GetStave());
    case ObjectType::TimeSig:
      return true;
    default:
      return false;
  }
}

// A locked track keeps its objects: deleting them is a change too.
bool OnLockedTrack(const IMusicObjectBase& music) {
  const std::shared_ptr<ITrack> track = music.GetTrack();
  return track && !track->IsEditable();
}

// Entries point to const objects, while the interface hands out changeable ones, hence the const
// cast. The result shares ownership with the entry.
std::shared_ptr<IMusicObjectBase> MusicFace(const Entry& entry) {
  return std::const_pointer_cast<IMusicObjectBase>(std::dynamic_pointer_cast<const IMusicObjectBase>(entry));
}

const IMusicObjectBase* TimedMusic(const Entry& entry) {
  const auto* music = dynamic_cast<const IMusicObjectBase*>(entry.get());
  return music != nullptr && music->GetTick() != -1 ? music : nullptr;
}

}  // namespace

void DeleteSelected(Entries& deleted, Entries& selection, const EntryCallback& callback) {
  deleted.clear();
  // The song's own selection drops each object from the live vector as the
  // song announces its removal: walk a copy.
  const Entries snapshot = selection;
  for (const Entry& entry : snapshot) {
    if (callback) {
      callback(entry);
    }
    if (!entry) {
      continue;
    }
    // IsKept gets the snapshot, not the live selection. With a stave and its tick 0 clef selected
    // in that order, the stave has already left the live list when the clef's turn comes, yet the
    // clef must still go with it.
    if (const auto* music = dynamic_cast<const IMusicObjectBase*>(entry.get());
        music != nullptr && (IsKept(*music, snapshot) || OnLockedTrack(*music))) {
      continue;
    }
    const auto persistable = std::dynamic_pointer_cast<const IPersistable>(entry);
    const std::shared_ptr<ISong> song = SongOf(entry);
    if (!persistable || !song) {
      continue;
    }
    song->DetachFromList(persistable, ShouldDelete::Delete);
    deleted.push_back(entry);
  }
  // The clear is needed because a moved-from vector has no guaranteed content. The references are
  // released at the end of the function, when the selection is already empty.
  Entries emptied = std::move(selection);
  selection.clear();
}

ISelectList::ObjectPair GetLastAndFirst(const Entries& selection) {
  const Entry* latest = nullptr;
  const Entry* earliest = nullptr;
  Tick latestTick = 0;
  Tick earliestTick = 0;
  for (const Entry& entry : selection) {
    const IMusicObjectBase* music = TimedMusic(entry);
    if (music == nullptr) {
      continue;
    }
    const Tick tick = music->GetTick();
    // With ticks 480, 0, 480, 0, ">=" makes the third entry the latest and "<" keeps the second as
    // the earliest. A single timed object is both.
    if (latest == nullptr || tick >= latestTick) {
      latest = &entry;
      latestTick = tick;
    }
    if (earliest == nullptr || tick < earliestTick) {
      earliest = &entry;
      earliestTick = tick;
    }
  }
  if (latest == nullptr) {
    return {};
  }
  return {MusicFace(*latest), MusicFace(*earliest)};
}

EditSelectedValues GetEditSelectedArgs(const Entries& selection) {
  EditSelectedValues values;
  for (const Entry& entry : selection) {
    if (entry) {
      entry->GatherEditValues(values);
    }
  }
  return values;
}

// The larger tick comes first: objects at 240 and 960 give (960, 240).
std::pair<Tick, Tick> GetTickRange(const Entries& selection) {
  const auto [latest, earliest] = GetLastAndFirst(selection);
  if (!latest) {
    return {0, 0};
  }
  return {latest->GetTick(), earliest->GetTick()};
}

std::shared_ptr<IMusicObjectBase> GetFirst(const Entries& selection) { return GetLastAndFirst(selection).second; }

std::shared_ptr<IMusicObjectBase> GetFirstOnStave(const Entries& selection) {
  const Entry* earliest = nullptr;
  Tick earliestTick = 0;
  for (const Entry& entry : selection) {
    const auto* music = dynamic_cast<const IMusicObjectBase*>(entry.get());
    if (music == nullptr || !music->GetStave()) {
      continue;
    }
    // Tick -1 is not filtered here as in TimedMusic, so an object on a stave at -1 comes before
    // one at 0.
    if (earliest == nullptr || music->GetTick() < earliestTick) {
      earliest = &entry;
      earliestTick = music->GetTick();
    }
  }
  return earliest == nullptr ? nullptr : MusicFace(*earliest);
}

void Remove(Entries& selection, const Entry& object) { Remove(selection, object.get()); }

// The test is plain pointer equality, so a null object removes the null entries.
void Remove(Entries& selection, const ISelectable* object) {
  std::erase_if(selection, [object](const Entry& entry) { return entry.get() == object; });
}

}  // namespace qv::SelectionUtils
