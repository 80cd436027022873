#pragma once

// The regions that add nothing to the region base but their constants: the
// crescendo and decrescendo hairpins, the lines of a passage played an
// octave lower or higher, and the two pedal lines. Each class has its object
// type, class id, names and four consecutive display types (whole, start =
// whole + 1, end = whole + 2, to = whole + 3); only the whole type counts as
// its own display type.
//
// SimpleRegion<Derived> answers the constants from Derived's kObjectType,
// kClassId, kTypeName, kDisplayName and kWholeDisplayType; the multi-bar rest
// and the repeat brackets build on it too.

#include <memory>
#include <string>
#include <string_view>

#include "qvcleancore/objects/regionimpl.h"

namespace qv {

template <typename Derived>
class SimpleRegion : public RegionImpl {
 public:
  // The end tick is stored as given.
  SimpleRegion(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
               const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave, Tick tick, Tick endTick,
               NotePitch pitch)
      : RegionImpl(context, song, notifier, undoManager, track, stave, tick, endTick, pitch, Derived::kObjectType) {}

  int GetClassId() const override { return Derived::kClassId; }
  std::string GetTypeName() const override { return std::string(Derived::kTypeName); }
  std::string GetDisplayName() const override { return std::string(Derived::kDisplayName); }
  DisplayObjectType GetDisplayType() const override { return PieceType(0); }
  DisplayObjectType GetStartDisplayType() const override { return PieceType(1); }
  DisplayObjectType GetEndDisplayType() const override { return PieceType(2); }
  DisplayObjectType GetToDisplayType() const override { return PieceType(3); }
  bool IsDisplayType(int type) const override { return type == Derived::kWholeDisplayType; }

  std::shared_ptr<IUndoable> Clone() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }

 protected:
  SimpleRegion(const SimpleRegion& other) = default;

 private:
  static DisplayObjectType PieceType(int piece) {
    return static_cast<DisplayObjectType>(Derived::kWholeDisplayType + piece);
  }
};

class CrescendoRegion final : public SimpleRegion<CrescendoRegion> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::Crescendo;
  static constexpr int kClassId = 272;
  static constexpr std::string_view kTypeName = "CrescendoRegion";
  static constexpr std::string_view kDisplayName = "Crescendo";
  static constexpr int kWholeDisplayType = 2129;
  using SimpleRegion::SimpleRegion;
};

class DecrescendoRegion final : public SimpleRegion<DecrescendoRegion> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::Decrescendo;
  static constexpr int kClassId = 273;
  static constexpr std::string_view kTypeName = "DecrescendoRegion";
  // Spelled so in the program's menus and undo names.
  static constexpr std::string_view kDisplayName = "Descrescendo";
  static constexpr int kWholeDisplayType = 2133;
  using SimpleRegion::SimpleRegion;
};

class LowOctaveRegion final : public SimpleRegion<LowOctaveRegion> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::LowOctave;
  static constexpr int kClassId = 289;
  static constexpr std::string_view kTypeName = "LowOctaveRegion";
  static constexpr std::string_view kDisplayName = "Low Octave";
  static constexpr int kWholeDisplayType = 2113;
  using SimpleRegion::SimpleRegion;
};

class HighOctaveRegion final : public SimpleRegion<HighOctaveRegion> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::HighOctave;
  static constexpr int kClassId = 284;
  static constexpr std::string_view kTypeName = "HighOctaveRegion";
  static constexpr std::string_view kDisplayName = "High Octave";
  static constexpr int kWholeDisplayType = 2117;
  using SimpleRegion::SimpleRegion;
};

class PedalRegion final : public SimpleRegion<PedalRegion> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::PedalRegion;
  static constexpr int kClassId = 307;
  static constexpr std::string_view kTypeName = "PedalRegion";
  static constexpr std::string_view kDisplayName = "Low Pedal";
  static constexpr int kWholeDisplayType = 2137;
  using SimpleRegion::SimpleRegion;
};

class PedalUpRegion final : public SimpleRegion<PedalUpRegion> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::PedalUpRegion;
  static constexpr int kClassId = 308;
  static constexpr std::string_view kTypeName = "PedalUpRegion";
  static constexpr std::string_view kDisplayName = "High Pedal";
  static constexpr int kWholeDisplayType = 2141;
  using SimpleRegion::SimpleRegion;
};

}  // namespace qv
