#include "qvcleancore/objects/scoreobjectframe.h"

#include "qvcleancore/context/iqvcontext.h"

namespace qv {

std::uint64_t ScoreObjectKey(Tick tick, NotePitch pitch) {
  // Sign-extended, so that small negative values wrap as they always have
  // (an object at tick -1 files before tick 0).
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(tick)) * 200u +
         static_cast<std::uint64_t>(static_cast<std::int64_t>(pitch)) + 300u;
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
