/*
 * Searches a whole object list for notes by tick. The list is walked from beginning to end instead
 * of being looked up by key, since the key is a hash taken at insertion, while the tick is read
 * from each note itself. Both searches narrow entries to notes first and apply the stave and track
 * filter after that.
 */
#include "qvcleancore/song/notefinders.h"

#include <iterator>
#include <map>

#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/itrack.h"
#include "qvcleancore/song/objectcounts.h"

namespace qv {
namespace {

std::shared_ptr<MusicObjectBase> AsNote(const ObjectList::value_type& entry) {
  auto object = std::dynamic_pointer_cast<MusicObjectBase>(entry.second);
  return object && object->GetObjectType() == ObjectType::Note ? object : nullptr;
}

}  // namespace

std::optional<Tick> FindAdjacentNoteTick(const ObjectList& list, Tick from, const ITrack* track, const IStave* stave,
                                         bool after, bool skipTiedContinuations) {
  // Tick -> whether a note starts there (not only continues a tie).
  std::map<Tick, bool> starts;
  for (const auto& entry : list) {
    const auto note = AsNote(entry);
    if (!note) {
      continue;
    }
    if (!PassesStaveAndTrackFilter(*note, stave, track)) {
      continue;
    }
    // try_emplace leaves an existing entry alone, so a continuation never cancels a start already
    // recorded at its tick; the assignment below does overwrite an earlier false. The result is
    // therefore the same in whichever order the notes of a chord come.
    if (skipTiedContinuations && note->GetTieLeft()) {
      starts.try_emplace(note->GetTick(), false);
    } else {
      starts[note->GetTick()] = true;
    }
  }
  if (after) {
    for (auto it = starts.upper_bound(from); it != starts.end(); ++it) {
      if (it->second) {
        return it->first;
      }
    }
    return std::nullopt;
  }
  // The reversed lower_bound begins at the last tick below `from`: with ticks 0, 480 and 960 and
  // `from` 480, it yields 0, while upper_bound above yields 960.
  for (auto it = std::make_reverse_iterator(starts.lower_bound(from)); it != starts.rend(); ++it) {
    if (it->second) {
      return it->first;
    }
  }
  return std::nullopt;
}

std::shared_ptr<MusicObjectBase> FindNoteAtTick(const ObjectList& list, Tick tick, const IStave* stave) {
  for (const auto& entry : list) {
    auto note = AsNote(entry);
    if (note && note->GetTick() == tick && PassesStaveAndTrackFilter(*note, stave, nullptr)) {
      return note;
    }
  }
  return nullptr;
}

}  // namespace qv
