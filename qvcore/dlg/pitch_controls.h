#pragma once

// The pitch controls that the note dialogs share: the octave list, the
// accidental radio group of the note editors and the committing of a typed
// combo-box text. Every pitch dialog numbers octaves alike: the octave of
// middle C (MIDI 60) is 4, as the pitch fields spell it, so the same note
// shows the same octave in every dialog and an unchanged OK moves nothing.

#include <string>
#include <vector>

#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcleancore/window/idialog.h"

namespace qv::dlg {

// "1" to "10".
std::vector<std::string> OctaveItems();
// The octave number of a note's diatonic step count ((octave + 1) x 7 +
// letter), rounding down below step 0.
int OctaveOfStep(int step);
// The octave list with the octave selected; an octave outside the list is
// appended first, so the dialog shows the real value.
ComboItems OctaveChoice(int octave);

// The accidental radio group of the note editors, in template order: None,
// Sharp, Flat, Natural, Double Sharp, Double Flat.
int AccidentalRadioIndex(int code);
// The accidental code of a radio index; 1 (none) for None and any other index.
int AccidentalCodeOfRadio(int index);
// The code of the checked button of the group that starts at firstId.
int CheckedAccidentalCode(IDialog& dialog, int firstId);
// Checks exactly the button of the code, writing only the buttons whose
// state changes.
void ShowAccidentalCode(IDialog& dialog, int firstId, int code);

// The selected item's text, or the control's own text when none is selected;
// a text that is not empty is found among the items, appended when absent,
// and selected.
void CommitComboText(IDialog& dialog, int id);
// Selects the item equal to the text; when none is, no item stays selected
// and the text becomes the box's own (an editable box shows it as typed).
void SelectComboText(IDialog& dialog, int id, const std::string& text);
// Selects the item equal to the text, appending it first when absent.
void SelectOrAppend(IDialog& dialog, int id, const std::string& text);

}  // namespace qv::dlg
