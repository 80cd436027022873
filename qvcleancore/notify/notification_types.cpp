/*
 * Turns a property's numeric id into its dotted text name by using the id as an index into a
 * constant table.
 */
#include "qvcleancore/notify/notification_types.h"

#include <array>

namespace qv {

namespace {

// An entry's position is its id's numeric value, so the order must follow the enum and not the
// alphabet. A surplus name fails to compile, but a forgotten one leaves an empty view at the end
// without an error.
constexpr std::array<std::string_view, kPropertyIdCount> kPropertyNames = {
    "Config.ImportantChange",
    "Context.AdjustNoteLengths",
    "Context.DivisionFactor",
    "Context.DivisionsMatchNote",
    "Context.MusicTool",
    "Context.PlayNoteWhenDragging",
    "Context.Snap",
    "Context.TicksPerDivision",
    "Context.UseTriplets",
    "Current.Ruler",
    "CurrentToolProperties.Accent",
    "CurrentToolProperties.Dot",
    "CurrentToolProperties.HeadType",
    "CurrentToolProperties.NoteType",
    "CurrentToolProperties.Orientation",
    "CurrentToolProperties.SharpOrFlat",
    "CurrentToolProperties.TimeSig.TimeSig",
    "CurrentTrack",
    "Debug.Flag",
    "File.Load",
    "File.New",
    "File.Save",
    "LyricTool.EditText",
    "LyricTool.Backspace",
    "QVBaseWnd.CurrentPalette",
    "PageWindow.Scroll",
    "Play.Finish",
    "Play.Tick",
    "StartNewOperation",
    "StatusEdit.Char",
    "StatusWindow.MousePosition",
    "StatusWindow.Pick",
};

}  // namespace

// The view points into a string literal, so it stays valid for the whole run.
std::string_view PropertyName(PropertyId id) {
  const int index = static_cast<int>(id);
  // A value cast from outside the enum's range gets an empty view instead of reading past the
  // table; 2 gives "Context.DivisionFactor", -1 gives nothing.
  if (index < 0 || index >= kPropertyIdCount) {
    return {};
  }
  return kPropertyNames[static_cast<std::size_t>(index)];
}

}  // namespace qv
