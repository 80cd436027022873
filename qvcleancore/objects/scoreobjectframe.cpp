#include "qvcleancore/objects/scoreobjectframe.h"

namespace qv {

std::uint32_t ScoreObjectKey(Tick tick, NotePitch pitch) {
  return static_cast<std::uint32_t>(tick) * 200u + static_cast<std::uint32_t>(pitch) + 300u;
}

std::string FlagText(bool value) { return value ? "1" : "0"; }

PropertyMap MergeClassProperties(PropertyMap common, const PropertyMap& classEntries) {
  // map::insert keeps the entry already there.
  common.insert(classEntries.begin(), classEntries.end());
  return common;
}

// The application context's interface is not part of this library: every
// object measures as one made without a context.
int FrameLineGap(const IQVContext* /*context*/) { return 0; }

bool FrameCancelKeySignatures(const IQVContext* /*context*/) { return false; }

}  // namespace qv
