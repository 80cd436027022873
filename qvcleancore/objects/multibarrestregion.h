#pragma once

// A span of ticks on one stave shown as a single multi-bar rest: a heavy bar
// across the span with a stroke at each end and the number of bars above it.
// The number is the user's (the palette makes a rest with 1); the object
// never derives it from the span. On paper it is drawn only when its own
// stave is the one stave printed.

#include <memory>
#include <string_view>

#include "qvcleancore/objects/region_numbered.h"

namespace qv {

class MultiBarRestRegion final : public NumberedRegion<MultiBarRestRegion> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::MultiBarRestRegion;
  static constexpr int kClassId = 294;
  static constexpr std::string_view kTypeName = "MultiBarRestRegion";
  static constexpr std::string_view kDisplayName = "Multibar Rest";
  static constexpr int kWholeDisplayType = 2145;

  using NumberedRegion::NumberedRegion;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  // The region's restore; a copy of another class copies nothing.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;
};

}  // namespace qv
