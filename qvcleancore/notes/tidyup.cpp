#include "qvcleancore/notes/tidyup.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "common/log.h"
#include "qvcleancore/connectors/beam.h"

namespace qv::TidyUp {
namespace {

// The beams of the list, in list order, taken before anything changes.
std::vector<std::shared_ptr<Beam>> BeamsOf(const ObjectList& list) {
  std::vector<std::shared_ptr<Beam>> beams;
  for (const auto& [key, object] : list) {
    if (object && object->GetObjectType() == ObjectType::Beam) {
      if (auto beam = std::dynamic_pointer_cast<Beam>(object)) {
        beams.push_back(std::move(beam));
      }
    }
  }
  return beams;
}

// Takes every entry whose object has one of the ids out of the list, in one
// walk: a list of thousands of empty beams is not walked once for each.
void EraseIds(ObjectList& list, const std::unordered_set<std::uint64_t>& ids) {
  if (ids.empty()) {
    return;
  }
  for (auto entry = list.begin(); entry != list.end();) {
    if (entry->second && ids.contains(entry->second->GetId())) {
      entry = list.erase(entry);
    } else {
      ++entry;
    }
  }
}

// Whether every note the beam still holds stands on this stave and track
// (both present). Then aligning the beam changes the beam alone, and its
// notes need not be locked, copied and visited.
bool NotesStandOn(const Beam& beam, const std::shared_ptr<IStave>& stave, const std::shared_ptr<ITrack>& track) {
  if (!stave || !track) {
    return false;
  }
  for (const auto& entry : beam.GetNotes()) {
    if (const std::shared_ptr<ITieable> note = entry.lock();
        note && (note->GetStave() != stave || note->GetTrack() != track)) {
      return false;
    }
  }
  return true;
}

void AlignBeams(const std::vector<std::shared_ptr<Beam>>& beams) {
  for (const auto& beam : beams) {
    const BeamNoteList& notes = beam->GetNotes();
    if (notes.empty()) {
      continue;
    }
    const std::shared_ptr<ITieable> first = notes.front().lock();
    if (!first) {
      continue;
    }
    const std::shared_ptr<IStave> stave = first->GetStave();
    const std::shared_ptr<ITrack> track = first->GetTrack();
    if (NotesStandOn(*beam, stave, track)) {
      // What the beam's own setters do (the base setters check the track),
      // less the visit of notes that would each find nothing to change.
      beam->MusicObjectBase::SetStave(stave);
      beam->MusicObjectBase::SetTrack(track);
      continue;
    }
    beam->SetStave(stave);
    beam->SetTrack(track);
  }
}

int RemoveEmptyBeams(ObjectList& list, const std::vector<std::shared_ptr<Beam>>& beams) {
  int count = 0;
  std::unordered_set<std::uint64_t> removed;
  for (const auto& beam : beams) {
    const BeamNoteList& notes = beam->GetNotes();
    if (notes.size() >= 2) {
      continue;
    }
    if (notes.size() == 1) {
      QV_LOG_ERROR("beam id {} attached to only one note pitch left {} right {} beat {}", beam->GetId(),
                   beam->GetLeftPitch(), beam->GetRightPitch(), beam->GetTick());
      // The beam leaves the list; its note must not keep pointing at it.
      // Like the removal itself, the unlinking is no step of any undo, and
      // it holds on a track that the document keeps locked.
      if (const std::shared_ptr<ITieable> note = notes.front().lock(); note && note->GetBeam() == beam) {
        if (auto* music = dynamic_cast<MusicObjectBase*>(note.get()); music != nullptr) {
          music->DropLinksTo(beam.get());
        }
      }
    } else {
      QV_LOG_ERROR("beam id {} has no attachments pitch left {} right {} beat {}", beam->GetId(),
                   beam->GetLeftPitch(), beam->GetRightPitch(), beam->GetTick());
    }
    removed.insert(beam->GetId());
    ++count;
  }
  EraseIds(list, removed);
  return count;
}

}  // namespace

void AlignBeamsWithFirstNote(ObjectList& list) { AlignBeams(BeamsOf(list)); }

int RemoveEmptyBeamsMutable(ObjectList& list) { return RemoveEmptyBeams(list, BeamsOf(list)); }

int AlignBeamsAndRemoveEmpty(ObjectList& list) {
  // Aligning neither adds nor removes an entry: one walk finds the beams of both.
  const std::vector<std::shared_ptr<Beam>> beams = BeamsOf(list);
  AlignBeams(beams);
  return RemoveEmptyBeams(list, beams);
}

}  // namespace qv::TidyUp
