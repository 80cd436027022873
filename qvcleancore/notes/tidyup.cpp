#include "qvcleancore/notes/tidyup.h"

#include <cstdint>
#include <memory>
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

void EraseId(ObjectList& list, std::uint64_t id) {
  for (auto entry = list.begin(); entry != list.end();) {
    if (entry->second && entry->second->GetId() == id) {
      entry = list.erase(entry);
    } else {
      ++entry;
    }
  }
}

}  // namespace

void AlignBeamsWithFirstNote(ObjectList& list) {
  for (const auto& beam : BeamsOf(list)) {
    const BeamNoteList& notes = beam->GetNotes();
    if (notes.empty()) {
      continue;
    }
    const std::shared_ptr<ITieable> first = notes.front().lock();
    if (!first) {
      continue;
    }
    beam->SetStave(first->GetStave());
    beam->SetTrack(first->GetTrack());
  }
}

int RemoveEmptyBeamsMutable(ObjectList& list) {
  int count = 0;
  for (const auto& beam : BeamsOf(list)) {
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
    EraseId(list, beam->GetId());
    ++count;
  }
  return count;
}

}  // namespace qv::TidyUp
