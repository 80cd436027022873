#pragma once

// The ranges the display settings are read with, shared by the reader and
// the Display Preferences command.

#include "qvcleancore/context/display_ini.h"

namespace qv {

// A "Display." number and the range it is held to: for what the Display
// Preferences dialog edits, the range the dialog keeps it in (its check
// boxes 0 or 1; the MIDI events none -1, one of 0 to 127 or all 128); the
// other line thicknesses, which no dialog edits, within the widest range the
// dialog gives a line.
struct DisplaySettingRange {
  const char* key;
  int DisplayIni::*setting;
  int lowest;
  int highest;
};

inline constexpr DisplaySettingRange kDisplaySettingRanges[] = {
    {"Display.CrescendoLineThickness", &DisplayIni::crescendoLineThickness, 0, 20},
    {"Display.DiminuendoLineThickness", &DisplayIni::diminuendoLineThickness, 0, 20},
    {"Display.PedalRegionLineThickness", &DisplayIni::pedalRegionLineThickness, 0, 20},
    {"Display.OctaveRegionLineThickness", &DisplayIni::octaveRegionLineThickness, 0, 20},
    {"Display.RepeatRegionLineThickness", &DisplayIni::repeatRegionLineThickness, 0, 20},
    {"Display.RepeatContinueLineThickness", &DisplayIni::repeatContinueLineThickness, 0, 20},
    {"Display.SquareTripletLineThickness", &DisplayIni::squareTripletLineThickness, 0, 20},
    {"Display.BarLineThickness", &DisplayIni::barLineThickness, 0, 20},
    {"Display.StaveLineThickness", &DisplayIni::staveLineThickness, 0, 10},
    {"Display.LedgerLineThickness", &DisplayIni::ledgerLineThickness, 0, 10},
    {"Display.StemLineThickness", &DisplayIni::stemLineThickness, 0, 10},
    {"Display.SpaceAfterBarLine", &DisplayIni::spaceAfterBarLine, 0, 500},
    {"Display.SpaceBeforeBarLine", &DisplayIni::spaceBeforeBarLine, 0, 500},
    {"Display.DefaultBeamExtension", &DisplayIni::defaultBeamExtension, 0, 20},
    {"Display.MinBeamExtension", &DisplayIni::minBeamExtension, 0, 20},
    {"Display.MaxBeamExtension", &DisplayIni::maxBeamExtension, 0, 20},
    {"Display.CurveAccuracy", &DisplayIni::curveAccuracy, 0, 100},
    {"Display.MinimumRegionSpan", &DisplayIni::minimumRegionSpan, 0, 960},
    {"Display.MidiEvents", &DisplayIni::midiEvents, -1, 128},
    {"Display.LayoutMarks", &DisplayIni::layoutMarks, 0, 1},
    {"Display.UseSquareTriplets", &DisplayIni::useSquareTriplets, 0, 1},
    {"Display.CancelKeySignatures", &DisplayIni::cancelKeySignatures, 0, 1},
};

// The row of the field in the range table.
const DisplaySettingRange& DisplaySettingRangeOf(int DisplayIni::*setting);

}  // namespace qv
