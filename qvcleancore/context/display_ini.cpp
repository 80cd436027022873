#include "qvcleancore/context/display_ini.h"

#include "qvcleancore/settings/iconfig.h"

namespace qv {

DisplayIni DisplayIni::Read(const IConfig* config) {
  DisplayIni ini;
  if (config == nullptr) {
    return ini;
  }
  const auto read = [config](const char* key, int& field) { field = config->GetInt(key, field); };
  read("Display.AllowDoubleDottedNotes", ini.allowDoubleDottedNotes);
  read("Display.CrescendoLineThickness", ini.crescendoLineThickness);
  read("Display.DiminuendoLineThickness", ini.diminuendoLineThickness);
  read("Display.PedalRegionLineThickness", ini.pedalRegionLineThickness);
  read("Display.OctaveRegionLineThickness", ini.octaveRegionLineThickness);
  read("Display.RepeatRegionLineThickness", ini.repeatRegionLineThickness);
  read("Display.RepeatContinueLineThickness", ini.repeatContinueLineThickness);
  read("Display.OctaveRegionUse8va", ini.octaveRegionUse8va);
  read("Display.CrescendoGap", ini.crescendoGap);
  read("Display.DiminuendoGap", ini.diminuendoGap);
  read("Display.MinimumZoom", ini.minimumZoom);
  read("Display.MaximumZoom", ini.maximumZoom);
  read("Display.SquareTripletLineThickness", ini.squareTripletLineThickness);
  read("Display.BarLineThickness", ini.barLineThickness);
  read("Display.StaveLineThickness", ini.staveLineThickness);
  read("Display.LedgerLineThickness", ini.ledgerLineThickness);
  read("Display.StemLineThickness", ini.stemLineThickness);
  read("Display.SpaceAfterBarLine", ini.spaceAfterBarLine);
  read("Display.SpaceBeforeBarLine", ini.spaceBeforeBarLine);
  read("Display.DefaultBeamExtension", ini.defaultBeamExtension);
  read("Display.MinBeamExtension", ini.minBeamExtension);
  read("Display.MaxBeamExtension", ini.maxBeamExtension);
  read("Display.CurveAccuracy", ini.curveAccuracy);
  read("Display.MinimumRegionSpan", ini.minimumRegionSpan);
  read("Display.MidiEvents", ini.midiEvents);
  read("Display.LayoutMarks", ini.layoutMarks);
  read("Display.UseSquareTriplets", ini.useSquareTriplets);
  read("Display.CancelKeySignatures", ini.cancelKeySignatures);
  ini.useOldFonts = config->GetBool("Display.UseOldFonts", false);
  ini.showTabBodies = config->GetTriState("Display.ShowTabBodies", std::nullopt);
  return ini;
}

}  // namespace qv
