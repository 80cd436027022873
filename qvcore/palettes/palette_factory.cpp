/*
 * Turns a palette's name into a new object of the matching class, so that callers depend on
 * IPalette and not on the concrete palette headers included here.
 */
#include "qvcore/palettes/palette_factory.h"

#include <functional>
#include <map>

#include "qvcore/palettes/markpalettes.h"
#include "qvcore/palettes/objectpalettes.h"
#include "qvcore/palettes/stavepalette.h"
#include "qvcore/palettes/symbolpalettes.h"
#include "qvcore/palettes/trackpalette.h"
#include "qvcore/palettes/toolpropertypalettes.h"

namespace qv {

std::unique_ptr<IPalette> MakePalette(const std::string& layoutName) {
  // Built on the first call and kept for later ones. The entries are functions, so filling the
  // table constructs no palette. A key need not equal its class name: "KeySignaturePalette" makes
  // a KeySigPalette.
  static const std::map<std::string, std::function<std::unique_ptr<IPalette>()>> kMakers{
      {"NotePalette", [] { return std::make_unique<NotePalette>(); }},
      {"RestPalette", [] { return std::make_unique<RestPalette>(); }},
      {"TimeSignaturePalette", [] { return std::make_unique<TimeSigPalette>(); }},
      {"ClefPalette", [] { return std::make_unique<ClefPalette>(); }},
      {"KeySignaturePalette", [] { return std::make_unique<KeySigPalette>(); }},
      {"DynamicPalette", [] { return std::make_unique<DynamicPalette>(); }},
      {"MidiEventPalette", [] { return std::make_unique<MidiEventPalette>(); }},
      {"OrnamentPalette", [] { return std::make_unique<OrnamentPalette>(); }},
      {"RegionPalette", [] { return std::make_unique<RegionPalette>(); }},
      {"PlayerPalette", [] { return std::make_unique<PlayerPalette>(); }},
      {"StavePalette", [] { return std::make_unique<StavePalette>(); }},
      {"TrackPalette", [] { return std::make_unique<TrackPalette>(); }},
      {"SymbolPalette", [] { return std::make_unique<SymbolPalette>(); }},
      {"GuitarTabPalette", [] { return std::make_unique<GuitarTabPalette>(); }},
  };
  const auto found = kMakers.find(layoutName);
  // The match is exact, including case, so "notepalette" gives null. Each successful call makes a
  // separate palette that the caller owns.
  return found != kMakers.end() ? found->second() : nullptr;
}

}  // namespace qv
