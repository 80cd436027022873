// The note-specific halves of the note edit dialog and of the edit-selected
// dialog, and the snapping of a note to a grid.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <exception>
#include <string>
#include <vector>

#include "common/log.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/notes/note_edit_values.h"
#include "qvcleancore/objects/notelength.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/values/accidental_names.h"
#include "qvcleancore/values/note_duration_names.h"

namespace qv {
namespace {

// Writes the values of the two note dialogs into one note and snaps a note to a grid, going
// through the note's guarded setters instead of its fields. The single-note path applies what its
// record holds, while the selection path skips texts that carry the multiple marker and optionals
// that are empty. Both lock the song first, because leaving a beam may take that beam out of the
// song. Order matters in both: duration and stem come before the beam test, and the grace type is
// stored after it. Quantise works alone, moving the start before it changes the length.
bool IsMultiple(const std::string& text) { return text == dlg::kMultiple; }

int GraceTypeOf(bool grace) { return grace ? 1 : 0; }

// The accidental of the note dialog's choice (None, Sharp, Flat, Natural,
// DoubleSharp, DoubleFlat); None for an index outside the choice.
Accidental AccidentalOfChoice(int index) {
  // The value 0 is how the lookup's miss shows here; it is replaced so that the pitch setter gets
  // a real accidental.
  const Accidental accidental = AccidentalFromIndex(index);
  return accidental == Accidental{0} ? Accidental::None : accidental;
}

int OrientationOf(bool stemDown) {
  return static_cast<int>(stemDown ? Orientation::Down : Orientation::Up);
}

}  // namespace

void Note::SetStemAndBeamOrientation(bool stemDown) {
  const int orientation = OrientationOf(stemDown);
  SetOrientation(orientation);
  // While the note is beamed its stem follows the beam, so the note's own value would not show
  // without this. The beam's other notes turn with it.
  if (const Link beam = GetBeam()) {
    beam->SetOrientation(orientation);
  }
}

void Note::SetDrumHead(bool drum) {
  // A note drawn with a head symbol, or with a head other than the plain and
  // the drum one, keeps its head.
  if (m_headSymbol == 0 && (m_headType == HeadType::Normal || m_headType == HeadType::Drum)) {
    // SetHeadType also clears the head symbol, which is why a note with a symbol must not get this
    // far.
    SetHeadType(drum ? HeadType::Drum : HeadType::Normal);
  }
}

void Note::EditNote_(const NoteEditValues& values, int allowDoubleDots) {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  SetVelocity(static_cast<std::uint16_t>(values.velocity));
  // Throws for a text that is no number; the velocity is stored by then, the later fields are not.
  SetDurationFromText(values.duration, allowDoubleDots);
  // 0xFFFF passes the cast unchanged and equals kTrackPatch, so it needs no case of its own.
  SetPatch(static_cast<std::uint16_t>(values.patch));
  // The spelling decides the pitch: octave, name and accidental are used, and the record's
  // midiPitch is not read here.
  BaseNoteImpl::SetPitch(std::to_string(values.octave), values.noteName,
                         AccidentalOfChoice(values.accidentalIndex));
  SetStemAndBeamOrientation(values.stemDown);
  // Must run before SetGraceType, or the old and new grace types would compare equal. CanBeam
  // already sees the new duration: at a crotchet of 480, a length of 240 may stay in the beam and
  // 480 may not.
  if (GetBeam() && (values.detachBeam || !CanBeam() || GraceTypeOf(values.graceNote) != GetGraceType())) {
    LeaveBeam(song);
  }
  SetAccent(static_cast<int>(AccentFromName(values.accent)));
  SetHeadFlipped(values.headFlipped);
  SetDrumHead(values.drumHead);
  SetGraceType(GraceTypeOf(values.graceNote));
  SetTripletFlag(values.tripletNote ? 1 : 0);
  SetTailHidden(values.hideTail);
  // On a track that refuses changes the text is not even parsed, so a malformed one throws nothing
  // there.
  if (IsTrackEditable()) {
    // A text that cannot be read throws before the list is touched.
    SetAfterTouch(ParseAfterTouchList(values.afterTouch));
  }
  // Comes last so that the connectors see the finished note; a beam left above is no longer linked
  // and gets no notice here.
  NotifyLinkedObjects(this);
}

void Note::EditSelected_(const dlg::EditSelectedValues& values, int allowDoubleDots) {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  if (!IsMultiple(values.velocity)) {
    // The text itself is passed on, so a relative change counts from this note's own value: "+5"
    // turns 60 into 65.
    SetVelocity(values.velocity);
  }
  // An empty length names no length: the dialog leaves it so when it offers
  // none.
  if (!IsMultiple(values.type) && !values.type.empty()) {
    SetDurationFromText(values.type, allowDoubleDots);
  }
  if (!IsMultiple(values.patch)) {
    if (values.patch == dlg::kUsePatchFromLayer) {
      SetPatch(kTrackPatch);
    } else {
      const IQVContext* context = GetContext();
      // Without a context the list is empty, so a patch name ends in the log line below and the
      // patch stays.
      const std::vector<std::string> patches =
          context != nullptr ? context->GetPatchList() : std::vector<std::string>{};
      std::size_t index = 0;
      // The first match wins, so of two patches with the same name the lower index is stored.
      while (index < patches.size() && patches[index] != values.patch) {
        ++index;
      }
      // 0xFFFF is no patch number: it means the track's patch.
      if (index < patches.size() && index < kTrackPatch) {
        SetPatch(static_cast<std::uint16_t>(index));
      } else {
        QV_LOG_ERROR("unable to find patch {} in patch list", values.patch);
      }
    }
  }
  if (values.isStemDown.has_value()) {
    SetStemAndBeamOrientation(*values.isStemDown);
  }
  // Read afresh, as the new duration may already have taken the note out of its beam. A grace
  // value splits the beam unless the beam reports all its notes selected, in which case they
  // change together.
  if (const auto beam = std::dynamic_pointer_cast<Beam>(GetBeam())) {
    if (values.detachBeam || (values.isGraceNote.has_value() && !beam->CheckIfAllNotesSelected())) {
      LeaveBeam(song);
    }
  }
  if (values.isHeadFlipped.has_value()) {
    SetHeadFlipped(*values.isHeadFlipped);
  }
  if (!IsMultiple(values.accent)) {
    SetAccent(static_cast<int>(AccentFromName(values.accent)));
  }
  if (values.isDrumNote.has_value()) {
    SetDrumHead(*values.isDrumNote);
  }
  if (values.isTriplet.has_value()) {
    SetTripletFlag(*values.isTriplet ? 1 : 0);
  }
  if (values.isGraceNote.has_value()) {
    SetGraceType(GraceTypeOf(*values.isGraceNote));
  }
  if (!IsMultiple(values.horizontalOffset)) {
    try {
      const double offset = std::stod(values.horizontalOffset);
      const double factor = GetContext() != nullptr ? GetContext()->GetActiveUnitsToQvUnits() : 1.0;
      // Reverses the division in GatherEditValues: with a factor of 20, a shown 1.50 is stored as
      // 30.
      SetXAdjust(offset * factor);
    } catch (const std::exception&) {
      QV_LOG_ERROR("unable to convert {} to double.", values.horizontalOffset);
    }
  }
  // Each text is converted on its own, so an unreadable start offset does not keep the duration
  // offset from being stored.
  const auto readTick = [](const std::string& text, auto store) {
    if (IsMultiple(text)) {
      return;
    }
    try {
      store(std::stoi(text));
    } catch (const std::exception&) {
      QV_LOG_ERROR("unable to convert {} to Tick.", text);
    }
  };
  readTick(values.playStartOffset, [this](int offset) { SetPlayTickOffset(offset); });
  readTick(values.durationOffset, [this](int offset) { SetPlayDurationTickOffset(offset); });
}

void Note::Quantise(const QuantiseArgs& args) {
  // Length mode 1 snaps to note lengths and needs no grid; the others stop here before an undo
  // copy is taken.
  if (args.lengthMode != 1 && args.grid <= 0) {
    return;
  }
  BuildUndoObject();
  const std::int64_t grid = args.grid;
  const auto toTick = [](std::int64_t value) {
    return static_cast<Tick>(std::clamp<std::int64_t>(value, std::numeric_limits<Tick>::min(),
                                                      std::numeric_limits<Tick>::max()));
  };
  if (grid > 0 && args.quantiseTick) {
    // Halves go up: with a grid of 120, tick 59 gives 0 and tick 60 gives 120. The sum is formed
    // in 64 bits so that it cannot overflow.
    SetBeatAndFixTiesAndBeams(toTick(grid * ((static_cast<std::int64_t>(GetTick()) + grid / 2) / grid)));
  }
  const IQVContext* context = GetContext();
  const int allowDoubleDots = context != nullptr && context->GetDisplayIni().allowDoubleDottedNotes == 1 ? 1 : 0;
  if (args.lengthMode == 1) {
    const std::int64_t crotchet = context != nullptr ? context->GetNoteNames().GetCrotchetDuration() : 0;
    if (crotchet <= 0) {
      QV_LOG_WARN("no note lengths to snap note {} to", GetId());
      return;
    }
    // Lengths are looked up at 64 units to the crotchet. With a crotchet of 480, 230 ticks become
    // 30 units; an answer of 32 is then stored as 240 ticks.
    const int length = NoteLength::SnapLength(
        NoteLength::GetSingleDotLengthTable(),
        static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(m_duration) * 64 / crotchet,
                                                  std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    SetDuration(toTick(crotchet * length / 64), allowDoubleDots);
  } else if (args.lengthMode == 2 && grid >= 1) {
    std::int64_t duration = grid * ((static_cast<std::int64_t>(m_duration) + grid / 2) / grid);
    // A short note would round to nothing: 50 ticks on a grid of 120 give 0, so one grid step is
    // used.
    if (duration <= 0) {
      duration = grid;
    }
    SetDuration(toTick(duration), allowDoubleDots);
  }
}

}  // namespace qv
