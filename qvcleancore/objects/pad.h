#pragma once

// A spacer of the whole song: at its tick every system of the layout gets
// extra horizontal room, padSpace half line gaps of it. A pad belongs to no
// track and no stave (it cannot be given one) and has no pitch (-1); it lives
// in the song's globals list. It is shown on screen only, with the layout
// marks, and never printed.

#include <memory>
#include <string>

#include "qvcleancore/objects/scoreobjectframe.h"

namespace qv {

class Pad final : public ScoreObjectFrame<Pad> {
 public:
  static constexpr int kClassId = 306;

  // padSpace is stored as given (a pad read with 0 adds no room).
  Pad(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
      Tick tick, int padSpace);
  Pad(const Pad& other) = default;

  // (-2g, -g, 2g, g) for a line gap g: four line gaps wide, two high.
  static geom::Rect<int> ExtentsForLineGap(int lineGap);

  int GetPadSpace() const { return m_padSpace; }
  // Stores the value, but never less than 1. Nothing happens when the value
  // so held equals the stored one (no undo copy, no notice); otherwise one
  // undo copy per operation and a change notice.
  void SetPadSpace(int value);

  // A pad keeps no track and no stave: these do nothing at all.
  void SetTrack(const std::shared_ptr<ITrack>& track) override;
  void SetStave(const std::shared_ptr<IStave>& stave) override;
  // Always empty.
  std::shared_ptr<ITrack> GetTrack() const override { return nullptr; }
  std::shared_ptr<IStave> GetStave() const override { return nullptr; }

  ListType GetListType() const override { return ListType::GlobalsList; }
  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "Pad"; }
  std::string GetDisplayName() const override { return "Pad"; }
  int GetCategory() const override { return 4; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::Pad; }
  bool OccupiesSpace() const override { return true; }
  // ExtentsForLineGap with the context's line gap.
  geom::Rect<int> GetExtents() const override;
  // The common entries and "padSpace".
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // Copies the base fields and padSpace (unclamped) from another pad, then
  // publishes the change; std::bad_cast (nothing copied) for any other
  // object.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Puts the saved pad back, re-filing it in the globals list when its tick
  // changes (so the list stays in tick order after an undone move), and sets
  // the last-copy number to the operation number minus 1. Logs "unable to
  // lock song." and changes nothing when the song has gone.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 private:
  int m_padSpace;
};

}  // namespace qv
