#pragma once

// What the editors of single score objects share besides the edit sequence:
// positions as "bar:beat:tick" text, distances in the active display unit,
// the stave and track lists of their dialogs, the refusals of a confirmed
// record that cannot be applied whole, and the page refresh after an edit
// that moves everything after the object. User-interface thread only.

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/values/bar_beat_tick.h"

namespace qv {

class IDialog;
class IWindowFactory;
class IMusicObjectBase;

namespace dlg {

// The factor from the active unit to internal units; 1 when the context has
// none that can divide.
double ActiveUnitFactor(const IQVCoreContext* context);
// Internal units shown in the active unit with two decimals ("1.50").
std::string UnitsText(double internal, const IQVCoreContext* context);
// The typed text in internal units; empty when the text is no number. The
// text shown for the object's own value gives that value exactly, so an
// unchanged field never moves the object by the rounding of what it showed.
std::optional<double> InternalUnitsOf(const std::string& text, const std::string& shown, double exact,
                                      const IQVCoreContext* context);

// The value truncated toward zero, held at the 32-bit range.
int TruncatedToInt(double value);

// The tick as the dialogs show positions: bar, beat and tick counted from 1,
// over the song's time signatures and the settings' default meter.
std::string PositionText(const IQVCoreContext* context, const ISong& song, Tick tick);
// Where a position text puts an object that stands at the tick `from`: a
// signed text moves it by that much from there (held at the song's start);
// throws the position reader's error for a text it cannot read.
Tick TickOfPositionText(const IQVCoreContext* context, const ISong& song, const std::string& text, Tick from);
// "Invalid beat value" when the text cannot be read as a position; empty
// when it can.
std::string PositionRefusal(const std::string& text);
// The same, and "Invalid beat value" too for a position that names a place
// outside its own bar of the song (beat 176 of a bar of four beats). A
// relative position and a count of ticks ("960t") name no bar of their own.
std::string PositionRefusal(const IQVCoreContext* context, const ISong& song, const std::string& text);
// The same for an object that stands at the tick `from`; a signed position,
// a move from there, is refused too when it would take the object before the
// song's start or past its end (ISong::GetEndTick).
std::string PositionRefusal(const IQVCoreContext* context, const ISong& song, const std::string& text, Tick from);
// Whether the move (a relative position) takes an object that stands at the
// tick `from` before the song's start or past the tick `end`.
bool MoveLeavesSong(const IQVCoreContext* context, const ISong& song, const BarBeatTick& move, Tick from, Tick end);
// The position typed for the object: refused as above, except that the
// object's own position shown unchanged is taken whatever the bars around it
// look like now. Without the object's song, only a text that cannot be read
// is refused.
std::string ObjectPositionRefusal(const IQVCoreContext* context, const IMusicObjectBase& object,
                                  const std::string& text);

// The names with the last one equal to the name selected (-1 when none is).
ComboItems NamesChoice(std::vector<std::string> names, const std::string& name);
std::vector<std::string> TrackNames(const ISong& song);
std::vector<std::string> StaveNames(const ISong& song);
// The song's tracks (staves) with the object's own selected; none selected
// when it has none.
ComboItems TrackChoice(const ISong& song, const IMusicObjectBase& object);
ComboItems StaveChoice(const ISong& song, const IMusicObjectBase& object);

// The refusal of a move onto the named track when that track is locked and
// is not the object's own; empty otherwise.
std::string LockedTrackChoiceRefusal(const ISong& song, const std::string& trackName, const IMusicObjectBase& object);

// Lays the page out again and repaints all of it.
void RefreshWholePage(IQVCoreContext* context);

// Runs the dialog over the frame window with the template: true for OK.
bool RunEditorDialog(IQVCoreContext* context, IWindowFactory* factory, IDialog& dialog, int templateId);

// The string resource; the fallback when the resources have none.
std::string EditorResourceText(int id, const char* fallback);

}  // namespace dlg
}  // namespace qv
