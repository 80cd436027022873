/*
 * Gathers the score objects of a song that stand on a given track or stave, and tells which
 * objects rule the whole song. Both collectors pass a predicate to CollectObjects, which walks the
 * song's lists in a fixed order and copies the matches into a vector. A new list of score objects
 * has to be added there to reach both.
 */
#include "qvcleancore/song/objects_on.h"

#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/itrack.h"

namespace qv {

namespace objects_on_detail {

template <typename Stands>
ScoreObjects CollectObjects(const ISong& song, Stands stands) {
  ScoreObjects found;
  const auto take = [&found, &stands](const std::shared_ptr<IPersistable>& entry) {
    const MusicObjectBase* music = AsMusicObject(entry.get());
    if (music != nullptr && stands(*music)) {
      // Shares ownership with the list entry while pointing at its MusicObjectBase part, so the
      // result keeps the object alive after the song drops it.
      found.emplace_back(entry, const_cast<MusicObjectBase*>(music));
    }
  };
  for (const ObjectList* list :
       {&song.GetNoteList(), &song.GetExtrasList(), &song.GetKeySigList(), &song.GetGlobalsList()}) {
    for (const auto& [key, entry] : *list) {
      take(entry);
    }
  }
  // The texts hold plain entries without keys, hence the separate loop.
  for (const std::shared_ptr<IPersistable>& entry : song.GetTextList()) {
    take(entry);
  }
  return found;
}

}  // namespace objects_on_detail

ScoreObjects ObjectsOnTrack(const ISong& song, const ITrack& track) {
  return objects_on_detail::CollectObjects(
      song, [&track](const MusicObjectBase& music) { return music.GetTrack().get() == &track; });
}

ScoreObjects ObjectsOnStave(const ISong& song, const IStave& stave) {
  return objects_on_detail::CollectObjects(
      song, [&stave](const MusicObjectBase& music) { return music.GetStave().get() == &stave; });
}

bool IsSongWideMark(const MusicObjectBase& object) {
  return object.GetListType() == ListType::GlobalsList && dynamic_cast<const CustomSpace*>(&object) == nullptr;
}

}  // namespace qv
