#pragma once

// Every whole-number setting read at start-up, with its default and the
// range it is held to (see ReadSetting): where a dialog edits a value, the
// range that dialog keeps it in; where the value has a meaning (a MIDI
// velocity, a channel, a byte, a set of bits), that meaning's range; else a
// range wide enough for anything a user could want and narrow enough that
// no value stops the program starting, stalls it or leaves the page empty.
// Readers name their row with SettingRow, which a misspelt key fails to
// compile.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "qvcleancore/settings/setting_range.h"

namespace qv {

inline constexpr std::int64_t kLargestSettingInt = 2147483647;
// The MIDI device numbers are unsigned: -1, the mapper, is stored as
// 4294967295.
inline constexpr std::int64_t kLargestDeviceNumber = 4294967295;

inline constexpr SettingRange kSettingRanges[] = {
    // The settings snapshot (the control flags).
    {"Metronome.Mode", 0, 0, 3},  // bit 1 on recording, bit 2 on playing
    {"PassThrough.Device", 0, -1, kLargestDeviceNumber},
    {"Play.Device", 0, -1, kLargestDeviceNumber},
    {"Record.Device", 0, -1, kLargestDeviceNumber},
    {"Metronome.Device", 0, -1, kLargestDeviceNumber},
    {"NotePlayer.Device", 0, -1, kLargestDeviceNumber},
    {"Play.VerboseLevel", 0, 0, 10},
    {"Play.ControlPlayer", 3, 0, 255},           // bits
    {"Play.SingleChannelPatch", -1, -1, 15},     // none, or a channel
    {"Preferences.DefaultTrackVelocity", 127, 0, 127},
    {"Preferences.DefaultNoteVelocity", 96, 1, 127},  // 0 would be a note off
    {"Preferences.DefaultClef", 0, 0, 6},
    {"Preferences.RoundNote", 0, 0, 1},
    {"Notes.DrumHead", 100, 0, 352},  // symbol ids
    {"Notes.BreveHead", 96, 0, 352},
    {"Notes.SemiBreveHead", 97, 0, 352},
    {"Notes.MinimHead", 98, 0, 352},
    {"Notes.CrotchetHead", 99, 0, 352},
    {"Preferences.ShowTab", 3, 0, 3},
    {"Display.StaveDefaultDistance", 16, 0, 100},
    {"Display.StaveFactor", 0, 0, 100},
    {"Play.UsePatchCaches", 0, 0, 63},  // bits
    {"Play.PatchBank", 0, 0, 16383},    // a 14-bit MIDI bank
    {"Play.DrumPatchBank", 0, 0, 16383},
    {"Play.DrumPatch", 0, 0, 65535},  // one bit per channel
    {"MidiFile.WriteMidiTime1", 24, 0, 255},  // bytes of the time signature
    {"MidiFile.WriteMidiTime2", 8, 0, 255},
    {"Debug.ShowObjectExtents", 0, 0, 255},  // bits
    {"MetaFile.PageSize.x", 10000, 1, 1000000},
    {"MetaFile.PageSize.y", 10000, 1, 1000000},
    {"MetaFile.SizeMethod", 2, 0, 3},  // bits
    {"MetaFile.PageSizeMM.x", 210, 1, 10000},
    {"MetaFile.PageSizeMM.y", 297, 1, 10000},
    {"Preferences.PickArea", 5, 0, 50},  // device pixels
    {"Preferences.MouseMoveTolerance", 3, 0, 50},
    {"Midi.TieTolerance", 2, 0, 960},  // ticks
    {"Defaults.Tempo", 120, 1, 1000},  // beats per minute
    {"Defaults.TimeSig.Numerator", 4, 1, 64},
    {"Defaults.TimeSig.Denominator", 4, 1, 64},
    // Sizes the page table, an entry a page, made at start and for every
    // song: far beyond any score's length yet quick to make.
    {"Limits.MaxNoOfPages", 199, 1, 10000},

    // The context's own.
    {"Limits.CrotchetDuration", 240, 1, 32767},  // the most a MIDI file's division names
    {"Limits.DivisionGap", 1, 1, 32767},         // and never beyond the crotchet
    {"Preferences.FileListSize", 5, 0, 10, true},
    {"Preferences.MaxUndoListSize", 50000, 1, kLargestSettingInt},
    {"Layout.LengthShortStaveTitles", 0, 0, 50},  // the stave title dialog's longest
    {"Record.NumberOfBuffers", 2, 1, 64},
    {"Record.SizeOfBuffers", 10240, 16, 1048576},  // bytes
    {"Limits.DragNotePlayDuration", 24, 0, 32767},  // ticks
    {"Defaults.FontHeight", -12, -500, 500},       // negative: the character height
    {"Defaults.GuitarTabFontHeight", -8, -500, 500},
    {"Debug.FileNewTest", 65535, 0, 65535},  // bits

    // The display settings: what the Display Preferences dialog edits, in the
    // range it keeps it in (its check boxes 0 or 1; the MIDI events none -1,
    // one of 0 to 127 or all 128); the other line thicknesses within the
    // widest range the dialog gives a line.
    {"Display.AllowDoubleDottedNotes", 1, 0, 1},
    {"Display.CrescendoLineThickness", 2, 0, 20},
    {"Display.DiminuendoLineThickness", 2, 0, 20},
    {"Display.PedalRegionLineThickness", 2, 0, 20},
    {"Display.OctaveRegionLineThickness", 2, 0, 20},
    {"Display.RepeatRegionLineThickness", 2, 0, 20},
    {"Display.RepeatContinueLineThickness", 2, 0, 20},
    {"Display.OctaveRegionUse8va", 0, 0, 1},
    // How far a hairpin opens, in eighths of a stave space: up to more
    // than twelve spaces.
    {"Display.CrescendoGap", 20, 0, 100},
    {"Display.DiminuendoGap", 20, 0, 100},
    // Percent: the smallest zoom a page starts at is at most 100, the
    // largest at least 100.
    {"Display.MinimumZoom", 10, 1, 100},
    {"Display.MaximumZoom", 1000, 100, 10000},
    {"Display.SquareTripletLineThickness", 1, 0, 20},
    {"Display.BarLineThickness", 2, 0, 20},
    {"Display.StaveLineThickness", 1, 0, 10},
    {"Display.LedgerLineThickness", 1, 0, 10},
    {"Display.StemLineThickness", 1, 0, 10},
    {"Display.SpaceAfterBarLine", 50, 0, 500},
    {"Display.SpaceBeforeBarLine", 25, 0, 500},
    {"Display.DefaultBeamExtension", 8, 0, 20},
    {"Display.MinBeamExtension", 6, 0, 20},
    {"Display.MaxBeamExtension", 20, 0, 20},
    {"Display.CurveAccuracy", 64, 0, 100},
    {"Display.MinimumRegionSpan", 96, 0, 960},
    {"Display.MidiEvents", -1, -1, 128},
    {"Display.LayoutMarks", 1, 0, 1},
    {"Display.UseSquareTriplets", 0, 0, 1},
    {"Display.CancelKeySignatures", 0, 0, 1},

    // A new song's properties. The document keeps the bar and page numbers
    // in 16 bits; the font sizes are percent of the stave's own.
    {"Defaults.StartBarNumber", 1, 0, 32767},
    {"Defaults.NumberFromBar", 1, 0, 32767},
    {"Defaults.BarNumberInterval", 1, 1, 32767},
    {"Display.StaveFontSize", 199, 1, 1000},
    {"Display.GraceFontSize", 50, 1, 1000},
    {"Display.StartPageNumber", 1, 0, 32767},

    // The panes' sizes, in pixels. The player bar stands in a strip 28
    // pixels high: a taller bar is cut off (and painted black).
    {"PlayerBar.ScrollBarHeight", 16, 1, 28},
    // The page number box of the status line: room for a page number, and
    // no wider than the line has room for.
    {"StatusLine.PageNumWidth", 30, 10, 200},
};

// The index of the key's row; -1 when the key has none.
constexpr int SettingRowIndex(std::string_view key) {
  for (std::size_t i = 0; i < std::size(kSettingRanges); ++i) {
    if (std::string_view(kSettingRanges[i].key) == key) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The row of the key; null when the key has none.
inline const SettingRange* FindSettingRow(std::string_view key) {
  const int index = SettingRowIndex(key);
  return index >= 0 ? &kSettingRanges[index] : nullptr;
}

// The index of the key's row; a key without a row fails to compile. An
// index, not a reference, serves as a template argument with every compiler.
consteval int SettingRowAt(std::string_view key) {
  const int index = SettingRowIndex(key);
  if (index < 0) {
    throw std::logic_error("a setting without a range");
  }
  return index;
}

// The row of the key; a key without a row fails to compile.
consteval const SettingRange& SettingRow(std::string_view key) { return kSettingRanges[SettingRowAt(key)]; }

}  // namespace qv
