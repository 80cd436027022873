#pragma once

// Small helpers that the song's editing files share: the song's own,
// changeable object behind a selection entry, the score object behind a
// selected object, which selected objects Edit Selected's position moves,
// and an empty object list for readers given none.

#include <memory>

#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/object_list.h"

namespace qv::songedit {

// The selection holds const views of the song's objects; the song's editing
// operations change those very objects.
template <typename T>
std::shared_ptr<T> Changeable(const ISelectList::Entry& entry) {
  return std::dynamic_pointer_cast<T>(std::const_pointer_cast<ISelectable>(entry));
}

// Through the cast kept per class: a walk over a whole selection pays for
// one full cast per class, not one per object.
inline std::shared_ptr<MusicObjectBase> AsScoreObject(const std::shared_ptr<const ISelectable>& object) {
  const MusicObjectBase* music = AsMusicObject(object.get());
  return music != nullptr ? std::shared_ptr<MusicObjectBase>(object, const_cast<MusicObjectBase*>(music)) : nullptr;
}

// Whether Edit Selected's position moves the selected object: connectors
// follow their notes, and an object before the song's start stays put.
bool MovedByEditSelectedPosition(const MusicObjectBase& object);

inline const ObjectList& EmptyObjectList() {
  static const ObjectList empty;
  return empty;
}

}  // namespace qv::songedit
