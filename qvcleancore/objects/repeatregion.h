#pragma once

// The ending bracket that is closed at its end: over a span of ticks on one
// stave, with the ending number (0 none, 1 to 4 shown at its start; any other
// value is kept and shows no number). After it the music goes back to
// repeat. RepeatContinue is the same bracket left open.

#include <memory>
#include <string_view>

#include "qvcleancore/objects/region_numbered.h"

namespace qv {

class RepeatRegion final : public NumberedRegion<RepeatRegion> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::RepeatRegion;
  static constexpr int kClassId = 315;
  static constexpr std::string_view kTypeName = "RepeatRegion";
  static constexpr std::string_view kDisplayName = "Repeat";
  static constexpr int kWholeDisplayType = 2125;

  using NumberedRegion::NumberedRegion;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  // The region's restore; a copy of another class copies nothing.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;
};

}  // namespace qv
