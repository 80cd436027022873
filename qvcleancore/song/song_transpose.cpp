// The song's transposition of the selection and the remapping of patches
// through the record patch table.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/dlg/delayed_progress.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/song_edit_helpers.h"

namespace qv {

namespace song_transpose {

using StaveKeySigs = std::unordered_map<const IStave*, std::vector<std::shared_ptr<KeySig>>>;

// Each stave's key signatures in list order (the order of their ticks),
// found in one walk: a note's key is then one search of its stave's, not a
// walk of the whole list.
StaveKeySigs KeySigsOfStaves(const ObjectList& list) {
  StaveKeySigs byStave;
  for (const auto& [key, object] : list) {
    if (auto* keySig = dynamic_cast<KeySig*>(object.get())) {
      byStave[keySig->GetStave().get()].push_back(std::shared_ptr<KeySig>(object, keySig));
    }
  }
  return byStave;
}

// The last of the stave's key signatures at or before the tick, as
// bl::KeySigUtils::KeySigForTick finds it; null when there is none.
const KeySig* TransposeKeySigAt(const StaveKeySigs& byStave, const IStave* stave, Tick tick) {
  const auto found = byStave.find(stave);
  if (found == byStave.end()) {
    return nullptr;
  }
  const auto& keySigs = found->second;
  const auto after = std::upper_bound(keySigs.begin(), keySigs.end(), tick,
                                      [](Tick wanted, const std::shared_ptr<KeySig>& keySig) {
                                        return wanted < keySig->GetTick();
                                      });
  return after == keySigs.begin() ? nullptr : (after - 1)->get();
}

}  // namespace song_transpose

void Song::Transpose(const DeltaKeySig& interval, bool transposeKeySigs, TransposeType type,
                     const std::string& name) {
  if (interval.semitones == 0 || !m_selectList) {
    return;
  }
  StartNewOperation(name, 1);
  const ISelectList::Entries selected = m_selectList->GetObjects();
  // The key signatures do not change until every note has moved.
  const song_transpose::StaveKeySigs keySigs = song_transpose::KeySigsOfStaves(m_keySigList);
  dlg::DelayedProgress progress(m_context);
  for (const ISelectList::Entry& entry : selected) {
    progress.Step();
    const auto music = songedit::AsScoreObject(entry);
    if (!music) {
      continue;
    }
    if (const std::shared_ptr<ITrack> track = music->GetTrack(); track && !track->IsEditable()) {
      continue;
    }
    const std::shared_ptr<IStave> stave = music->GetStave();
    if (!stave) {
      continue;
    }
    music->BuildUndoObject();
    // The key in force on the object's own stave; C major where none is.
    const auto keyAt = [&keySigs, stave](Tick tick) {
      // The search first: it is dearer to ask each note's stave its class.
      if (const KeySig* keySig = song_transpose::TransposeKeySigAt(keySigs, stave.get(), tick);
          keySig != nullptr && dynamic_cast<const Stave*>(stave.get()) != nullptr) {
        return keySig->GetKeySigDetails();
      }
      return KeySigDetails(KeySigType::CMajor, KeySigMode::Major);
    };
    const SpelledPitch pitch = TransposeUtils::TransposeNotePitch(
        interval, transposeKeySigs, type, music->GetTick(), music->GetPitch(), music->GetAccidental().accidental, keyAt);
    music->SetPitchAndAccidental(pitch.step, pitch.accidental);
  }
  if (transposeKeySigs) {
    for (const ISelectList::Entry& entry : selected) {
      if (const auto keySig = MusicObjectCast<KeySig>(std::const_pointer_cast<ISelectable>(entry))) {
        keySig->BuildUndoObject();
        keySig->Transpose(interval, true);
      }
    }
  }
  SplitAttachments();
}

void Song::RemapPatches(const std::string& name) {
  StartNewOperation(name, 1);
  if (m_context == nullptr) {
    return;
  }
  const IQVContext::RecordPatchList table = m_context->GetRecordPatchList();
  for (const std::shared_ptr<Track>& track : m_tracks) {
    track->ApplyPatchMap(table);
  }
  for (const auto& [key, object] : m_noteList) {
    const auto note = std::dynamic_pointer_cast<Note>(object);
    if (!note) {
      continue;
    }
    // Notes that play the track's patch (and any number past the table) keep
    // their patch.
    const std::size_t patch = note->GetPatch();
    if (patch < table.size()) {
      note->SetPatch(static_cast<std::uint16_t>(static_cast<std::uint32_t>(table[patch]) & 0xFFFFu));
    }
  }
}

}  // namespace qv
