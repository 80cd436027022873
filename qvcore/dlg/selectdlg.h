#pragma once

// The Select dialog: the criteria of a selection (a range of beats, a lowest
// and a highest pitch, a track, a stave, a duration and a patch). Every
// criterion is a list whose item "[all]" leaves it unrestricted. Each pitch
// bound is shown twice, as octave, letter and accidental and as a MIDI
// value, and the two forms follow each other.

#include <string>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcleancore/dialogdata/select_args.h"
#include "qvcore/dlg/dialog.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv::dlg {

class CompositeValidator;

inline constexpr const char* kSelectAll = "[all]";

// The record of one run: the plain fields the context remembers between
// runs, the two accidental indexes (0 flat, 1 sharp, 2 natural, 3 double
// flat, 4 double sharp, -1 none) and the lists.
struct SelectDlgArgs : SelectArgs {
  int lowAccidental = -1;
  int highAccidental = -1;
  ComboItems lowOctaves;
  ComboItems lowPitches;
  ComboItems lowMidiValues;
  ComboItems highOctaves;
  ComboItems highPitches;
  ComboItems highMidiValues;
  ComboItems durations;
  ComboItems patches;
  ComboItems tracks;
  ComboItems staves;
};

// The accidental code (1 none, 2 flat ... 6 double sharp) of a radio index
// of the dialog's groups, and back.
int SelectAccidentalCode(int radioIndex);
int SelectAccidentalRadio(int code);

class SelectDlg final : public Dialog<SelectDlgArgs> {
 public:
  static constexpr int kTemplateId = 4047;
  static constexpr int kLowBeat = 3465;
  static constexpr int kHighBeat = 3466;
  static constexpr int kLowOctave = 3432;
  static constexpr int kLowPitch = 3434;
  static constexpr int kLowPitchLabel = 3443;
  static constexpr int kLowFirstAccidental = 3436;
  static constexpr int kLowMidi = 3441;
  static constexpr int kHighOctave = 3445;
  static constexpr int kHighPitch = 3447;
  static constexpr int kHighPitchLabel = 3456;
  static constexpr int kHighFirstAccidental = 3449;
  static constexpr int kHighMidi = 3454;
  static constexpr int kTracks = 3472;
  static constexpr int kStaves = 3476;
  static constexpr int kDurations = 3459;
  static constexpr int kPatches = 3462;
  static constexpr int kAddToSelection = 1001;
  static constexpr int kAccidentalButtons = 5;

  SelectDlg(SelectDlgArgs* args, IQVCoreContext* context) : Dialog(args), m_context(context) {}

  void OnButtonClicked(int id) override;
  void OnComboBoxSelChange(int id) override;
  void OnComboBoxKillFocus(int id) override;
  // Carries a MIDI value typed since the pitch controls last agreed into
  // them.
  bool Validate() override;
  void UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned position) override;
  void Initialise() override;
  void ExchangeArgs(bool save, SelectDlgArgs& args) override;

 private:
  struct Bound {
    int octave;
    int pitch;
    int firstAccidental;
    int midi;
  };
  static Bound LowBound() { return {kLowOctave, kLowPitch, kLowFirstAccidental, kLowMidi}; }
  static Bound HighBound() { return {kHighOctave, kHighPitch, kHighFirstAccidental, kHighMidi}; }
  void UpdateMidiValue(const Bound& bound);
  void ApplyMidiValue(const Bound& bound, CompositeValidator* validator, bool check);
  int CheckedCode(const Bound& bound);
  void ShowCode(const Bound& bound, int code);
  SettledText& MidiText(const Bound& bound);

  IQVCoreContext* m_context;
  CompositeValidator* m_lowMidiValidator = nullptr;
  CompositeValidator* m_highMidiValidator = nullptr;
  SettledText m_lowMidiText{*this, kLowMidi};
  SettledText m_highMidiText{*this, kHighMidi};
};

}  // namespace qv::dlg
