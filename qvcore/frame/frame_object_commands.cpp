// The commands that work on single objects and on the selection as a whole:
// the editor of one object, deleting the selection, the Select dialog and
// Edit Selected.

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/connectors/large_clear.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/context/display_ini.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcore/dlg/delete_selection.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/editselecteddlg.h"
#include "qvcore/dlg/pitch_controls.h"
#include "qvcore/dlg/pitch_fields.h"
#include "qvcore/dlg/selectdlg.h"
#include "qvcleancore/objects/object_timing.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/select_criteria.h"
#include "qvcleancore/values/bar_beat_tick.h"
#include "qvcleancore/values/note_duration_names.h"
#include "qvcleancore/values/note_names.h"
#include "qvcore/editors/editor_factory.h"
#include "qvcore/editors/object_editor_support.h"
#include "qvcore/editors/selected_lyrics_editor.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/tools/track_refusal.h"

namespace qv {

namespace frame_objects {

// Edits, deletes and selects music objects, mostly by way of the song's one selection list.
// Deleting and Edit Selected need a stopped player and a non-empty selection, but treat locked
// tracks differently: deleting is refused when the whole selection is locked, editing as soon as
// one object is. Select turns the dialog's texts into numeric bounds and pointers, with wide-open
// values standing for "[all]". Edit Selected compares the dialog's result with the values gathered
// beforehand, so that only real changes reach the song.
constexpr const char* kClearUndoName = "Clear";
// More selected objects than this are deleted with the large-clear flag
// raised.
constexpr const char* kWaitToClearCountKey = "Performance.waitToClearCount";
// Used when there is no configuration or the key is not set. The comparison is strict: with 100 as
// the limit, 100 selected objects are deleted without the flag and 101 with it.
constexpr int kDefaultWaitToClearCount = 100;
constexpr int kEditSelectedUndoNameString = 381;
// Handed to the Edit Selected dialog in place of a key when the selected values do not hold
// exactly one key signature.
constexpr int kNoKeySignature = 8;

// The locked track of a selected object, when there is one.
std::shared_ptr<ITrack> LockedTrackOfSelection(const ISelectList& selection) {
  for (const ISelectList::Entry& entry : selection.GetObjects()) {
    const auto* music = dynamic_cast<const IMusicObjectBase*>(entry.get());
    // Entries that are not music objects, or that have no track, cannot be locked and are passed
    // over. The first locked track found is the one the message names.
    if (music == nullptr) {
      continue;
    }
    if (std::shared_ptr<ITrack> track = music->GetTrack(); track != nullptr && !track->IsEditable()) {
      return track;
    }
  }
  return nullptr;
}

std::string LockedTrackMessage(const ITrack& track) { return TrackRefusalText(&track, HiddenTrack::Allowed); }

// The locked track of a selection whose every object is on a locked track,
// so that deleting it would change nothing.
std::shared_ptr<ITrack> LockedTrackOfWholeSelection(const ISelectList& selection) {
  std::shared_ptr<ITrack> first;
  for (const ISelectList::Entry& entry : selection.GetObjects()) {
    const auto* music = dynamic_cast<const IMusicObjectBase*>(entry.get());
    std::shared_ptr<ITrack> track = music != nullptr ? music->GetTrack() : nullptr;
    // One object without a track, or on an editable one, is enough to return null and let the
    // deletion go ahead. Here such an object settles the answer, whereas LockedTrackOfSelection
    // skips it.
    if (track == nullptr || track->IsEditable()) {
      return nullptr;
    }
    if (first == nullptr) {
      first = std::move(track);
    }
  }
  // The first locked track stands for all of them in the message. For an empty selection this is
  // null.
  return first;
}


// A Select list: the items, then "[all]", selected.
ComboItems AllSelected(std::vector<std::string> items) {
  items.emplace_back(dlg::kSelectAll);
  // The index is taken after the append: three staves give four items with index 3 selected, and
  // an empty list gives "[all]" alone with index 0.
  const int last = static_cast<int>(items.size()) - 1;
  return {std::move(items), last};
}

using dlg::StaveNames;
using dlg::TrackNames;

// The tick of a typed position; the fallback for an empty text.
Tick SelectTick(const ISong& song, const IQVCoreContext& context, const std::string& text, Tick fallback) {
  if (text.empty()) {
    return fallback;
  }
  // The meter is a default handed along with the song's list of globals, for turning bars into
  // ticks.
  const DefaultMeter meter = DefaultMeterOf(&context);
  return BarPositionToTick(song.GetGlobalsList(), BarBeatTick::Parse(text), static_cast<int>(song.GetCrotchetDuration()),
                           meter.numerator, meter.denominator);
}

// A pitch bound as the notes compare it (MIDI numbers or diatonic steps);
// the fallback while its octave or letter is "[all]".
int SelectPitch(const std::string& octave, const std::string& letter, int accidentalIndex, bool midi, int fallback) {
  // One open part opens the whole bound: octave 4 with the letter left at "[all]" still gives the
  // fallback.
  if (octave.empty() || letter.empty() || octave == dlg::kSelectAll || letter == dlg::kSelectAll) {
    return fallback;
  }
  if (midi) {
    // C major is passed whatever the key of the song, and the accidental comes from the dialog's
    // own choice.
    return dlg::ParsePitchFields(KeySigType::CMajor, octave, letter, dlg::SelectAccidentalCode(accidentalIndex));
  }
  // Seven steps to the octave, with the + 1 putting the start of octave -1 at step 0. Octave 4 and
  // a letter of index 2 give (4 + 1) * 7 + 2 = 37. The accidental plays no part here, so a note
  // and its sharp share one bound.
  return (std::stoi(octave) + 1) * 7 + NoteLetterNameToIndex(letter);
}

// Whether every selected object is a lyric (and one at least is).
bool OnlyLyricsSelected(const ISelectList& selection) {
  // Keeps an empty selection from counting as all lyrics, since the loop would then find nothing
  // to object to.
  bool any = false;
  for (const ISelectList::Entry& entry : selection.GetObjects()) {
    if (entry == nullptr || entry->GetObjectType() != ObjectType::Lyric) {
      return false;
    }
    any = true;
  }
  return any;
}

}  // namespace frame_objects

void QVFrameWindow::RegisterObjectCommands() {
  m_registry.Register(cmd::kClear, [this] { Clear(); });
  m_registry.Register(cmd::kEditSelected, [this] { CMEditSelected(); });
  m_registry.Register(cmd::kSelect, [this] { CMSelect(); });
}

// Returns 0 when there is no editor for this type and part, 1 when the editor's Edit returned
// false and 2 when it returned true.
int QVFrameWindow::EditObject(IMusicObjectBase& object, DisplayObjectType part) {
  const dlg::EditorFactory factory{m_context, m_context->GetNotifier(), m_factory};
  const std::unique_ptr<dlg::IEditor> editor = factory.Create(object.GetObjectType(), part);
  if (editor == nullptr) {
    return 0;
  }
  return editor->Edit(object) ? 2 : 1;
}

void QVFrameWindow::Clear() { DeleteSelection(frame_objects::kClearUndoName); }

void QVFrameWindow::DeleteSelection(const std::string& undoName) {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  ISelectList* selection = song->GetSelectList();
  if (selection == nullptr || selection->empty()) {
    return;
  }
  // A selection that is partly locked passes this test and goes on to the deletion; only one with
  // nothing deletable in it is refused, before an undo step is opened.
  if (const std::shared_ptr<ITrack> locked = frame_objects::LockedTrackOfWholeSelection(*selection)) {
    Ask(frame_objects::LockedTrackMessage(*locked), message_box::kButtonsOk, message_box::kIconWarning);
    return;
  }
  song->StartNewOperation(undoName, 1);
  const std::shared_ptr<IConfig> config = m_context->GetConfig();
  const int largeCount = config != nullptr ? config->GetInt(frame_objects::kWaitToClearCountKey,
                                                            frame_objects::kDefaultWaitToClearCount)
                                           : frame_objects::kDefaultWaitToClearCount;
  // A named object on purpose: it has to live to the end of the function so that the flag covers
  // the deletion below. A temporary would be gone at the end of this line.
  const LargeClearScope large(static_cast<int>(selection->size()) > largeCount);
  // Each entry leaves the song's selection as its deletion begins, so the
  // selection never names an object the song no longer holds.
  RefreshSelectionDisplay(selection->GetObjects(), *m_context,
                          [selection](const SelectionUtils::Entry& entry) { selection->RemoveObject(entry); });
}

void QVFrameWindow::CMSelect() {
  using namespace frame_objects;
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr) {
    return;
  }
  dlg::SelectDlgArgs args;
  // Only the SelectArgs part comes from the context. The lists are built afresh each time, since
  // tracks, staves and patches may have changed, and each of them starts at "[all]".
  static_cast<dlg::SelectArgs&>(args) = m_context->GetSelectArgs();
  std::vector<std::string> patches = m_context->GetPatchList();
  // The extra entry is added to a local copy of the patch list. The position of a chosen patch is
  // later looked up in the context's own list, without this entry.
  patches.emplace_back(dlg::kUsePatchFromLayer);
  std::vector<std::string> durations;
  for (const NoteDurationNames::Entry& entry : m_context->GetNoteNames()) {
    durations.emplace_back(entry.name);
  }
  const std::vector<std::string> letters(NoteLetterNames.begin(), NoteLetterNames.end());
  args.tracks = AllSelected(TrackNames(*song));
  args.staves = AllSelected(StaveNames(*song));
  args.patches = AllSelected(std::move(patches));
  args.durations = AllSelected(std::move(durations));
  args.lowOctaves = AllSelected(dlg::OctaveItems());
  args.highOctaves = AllSelected(dlg::OctaveItems());
  args.lowPitches = AllSelected(letters);
  args.highPitches = AllSelected(letters);
  args.lowMidiValues = AllSelected({});
  args.highMidiValues = AllSelected({});
  constexpr int kNatural = 2;
  args.lowAccidental = kNatural;
  args.highAccidental = kNatural;
  dlg::SelectDlg dialog(&args, m_context);
  if (dlg::RunModal(m_factory, dialog, this, dlg::SelectDlg::kTemplateId) != 0) {
    return;
  }
  m_context->SetSelectArgs(args);

  const bool midi = m_context->GetControlFlags().useMidiForNoteComparison;
  // An empty position leaves its side open: tick 0 below and the largest tick above. The pitch
  // bounds do the same with the smallest and largest int.
  const Tick lowTick = SelectTick(*song, *m_context, args.lowBeat, 0);
  const Tick highTick = SelectTick(*song, *m_context, args.highBeat, std::numeric_limits<Tick>::max());
  const int lowPitch = SelectPitch(dlg::SelectedItemText(args.lowOctaves), dlg::SelectedItemText(args.lowPitches), args.lowAccidental, midi,
                                   std::numeric_limits<int>::min());
  const int highPitch = SelectPitch(dlg::SelectedItemText(args.highOctaves), dlg::SelectedItemText(args.highPitches), args.highAccidental,
                                    midi, std::numeric_limits<int>::max());
  // The track is found by the name in the list, and of equal names the first wins. When "[all]" is
  // chosen and no track bears that name, the pointer stays null, which stands for no particular
  // track. The stave below is found in the same way.
  std::shared_ptr<ITrack> track;
  for (const auto& candidate : song->GetTracks()) {
    if (candidate->GetTrackName() == dlg::SelectedItemText(args.tracks)) {
      track = candidate;
      break;
    }
  }
  std::shared_ptr<IStave> stave;
  for (const auto& candidate : song->GetStaves()) {
    if (candidate->GetStaveName() == dlg::SelectedItemText(args.staves)) {
      stave = candidate;
      break;
    }
  }
  const std::string duration = dlg::SelectedItemText(args.durations);
  // With "[all]" no name is looked up and 0 is passed as the duration.
  const int ticks = duration == dlg::kSelectAll ? 0 : m_context->GetNoteNames().GetDuration(duration);
  const std::string patchName = dlg::SelectedItemText(args.patches);
  // Three cases: "[all]" keeps kAnyPatch, the entry for the layer's patch becomes kTrackPatch, and
  // a name becomes its position in the patch list, so that the third name gives 2.
  int patch = SelectCriteria::kAnyPatch;
  if (patchName == dlg::kUsePatchFromLayer) {
    patch = Note::kTrackPatch;
  } else if (patchName != dlg::kSelectAll) {
    const std::vector<std::string> names = m_context->GetPatchList();
    const auto found = std::find(names.begin(), names.end(), patchName);
    patch = static_cast<int>(found - names.begin());
  }
  // Done only after OK and once the typed positions have been parsed, so a cancelled dialog keeps
  // the old selection.
  if (!args.addToExistingSelection) {
    song->DeselectAll();
  }
  song->SelectSpecial(lowTick, highTick, lowPitch, highPitch, track, stave, ticks, patch);
  RepaintPage();
}

// Reached from CMEditSelected when the selection holds nothing but lyrics. The editor gets a
// callback for its messages, so that they appear through the frame, and the page is refreshed only
// when Edit returns true.
void QVFrameWindow::CMEditSelectedLyrics() {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  const ISelectList* selection = song != nullptr ? song->GetSelectList() : nullptr;
  if (selection == nullptr || !IsPlayerStopped()) {
    return;
  }
  dlg::SelectedLyricsEditor editor(
      m_context, song, m_context->GetNotifier(),
      [this](const std::string& text) { Ask(text, message_box::kButtonsOk, message_box::kIconNone); }, m_factory);
  if (editor.Edit(*selection)) {
    Refresh();
  }
}

void QVFrameWindow::CMEditSelected() {
  using namespace frame_objects;
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  ISelectList* selection = song->GetSelectList();
  if (selection == nullptr || selection->empty()) {
    return;
  }
  // Lyrics have fields of their own, which the notes' dialog cannot show.
  if (OnlyLyricsSelected(*selection)) {
    CMEditSelectedLyrics();
    return;
  }
  // Nothing is half applied: a selection that holds notes of a locked track
  // is refused as a whole.
  if (const std::shared_ptr<ITrack> locked = LockedTrackOfSelection(*selection)) {
    Ask(LockedTrackMessage(*locked), message_box::kButtonsOk, message_box::kIconWarning);
    return;
  }
  // The distinct values found in the selection, taken before the dialog opens. They fill its
  // fields, and a single key signature among them is passed on as the key.
  const qv::EditSelectedValues sets = selection->GetSelectedValues();
  const dlg::EditSelectedArgs gathered =
      dlg::GatherEditSelectedArgs(sets, m_context->GetNoteNames(), m_context->GetDrumList(),
                                  m_context->GetPatchList(), TrackNames(*song), StaveNames(*song));
  // The dialog works on this copy while gathered stays untouched as the baseline. What the user
  // changed is worked out afterwards by comparing the two, so do not write to gathered.
  dlg::EditSelectedArgs args = gathered;
  const int key = sets.keySigTypes.size() == 1 ? *sets.keySigTypes.begin() : kNoKeySignature;
  dlg::EditSelectedDlg dialog(&args, m_context, key);
  if (dlg::RunModal(m_factory, dialog, this, dlg::EditSelectedDlg::kTemplateId) != 0) {
    return;
  }
  static_cast<dlg::EditSelectedValues&>(args) = dlg::EditSelectedValuesOf(args, gathered);
  for (const auto& track : song->GetTracks()) {
    // The earlier check covered the tracks the objects are on; this one covers the track they
    // would be moved to. It applies only when the track was changed in the dialog.
    if (args.trackHasChanged && track->GetTrackName() == args.track && !track->IsEditable()) {
      Ask(LockedTrackMessage(*track), message_box::kButtonsOk, message_box::kIconWarning);
      return;
    }
  }
  dlg::KeepUnchangedValues(args, gathered);
  if (args.selectAttached) {
    // A copy of the entries, because SelectAttachedNotes may add to the selection while the loop
    // runs and could invalidate an iteration over the live list. Notes added this way are not
    // visited by the loop.
    const ISelectList::Entries selected = selection->GetObjects();
    for (const ISelectList::Entry& entry : selected) {
      if (const auto note = std::dynamic_pointer_cast<const Note>(entry)) {
        // The selection hands out const objects, so the const has to be cast away to call a method
        // that changes the selection. The notes stay selected even if the command then ends
        // because nothing was changed.
        std::const_pointer_cast<Note>(note)->SelectAttachedNotes();
      }
    }
  }
  // Remembered before the question below, so the entries are kept even when the user answers it
  // with Cancel.
  m_context->SetEditSelectedArgs(args);
  // An OK with nothing changed opens no undo step: the song stays unmodified.
  if (dlg::ChangesNothing(args)) {
    return;
  }
  // An empty text means there is nothing to ask. The question comes before the edit mode is set,
  // so a Cancel can return without having to restore anything.
  if (const std::string question = song->GetDetachQuestion(args); !question.empty()) {
    if (Ask(question, message_box::kButtonsOkCancel, message_box::kIconNone) != message_box::kAnswerOk) {
      return;
    }
  }
  // The mode and the bulk flag hold for the edit alone and must both be reset on every way out. Do
  // not add a return between here and the resets.
  m_context->SetEditMode(EditMode::Selected);
  m_context->SetBulkMoving(true);
  try {
    song->EditSelected(args, m_context->GetDisplayIni().allowDoubleDottedNotes == 1,
                       ResourceInterface().GetString(kEditSelectedUndoNameString));
  } catch (...) {
    // The same two resets as on the normal path, then the exception goes on to the caller. Without
    // them a failed edit would leave the context in Selected mode with bulk moving switched on.
    m_context->SetBulkMoving(false);
    m_context->SetEditMode(EditMode::Null);
    throw;
  }
  m_context->SetBulkMoving(false);
  m_context->SetEditMode(EditMode::Null);
  // The layout is marked as outdated before the repaint is requested; keep this order.
  SetRelayout();
  RepaintPage();
}

}  // namespace qv
