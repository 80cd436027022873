#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/log.h"
#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/autolayout/fetch_ahead.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/tieoperations.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/song_edit_helpers.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"

namespace qv {

namespace {

// The note a chain continues with: the far end of the head's right tie, when
// that is a note that starts exactly where the head stops sounding, at the
// head's pitch, and both may change.
std::shared_ptr<Note> NoteJoinableAfter(const Note& head) {
  const auto tie = std::dynamic_pointer_cast<TieImpl>(head.GetTieRight());
  if (!tie) {
    return nullptr;
  }
  auto next = std::dynamic_pointer_cast<Note>(tie->GetTieTo());
  if (!next || next.get() == &head) {
    return nullptr;
  }
  const std::int64_t headEnd = std::int64_t{head.GetPlayTick()} + head.GetPlayDuration();
  if (headEnd != next->GetPlayTick() || next->GetPitch() != head.GetPitch()) {
    return nullptr;
  }
  if (!TieOperations::OnEditableTrack(head) || !TieOperations::OnEditableTrack(*next)) {
    return nullptr;
  }
  return next;
}

// The song and its selection; no selection when the song has gone (logged).
std::pair<std::shared_ptr<ISong>, ISelectList*> SongAndSelectionOf(const std::weak_ptr<ISong>& weak) {
  std::shared_ptr<ISong> song = weak.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return {};
  }
  ISelectList* selection = song->GetSelectList();
  return {std::move(song), selection};
}

Tick ClampedTickSum(Tick tick, std::int64_t add) {
  return static_cast<Tick>(std::clamp<std::int64_t>(std::int64_t{tick} + add, std::numeric_limits<Tick>::min(),
                                                    std::numeric_limits<Tick>::max()));
}

}  // namespace

void AutoLayout::CollapseConsecutiveNotes(std::int32_t allowDoubleDotted) {
  const auto [song, selection] = SongAndSelectionOf(m_song);
  if (selection == nullptr) {
    return;
  }
  // A note joins the next one only through its right tie. Most selections
  // hold no such note (a file just read has no ties), and a look at each
  // object says so without copying the selection or casting its objects.
  const ISelectList::Entries& current = selection->GetObjects();
  bool anyTied = false;
  for (std::size_t at = 0; at < current.size() && !anyTied; ++at) {
    autolayout::FetchAheadOf(current, at);
    const MusicObjectBase* music = AsMusicObject(current[at].get());
    anyTied = music != nullptr && music->GetTieRight() != nullptr;
  }
  if (!anyTied) {
    return;
  }
  std::vector<std::shared_ptr<Note>> absorbed;
  std::unordered_set<const Note*> absorbedSet;
  // The selection is copied: removing the absorbed notes below changes it.
  const ISelectList::Entries selected = selection->GetObjects();
  for (const ISelectList::Entry& entry : selected) {
    const std::shared_ptr<Note> head = songedit::Changeable<Note>(entry);
    if (!head || absorbedSet.count(head.get()) != 0) {
      continue;
    }
    while (const std::shared_ptr<Note> next = NoteJoinableAfter(*head)) {
      // A tie chain that leads back to a note already taken ends here.
      if (!absorbedSet.insert(next.get()).second) {
        break;
      }
      absorbed.push_back(next);
      const auto joiningTie = std::dynamic_pointer_cast<TieImpl>(head->GetTieRight());
      head->SetDuration(ClampedTickSum(head->GetPlayDuration(), next->GetPlayDuration()), allowDoubleDotted);
      if (const auto onward = std::dynamic_pointer_cast<TieImpl>(next->GetTieRight())) {
        head->SetTieRight(onward);
        onward->SetTieFrom(head);
        // The absorbed note lets go of the tie the head now starts, so that
        // its removal takes only the tie that led to it.
        next->SetTieRight(nullptr);
      } else {
        head->SetTieRight(nullptr);
      }
      // The tie that joined them no longer starts at the head: removing the
      // absorbed note must not clear the head's new right tie through it.
      joiningTie->SetTieFrom(nullptr);
    }
  }
  m_stats.notesJoined += static_cast<std::int32_t>(absorbed.size());
  if (absorbed.empty()) {
    return;
  }
  // Deleting a selected note also takes it out of the selection.
  for (const std::shared_ptr<Note>& note : absorbed) {
    song->DetachFromList(note, ShouldDelete::Delete);
  }
}

void AutoLayout::SplitOverlaps() {
  const auto [song, selection] = SongAndSelectionOf(m_song);
  if (selection == nullptr) {
    return;
  }
  // The walk is made before anything is split: the pieces are not selected,
  // and each pair keeps the list's order (by tick, then pitch).
  const std::shared_ptr<const NoteGroups> groups = SelectedNotesByStaveAndTrack(*song, "SplitOverlaps", &m_splitWalk);
  for (std::size_t g = 0; g < groups->size(); ++g) {
    const std::vector<std::shared_ptr<Note>>& notes = (*groups)[g];
    m_splitPieces = m_splitWalk.valid ? &m_splitWalk.pieces[g] : nullptr;
    std::vector<std::shared_ptr<Note>> group;
    const Note* previous = nullptr;
    for (std::size_t at = 0; at < notes.size(); ++at) {
      autolayout::FetchAheadOf(notes, at);
      const std::shared_ptr<Note>& note = notes[at];
      if (previous != nullptr && note->GetTick() > previous->GetTick()) {
        SplitPendingNotes(group, note->GetTick());
      }
      group.push_back(note);
      previous = note.get();
    }
    SplitPendingNotes(group, 0);
  }
  m_splitPieces = nullptr;
}

void AutoLayout::SplitPendingNotes(std::vector<std::shared_ptr<Note>>& group, Tick nextOnset) {
  bool lastPass = false;
  std::vector<std::shared_ptr<Note>> work;
  do {
    work.clear();
    work.swap(group);
    Tick shortest = std::numeric_limits<Tick>::max();
    for (const std::shared_ptr<Note>& note : work) {
      shortest = std::min(shortest, note->GetDuration());
    }
    for (const std::shared_ptr<Note>& note : work) {
      Tick cut = ClampedTickSum(note->GetTick(), shortest);
      if (cut >= nextOnset) {
        cut = nextOnset;
        lastPass = true;
      }
      if (std::shared_ptr<Note> piece = note->SplitAtBeat(cut, m_allowDoubleDotted, m_recordedIds)) {
        ++m_stats.notesSplit;
        // The split recorded the piece's id and then its tie's.
        NoteFiled(piece);
        NoteFiled(piece->GetTieLeft());
        if (m_splitPieces != nullptr) {
          // Listed under the key it has now.
          m_splitPieces->emplace_back(piece->hashValue(), piece);
        }
        group.push_back(std::move(piece));
      }
    }
  } while (!group.empty() && !lastPass);
}

}  // namespace qv
