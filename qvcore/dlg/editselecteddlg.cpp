/*
 * Turns the values held by the selected notes into lists and three-state flags, shows them for
 * editing, and reduces the confirmed record to what the user changed. A list holds either the one
 * value the notes share or the marker text, and the later steps compare plain texts.
 * EditSelectedValuesOf therefore reads the gathered and the confirmed lists in the same way,
 * KeepUnchangedValues compares the two results, and ChangesNothing is meaningful after that
 * comparison. While the dialog is open, the pitch controls update one another, and the settled
 * texts mark the point at which they last agreed, so that Validate can pick up typing that came
 * later.
 */
#include "qvcore/dlg/editselecteddlg.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <sstream>

#include <fmt/format.h>

#include "qvcleancore/constants.h"
#include "qvcleancore/notes/note_types.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/song_edit_helpers.h"
#include "qvcleancore/values/bar_beat_tick.h"
#include "qvcleancore/values/note_names.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/pitch_controls.h"
#include "qvcore/dlg/pitch_fields.h"
#include "qvcore/dlg/validators.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace edit_selected_dlg {

constexpr int kChannels = 16;
constexpr int kFirstAccent = 1;
constexpr int kLastAccent = 6;
constexpr int kMixedValuesTipString = 25028;
constexpr int kLargestVelocity = 127;
constexpr int kLargestOctaveChange = 10;
constexpr int kLargestPitchChange = 128;
// Multiplied by the crotchet's length in ticks to limit a typed duration: with a crotchet of 480
// ticks the limit would be 7680.
constexpr int kLongestInCrotchets = 16;
constexpr const char* kInvalidBeat = "Invalid beat value";
constexpr const char* kInvalidOffset = "Invalid offset value: give a number, or leave \"[multiple]\"";

const std::string kMarker(kMultiple);

// Tells a change from an absolute value by its first character alone, so "+0" is a change and a
// negative number cannot be meant as absolute.
bool Signed(const std::string& text) { return !text.empty() && (text.front() == '+' || text.front() == '-'); }

// Appends the entry; with `select` it becomes the selected one.
void Append(ComboItems& combo, const std::string& text, bool select) {
  combo.items.push_back(text);
  if (select) {
    combo.selected = static_cast<int>(combo.items.size()) - 1;
  }
}

// The list of a set: with one value, that value selected (appended when the
// list lacks it); otherwise "[multiple]" appended and selected.
template <class T, class ToText>
ComboItems Choice(std::vector<std::string> items, const std::set<T>& set, ToText toText) {
  // An empty set takes the same path as a mixed one below: with no single value to show, the
  // marker is selected.
  if (set.size() == 1) {
    return ChoiceOf(std::move(items), toText(*set.begin()));
  }
  ComboItems combo{std::move(items), -1};
  Append(combo, kMarker, true);
  return combo;
}

std::string Text(const std::string& value) { return value; }
std::string Number(std::int32_t value) { return std::to_string(value); }

// An unnamed drum shows its index, so an entry's position in the list stays equal to its MIDI
// number. Dropping empty names instead would shift every later drum to a wrong pitch.
std::vector<std::string> DrumEntries(const std::vector<std::string>& drums) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < drums.size(); ++i) {
    entries.push_back(drums[i].empty() ? std::to_string(i) : drums[i]);
  }
  return entries;
}

// Gives a flag only when the notes agree. With meaningTrue 1, {1} gives true, {0} gives false, and
// {0, 1} or an empty set gives no value, which the check box shows as its third state.
template <class T>
std::optional<bool> SingleFlag(const std::set<T>& set, T meaningTrue) {
  if (set.size() != 1) {
    return std::nullopt;
  }
  return *set.begin() == meaningTrue;
}

}  // namespace edit_selected_dlg

// Builds each list with its selection first and derives the plain value fields from those lists at
// the end. The pitch needs two sets, because notes can share a MIDI number and still be spelled
// differently.
EditSelectedArgs GatherEditSelectedArgs(const qv::EditSelectedValues& sets, const NoteDurationNames& durationNames,
                                        const std::vector<std::string>& drums,
                                        const std::vector<std::string>& patches,
                                        const std::vector<std::string>& tracks,
                                        const std::vector<std::string>& staves) {
  using namespace edit_selected_dlg;
  EditSelectedArgs args;
  args.beatValues = Choice({}, sets.beats, Text);

  // Copied so that the extra entry, which leaves the patch to the layer, does not get into the
  // caller's list.
  std::vector<std::string> patchItems = patches;
  patchItems.emplace_back(kUsePatchFromLayer);
  args.patches = Choice(std::move(patchItems), sets.patches, Text);

  std::vector<std::string> durationItems;
  for (const NoteDurationNames::Entry& entry : durationNames) {
    durationItems.emplace_back(entry.name);
  }
  // A length without a name is shown as its number of ticks, which the duration field also accepts
  // as typed text.
  args.durations = Choice(std::move(durationItems), sets.durations, [&durationNames](std::int32_t ticks) {
    const std::string name = durationNames.GetName(ticks);
    return name.empty() ? std::to_string(ticks) : name;
  });

  // Spelling and MIDI number are judged separately. C sharp and D flat in one octave are two
  // spellings of one number, so octave and letter show the marker while the MIDI field shows the
  // number.
  if (sets.spelledPitches.size() == 1) {
    const auto [step, accidental] = *sets.spelledPitches.begin();
    // The step count starts at C of octave 0; the octave shown is the one
    // the pitch fields spell, as in Edit Note and Select.
    args.octaves = OctaveChoice(OctaveOfStep(step + 7));
    args.notes.items.assign(NoteLetterNames.begin(), NoteLetterNames.end());
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 6, then 6, a valid index into the seven letters.
    args.notes.selected = ((step % 7) + 7) % 7;
    args.accidentIndex = AccidentalRadioIndex(accidental);
  } else {
    args.octaves.items = OctaveItems();
    Append(args.octaves, kMarker, true);
    args.notes.items.assign(NoteLetterNames.begin(), NoteLetterNames.end());
    Append(args.notes, kMarker, true);
    // Fills the list for the case where the MIDI numbers differ too, since that branch below
    // appends just the marker. When they agree, the list is assigned afresh, so no entry appears
    // twice.
    args.drums.items = DrumEntries(drums);
  }
  if (sets.midiPitches.size() == 1) {
    const int midi = *sets.midiPitches.begin();
    args.midiPitches = {{std::to_string(midi)}, 0};
    args.drums.items = DrumEntries(drums);
    // A pitch beyond the drum list selects nothing; the index is the MIDI number itself, so 38
    // selects the entry at position 38.
    args.drums.selected = midi >= 0 && midi < static_cast<int>(args.drums.items.size()) ? midi : -1;
  } else {
    Append(args.midiPitches, kMarker, true);
    Append(args.drums, kMarker, true);
  }

  args.tracks = Choice(tracks, sets.tracks, Text);
  // Has to be stored before the final EditSelectedValuesOf call, which sets trackHasChanged by
  // comparing with this field. The stave below works the same way.
  args.track = SelectedItemText(args.tracks);
  args.staves = Choice(staves, sets.staves, Text);
  args.stave = SelectedItemText(args.staves);

  std::vector<std::string> channels;
  for (int channel = 1; channel <= kChannels; ++channel) {
    channels.push_back(std::to_string(channel));
  }
  channels.emplace_back(kUseChannelFromLayer);
  args.channels = Choice(std::move(channels), sets.channels, Text);
  args.velocities = Choice({}, sets.velocities, Number);

  args.isHeadFlipped = SingleFlag(sets.headFlipped, 1);
  args.isDrumNote = SingleFlag(sets.headTypes, static_cast<std::int32_t>(HeadType::Drum));
  args.isTriplet = SingleFlag(sets.triplets, 1);
  args.isGraceNote = SingleFlag(sets.graceTypes, 1);
  // The stored orientation 0 is the one that means stem down, so the flag is true for 0, unlike
  // the flags above that are true for 1.
  args.isStemDown = SingleFlag(sets.orientations, 0);
  // Detaching is an action and not a property read from the notes, so it starts unset whatever is
  // selected.
  args.detachBeam = false;

  std::vector<std::string> accents;
  for (int accent = kFirstAccent; accent <= kLastAccent; ++accent) {
    accents.push_back(AccentName(static_cast<Accent>(accent)));
  }
  args.accents = Choice(std::move(accents), sets.accents,
                        [](std::int32_t accent) { return AccentName(static_cast<Accent>(accent)); });
  args.horizontalOffsets = Choice({}, sets.horizontalOffsets, Text);
  args.playStartOffsets = Choice({}, sets.playStartOffsets, Number);
  args.durationOffsets = Choice({}, sets.playDurationOffsets, Number);
  // Passing the record as both arguments makes it its own baseline: the value fields get the
  // selected texts, and both change flags come out false. KeepUnchangedValues later needs exactly
  // these texts to compare with.
  static_cast<EditSelectedValues&>(args) = EditSelectedValuesOf(args, args);
  return args;
}

EditSelectedValues EditSelectedValuesOf(const EditSelectedArgs& confirmed, const EditSelectedArgs& gathered) {
  
  // Copies the base part of the record, which carries over the fields that have no list, such as
  // the flags and the accidental; the lists themselves are left behind.
  EditSelectedValues values = confirmed;
  values.type = SelectedItemText(confirmed.durations);
  values.patch = SelectedItemText(confirmed.patches);
  values.track = SelectedItemText(confirmed.tracks);
  values.stave = SelectedItemText(confirmed.staves);
  values.accent = SelectedItemText(confirmed.accents);
  values.channel = SelectedItemText(confirmed.channels);
  values.beatValue = SelectedItemText(confirmed.beatValues);
  values.velocity = SelectedItemText(confirmed.velocities);
  values.octave = SelectedItemText(confirmed.octaves);
  values.midiPitch = SelectedItemText(confirmed.midiPitches);
  values.pitch = SelectedItemText(confirmed.notes);
  values.horizontalOffset = SelectedItemText(confirmed.horizontalOffsets);
  values.playStartOffset = SelectedItemText(confirmed.playStartOffsets);
  values.durationOffset = SelectedItemText(confirmed.durationOffsets);
  // Compares with the text stored when gathering, so choosing another track and then the first one
  // again counts as unchanged.
  values.trackHasChanged = values.track != gathered.track;
  values.staveHasChanged = values.stave != gathered.stave;
  return values;
}

// Works in place and compares shown texts, not meanings. A velocity gathered as "80" and left at
// "80" becomes the marker, while "+0" differs from "80" and stays. The MIDI text is not compared,
// because the pitch is judged by octave, letter and accidental.
void KeepUnchangedValues(EditSelectedValues& values, const EditSelectedValues& gathered) {
  const auto keep = [](std::string& value, const std::string& shown) {
    if (value == shown) {
      value = edit_selected_dlg::kMarker;
    }
  };
  keep(values.beatValue, gathered.beatValue);
  keep(values.velocity, gathered.velocity);
  keep(values.channel, gathered.channel);
  keep(values.patch, gathered.patch);
  keep(values.type, gathered.type);
  keep(values.accent, gathered.accent);
  keep(values.horizontalOffset, gathered.horizontalOffset);
  keep(values.playStartOffset, gathered.playStartOffset);
  keep(values.durationOffset, gathered.durationOffset);
  keep(values.track, gathered.track);
  keep(values.stave, gathered.stave);
  // The pitch is one value of three fields: it applies when any of them
  // changed, and then as all three show it.
  if (values.octave == gathered.octave && values.pitch == gathered.pitch &&
      values.accidentIndex == gathered.accidentIndex) {
    // Changing C to C sharp alters the accidental alone, yet octave and letter must then keep
    // their texts, because the new pitch cannot be spelled without them.
    values.octave = edit_selected_dlg::kMarker;
    values.pitch = edit_selected_dlg::kMarker;
  }
  // Two empty flags compare equal, and so do two equal choices. A mixed flag that the user set or
  // cleared differs from the empty one and is kept, as false just as much as true.
  const auto keepFlag = [](std::optional<bool>& value, const std::optional<bool>& shown) {
    if (value == shown) {
      value.reset();
    }
  };
  keepFlag(values.isStemDown, gathered.isStemDown);
  keepFlag(values.isHeadFlipped, gathered.isHeadFlipped);
  keepFlag(values.isDrumNote, gathered.isDrumNote);
  keepFlag(values.isTriplet, gathered.isTriplet);
  keepFlag(values.isGraceNote, gathered.isGraceNote);
}

// Relies on unchanged texts having been replaced by the marker; called on a record straight from
// the dialog, it would take the common values of the notes for changes.
bool ChangesNothing(const EditSelectedValues& values) {
  for (const std::string* text :
       {&values.beatValue, &values.velocity, &values.channel, &values.patch, &values.accent,
        &values.horizontalOffset, &values.playStartOffset, &values.durationOffset, &values.track, &values.stave,
        &values.octave, &values.pitch}) {
    if (*text != edit_selected_dlg::kMarker) {
      return false;
    }
  }
  // An empty length names no length.
  if (values.type != edit_selected_dlg::kMarker && !values.type.empty()) {
    return false;
  }
  // For the optional flags the test is whether a value is present, not whether it is true: a flag
  // set to false still clears something on the notes and so counts as a change.
  return !values.detachBeam && !values.isStemDown && !values.isHeadFlipped &&
         !values.isDrumNote && !values.isTriplet && !values.isGraceNote;
}

void EditSelectedDlg::Initialise() {
  // The check boxes that can stand for differing notes share one tip, so the text is fetched once.
  const std::string tip = ResourceInterface().GetString(edit_selected_dlg::kMixedValuesTipString);
  for (const int id : {kStemDown, kHeadFlipped, kDrumHead, kTriplet, kGraceNote}) {
    DialogControl(*this, id).SetToolTip(tip);
  }
}

// Moves the record to the controls, or back when saving. Filling them also brings the drum list in
// line, records the starting texts and attaches the validators, in that order, since these steps
// depend on the lists being filled.
void EditSelectedDlg::ExchangeArgs(bool save, EditSelectedArgs& args) {
  ExchangeCombo(kDuration, args.durations, save);
  ExchangeCombo(kPatch, args.patches, save);
  ExchangeCombo(kTrack, args.tracks, save);
  ExchangeCombo(kStave, args.staves, save);
  ExchangeCombo(kDrum, args.drums, save);
  ExchangeCombo(kAccent, args.accents, save);
  ExchangeCombo(kChannel, args.channels, save);
  ExchangeCombo(kBeat, args.beatValues, save);
  ExchangeCombo(kVelocity, args.velocities, save);
  ExchangeCombo(kOctave, args.octaves, save);
  ExchangeCombo(kMidi, args.midiPitches, save);
  ExchangeCombo(kNote, args.notes, save);
  ExchangeCombo(kHorizontalOffset, args.horizontalOffsets, save);
  ExchangeCombo(kPlayStartOffset, args.playStartOffsets, save);
  ExchangeCombo(kDurationOffset, args.durationOffsets, save);
  ExchangeCheck(kDetachBeam, args.detachBeam, save);
  ExchangeRadio(kAccidentalNone, args.accidentIndex, save);
  ExchangeCheck(kSelectAttached, args.selectAttached, save);
  // Maps an optional flag to a three-state box: 0 is false, 1 is true and 2 is no value. Reading
  // state 2 back as empty is what lets differing notes keep their own settings.
  const auto exchangeFlag = [this, save](int id, std::optional<bool>& flag) {
    const DialogControl box(*this, id);
    if (!save) {
      box.SetCheckState(flag.has_value() ? (*flag ? 1 : 0) : 2);
      return;
    }
    const int state = box.GetCheckState();
    flag = state == 2 ? std::nullopt : std::optional<bool>(state == 1);
  };
  exchangeFlag(kStemDown, args.isStemDown);
  exchangeFlag(kHeadFlipped, args.isHeadFlipped);
  exchangeFlag(kDrumHead, args.isDrumNote);
  exchangeFlag(kTriplet, args.isTriplet);
  exchangeFlag(kGraceNote, args.isGraceNote);
  if (save) {
    return;
  }
  DrumFromMidiText(ComboBoxControl(*this, kMidi).GetSelectedText());
  // Follows the drum update, so that the dialog's own writes are not later mistaken by Validate
  // for something the user typed.
  SettleTypedFields();
  // Kept for BeatRefusal, which accepts this text without checking it again.
  m_shownBeat = GetComboText(kBeat);
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    // Without a peer the validator pointers stay null, and Accepts then lets every text through.
    return;
  }
  using namespace edit_selected_dlg;
  // bar:beat:tick, each part absolute or relative, or "[multiple]".
  peer->AddValidator(kBeat, new NumberFieldValidator(NumberFieldShape{"", true, 3, false, false, true}, kInvalidBeat));
  // A text passes if it is a number from -limit to limit or one of the list's entries, so the
  // marker passes wherever the list holds it. The four pitch lists keep the returned pointer,
  // because their focus handler asks the validator before it updates the other fields.
  const auto anyOf = [peer](int id, int limit, const std::vector<std::string>& items) {
    auto* composite = new CompositeValidator(
        {std::make_shared<RangeValidator>(-limit, limit), std::make_shared<StringLookupValidator>(items)},
        CompositeValidator::kAny);
    peer->AddValidator(id, composite);
    return composite;
  };
  // Without a context the duration limit becomes 0, which leaves the listed names and zero as
  // acceptable lengths.
  const int crotchet = m_context != nullptr ? static_cast<int>(m_context->GetNoteNames().GetCrotchetDuration()) : 0;
  anyOf(kVelocity, kLargestVelocity, args.velocities.items);
  anyOf(kDuration, crotchet * kLongestInCrotchets, args.durations.items);
  m_octaveValidator = anyOf(kOctave, kLargestOctaveChange, args.octaves.items);
  m_noteValidator = anyOf(kNote, kLargestPitchChange, args.notes.items);
  m_midiValidator = anyOf(kMidi, kLargestPitchChange, args.midiPitches.items);
  m_drumValidator = anyOf(kDrum, kLargestPitchChange, args.drums.items);
}

// Decides the state of the accidental buttons and the drum controls from what the other fields
// show; other commands are left as they are.
void EditSelectedDlg::UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned /*position*/) {
  const int id = static_cast<int>(commandId);
  if (id >= kAccidentalNone && id <= kAccidentalLast) {
    const std::string octave = GetComboText(kOctave);
    const std::string note = GetComboText(kNote);
    using edit_selected_dlg::kMarker;
    using edit_selected_dlg::Signed;
    // An accidental needs one definite octave and letter to act on. With a change such as "+1", or
    // with the marker, there is no single spelled note for it to alter.
    enabler.Enable(!Signed(octave) && !Signed(note) && octave != kMarker && note != kMarker);
  } else if (id == kDrum || id == kDrumLabel) {
    // A mixed head state is 2, so the drum list stays disabled until the box is definitely ticked.
    enabler.Enable(DialogControl(*this, kDrumHead).GetCheckState() == 1);
  }
}

// Settles the pitch first, then commits the typed texts, and checks last, because the checks read
// what the controls show after committing. A refusal returns false even without a peer; just the
// message and the focus change are skipped.
bool EditSelectedDlg::Validate() {
  // One field leads: if both texts changed, the MIDI number is carried over, and its handler
  // updates the drum list unless the number is signed.
  if (m_midiText.Changed()) {
    OnComboBoxKillFocus(kMidi);
  } else if (m_drumText.Changed()) {
    OnComboBoxKillFocus(kDrum);
  }
  for (const int id : {kNote, kOctave, kBeat, kVelocity, kDuration, kMidi, kDrum, kHorizontalOffset,
                       kPlayStartOffset, kDurationOffset}) {
    CommitComboText(*this, id);
  }
  if (const std::string refusal = BeatRefusal(); !refusal.empty()) {
    if (IDialogPeer* peer = GetPeer()) {
      peer->ShowMessage(refusal, kProgramTitle);
      peer->FocusItem(kBeat);
    }
    return false;
  }
  // The offsets have no validator of their own: a text the notes could not
  // read would be applied to some fields and not to others.
  for (const int id : {kHorizontalOffset, kPlayStartOffset, kDurationOffset}) {
    const std::string text = GetComboText(id);
    // Both texts are left out of the number check, so an empty offset does not stop the dialog
    // from closing.
    if (text.empty() || text == edit_selected_dlg::kMarker) {
      continue;
    }
    std::istringstream stream(text);
    double value = 0.0;
    char rest = 0;
    // The second read looks for anything after the number and skips blanks, so "12 " passes and
    // "12x" does not.
    const bool number = static_cast<bool>(stream >> value) && !(stream >> rest);
    // The two playing offsets must be whole numbers. "1.5" and "1e2" would both read as a double,
    // so the characters are checked: both are accepted for the horizontal offset and refused for
    // the other two.
    const bool whole = id == kHorizontalOffset || text.find_first_of(".eE") == std::string::npos;
    if (!number || !whole) {
      if (IDialogPeer* peer = GetPeer()) {
        peer->ShowMessage(edit_selected_dlg::kInvalidOffset, kProgramTitle);
        peer->FocusItem(id);
      }
      return false;
    }
  }
  return true;
}

// Returns the message to show, or an empty text when the position can be applied. The bar check
// comes first; a relative move is then tried against each selected object it would shift.
std::string EditSelectedDlg::BeatRefusal() {
  const std::string text = GetComboText(kBeat);
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  // The notes' own position shown unchanged is taken whatever the bars
  // around it look like now.
  if (text == edit_selected_dlg::kMarker || text == m_shownBeat || song == nullptr) {
    return {};
  }
  if (std::string refusal = PositionRefusal(m_context, *song, text); !refusal.empty()) {
    return refusal;
  }
  const BarBeatTick move = BarBeatTick::Parse(text, 1);
  const ISelectList* selection = song->GetSelectList();
  // An absolute position does not depend on where the objects stand, so the loop below is needed
  // for relative moves alone.
  if (!move.relative || selection == nullptr) {
    return {};
  }
  const Tick end = song->GetEndTick();
  // One object that would leave the song refuses the whole move, so the selection is not shifted
  // in part. Entries that are no score objects, or that this edit does not move, are passed over.
  for (const ISelectList::Entry& entry : selection->GetObjects()) {
    const std::shared_ptr<MusicObjectBase> object = songedit::AsScoreObject(entry);
    if (object != nullptr && songedit::MovedByEditSelectedPosition(*object) &&
        MoveLeavesSong(m_context, *song, move, object->GetTick(), end)) {
      return edit_selected_dlg::kInvalidBeat;
    }
  }
  return {};
}

int EditSelectedDlg::MidiFromFields() {
  return ParsePitchFields(m_key, GetComboText(kOctave), GetComboText(kNote),
                          CheckedAccidentalCode(*this, kAccidentalNone));
}

// A change takes precedence over the marker: with octave "+1" and the letter at the marker, the
// field shows the signed number. The format writes the sign even for zero, giving "+0", so that
// Signed recognises the text when it is read back.
void EditSelectedDlg::SetMidiText(int value, bool relative, bool multiple) {
  const std::string text =
      relative ? fmt::format("{:+}", value) : (multiple ? edit_selected_dlg::kMarker : std::to_string(value));
  if (GetComboText(kMidi) != text) {
    SelectComboText(*this, kMidi, text);
  }
}

// Spreads a MIDI text over octave, letter and accidental. An absolute number selects a letter by
// index and sets the accidental; a signed one puts a change into octave and letter and leaves the
// accidental buttons alone. Controls that already show the right text are not written again.
void EditSelectedDlg::FieldsFromMidiText(const std::string& text) {
  if (text == edit_selected_dlg::kMarker) {
    SelectComboText(*this, kOctave, text);
    SelectComboText(*this, kNote, text);
    return;
  }
  const PitchFields fields = PitchOffsetText(m_key, text);
  if (GetComboText(kOctave) != fields.octave) {
    SelectComboText(*this, kOctave, fields.octave);
  }
  if (fields.absolute) {
    if (DialogControl(*this, kNote).GetComboItems().selected != fields.step) {
      ComboBoxControl(*this, kNote).SetSelectedIndex(fields.step);
    }
    ShowAccidentalCode(*this, kAccidentalNone, fields.accidental);
  } else if (GetComboText(kNote) != fields.note) {
    SelectComboText(*this, kNote, fields.note);
  }
}

// Takes a pitch known as a number, as the drum list supplies it, so no signed case arises here.
void EditSelectedDlg::FieldsFromMidiNumber(int number, bool multiple) {
  if (multiple) {
    SelectComboText(*this, kOctave, edit_selected_dlg::kMarker);
    SelectComboText(*this, kNote, edit_selected_dlg::kMarker);
    return;
  }
  const PitchFields fields = PitchToFields(m_key, number);
  SelectComboText(*this, kOctave, fields.octave);
  ComboBoxControl(*this, kNote).SetSelectedIndex(fields.step);
  ShowAccidentalCode(*this, kAccidentalNone, fields.accidental);
}

// Tries the text as an entry first, which finds drum names and unnamed drums shown by number, and
// then as an index. If entry 38 has a name, "38" matches no text and selects position 38. A number
// past the end of the list leaves the selection alone.
void EditSelectedDlg::DrumFromMidiText(const std::string& text) {
  const ComboItems drums = DialogControl(*this, kDrum).GetComboItems();
  const auto found = std::find(drums.items.begin(), drums.items.end(), text);
  if (found != drums.items.end()) {
    const int index = static_cast<int>(found - drums.items.begin());
    if (drums.selected != index) {
      ComboBoxControl(*this, kDrum).SetSelectedIndex(index);
    }
    return;
  }
  if (text == edit_selected_dlg::kMarker) {
    SelectOrAppend(*this, kDrum, text);
    return;
  }
  const int index = ParseInt(text);
  if (index > 0 && index < static_cast<int>(drums.items.size())) {
    ComboBoxControl(*this, kDrum).SetSelectedIndex(index);
  }
}

// Octave, letter and accidental are the source here and are not written; the drum list and the
// MIDI field follow them.
void EditSelectedDlg::PitchFieldsChanged() {
  const int midi = MidiFromFields();
  const std::string octave = GetComboText(kOctave);
  const std::string note = GetComboText(kNote);
  using edit_selected_dlg::kMarker;
  DrumFromMidiText(std::to_string(midi));
  SetMidiText(midi, edit_selected_dlg::Signed(octave) || edit_selected_dlg::Signed(note),
              octave == kMarker || note == kMarker);
}

void EditSelectedDlg::DrumChanged() {
  const int index = DialogControl(*this, kDrum).GetComboItems().selected;
  // The marker is itself a list entry with an index: after 128 drums it stands at 128. It has to
  // be recognised by its text, or that index would be taken for a pitch.
  const bool multiple = GetComboText(kDrum) == edit_selected_dlg::kMarker;
  SetMidiText(index, false, multiple);
  FieldsFromMidiNumber(index, multiple);
}

// Ends every update of the pitch controls, so that a later difference in either text means new
// typing.
void EditSelectedDlg::SettleTypedFields() {
  m_midiText.Settle();
  m_drumText.Settle();
}

bool EditSelectedDlg::Accepts(CompositeValidator* validator, int id) {
  return validator == nullptr || validator->Validate(GetComboText(id));
}

void EditSelectedDlg::OnButtonClicked(int id) {
  if (id >= kAccidentalNone && id <= kAccidentalLast) {
    PitchFieldsChanged();
  }
  SettleTypedFields();
  // Comes after the fields are written, because which controls are enabled depends on their new
  // texts.
  UpdateControls();
}

// Handles a choice from a list, which needs no validator, unlike the typed texts handled when
// focus leaves.
void EditSelectedDlg::OnComboBoxSelChange(int id) {
  if (id == kOctave || id == kNote) {
    PitchFieldsChanged();
  } else if (id == kMidi) {
    const std::string text = GetComboText(kMidi);
    if (!text.empty()) {
      FieldsFromMidiText(text);
      // A signed text is a change and names no drum, so the drum list is left as it is.
      if (!edit_selected_dlg::Signed(text)) {
        DrumFromMidiText(text);
      }
    }
  } else if (id == kDrum) {
    DrumChanged();
  }
  SettleTypedFields();
  UpdateControls();
}

void EditSelectedDlg::OnComboBoxKillFocus(int id) {
  if (id == kOctave || id == kNote) {
    // A text the validator refuses is not spread, so the other pitch fields keep their last agreed
    // values.
    if (Accepts(id == kOctave ? m_octaveValidator : m_noteValidator, id)) {
      PitchFieldsChanged();
      const bool relative =
          edit_selected_dlg::Signed(GetComboText(kOctave)) || edit_selected_dlg::Signed(GetComboText(kNote));
      // Once one of the two fields holds a change, the other cannot stay at the marker: with the
      // letter at "+2", leaving an octave that shows "[multiple]" turns it into "+0", no change of
      // octave.
      if (relative && GetComboText(id) == edit_selected_dlg::kMarker) {
        SelectComboText(*this, id, "+0");
      }
    }
  } else if (id == kMidi) {
    if (Accepts(m_midiValidator, kMidi)) {
      const std::string text = GetComboText(kMidi);
      FieldsFromMidiText(text);
      if (text.empty() || !edit_selected_dlg::Signed(text)) {
        DrumFromMidiText(text);
      }
    }
  } else if (id == kDrum) {
    if (Accepts(m_drumValidator, kDrum)) {
      // A drum typed by its name or number is the item it names.
      DrumFromMidiText(GetComboText(kDrum));
      // Reads the selected index, not the text, so the line above must have made the selection
      // first.
      DrumChanged();
    }
  }
  SettleTypedFields();
  UpdateControls();
}

}  // namespace qv::dlg
