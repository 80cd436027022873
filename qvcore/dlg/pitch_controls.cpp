/*
 * Converts between note values and what the pitch controls show, and keeps combo boxes and the
 * accidental radio group in step with them. The combo helpers read the item list into a local
 * copy, change it and write it back. CommitComboText builds on SelectOrAppend, and the radio
 * functions go through the two index conversions.
 */
#include "qvcore/dlg/pitch_controls.h"

#include <algorithm>
#include <array>

#include "qvcleancore/values/accidental_names.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv::dlg {

namespace pitch_controls {
constexpr int kLowestListedOctave = 1;
constexpr int kHighestListedOctave = 10;
constexpr int kAccidentalRadios = 6;
}  // namespace pitch_controls

std::vector<std::string> OctaveItems() {
  std::vector<std::string> items;
  for (int octave = pitch_controls::kLowestListedOctave; octave <= pitch_controls::kHighestListedOctave; ++octave) {
    items.push_back(std::to_string(octave));
  }
  return items;
}

// Step 35 gives 35 / 7 - 1 = 4. Below zero, plain division would round towards zero; adding 6
// first makes step -1 give -1 - 1 = -2.
int OctaveOfStep(int step) { return (step >= 0 ? step / 7 : -((-step + 6) / 7)) - 1; }

ComboItems OctaveChoice(int octave) { return ChoiceOf(OctaveItems(), std::to_string(octave)); }

int AccidentalRadioIndex(int code) { return AccidentalToIndex(static_cast<Accidental>(code)); }

int AccidentalCodeOfRadio(int index) {
  const Accidental accidental = AccidentalFromIndex(index);
  // AccidentalFromIndex can yield 0, which is passed on as None so that callers get a usable code.
  return accidental == Accidental{0} ? static_cast<int>(Accidental::None) : static_cast<int>(accidental);
}

int CheckedAccidentalCode(IDialog& dialog, int firstId) {
  IDialogPeer* peer = dialog.GetPeer();
  // Without a peer, index 0 stands in for the checked button.
  return AccidentalCodeOfRadio(peer != nullptr ? peer->GetRadioIndex(firstId) : 0);
}

void ShowAccidentalCode(IDialog& dialog, int firstId, int code) {
  const int wanted = AccidentalRadioIndex(code);
  for (int index = 0; index < pitch_controls::kAccidentalRadios; ++index) {
    // The group's buttons must have consecutive ids, starting at firstId.
    const DialogControl radio(dialog, firstId + index);
    if (radio.IsChecked() != (index == wanted)) {
      radio.SetChecked(index == wanted);
    }
  }
}

void SelectOrAppend(IDialog& dialog, int id, const std::string& text) {
  const DialogControl control(dialog, id);
  ComboItems combo = control.GetComboItems();
  const auto found = std::find(combo.items.begin(), combo.items.end(), text);
  int index = static_cast<int>(found - combo.items.begin());
  if (found == combo.items.end()) {
    combo.items.push_back(text);
    index = static_cast<int>(combo.items.size()) - 1;
  }
  if (combo.selected != index || found == combo.items.end()) {
    combo.selected = index;
    control.SetComboItems(combo);
  }
}

void SelectComboText(IDialog& dialog, int id, const std::string& text) {
  const DialogControl control(dialog, id);
  ComboItems combo = control.GetComboItems();
  const auto found = std::find(combo.items.begin(), combo.items.end(), text);
  // Selection -1 leaves no item selected.
  combo.selected = found == combo.items.end() ? -1 : static_cast<int>(found - combo.items.begin());
  control.SetComboItems(combo);
  // Set only after the list has gone back without a selection.
  if (found == combo.items.end()) {
    control.SetText(text);
  }
}

void CommitComboText(IDialog& dialog, int id) {
  const std::string text = dialog.GetComboText(id);
  // An empty text is not committed, so no blank item joins the list.
  if (!text.empty()) {
    SelectOrAppend(dialog, id, text);
  }
}

}  // namespace qv::dlg
