#pragma once

// The three marks that add nothing to the jump base but their constants: the
// double bar, the repeat start and the repeat end. Each is a tick and a kind;
// it is drawn with one display type on the first stave of a ruler and
// another on each further stave (neither has a name among the display-object
// types).
//
// BarLineMark<Derived> answers the constants from Derived's kObjectType,
// kClassId, kTypeName, kDisplayName, kDisplayType, kExtraDisplayType and
// kOccupiesSpace.

#include <memory>
#include <string>
#include <string_view>

#include "qvcleancore/objects/jumpimpl.h"

namespace qv {

template <typename Derived>
class BarLineMark : public JumpImpl {
 public:
  BarLineMark(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
              Tick tick)
      : JumpImpl(context, song, notifier, undoManager, tick, Derived::kObjectType) {}

  int GetClassId() const override { return Derived::kClassId; }
  std::string GetTypeName() const override { return std::string(Derived::kTypeName); }
  std::string GetDisplayName() const override { return std::string(Derived::kDisplayName); }
  int GetCategory() const override { return 4; }
  bool OccupiesSpace() const override { return Derived::kOccupiesSpace; }
  DisplayObjectType GetDisplayType() const override { return static_cast<DisplayObjectType>(Derived::kDisplayType); }
  DisplayObjectType GetExtraDisplayType() const override {
    return static_cast<DisplayObjectType>(Derived::kExtraDisplayType);
  }

  std::shared_ptr<IUndoable> Clone() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }

 protected:
  BarLineMark(const BarLineMark& other) = default;
};

class DoubleBar final : public BarLineMark<DoubleBar> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::DoubleLine;
  static constexpr int kClassId = 276;
  static constexpr std::string_view kTypeName = "DoubleBar";
  static constexpr std::string_view kDisplayName = "Double Bar";
  static constexpr int kDisplayType = 2111;
  static constexpr int kExtraDisplayType = 2112;
  static constexpr bool kOccupiesSpace = true;
  using BarLineMark::BarLineMark;
};

class RepeatStart final : public BarLineMark<RepeatStart> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::RepStart;
  static constexpr int kClassId = 313;
  static constexpr std::string_view kTypeName = "RepeatStart";
  static constexpr std::string_view kDisplayName = "Repeat Start";
  static constexpr int kDisplayType = 138;
  static constexpr int kExtraDisplayType = 140;
  static constexpr bool kOccupiesSpace = false;
  using BarLineMark::BarLineMark;
};

class RepeatEnd final : public BarLineMark<RepeatEnd> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::RepEnd;
  static constexpr int kClassId = 316;
  static constexpr std::string_view kTypeName = "RepeatEnd";
  static constexpr std::string_view kDisplayName = "Repeat End";
  static constexpr int kDisplayType = 137;
  static constexpr int kExtraDisplayType = 139;
  static constexpr bool kOccupiesSpace = false;
  using BarLineMark::BarLineMark;
};

}  // namespace qv
