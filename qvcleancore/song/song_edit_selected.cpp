// The song's side of the edit-selected dialog: the question asked before
// joined notes change stave or track, and applying the edited record to every
// selected object.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/notes/basenoteimpl.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/song_edit_helpers.h"

namespace qv {
namespace {

bool IsRelative(std::string_view text) { return !text.empty() && (text.front() == '+' || text.front() == '-'); }

bool IsConnector(ObjectType type) {
  return type == ObjectType::Tie || type == ObjectType::Slur || type == ObjectType::Beam ||
         type == ObjectType::Triplet;
}

// The semitones of a relative pitch text for key signatures: an optional
// "+", then an optional "-" (not looked for in a lone "+"), then the decimal
// digits up to the first other character. 0 when no digit follows or the
// number does not fit in 32 bits.
int RelativeSemitones(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && text[at] == '+') {
    ++at;
  }
  bool negative = false;
  if (text != "+" && at < text.size() && text[at] == '-') {
    negative = true;
    ++at;
  }
  std::int64_t value = 0;
  bool anyDigit = false;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    anyDigit = true;
    value = value * 10 + (text[at] - '0');
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
      return 0;
    }
  }
  if (!anyDigit) {
    return 0;
  }
  value = negative ? -value : value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<int>(value);
}

}  // namespace

namespace songedit {

bool MovedByEditSelectedPosition(const MusicObjectBase& object) {
  const ObjectType type = object.GetObjectType();
  return !IsConnector(type) && type != ObjectType::Invalid && type != ObjectType::Track && object.GetTick() >= 0;
}

}  // namespace songedit

std::string Song::GetDetachQuestion(const dlg::EditSelectedArgs& args) const {
  if (!m_selectList || (!args.staveHasChanged && !args.trackHasChanged)) {
    return {};
  }
  bool joinedToUnselected = false;
  for (const ISelectList::Entry& entry : m_selectList->GetObjects()) {
    if (!entry || entry->GetClassId() != Note::kClassId) {
      continue;
    }
    if (const auto note = songedit::Changeable<BaseNoteImpl>(entry); note && !note->CheckIfAllNotesSelected(false)) {
      joinedToUnselected = true;
      break;
    }
  }
  if (!joinedToUnselected) {
    return {};
  }
  std::string word = "tracks";
  if (args.staveHasChanged && args.trackHasChanged) {
    word = "staves or tracks";
  } else if (args.staveHasChanged) {
    word = "staves";
  }
  return "Some notes have attachments. Do you wish to remove the notes from the attachments so that they can be "
         "changed to different " +
         word + "?";
}

void Song::EditSelected(const dlg::EditSelectedArgs& args, bool allowDoubleDotted, const std::string& name) {
  if (!m_selectList) {
    return;
  }
  StartNewOperation(name, 1);
  EditSelected_(args, allowDoubleDotted);
}

void Song::EditSelected_(const dlg::EditSelectedArgs& args, bool allowDoubleDotted) {
  if (!m_selectList) {
    return;
  }
  const ISelectList::Entries selected = m_selectList->GetObjects();
  for (const ISelectList::Entry& entry : selected) {
    // Connectors follow their notes; they are never edited this way.
    if (const auto music = songedit::Changeable<MusicObjectBase>(entry); music && !IsConnector(music->GetObjectType())) {
      music->EditSelected(args, allowDoubleDotted ? 1 : 0);
    }
  }

  const bool relative = IsRelative(args.octave) || IsRelative(args.pitch);
  const bool pitchPass = relative || (args.octave != dlg::kMultiple && args.pitch != dlg::kMultiple);
  if (pitchPass) {
    for (const ISelectList::Entry& entry : selected) {
      if (const auto note = songedit::Changeable<Note>(entry)) {
        note->UpdatePitchFrom(args);
      }
    }
    for (const ISelectList::Entry& entry : selected) {
      const auto keySig = songedit::Changeable<KeySig>(entry);
      if (!keySig) {
        continue;
      }
      keySig->BuildUndoObject();
      // An absolute pitch or octave leaves key signatures alone, and so
      // does a relative octave alone (its pitch text reads as 0).
      if (relative) {
        keySig->Transpose(RelativeSemitones(args.pitch));
      }
    }
  }
  SplitAttachments();
}

}  // namespace qv
