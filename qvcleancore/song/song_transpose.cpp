// The song's transposition of the selection and the remapping of patches
// through the record patch table.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/song_edit_helpers.h"

namespace qv {
void Song::Transpose(const DeltaKeySig& interval, bool transposeKeySigs, TransposeType type,
                     const std::string& name) {
  if (interval.semitones == 0 || !m_selectList) {
    return;
  }
  StartNewOperation(name, 1);
  const ISelectList::Entries selected = m_selectList->GetObjects();
  for (const ISelectList::Entry& entry : selected) {
    const auto music = songedit::Changeable<MusicObjectBase>(entry);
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
    const auto keyAt = [this, stave](Tick tick) {
      if (const auto* concrete = dynamic_cast<const Stave*>(stave.get()); concrete != nullptr) {
        if (const std::shared_ptr<KeySig> keySig = bl::KeySigUtils::KeySigForTick(m_keySigList, tick, concrete)) {
          return keySig->GetKeySigDetails();
        }
      }
      return KeySigDetails(KeySigType::CMajor, KeySigMode::Major);
    };
    const SpelledPitch pitch = TransposeUtils::TransposeNotePitch(
        interval, transposeKeySigs, type, music->GetTick(), music->GetPitch(), music->GetAccidental().accidental, keyAt);
    music->SetPitchAndAccidental(pitch.step, pitch.accidental);
  }
  if (transposeKeySigs) {
    for (const ISelectList::Entry& entry : selected) {
      if (const auto keySig = songedit::Changeable<KeySig>(entry)) {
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
