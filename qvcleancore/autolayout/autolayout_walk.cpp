// The walks of the note list that the steps share.

#include <memory>
#include <unordered_map>
#include <vector>

#include "common/log.h"
#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"

namespace qv {

std::shared_ptr<ISong> AutoLayout::LockSongForStep() const {
  std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
  }
  return song;
}

std::shared_ptr<const AutoLayout::NoteGroups> AutoLayout::SelectedNotesByStaveAndTrack(ISong& song,
                                                                                       const char* listName) {
  const ISelectList* selection = song.GetSelectList();
  const std::uint64_t generation = song.GetNoteList().GetGeneration();
  const std::size_t selected = selection != nullptr ? selection->size() : 0;
  if (std::shared_ptr<const NoteGroups> kept = KeptWalk(song)) {
    return kept;
  }
  m_keptWalk.reset();
  m_keptClefNotes.reset();
  // One pass over the note list fills a bucket per stave and track; the
  // buckets come out in the song's stave order, then track order.
  std::unordered_map<const IStave*, std::size_t> staveIndex;
  for (const std::shared_ptr<Stave>& stave : song.GetStaves()) {
    staveIndex.try_emplace(stave.get(), staveIndex.size());
  }
  // A walk to be kept for the clef step gathers what that step reads on its
  // way, so that the step need not walk the list again: every note of each
  // stave, selected or not, by the stave's place in the song (which is its
  // index here when no stave is listed twice).
  std::shared_ptr<ClefNotes> clefNotes;
  if (m_keepWalks && m_options != nullptr && m_options->autoClef && selection != nullptr &&
      staveIndex.size() == song.GetStaves().size()) {
    clefNotes = std::make_shared<ClefNotes>(staveIndex.size());
  }
  std::unordered_map<const ITrack*, std::size_t> trackIndex;
  for (const std::shared_ptr<Track>& track : song.GetTracks()) {
    trackIndex.try_emplace(track.get(), trackIndex.size());
  }
  auto groups = std::make_shared<NoteGroups>(staveIndex.size() * trackIndex.size());
  NoteGroups& buckets = *groups;
  if (selection == nullptr || buckets.empty()) {
    return std::make_shared<const NoteGroups>();
  }
  // A walk that had entries to refuse is not handed out again: each step
  // logs the refusals under its own name.
  bool refused = false;
  for (const ObjectList::value_type& entry : song.GetNoteList()) {
    if (SkipUnwalkable(entry, listName)) {
      refused = true;
      continue;
    }
    if (entry.second == nullptr || entry.second->GetClassId() != Note::kClassId) {
      continue;
    }
    std::shared_ptr<Note> note = MusicObjectCast<Note>(entry.second);
    if (note == nullptr) {
      continue;
    }
    const bool isSelected = selection->Contains(note.get());
    if (!isSelected && clefNotes == nullptr) {
      continue;
    }
    const auto stave = staveIndex.find(note->GetStave().get());
    if (clefNotes != nullptr && stave != staveIndex.end()) {
      CountClefNote((*clefNotes)[stave->second], *note, isSelected);
    }
    if (!isSelected) {
      continue;
    }
    const auto track = trackIndex.find(note->GetTrack().get());
    if (stave == staveIndex.end() || track == trackIndex.end()) {
      continue;
    }
    buckets[stave->second * trackIndex.size() + track->second].push_back(std::move(note));
  }
  std::erase_if(buckets, [](const auto& bucket) { return bucket.empty(); });
  if (m_keepWalks && !refused) {
    m_keptWalk = groups;
    m_keptGeneration = generation;
    m_keptSelected = selected;
    m_keptClefNotes = std::move(clefNotes);
  }
  return groups;
}

std::shared_ptr<const AutoLayout::NoteGroups> AutoLayout::KeptWalk(ISong& song) const {
  const ISelectList* selection = song.GetSelectList();
  const std::size_t selected = selection != nullptr ? selection->size() : 0;
  if (!m_keepWalks || !m_keptWalk || m_keptGeneration != song.GetNoteList().GetGeneration() ||
      m_keptSelected != selected) {
    return nullptr;
  }
  return m_keptWalk;
}

std::shared_ptr<const AutoLayout::ClefNotes> AutoLayout::KeptClefNotes(ISong& song) const {
  if (!KeptWalk(song) || !m_keptClefNotes || m_keptClefNotes->size() != song.GetStaves().size()) {
    return nullptr;
  }
  return m_keptClefNotes;
}

}  // namespace qv
