#pragma once

// Edit Selected: one dialog for every selected note. Where the notes differ
// a field shows "[multiple]", which applied keeps each note's own value; a
// number with a leading "+" or "-" changes each note's own value by that
// much. The octave, letter, accidental, MIDI and drum fields show one pitch
// and follow each other.

#include <string>
#include <vector>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/song/edit_values.h"
#include "qvcleancore/values/key_sig_type.h"
#include "qvcleancore/values/note_duration_names.h"
#include "qvcore/dlg/dialog.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv::dlg {

class CompositeValidator;

// The record the dialog opens with, from the values the selected notes hold.
EditSelectedArgs GatherEditSelectedArgs(const qv::EditSelectedValues& sets, const NoteDurationNames& durationNames,
                                        const std::vector<std::string>& drums,
                                        const std::vector<std::string>& patches,
                                        const std::vector<std::string>& tracks,
                                        const std::vector<std::string>& staves);

// The value fields from the lists' selected entries (empty where none is),
// with the track and stave marked changed where they differ from what was
// gathered.
EditSelectedValues EditSelectedValuesOf(const EditSelectedArgs& confirmed, const EditSelectedArgs& gathered);

// A value the user left as it was gathered becomes "[multiple]" (or an empty
// flag), so that every note keeps its own exact value; only what the user
// changed is applied.
void KeepUnchangedValues(EditSelectedValues& values, const EditSelectedValues& gathered);

// True when the values, as KeepUnchangedValues leaves them, change no
// object: every text keeps each object's own value and no flag is set
// (selecting the attached notes changes the selection only).
bool ChangesNothing(const EditSelectedValues& values);

class EditSelectedDlg final : public Dialog<EditSelectedArgs> {
 public:
  static constexpr int kTemplateId = 4026;
  static constexpr int kDuration = 3255;
  static constexpr int kPatch = 3293;
  static constexpr int kTrack = 3333;
  static constexpr int kStave = 3338;
  static constexpr int kDrum = 3369;
  static constexpr int kDrumLabel = 3392;
  static constexpr int kAccent = 3256;
  static constexpr int kChannel = 3286;
  static constexpr int kBeat = 3300;
  static constexpr int kVelocity = 3281;
  static constexpr int kOctave = 3344;
  static constexpr int kMidi = 3368;
  static constexpr int kNote = 3342;
  static constexpr int kHorizontalOffset = 1017;
  static constexpr int kPlayStartOffset = 1022;
  static constexpr int kDurationOffset = 1023;
  static constexpr int kDetachBeam = 3261;
  static constexpr int kAccidentalNone = 3353;
  static constexpr int kAccidentalLast = 3358;
  static constexpr int kSelectAttached = 3362;
  static constexpr int kStemDown = 3373;
  static constexpr int kHeadFlipped = 3376;
  static constexpr int kDrumHead = 3381;
  static constexpr int kTriplet = 3383;
  static constexpr int kGraceNote = 3386;

  EditSelectedDlg(EditSelectedArgs* args, IQVCoreContext* context, int keySigType)
      : Dialog(args), m_context(context), m_key(static_cast<KeySigType>(keySigType)) {}

  void OnButtonClicked(int id) override;
  void OnComboBoxSelChange(int id) override;
  void OnComboBoxKillFocus(int id) override;
  void UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned position) override;
  // Carries a MIDI number or drum typed since the pitch controls last
  // agreed into them, commits the typed texts of the editable lists, then
  // refuses, with a message, a beat outside its bar, a signed beat that
  // would move a selected object out of the song, and an offset that is no
  // number.
  bool Validate() override;
  void Initialise() override;
  void ExchangeArgs(bool save, EditSelectedArgs& args) override;

 private:
  int MidiFromFields();
  void SetMidiText(int value, bool relative, bool multiple);
  void FieldsFromMidiText(const std::string& text);
  void FieldsFromMidiNumber(int number, bool multiple);
  void DrumFromMidiText(const std::string& text);
  void PitchFieldsChanged();
  void DrumChanged();
  bool Accepts(CompositeValidator* validator, int id);
  void SettleTypedFields();
  std::string BeatRefusal();

  IQVCoreContext* m_context;
  KeySigType m_key;
  CompositeValidator* m_octaveValidator = nullptr;
  CompositeValidator* m_noteValidator = nullptr;
  CompositeValidator* m_midiValidator = nullptr;
  CompositeValidator* m_drumValidator = nullptr;
  SettledText m_midiText{*this, kMidi};
  SettledText m_drumText{*this, kDrum};
  std::string m_shownBeat;
};

}  // namespace qv::dlg
