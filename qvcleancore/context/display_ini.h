#pragma once

// The display settings that the context reads once at start-up from the
// "Display." keys of the settings store. Plain data: readers use the fields.

#include <optional>

namespace qv {

class IConfig;

struct DisplayIni {
  int allowDoubleDottedNotes = 1;
  int crescendoLineThickness = 2;
  int diminuendoLineThickness = 2;
  int pedalRegionLineThickness = 2;
  int octaveRegionLineThickness = 2;
  int repeatRegionLineThickness = 2;
  int repeatContinueLineThickness = 2;
  int octaveRegionUse8va = 0;
  int crescendoGap = 20;
  int diminuendoGap = 20;
  int minimumZoom = 10;
  int maximumZoom = 1000;
  int squareTripletLineThickness = 1;
  int barLineThickness = 2;
  int staveLineThickness = 1;
  int ledgerLineThickness = 1;
  int stemLineThickness = 1;
  int spaceAfterBarLine = 50;
  int spaceBeforeBarLine = 25;
  int defaultBeamExtension = 8;
  int minBeamExtension = 6;
  int maxBeamExtension = 20;
  int curveAccuracy = 64;
  int minimumRegionSpan = 96;
  int midiEvents = -1;
  int layoutMarks = 1;
  int useSquareTriplets = 0;
  int cancelKeySignatures = 0;
  bool useOldFonts = false;
  std::optional<bool> showTabBodies;

  // Every field from its "Display." key, the defaults above where a key is
  // missing (a null store gives the defaults).
  static DisplayIni Read(const IConfig* config);
};

}  // namespace qv
