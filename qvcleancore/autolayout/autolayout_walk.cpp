// The walks of the note list that the steps share.

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/log.h"
#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/autolayout/fetch_ahead.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"

namespace qv {

// Groups the selected notes by stave and track, in list order within each group, and shares the
// result so that a later step can often do without its own pass over the note list.
// SelectedNotesByStaveAndTrack first tries the kept walk, then a merge of the recorded split walk
// with its pieces, and walks the list only when both fail. The merge depends on order: a walk
// given a record fills it, pieces are added to it, a selection rebuild marks it appended, and the
// next call uses it up. A kept walk and its clef notes hold only while the list's generation and
// the number of selected objects stay as stored.
std::shared_ptr<ISong> AutoLayout::LockSongForStep() const {
  std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
  }
  return song;
}

namespace {

// The addresses are only compared, never followed, so they own nothing. Order counts too: the same
// staves in another order compare as different.
std::vector<const void*> AddressesOf(const auto& objects) {
  std::vector<const void*> addresses;
  addresses.reserve(objects.size());
  for (const auto& object : objects) {
    addresses.push_back(object.get());
  }
  return addresses;
}

}  // namespace

// The groups are shared and const, so a caller cannot alter what a later step may be handed. When
// a kept or merged walk answers, the split record passed in stays unfilled.
std::shared_ptr<const AutoLayout::NoteGroups> AutoLayout::SelectedNotesByStaveAndTrack(ISong& song,
                                                                                       const char* listName,
                                                                                       SplitWalk* split) {
  const ISelectList* selection = song.GetSelectList();
  const std::uint64_t generation = song.GetNoteList().GetGeneration();
  const std::size_t selected = selection != nullptr ? selection->size() : 0;
  if (std::shared_ptr<const NoteGroups> kept = KeptWalk(song)) {
    return kept;
  }
  m_keptWalk.reset();
  m_keptClefNotes.reset();
  if (m_keepWalks) {
    if (std::shared_ptr<const NoteGroups> made = WalkAfterSplit(song)) {
      return made;
    }
  }
  m_splitWalk = SplitWalk{};
  // One pass over the note list fills a bucket per stave and track; the
  // buckets come out in the song's stave order, then track order.
  std::unordered_map<const IStave*, std::size_t> staveIndex;
  for (const std::shared_ptr<Stave>& stave : song.GetStaves()) {
    // The size is taken before the insertion, so indexes run 0, 1, 2 without gaps. A stave listed
    // twice keeps its first index and uses up no other.
    staveIndex.try_emplace(stave.get(), staveIndex.size());
  }
  // A walk to be kept for the clef step gathers what that step reads on its
  // way, so that the step need not walk the list again: every note of each
  // stave, selected or not, by the stave's place in the song (which is its
  // index here when no stave is listed twice).
  std::shared_ptr<ClefNotes> clefNotes;
  if ((m_keepWalks || split != nullptr) && m_options != nullptr && m_options->autoClef && selection != nullptr &&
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
    // Without a selection, staves or tracks the result is an empty set of groups, never null, and
    // nothing is kept for later.
    return std::make_shared<const NoteGroups>();
  }
  std::vector<std::vector<std::uint64_t>> keys(split != nullptr ? buckets.size() : 0);
  // A walk that had entries to refuse is not handed out again: each step
  // logs the refusals under its own name.
  bool refused = false;
  autolayout::ListFetcher fetcher(song.GetNoteList());
  for (const ObjectList::value_type& entry : song.GetNoteList()) {
    fetcher.Next();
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
    // Counted before the checks on selection and track, so a note whose track is not in the song
    // still counts for its stave.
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
    // With 2 tracks, stave 2 and track 1 give bucket 2 * 2 + 1 = 5, so all tracks of one stave lie
    // side by side.
    const std::size_t bucket = stave->second * trackIndex.size() + track->second;
    buckets[bucket].push_back(std::move(note));
    if (split != nullptr) {
      // Keys run parallel to the notes of the bucket; the merge after the split needs them to put
      // pieces in their place.
      keys[bucket].push_back(entry.first);
    }
  }
  if (split != nullptr && !refused && selection->GetObjects().size() == m_rebuilt.selection.size() &&
      m_rebuilt.valid) {
    // Kept only for a selection the last rebuild made: the rebuild after the
    // split then appends the pieces to it.
    bool rebuilt = true;
    const ISelectList::Entries& objects = selection->GetObjects();
    for (std::size_t i = 0; rebuilt && i < objects.size(); ++i) {
      rebuilt = objects[i].get() == m_rebuilt.selection[i];
    }
    if (rebuilt) {
      SplitWalk& record = *split;
      record.valid = true;
      for (std::size_t i = 0; i < buckets.size(); ++i) {
        // Must run before the empty buckets are erased: the stave comes from the full bucket
        // number. Skipping empty buckets here keeps keys and staves in line with the groups left
        // after the erasure.
        if (!buckets[i].empty()) {
          record.keys.push_back(std::move(keys[i]));
          record.staveOfGroup.push_back(i / trackIndex.size());
        }
      }
      record.clefNotes = clefNotes;
      record.staves = AddressesOf(song.GetStaves());
      record.tracks = AddressesOf(song.GetTracks());
      record.noteInsertions = song.GetNoteList().GetInsertions();
      record.noteErasures = song.GetNoteList().GetErasures();
    }
  }
  std::erase_if(buckets, [](const auto& bucket) { return bucket.empty(); });
  if (split != nullptr && split->valid) {
    split->groups = groups;
    split->pieces.resize(groups->size());
  }
  if (m_keepWalks && !refused) {
    m_keptWalk = groups;
    m_keptGeneration = generation;
    m_keptSelected = selected;
    m_keptClefNotes = std::move(clefNotes);
  }
  return groups;
}

std::shared_ptr<const AutoLayout::NoteGroups> AutoLayout::WalkAfterSplit(ISong& song) {
  // Taken out and reset at once, so the record serves a single attempt, whether the merge succeeds
  // or not.
  SplitWalk split = std::move(m_splitWalk);
  m_splitWalk = SplitWalk{};
  const ISelectList* selection = song.GetSelectList();
  if (!split.valid || !split.appended || selection == nullptr || !m_rebuilt.valid ||
      (split.clefNotes == nullptr && m_options != nullptr && m_options->autoClef)) {
    return nullptr;
  }
  // The selection is the one the rebuild after the split made, and the
  // list has gained the pieces and lost nothing.
  const ISelectList::Entries& objects = selection->GetObjects();
  if (objects.size() != m_rebuilt.selection.size()) {
    return nullptr;
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].get() != m_rebuilt.selection[i]) {
      return nullptr;
    }
  }
  std::size_t pieces = 0;
  for (const auto& group : split.pieces) {
    pieces += group.size();
  }
  const ObjectList& list = song.GetNoteList();
  // Every insertion since the walk must be a recorded piece: with 1000 insertions then and 1012
  // now, the groups must hold 12 pieces together. Any other count means the list gained something
  // the record does not know.
  if (list.GetErasures() != split.noteErasures || list.GetInsertions() - split.noteInsertions != pieces ||
      AddressesOf(song.GetStaves()) != split.staves || AddressesOf(song.GetTracks()) != split.tracks) {
    return nullptr;
  }
  auto groups = std::make_shared<NoteGroups>(split.groups->size());
  // Copied because the counts below are changed, while the recorded ones may be shared with other
  // holders.
  std::shared_ptr<ClefNotes> clefNotes =
      split.clefNotes != nullptr ? std::make_shared<ClefNotes>(*split.clefNotes) : nullptr;
  for (std::size_t g = 0; g < groups->size(); ++g) {
    const std::vector<std::shared_ptr<Note>>& before = (*split.groups)[g];
    const std::vector<std::uint64_t>& keys = split.keys[g];
    auto& added = split.pieces[g];
    // The merge needs ascending keys; the stable sort leaves pieces of equal key in the order they
    // were recorded.
    std::stable_sort(added.begin(), added.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::shared_ptr<Note>>& merged = (*groups)[g];
    merged.reserve(before.size() + added.size());
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < before.size() || j < added.size()) {
      // On equal keys the earlier notes go first: notes at 10, 20, 20 and pieces at 20, 30 give
      // 10, 20, 20, then the pieces. Testing for the end of the pieces first keeps the comparison
      // from reading past it.
      if (j == added.size() || (i < before.size() && keys[i] <= added[j].first)) {
        merged.push_back(before[i++]);
      } else {
        merged.push_back(added[j++].second);
      }
    }
    if (clefNotes != nullptr) {
      for (const auto& [key, piece] : added) {
        // Only the pieces are added, as the copied counts already cover the notes of the first
        // walk.
        CountClefNote((*clefNotes)[split.staveOfGroup[g]], *piece, true);
      }
    }
  }
  m_keptWalk = groups;
  // The generation is read now, with the pieces in the list, so the merged walk matches the list
  // as it stands.
  m_keptGeneration = list.GetGeneration();
  m_keptSelected = objects.size();
  m_keptClefNotes = std::move(clefNotes);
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
  // Clef notes are good only as long as the walk they were gathered with. They are indexed by
  // stave, so their number must also equal the song's staves.
  if (!KeptWalk(song) || !m_keptClefNotes || m_keptClefNotes->size() != song.GetStaves().size()) {
    return nullptr;
  }
  return m_keptClefNotes;
}

}  // namespace qv
