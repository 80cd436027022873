/*
 * Builds, at compile time, a table that ties each integer display setting's key to its DisplayIni
 * field and its limits. DisplayIni::Read walks the table and writes through the field pointers, so
 * it needs no code per number. DisplaySettingRangeOf searches the same rows by field pointer,
 * which gives both users the same limits. The defaults are not here: they are the initial values
 * of the DisplayIni fields.
 */
#pragma once

// The ranges the display settings are read with, shared by the reader and
// the Display Preferences command.

#include "qvcleancore/context/display_ini.h"
#include "qvcleancore/settings/setting_ranges.h"

namespace qv {

// A "Display." number, the field it fills and the range it is held to, as
// the settings' table of ranges gives it.
struct DisplaySettingRange {
  // Not owned: the text must live as long as the table.
  const char* key;
  // Names a field, not an object: it is applied to an instance, as in ini.*setting. Its type
  // admits int fields only, so useOldFonts and showTabBodies can have no row and are read
  // separately.
  int DisplayIni::*setting;
  int lowest;
  int highest;
};

namespace display_setting_ranges {

// Being consteval, a lookup that cannot be completed as a constant stops the build instead of
// failing at start-up.
consteval DisplaySettingRange Row(std::string_view key, int DisplayIni::*setting) {
  const SettingRange& row = SettingRow(key);
  // Takes the key from the found row, because a string_view does not promise the closing zero that
  // a const char* reader expects. The limits must fit an int, like the fields they bound.
  return {row.key, setting, static_cast<int>(row.lowest), static_cast<int>(row.highest)};
}

}  // namespace display_setting_ranges

// A new int field needs a row here: without one Read leaves it at its default and
// DisplaySettingRangeOf throws std::logic_error. For the minimumZoom row, Read passes the 10
// already in the field as the fallback and stores the result in that same field.
inline constexpr DisplaySettingRange kDisplaySettingRanges[] = {
    display_setting_ranges::Row("Display.AllowDoubleDottedNotes", &DisplayIni::allowDoubleDottedNotes),
    display_setting_ranges::Row("Display.CrescendoLineThickness", &DisplayIni::crescendoLineThickness),
    display_setting_ranges::Row("Display.DiminuendoLineThickness", &DisplayIni::diminuendoLineThickness),
    display_setting_ranges::Row("Display.PedalRegionLineThickness", &DisplayIni::pedalRegionLineThickness),
    display_setting_ranges::Row("Display.OctaveRegionLineThickness", &DisplayIni::octaveRegionLineThickness),
    display_setting_ranges::Row("Display.RepeatRegionLineThickness", &DisplayIni::repeatRegionLineThickness),
    display_setting_ranges::Row("Display.RepeatContinueLineThickness", &DisplayIni::repeatContinueLineThickness),
    display_setting_ranges::Row("Display.OctaveRegionUse8va", &DisplayIni::octaveRegionUse8va),
    display_setting_ranges::Row("Display.CrescendoGap", &DisplayIni::crescendoGap),
    display_setting_ranges::Row("Display.DiminuendoGap", &DisplayIni::diminuendoGap),
    display_setting_ranges::Row("Display.MinimumZoom", &DisplayIni::minimumZoom),
    display_setting_ranges::Row("Display.MaximumZoom", &DisplayIni::maximumZoom),
    display_setting_ranges::Row("Display.SquareTripletLineThickness", &DisplayIni::squareTripletLineThickness),
    display_setting_ranges::Row("Display.BarLineThickness", &DisplayIni::barLineThickness),
    display_setting_ranges::Row("Display.StaveLineThickness", &DisplayIni::staveLineThickness),
    display_setting_ranges::Row("Display.LedgerLineThickness", &DisplayIni::ledgerLineThickness),
    display_setting_ranges::Row("Display.StemLineThickness", &DisplayIni::stemLineThickness),
    display_setting_ranges::Row("Display.SpaceAfterBarLine", &DisplayIni::spaceAfterBarLine),
    display_setting_ranges::Row("Display.SpaceBeforeBarLine", &DisplayIni::spaceBeforeBarLine),
    display_setting_ranges::Row("Display.DefaultBeamExtension", &DisplayIni::defaultBeamExtension),
    display_setting_ranges::Row("Display.MinBeamExtension", &DisplayIni::minBeamExtension),
    display_setting_ranges::Row("Display.MaxBeamExtension", &DisplayIni::maxBeamExtension),
    display_setting_ranges::Row("Display.CurveAccuracy", &DisplayIni::curveAccuracy),
    display_setting_ranges::Row("Display.MinimumRegionSpan", &DisplayIni::minimumRegionSpan),
    display_setting_ranges::Row("Display.MidiEvents", &DisplayIni::midiEvents),
    display_setting_ranges::Row("Display.LayoutMarks", &DisplayIni::layoutMarks),
    display_setting_ranges::Row("Display.UseSquareTriplets", &DisplayIni::useSquareTriplets),
    display_setting_ranges::Row("Display.CancelKeySignatures", &DisplayIni::cancelKeySignatures),
};

// The row of the field in the range table.
const DisplaySettingRange& DisplaySettingRangeOf(int DisplayIni::*setting);

}  // namespace qv
