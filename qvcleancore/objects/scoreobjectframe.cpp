#include "qvcleancore/objects/scoreobjectframe.h"

#include "qvcleancore/context/iqvcontext.h"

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

int FrameLineGap(const IQVContext* context) { return context != nullptr ? context->GetLineGap() : 0; }

bool FrameCancelKeySignatures(const IQVContext* context) {
  return context != nullptr && context->GetDisplayIni().cancelKeySignatures != 0;
}

}  // namespace qv
