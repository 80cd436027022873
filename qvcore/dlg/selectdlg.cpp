/*
 * Keeps two views of each pitch bound in step: the octave, letter and accidental controls on one
 * side and the MIDI list on the other. A change to the first group runs UpdateMidiValue, and a
 * change to the second runs ApplyMidiValue. Both take a Bound, a set of control ids, so the same
 * code serves the low and the high end. Loading must fill the lists before the MIDI validators are
 * built and the pitch controls derived. Each direction settles the MIDI text, which lets Validate
 * pick up only what was typed since.
 */
#include "qvcore/dlg/selectdlg.h"

#include <memory>

#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/pitch_controls.h"
#include "qvcore/dlg/pitch_fields.h"
#include "qvcore/dlg/validators.h"

namespace qv::dlg {

namespace select_dlg {
constexpr int kLowestRadioCode = 2;
constexpr int kHighestMidi = 128;
// bar:beat:tick counted from the start, or nothing.
constexpr NumberFieldShape kBeatShape{"", false, 3, false, true, false};
}  // namespace select_dlg

// Index 0 gives code 2 and index 4 gives code 6; an index outside the group, such as -1 for no
// checked button, gives 1.
int SelectAccidentalCode(int radioIndex) {
  return radioIndex >= 0 && radioIndex < SelectDlg::kAccidentalButtons ? radioIndex + select_dlg::kLowestRadioCode
                                                                        : 1;
}

// Code 1 becomes index -1, as does a code past the group such as 7, so callers can read -1 as
// "check nothing".
int SelectAccidentalRadio(int code) {
  const int index = code - select_dlg::kLowestRadioCode;
  return index >= 0 && index < SelectDlg::kAccidentalButtons ? index : -1;
}

// Only the beat validators can be set here; those of the MIDI lists need the list items and are
// added when ExchangeArgs loads the record.
void SelectDlg::Initialise() {
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  // An empty beat is valid, so that a bound can be cleared.
  peer->AddValidator(kLowBeat, new NumberFieldValidator(select_dlg::kBeatShape, "Invalid low beat value"));
  peer->AddValidator(kHighBeat, new NumberFieldValidator(select_dlg::kBeatShape, "Invalid high beat value"));
}

void SelectDlg::ExchangeArgs(bool save, SelectDlgArgs& args) {
  ExchangeText(kLowBeat, args.lowBeat, save);
  ExchangeText(kHighBeat, args.highBeat, save);
  ExchangeCombo(kLowOctave, args.lowOctaves, save);
  ExchangeCombo(kLowPitch, args.lowPitches, save);
  ExchangeRadio(kLowFirstAccidental, args.lowAccidental, save);
  ExchangeCombo(kLowMidi, args.lowMidiValues, save);
  ExchangeCombo(kHighOctave, args.highOctaves, save);
  ExchangeCombo(kHighPitch, args.highPitches, save);
  ExchangeRadio(kHighFirstAccidental, args.highAccidental, save);
  ExchangeCombo(kHighMidi, args.highMidiValues, save);
  ExchangeCombo(kTracks, args.tracks, save);
  ExchangeCombo(kStaves, args.staves, save);
  ExchangeCombo(kDurations, args.durations, save);
  ExchangeCombo(kPatches, args.patches, save);
  ExchangeCheck(kAddToSelection, args.addToExistingSelection, save);
  if (save) {
    return;
  }
  if (IDialogPeer* peer = GetPeer()) {
    auto range = std::make_shared<RangeValidator>(0, select_dlg::kHighestMidi);
    auto lookup = std::make_shared<StringLookupValidator>(args.lowMidiValues.items);
    // kAny lets a text pass when either part accepts it: 60 passes by range, and a listed word
    // passes by lookup. The pointers are kept because ApplyMidiValue also checks with them.
    m_lowMidiValidator = new CompositeValidator({range, lookup}, CompositeValidator::kAny);
    m_highMidiValidator = new CompositeValidator({range, lookup}, CompositeValidator::kAny);
    peer->AddValidator(kLowMidi, m_lowMidiValidator);
    peer->AddValidator(kHighMidi, m_highMidiValidator);
  }
  // The loaded MIDI value decides the pitch controls, overriding the octave, letter and accidental
  // exchanged above unless its text is empty. No check is made, since the value comes from the
  // record and not from typing.
  ApplyMidiValue(LowBound(), m_lowMidiValidator, false);
  ApplyMidiValue(HighBound(), m_highMidiValidator, false);
}

// Without a peer no button counts as checked, which gives code 1.
int SelectDlg::CheckedCode(const Bound& bound) {
  IDialogPeer* peer = GetPeer();
  return SelectAccidentalCode(peer != nullptr ? peer->GetRadioIndex(bound.firstAccidental) : -1);
}

// Sets each button on its own, so that code 1 can leave the whole group unchecked. Buttons already
// in the wanted state are not touched.
void SelectDlg::ShowCode(const Bound& bound, int code) {
  const int wanted = SelectAccidentalRadio(code);
  for (int index = 0; index < kAccidentalButtons; ++index) {
    const DialogControl radio(*this, bound.firstAccidental + index);
    if (radio.IsChecked() != (index == wanted)) {
      radio.SetChecked(index == wanted);
    }
  }
}

// Derives the MIDI text from the pitch controls: octave "4" and note "C" with no accidental give
// "60". "[all]" in either list makes the MIDI value "[all]" too, whatever number the parser
// returned.
void SelectDlg::UpdateMidiValue(const Bound& bound) {
  const std::string octave = ComboBoxControl(*this, bound.octave).GetSelectedText();
  const std::string pitch = ComboBoxControl(*this, bound.pitch).GetSelectedText();
  const int midi = ParsePitchFields(KeySigType::CMajor, octave, pitch, CheckedCode(bound));
  const std::string text = octave == kSelectAll || pitch == kSelectAll ? std::string(kSelectAll) : std::to_string(midi);
  if (ComboBoxControl(*this, bound.midi).GetSelectedText() != text) {
    SelectComboText(*this, bound.midi, text);
  }
  // The text now agrees with the pitch controls, so Validate must not take it for a typed change.
  MidiText(bound).Settle();
}

// Derives the pitch controls from the MIDI text. A text that fails the check, or an empty one,
// leaves them as they were.
void SelectDlg::ApplyMidiValue(const Bound& bound, CompositeValidator* validator, bool check) {
  // Settling comes before the check, so a refused text also counts as handled and Validate does
  // not try it again.
  MidiText(bound).Settle();
  const std::string text = GetComboText(bound.midi);
  if (check && validator != nullptr && !validator->Validate(text)) {
    return;
  }
  if (ComboBoxControl(*this, bound.midi).GetSelectedText() == kSelectAll || text == kSelectAll) {
    SelectComboText(*this, bound.octave, kSelectAll);
    SelectComboText(*this, bound.pitch, kSelectAll);
    return;
  }
  if (text.empty()) {
    return;
  }
  const PitchFields fields = PitchOffsetText(KeySigType::CMajor, text);
  // A MIDI value below the listed octaves brings its octave into the list.
  SelectOrAppend(*this, bound.octave, fields.octave);
  // The step is used directly as a list index, so the pitch list must begin with C to B in that
  // order. For 60 the octave is "4", the index 0 and the code 1, which clears the accidental
  // buttons.
  ComboBoxControl(*this, bound.pitch).SetSelectedIndex(fields.step);
  ShowCode(bound, fields.accidental);
}

void SelectDlg::OnButtonClicked(int id) {
  if (id >= kLowFirstAccidental && id < kLowFirstAccidental + kAccidentalButtons) {
    UpdateMidiValue(LowBound());
  } else if (id >= kHighFirstAccidental && id < kHighFirstAccidental + kAccidentalButtons) {
    UpdateMidiValue(HighBound());
  }
}

void SelectDlg::OnComboBoxSelChange(int id) {
  if (id == kLowOctave || id == kLowPitch) {
    UpdateMidiValue(LowBound());
  } else if (id == kHighOctave || id == kHighPitch) {
    UpdateMidiValue(HighBound());
  } else if (id == kLowMidi) {
    ApplyMidiValue(LowBound(), m_lowMidiValidator, true);
  } else if (id == kHighMidi) {
    ApplyMidiValue(HighBound(), m_highMidiValidator, true);
  }
  // Runs after the values have been carried over, because UpdateCommand decides from the octave
  // list's current selection.
  UpdateControls();
}

// Leaving a list is handled like choosing from it, so that a typed MIDI value reaches the pitch
// controls without a selection.
void SelectDlg::OnComboBoxKillFocus(int id) { OnComboBoxSelChange(id); }

SettledText& SelectDlg::MidiText(const Bound& bound) {
  return bound.midi == kLowMidi ? m_lowMidiText : m_highMidiText;
}

// Covers a typed value whose list has not yet reported a change. It returns true even when
// ApplyMidiValue turns the text down; its job is to synchronise, not to refuse.
bool SelectDlg::Validate() {
  if (m_lowMidiText.Changed()) {
    ApplyMidiValue(LowBound(), m_lowMidiValidator, true);
  }
  if (m_highMidiText.Changed()) {
    ApplyMidiValue(HighBound(), m_highMidiValidator, true);
  }
  return true;
}

// With the octave at "[all]" the letter list, its label and the five accidental buttons of that
// bound are disabled. The octave and MIDI lists are not handled here, so the user can still leave
// "[all]" through them.
void SelectDlg::UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned /*position*/) {
  const int id = static_cast<int>(commandId);
  const auto follows = [id](int pitch, int label, int firstAccidental) {
    return id == pitch || id == label || (id >= firstAccidental && id < firstAccidental + kAccidentalButtons);
  };
  if (follows(kLowPitch, kLowPitchLabel, kLowFirstAccidental)) {
    enabler.Enable(ComboBoxControl(*this, kLowOctave).GetSelectedText() != kSelectAll);
  } else if (follows(kHighPitch, kHighPitchLabel, kHighFirstAccidental)) {
    enabler.Enable(ComboBoxControl(*this, kHighOctave).GetSelectedText() != kSelectAll);
  }
}

}  // namespace qv::dlg
