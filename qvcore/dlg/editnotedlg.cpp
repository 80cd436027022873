/*
 * Edits one note's record and keeps three views of its pitch in agreement: the octave, letter and
 * accidental fields, the MIDI text, and the drum list. A change in one view is turned into a pitch
 * or pitch fields and carried into the others by SelectDrum, SetMidiText, FieldsFromPitch and
 * FieldsFromMidiText. m_midiText remembers the MIDI text last dealt with, so that Validate can
 * carry over an edit whose field never lost the focus. ExchangeArgs also installs the validators
 * when it shows the record, and Validate makes the checks that depend on the song or on parsing.
 */
#include "qvcore/dlg/editnotedlg.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <memory>
#include <sstream>

#include "qvcleancore/constants.h"
#include "qvcleancore/notes/aftertouch.h"
#include "qvcleancore/values/note_duration_names.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/pitch_controls.h"
#include "qvcore/dlg/pitch_fields.h"
#include "qvcore/dlg/validators.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace edit_note_dlg {

constexpr int kOffsetLimit = 100;
constexpr int kHighestVelocity = 127;
constexpr int kHighestMidi = 128;
constexpr int kCrotchetsPerLongestNote = 16;
constexpr const char* kInvalidAfterTouch =
    "Invalid after touch value: each entry is a tick and a pressure in hexadecimal digits, as 0010:40";

bool Signed(const std::string& text) { return !text.empty() && (text.front() == '+' || text.front() == '-'); }

// The leading decimal digits, an optional "-" allowed; 0 when there are none
// or the number does not fit.
int LeadingNumber(const std::string& text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end != first ? value : 0;
}

}  // namespace edit_note_dlg

// Default stream formatting gives up to six significant digits and no trailing zeros: 12.0 shows
// as 12 and 12.50 as 12.5.
std::string FormatNoteOffset(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

void EditNoteDlg::ExchangeArgs(bool save, EditNoteArgs& args) {
  ExchangeText(kBeat, args.beat, save);
  ExchangeNumber(kPlayStartOffset, args.playStartOffset, save);
  ExchangeNumber(kDurationOffset, args.durationOffset, save);
  const DialogControl horizontal(*this, kHorizontalOffset);
  if (!save) {
    horizontal.SetText(FormatNoteOffset(args.horizontalOffset));
  } else {
    std::istringstream text(horizontal.GetText());
    double value = 0.0;
    // Text that does not start with a number leaves the record's offset as it was.
    if (text >> value) {
      args.horizontalOffset = value;
    }
  }
  const DialogControl drums(*this, kDrum);
  if (!save) {
    drums.SetComboItems(args.drums);
  } else {
    // Just the selection is taken back; the record keeps its own list of drum names.
    args.drums.selected = drums.GetComboItems().selected;
  }
  ExchangeCheck(kDetachBeam, args.detachBeam, save);
  ExchangeNumber(kVelocity, args.velocity, save);
  ExchangeCombo(kChannel, args.channels, save);
  ExchangeCombo(kDuration, args.durations, save);
  ExchangeCombo(kPatch, args.patches, save);
  ExchangeCombo(kTrack, args.tracks, save);
  ExchangeCombo(kStave, args.staves, save);
  ExchangeCombo(kAccent, args.accents, save);
  ExchangeCombo(kOctave, args.octaves, save);
  ExchangeCombo(kNoteLetter, args.noteLetters, save);
  ExchangeNumber(kMidi, args.midiPitch, save);
  ExchangeRadio(kAccidentalNone, args.accidentalIndex, save);
  ExchangeCheck(kSelectAttached, args.selectAttached, save);
  ExchangeCheck(kHeadFlipped, args.headFlipped, save);
  ExchangeCheck(kDrumHead, args.drumHead, save);
  ExchangeCheck(kGraceNote, args.graceNote, save);
  ExchangeCheck(kTripletNote, args.tripletNote, save);
  ExchangeCheck(kHideTail, args.hideTail, save);
  ExchangeCheck(kStemDown, args.stemDown, save);
  ExchangeText(kAfterTouch, args.afterTouch, save);
  // The rest prepares a freshly shown dialog and must not run when the controls are being read
  // back.
  if (save) {
    return;
  }
  // The text just written counts as settled; otherwise Validate would take it for an edit by the
  // user and recompute the pitch fields.
  m_midiText.Settle();
  // Kept so that Validate can tell an untouched position from an edited one.
  m_shownBeat = args.beat;
  SelectDrum(PitchFromFields());
  ApplyDrumMode();
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  // A value the note already holds is always accepted, so that a note
  // read from a file with a value beyond the usual range can be confirmed
  // unchanged.
  const auto range = [](int low, int high, int current) {
    // Widens the usual limits just far enough to take in the current value: with limits 0 and 127,
    // a velocity of 140 gives 0 to 140, and one of 64 leaves 0 to 127.
    return new RangeValidator(std::min(low, current), std::max(high, current));
  };
  using edit_note_dlg::kOffsetLimit;
  peer->AddValidator(kMidi, range(0, edit_note_dlg::kHighestMidi, args.midiPitch));
  peer->AddValidator(kVelocity, range(0, edit_note_dlg::kHighestVelocity, args.velocity));
  // Without a context the crotchet is 0, which narrows the numeric range below to 0 alone; the
  // listed names are still accepted.
  const int crotchet = m_context != nullptr ? static_cast<int>(m_context->GetNoteNames().GetCrotchetDuration()) : 0;
  std::vector<std::string> names;
  if (m_context != nullptr) {
    for (const NoteDurationNames::Entry& entry : m_context->GetNoteNames()) {
      names.emplace_back(entry.name);
    }
  }
  // The note's own length in ticks is one of the list's items when no name
  // fits it.
  names.insert(names.end(), args.durations.items.begin(), args.durations.items.end());
  // A duration passes either as a number of ticks up to sixteen crotchets or as one of the names.
  // With a crotchet of 96 ticks, for example, the upper limit would be 1536.
  peer->AddValidator(kDuration,
                     new CompositeValidator({std::make_shared<RangeValidator>(
                                                 0, crotchet * edit_note_dlg::kCrotchetsPerLongestNote),
                                             std::make_shared<StringLookupValidator>(names)},
                                            CompositeValidator::kAny));
  peer->AddValidator(kHorizontalOffset,
                     new DoubleRangeValidator(std::min(-static_cast<double>(kOffsetLimit), args.horizontalOffset),
                                              std::max(static_cast<double>(kOffsetLimit), args.horizontalOffset)));
  peer->AddValidator(kPlayStartOffset, range(-kOffsetLimit, kOffsetLimit, args.playStartOffset));
  peer->AddValidator(kDurationOffset, range(-kOffsetLimit, kOffsetLimit, args.durationOffset));
}

void EditNoteDlg::Initialise() {
  if (!m_hasBeam) {
    DialogControl(*this, kDetachBeam).Enable(false);
  }
  // The box stays enabled just for a note that already is a grace note, so the dialog can clear
  // that property but not add it.
  if (EditNoteArgs* args = GetArgs(); args != nullptr && !args->graceNote) {
    DialogControl(*this, kGraceNote).Enable(false);
  }
}

bool EditNoteDlg::Validate() {
  // Enter can press OK while the focus is still in the MIDI field. The edit is carried over first,
  // so that the checks below and the later read-back see the pitch fields it leads to.
  if (m_midiText.Changed()) {
    OnEditKillFocus(kMidi);
  }
  CommitComboText(*this, kNoteLetter);
  CommitComboText(*this, kOctave);
  CommitComboText(*this, kDuration);
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return true;
  }
  // Shows the reason, puts the focus on the offending field and returns false, so that callers can
  // return its result directly.
  const auto refuse = [peer](int id, const char* text) {
    peer->ShowMessage(text, kProgramTitle);
    peer->FocusItem(id);
    return false;
  };
  // The note's own position is accepted as shown, whatever the bars around
  // it look like now.
  const std::string beat = DialogControl(*this, kBeat).GetText();
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  const bool checkBar = song != nullptr && beat != m_shownBeat;
  // The check against the song is made only for an edited position; otherwise the text alone is
  // examined. An empty refusal means the position is accepted.
  if (const std::string refusal = checkBar ? PositionRefusal(m_context, *song, beat, m_tick) : PositionRefusal(beat);
      !refusal.empty()) {
    return refuse(kBeat, refusal.c_str());
  }
  try {
    // The parsed list is dropped, as the call serves only to find out whether the text throws.
    ParseAfterTouchList(DialogControl(*this, kAfterTouch).GetText());
  } catch (const std::exception&) {
    return refuse(kAfterTouch, edit_note_dlg::kInvalidAfterTouch);
  }
  return true;
}

int EditNoteDlg::PitchFromFields() {
  const std::string octave = ComboBoxControl(*this, kOctave).GetSelectedText();
  const std::string note = GetComboText(kNoteLetter);
  // A negative result stands for fields that give no pitch; SelectDrum and SetMidiText both ignore
  // it.
  return ParsePitchFields(m_key, octave, note, CheckedAccidentalCode(*this, kAccidentalNone));
}

// The drum list is indexed by pitch, so pitch 38 selects the item at index 38. A pitch beyond the
// end of the list leaves the selection as it is.
void EditNoteDlg::SelectDrum(int pitch) {
  if (pitch < 0) {
    return;
  }
  const ComboItems drums = DialogControl(*this, kDrum).GetComboItems();
  if (pitch < static_cast<int>(drums.items.size()) && drums.selected != pitch) {
    ComboBoxControl(*this, kDrum).SetSelectedIndex(pitch);
  }
}

void EditNoteDlg::SetMidiText(int pitch) {
  if (pitch < 0) {
    return;
  }
  const DialogControl midi(*this, kMidi);
  const std::string text = std::to_string(pitch);
  if (midi.GetText() != text) {
    midi.SetText(text);
  }
  // Settled even when the text was already right, so that a value set by the dialog is not later
  // mistaken for an edit by the user.
  m_midiText.Settle();
}

void EditNoteDlg::FieldsFromPitch(int pitch) {
  const PitchFields fields = PitchToFields(m_key, pitch);
  // Each field is written only when it differs from the wanted value, here and in
  // FieldsFromMidiText.
  if (ComboBoxControl(*this, kOctave).GetSelectedText() != fields.octave) {
    SelectOrAppend(*this, kOctave, fields.octave);
  }
  if (DialogControl(*this, kNoteLetter).GetComboItems().selected != fields.step) {
    ComboBoxControl(*this, kNoteLetter).SetSelectedIndex(fields.step);
  }
  ShowAccidentalCode(*this, kAccidentalNone, fields.accidental);
}

void EditNoteDlg::FieldsFromMidiText(const std::string& text) {
  const PitchFields fields = PitchOffsetText(m_key, text);
  if (ComboBoxControl(*this, kOctave).GetSelectedText() != fields.octave) {
    SelectOrAppend(*this, kOctave, fields.octave);
  }
  if (fields.absolute) {
    if (DialogControl(*this, kNoteLetter).GetComboItems().selected != fields.step) {
      ComboBoxControl(*this, kNoteLetter).SetSelectedIndex(fields.step);
    }
    ShowAccidentalCode(*this, kAccidentalNone, fields.accidental);
  } else {
    // A result that is not absolute has no single step to select, so its note text goes into the
    // letter field and the accidental buttons stay untouched.
    DialogControl(*this, kNoteLetter).SetText(fields.note);
  }
}

void EditNoteDlg::ApplyDrumMode() {
  IDialogPeer* peer = GetPeer();
  if (peer != nullptr) {
    const bool drum = peer->IsChecked(kDrumHead);
    peer->ShowItem(kMidi, !drum);
    peer->ShowItem(kMidiLabel, !drum);
    peer->ShowItem(kDrum, drum);
    peer->ShowItem(kDrumLabel, drum);
  }
  // The drum list may only now have become visible, so its selection is brought in line with the
  // pitch fields.
  SelectDrum(PitchFromFields());
}

void EditNoteDlg::PitchFieldsChanged() {
  const int pitch = PitchFromFields();
  if (pitch != -1) {
    SelectDrum(pitch);
    SetMidiText(pitch);
  }
}

void EditNoteDlg::OnButtonClicked(int id) {
  // Relies on the accidental buttons having consecutive ids from kAccidentalNone to
  // kAccidentalLast.
  if (id >= kAccidentalNone && id <= kAccidentalLast) {
    const int pitch = PitchFromFields();
    SelectDrum(pitch);
    SetMidiText(pitch);
  } else if (id == kDrumHead) {
    ApplyDrumMode();
  }
}

void EditNoteDlg::OnEditKillFocus(int id) {
  if (id != kMidi) {
    return;
  }
  // Settled before the empty test, so that an emptied field is also treated as dealt with and
  // Validate does not carry it over again.
  m_midiText.Settle();
  const std::string text = DialogControl(*this, kMidi).GetText();
  if (text.empty()) {
    return;
  }
  FieldsFromMidiText(text);
  // A signed entry such as +2 is an offset and not a pitch, so it must not be used as an index
  // into the drum list.
  if (!edit_note_dlg::Signed(text)) {
    SelectDrum(edit_note_dlg::LeadingNumber(text));
  }
}

void EditNoteDlg::OnComboBoxSelChange(int id) {
  if (id == kNoteLetter || id == kOctave) {
    PitchFieldsChanged();
  } else if (id == kDrum) {
    // The selected index is itself the pitch; a negative one means that nothing is selected.
    const int pitch = DialogControl(*this, kDrum).GetComboItems().selected;
    if (pitch >= 0) {
      SetMidiText(pitch);
      FieldsFromPitch(pitch);
    }
  }
}

void EditNoteDlg::OnComboBoxKillFocus(int id) {
  if (id == kNoteLetter || id == kOctave) {
    PitchFieldsChanged();
  } else if (id == kDrum) {
    const ComboItems drums = DialogControl(*this, kDrum).GetComboItems();
    const std::string text = GetComboText(kDrum);
    // Typed text need not have changed the selection, so the drum is looked up by its exact name
    // and the index found serves as the pitch. Empty or unknown text leaves the other pitch fields
    // alone.
    const auto found = std::find(drums.items.begin(), drums.items.end(), text);
    if (!text.empty() && found != drums.items.end()) {
      const int pitch = static_cast<int>(found - drums.items.begin());
      SetMidiText(pitch);
      FieldsFromPitch(pitch);
    }
  }
}

}  // namespace qv::dlg
