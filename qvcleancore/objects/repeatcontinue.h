#pragma once

// The ending bracket that is left open at its end: over a span of ticks on
// one stave, with the ending number (0 none, 1 to 4 shown at its start; any
// other value is kept and shows no number). After it the music goes on.
// RepeatRegion is the same bracket closed at its end.

#include <memory>
#include <string_view>

#include "qvcleancore/objects/region_numbered.h"

namespace qv {

class RepeatContinue final : public NumberedRegion<RepeatContinue> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::RepeatContinue;
  static constexpr int kClassId = 314;
  static constexpr std::string_view kTypeName = "RepeatContinue";
  static constexpr std::string_view kDisplayName = "Repeat Continue";
  static constexpr int kWholeDisplayType = 2121;

  using NumberedRegion::NumberedRegion;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  // The region's restore; a copy of another class copies nothing.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;
};

}  // namespace qv
