/*
 * Moves a note's properties into the Edit Note dialog's args and applies the confirmed ones
 * through the note's EditNote. Apply calls GetArgs again to learn what the dialog had shown, so it
 * needs the note still unedited at that point. Fields equal to the shown ones are replaced by the
 * note's exact values before EditNote runs. Afterwards Apply corrects the pitch and puts back the
 * orientation, grace type and triplet flag that the dialog's yes-or-no fields cannot express.
 * CheckArgs must have accepted the args first, since Apply does not repeat its tests.
 */
#include "qvcore/editors/note_editor.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/context/display_ini.h"
#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/notes/aftertouch.h"
#include "qvcleancore/notes/note_types.h"
#include "qvcleancore/objects/object_timing.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/values/note_duration_names.h"
#include "qvcleancore/values/note_names.h"
#include "qvcleancore/values/text_parsing.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/pitch_controls.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace note_editor {

constexpr int kUndoNameString = 324;
constexpr int kChannels = 16;
// Stored in place of a channel number when the note takes its channel from the layer; ChannelText
// turns it into the list's label.
constexpr int kTrackChannel = 255;
// The patch counterpart of kTrackChannel: PatchText maps it to the layer label and ChosenPatch
// maps the label back.
constexpr int kTrackPatch = 0xFFFF;
// The accents offered run from 1 to 6, so the list index is the accent less 1: accent 3 is entry
// 2.
constexpr int kFirstAccent = 1;
constexpr int kLastAccent = 6;

// GetArgs and Apply divide by this factor, so zero, infinity and NaN are replaced by 1. With a
// factor of 10, a stored adjustment of 50 is shown as 5.
double UnitFactor(const IQVCoreContext* context) {
  const double factor = context != nullptr ? context->GetActiveUnitsToQvUnits() : 1.0;
  return std::isfinite(factor) && factor != 0.0 ? factor : 1.0;
}

// Falls back to C major when the note has no song or no stave, because the key can only be looked
// up with both.
KeySigType KeyAtNote(const Note& note) {
  const std::shared_ptr<ISong> song = note.GetSong().lock();
  const std::shared_ptr<IStave> stave = note.GetStave();
  return song != nullptr && stave != nullptr ? KeyInForce(*song, note.GetTick(), *stave) : KeySigType::CMajor;
}

// A patch number is an index into the context's patch list. One outside the list is shown as the
// number itself: patch 200 with 128 names gives "200".
std::string PatchText(const IQVCoreContext* context, int patch) {
  if (patch == kTrackPatch) {
    return std::string(kUsePatchFromLayer);
  }
  const std::vector<std::string> patches = context != nullptr ? context->GetPatchList() : std::vector<std::string>{};
  return patch >= 0 && patch < static_cast<int>(patches.size()) ? patches[static_cast<std::size_t>(patch)]
                                                                  : std::to_string(patch);
}

std::string ChannelText(int channel) {
  return channel == kTrackChannel ? std::string(kUseChannelFromLayer) : std::to_string(channel);
}

}  // namespace note_editor

EditNoteArgs NoteEditor::GetArgs(Note& note) const {
  using namespace note_editor;
  EditNoteArgs args;
  const std::shared_ptr<ISong> song = note.GetSong().lock();
  const DefaultMeter meter = DefaultMeterOf(m_context);
  if (song != nullptr) {
    // Uses the same arguments as PositionText, so ObjectPositionRefusal can recognise a text the
    // user left alone by plain comparison.
    args.beat = TickToBarPosition(song->GetGlobalsList(), note.GetTick(), static_cast<int>(song->GetCrotchetDuration()),
                                  meter.numerator, meter.denominator, 1)
                    .ToString();
  }
  args.playStartOffset = note.GetPlayTickOffset();
  args.durationOffset = note.GetPlayDurationTickOffset();
  args.horizontalOffset = note.GetXAdjust() / UnitFactor(m_context);

  std::vector<std::string> durations;
  // Starts as the tick count and is replaced by the name of an entry of equal length. The second
  // half of the test below lets the first such entry win when several have the same ticks.
  std::string durationText = std::to_string(note.GetDuration());
  if (m_context != nullptr) {
    for (const NoteDurationNames::Entry& entry : m_context->GetNoteNames()) {
      durations.emplace_back(entry.name);
      if (entry.ticks == note.GetDuration() && durationText == std::to_string(note.GetDuration())) {
        durationText = std::string(entry.name);
      }
    }
  }
  args.durations = ChoiceOf(std::move(durations), durationText);

  std::vector<std::string> tracks;
  std::vector<std::string> staves;
  if (song != nullptr) {
    for (const auto& track : song->GetTracks()) {
      tracks.push_back(track->GetTrackName());
    }
    for (const auto& stave : song->GetStaves()) {
      staves.push_back(stave->GetStaveName());
    }
  }
  const std::shared_ptr<ITrack> track = note.GetTrack();
  const std::shared_ptr<IStave> stave = note.GetStave();
  args.tracks = ChoiceOf(std::move(tracks), track != nullptr ? track->GetTrackName() : std::string());
  args.staves = ChoiceOf(std::move(staves), stave != nullptr ? stave->GetStaveName() : std::string());

  std::vector<std::string> patches = m_context != nullptr ? m_context->GetPatchList() : std::vector<std::string>{};
  // Added after the named patches so that their indexes still equal their patch numbers.
  patches.emplace_back(kUsePatchFromLayer);
  args.patches = ChoiceOf(std::move(patches), PatchText(m_context, note.GetPatch()));

  if (m_context != nullptr) {
    // Only the items are filled in. The selection is left to the dialog, which is why IsUnchanged
    // disregards it.
    args.drums.items = m_context->GetDrumList();
  }
  args.afterTouch = AfterTouchListToText(note.GetAfterTouch());
  args.octaves = OctaveChoice(OctaveOfStep(static_cast<int>(note.GetPitch())));
  args.noteLetters.items.assign(NoteLetterNames.begin(), NoteLetterNames.end());
  const int step = static_cast<int>(note.GetPitch());
  // The remainder of a negative number is negative in C++, so 7 is added before the second
  // remainder: step -1 gives -1, then 6, the last letter, instead of an invalid index.
  args.noteLetters.selected = ((step % 7) + 7) % 7;
  args.accidentalIndex = AccidentalRadioIndex(static_cast<int>(note.GetAccidental().accidental));
  args.midiPitch = note.GetMidiPitch();

  std::vector<std::string> channels;
  for (int channel = 1; channel <= kChannels; ++channel) {
    channels.push_back(std::to_string(channel));
  }
  channels.emplace_back(kUseChannelFromLayer);
  args.channels = ChoiceOf(std::move(channels), ChannelText(note.GetChannel()));

  args.velocity = note.GetVelocity();
  args.selectAttached = false;
  args.headFlipped = note.IsHeadFlipped();
  args.drumHead = note.GetHeadType() == HeadType::Drum;
  // Only grace type 1 shows as a grace note; other types look like an ordinary note here. Likewise
  // any non-zero triplet flag shows as yes, and any orientation but up shows as stem down. Apply
  // restores the exact values when these fields are untouched.
  args.graceNote = note.GetGraceType() == 1;
  args.tripletNote = note.GetTripletFlag() != 0;
  args.hideTail = note.IsTailHidden();
  args.stemDown = note.GetOrientation() != static_cast<int>(Orientation::Up);

  for (int accent = kFirstAccent; accent <= kLastAccent; ++accent) {
    args.accents.items.push_back(AccentName(static_cast<Accent>(accent)));
  }
  const int accent = static_cast<int>(note.GetAccent());
  // An accent outside 1 to 6 selects nothing, and Apply then passes on whatever text
  // SelectedItemText gives for no selection.
  args.accents.selected = accent >= kFirstAccent && accent <= kLastAccent ? accent - kFirstAccent : -1;
  return args;
}

bool NoteEditor::ShowDialog(EditNoteArgs& args, Note& note) const {
  EditNoteDlg dialog(&args, m_context, note_editor::KeyAtNote(note), note.GetBeam() != nullptr, note.GetTick());
  IWindow* owner = m_context != nullptr ? m_context->GetFrameWindow() : nullptr;
  // A result of 0 from RunModal counts as confirmed, anything else as cancelled.
  return RunModal(m_windowFactory, dialog, owner, EditNoteDlg::kTemplateId) == 0;
}

bool NoteEditor::IsUnchanged(const EditNoteArgs& loaded, const EditNoteArgs& confirmed, const Note& /*note*/) const {
  if (FormatNoteOffset(loaded.horizontalOffset) != FormatNoteOffset(confirmed.horizontalOffset)) return false;
  // The offset and the drum are made equal in a copy, so the final comparison covers just the
  // remaining fields.
  EditNoteArgs asShown = confirmed;
  asShown.horizontalOffset = loaded.horizontalOffset;
  asShown.drums.selected = loaded.drums.selected;
  return asShown == loaded;
}

std::string NoteEditor::GetActionName(Note& /*note*/) const {
  return ResourceInterface().GetString(note_editor::kUndoNameString);
}

std::string NoteEditor::CheckArgs(const EditNoteArgs& args, Note& note) const {
  const std::string trackName = SelectedItemText(args.tracks);
  if (const std::shared_ptr<ISong> song = note.GetSong().lock()) {
    for (const auto& track : song->GetTracks()) {
      // The test goes by name and makes no exception for the note's own track, unlike
      // LockedTrackChoiceRefusal: a note on a locked track is refused as long as that track stays
      // chosen.
      if (track->GetTrackName() == trackName && !track->IsEditable()) {
        return fmt::format("The track \"{}\" is locked: unlock it to move notes onto it.", trackName);
      }
    }
  }
  if (std::string refusal = ObjectPositionRefusal(m_context, note, args.beat); !refusal.empty()) {
    return refusal;
  }
  try {
    // Parsed only to see whether it throws; the result is dropped.
    ParseAfterTouchList(args.afterTouch);
  } catch (const std::exception&) {
    return "Invalid after touch value";
  }
  // Only an empty duration is refused here; the text itself is not interpreted.
  if (SelectedItemText(args.durations).empty()) {
    return "Choose the note's duration from the list or give it in ticks.";
  }
  return {};
}

std::int32_t NoteEditor::ChosenPatch(const std::string& chosen, const std::string& shown, const Note& note) const {
  using namespace note_editor;
  // This test must come first. Patch 200 with 128 names is shown as "200", which the search below
  // would not find; it would log an error and return 128 instead of keeping 200.
  if (chosen == shown) {
    return note.GetPatch();
  }
  if (chosen == kUsePatchFromLayer) {
    return kTrackPatch;
  }
  const std::vector<std::string> patches = m_context != nullptr ? m_context->GetPatchList() : std::vector<std::string>{};
  if (const auto found = std::find(patches.begin(), patches.end(), chosen); found != patches.end()) {
    return static_cast<std::int32_t>(found - patches.begin());
  }
  QV_LOG_ERROR("unable to find patch {} in patch list", chosen);
  return static_cast<std::int32_t>(patches.size());
}

void NoteEditor::Apply(const EditNoteArgs& args, Note& note) const {
  using namespace note_editor;
  // What the dialog showed for the note: a field the user left as it was
  // shown takes the note's exact value, never the shown one read back.
  const EditNoteArgs shown = GetArgs(note);
  // Carries over the plain fields. The list choices are turned into texts in the lines that
  // follow.
  NoteEditValues values = args;
  values.track = SelectedItemText(args.tracks);
  values.stave = SelectedItemText(args.staves);
  values.channel = SelectedItemText(args.channels);
  values.accent = SelectedItemText(args.accents);
  if (values.channel == SelectedItemText(shown.channels)) {
    values.channel = ChannelText(note.GetChannel());
  }

  values.patch = ChosenPatch(SelectedItemText(args.patches), SelectedItemText(shown.patches), note);

  const std::string octave = SelectedItemText(args.octaves);
  // An empty octave is not parsed. The 0 only fills the field, and the pitch correction after the
  // edit is skipped in that case.
  values.octave = octave.empty() ? 0 : ParseSignedInt(octave);
  values.noteName = SelectedItemText(args.noteLetters);
  values.duration = SelectedItemText(args.durations);
  // An untouched duration is passed as its tick count instead of its name, so it does not depend
  // on how a name is read.
  if (values.duration == SelectedItemText(shown.durations)) {
    values.duration = std::to_string(note.GetDuration());
  }
  // Compared as displayed text, because the displayed offset may be rounded. When the texts agree,
  // the offset is computed afresh from the note's stored adjustment.
  const bool offsetKept = FormatNoteOffset(args.horizontalOffset) == FormatNoteOffset(shown.horizontalOffset);
  if (offsetKept) {
    values.horizontalOffset = note.GetXAdjust() / UnitFactor(m_context);
  }
  // Read before EditNote runs, since these are the values the restoring steps below compare with
  // and put back.
  const int orientation = note.GetOrientation();
  const int graceType = note.GetGraceType();
  const int tripletFlag = note.GetTripletFlag();

  if (values.selectAttached) {
    note.SelectAttachedNotes();
  }
  const std::shared_ptr<ISong> song = note.GetSong().lock();
  RunInCurrentEditMode(m_context, [&] {
    const bool doubleDots = m_context != nullptr && m_context->GetDisplayIni().allowDoubleDottedNotes == 1;
    note.EditNote(values, doubleDots ? 1 : 0);
  });
  // The note's own values that the dialog's yes-or-no fields cannot show
  // (an orientation other than up and down, another grace type, another
  // triplet count) come back when the user left those fields alone.
  // The pitch is the one the octave, letter and accidental name, also in an
  // octave below 0, whose number the note's edit would take for a change
  // relative to the note's pitch.
  const int letter = NoteLetterNameToIndex(values.noteName);
  if (!octave.empty() && letter >= 0) {
    // Seven steps to an octave, with octave -1 starting at step 0. Octave 4 and letter index 2
    // give 5 * 7 + 2 = 37; octave -2 and letter index 6 give -7 + 6 = -1, which GetArgs would show
    // as letter 6 again.
    const auto pitch = static_cast<NotePitch>((values.octave + 1) * 7 + letter);
    const Accidental accidental = static_cast<Accidental>(AccidentalCodeOfRadio(values.accidentalIndex));
    // The setter runs only if EditNote left a different pitch or accidental.
    if (note.GetPitch() != pitch || note.GetAccidental().accidental != accidental) {
      note.SetPitchAndAccidental(pitch, accidental);
    }
  }
  if (args.stemDown == shown.stemDown && note.GetOrientation() != orientation) {
    note.SetOrientation(orientation);
  }
  // A note of grace type 2 was shown as not being a grace note. If the user left that field alone
  // and the edit changed the type, 2 is put back; if the user altered the field, the edit's result
  // stands.
  if (args.graceNote == shown.graceNote && note.GetGraceType() != graceType) {
    note.SetGraceType(graceType);
  }
  if (args.tripletNote == shown.tripletNote && note.GetTripletFlag() != tripletFlag) {
    note.SetTripletFlag(tripletFlag);
  }
  if (song != nullptr) {
    song->SplitAttachments();
  }
}

}  // namespace qv::dlg
