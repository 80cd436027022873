#pragma once

// The Edit Note dialog: every property of one note. Its four pitch controls
// (octave and letter lists, accidental buttons, MIDI number or, for a drum
// head, the drum list) show one pitch and keep each other in line as the
// user changes any of them. The record is the note's edit values followed
// by the dialog's lists; OK writes the controls back once every typed text
// can be applied, so a confirmed record never fails half way.

#include <string>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcleancore/notes/note_edit_values.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/values/key_sig_type.h"
#include "qvcore/dlg/dialog.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv::dlg {

struct EditNoteArgs : NoteEditValues {
  ComboItems durations;
  ComboItems patches;
  ComboItems tracks;
  ComboItems staves;
  ComboItems noteLetters;
  ComboItems drums;
  ComboItems accents;
  ComboItems channels;
  ComboItems octaves;
  bool operator==(const EditNoteArgs&) const = default;
};

// The horizontal offset as the dialog shows it (six significant digits).
std::string FormatNoteOffset(double value);

class EditNoteDlg final : public Dialog<EditNoteArgs> {
 public:
  static constexpr int kTemplateId = 4025;
  static constexpr int kBeat = 3300;
  static constexpr int kPlayStartOffset = 3320;
  static constexpr int kDurationOffset = 3327;
  static constexpr int kHorizontalOffset = 3321;
  static constexpr int kVelocity = 3281;
  static constexpr int kChannel = 3286;
  static constexpr int kDuration = 1012;
  static constexpr int kPatch = 1011;
  static constexpr int kTrack = 1010;
  static constexpr int kStave = 1009;
  static constexpr int kOctave = 3344;
  static constexpr int kNoteLetter = 3342;
  static constexpr int kMidiLabel = 3346;
  static constexpr int kDrumLabel = 3392;
  static constexpr int kMidi = 3368;
  static constexpr int kDrum = 3369;
  static constexpr int kAccidentalNone = 3353;
  static constexpr int kAccidentalLast = 3358;
  static constexpr int kSelectAttached = 3362;
  static constexpr int kStemDown = 3373;
  static constexpr int kHeadFlipped = 3376;
  static constexpr int kAccent = 1013;
  static constexpr int kDrumHead = 3381;
  static constexpr int kGraceNote = 3386;
  static constexpr int kTripletNote = 3383;
  static constexpr int kHideTail = 3385;
  static constexpr int kAfterTouch = 3391;
  static constexpr int kDetachBeam = 3261;

  // The key spells the pitches (8: no sharps or flats); a note without a
  // beam cannot be detached from one; a signed position moves the note from
  // its tick.
  EditNoteDlg(EditNoteArgs* args, IQVCoreContext* context, KeySigType key, bool hasBeam, Tick tick)
      : Dialog(args), m_context(context), m_key(key), m_hasBeam(hasBeam), m_tick(tick) {}

  void OnButtonClicked(int id) override;
  void OnEditKillFocus(int id) override;
  void OnComboBoxSelChange(int id) override;
  void OnComboBoxKillFocus(int id) override;
  // Carries a MIDI number typed since the pitch controls last agreed into
  // them, commits the typed letter, octave and duration texts, then refuses,
  // with a message, a position that cannot be read or lies outside its bar,
  // a signed one that would move the note out of the song, or an after-touch
  // text that cannot be read.
  bool Validate() override;
  void Initialise() override;
  void ExchangeArgs(bool save, EditNoteArgs& args) override;

 private:
  int PitchFromFields();
  void SelectDrum(int pitch);
  void SetMidiText(int pitch);
  void FieldsFromPitch(int pitch);
  void FieldsFromMidiText(const std::string& text);
  void ApplyDrumMode();
  void PitchFieldsChanged();

  IQVCoreContext* m_context;
  KeySigType m_key;
  bool m_hasBeam;
  Tick m_tick;
  SettledText m_midiText{*this, kMidi};
  std::string m_shownBeat;
};

}  // namespace qv::dlg
