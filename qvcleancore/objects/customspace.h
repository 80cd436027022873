#pragma once

// A global spacing object: placed at a tick and on a stave, it gives the
// ruler construction a spacing width (its factor, or, when relative, that
// percentage of the global width factor) and says how far the spacing
// reaches. A factor of 0 gives no width at all (how hidden bars are
// compressed in print). It never has a track and has no pitch (-1); it lives
// in the song's globals list.

#include <cstdint>
#include <memory>
#include <string>

#include "qvcleancore/objects/scoreobjectframe.h"

namespace qv {

class CustomSpace final : public ScoreObjectFrame<CustomSpace> {
 public:
  static constexpr int kClassId = 322;

  // How far the spacing reaches. The object stores any integer; only these
  // have names.
  enum class AppliesTo : std::int32_t {
    EndOfBar = 0,   // "To end of bar"
    EndOfLine = 1,  // "To end of line"
    EndOfSong = 2,  // "To end of score"
  };

  // The three values are stored as given (no clamp).
  CustomSpace(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
              const std::shared_ptr<IStave>& stave, Tick tick, int factor, bool isRelative, int appliesTo,
              ObjectType objectType);
  CustomSpace(const CustomSpace& other) = default;

  // "EndOfBar", "EndOfLine", "EndOfSong"; empty for any other value.
  static std::string AppliesToName(int appliesTo);
  // (left, -g, left + 4g, g) with left = -(g / 2), truncated, for a line
  // gap g.
  static geom::Rect<int> ExtentsForLineGap(int lineGap);

  int GetFactor() const { return m_factor; }
  bool GetIsRelative() const { return m_isRelative; }
  int GetAppliesTo() const { return m_appliesTo; }
  // Stores the value, but never below 0. Nothing happens when the value so
  // held equals the stored one; otherwise one undo copy per operation and a
  // change notice.
  void SetFactor(int value);
  // Guarded like every class setter.
  void SetIsRelative(bool isRelative);
  // Guarded like every class setter; any integer is stored.
  void SetAppliesTo(int appliesTo);

  // A custom space keeps no track: does nothing at all.
  void SetTrack(const std::shared_ptr<ITrack>& track) override;
  // Always empty.
  std::shared_ptr<ITrack> GetTrack() const override { return nullptr; }
  // A custom space has no sounding pitch, so transposing it changes nothing:
  // no undo copy, the pitch stays -1 and the accidental None.
  void SetPitchAndAccidental(NotePitch pitch, Accidental accidental) override;

  ListType GetListType() const override { return ListType::GlobalsList; }
  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "CustomSpace"; }
  std::string GetDisplayName() const override { return "Custom Space"; }
  int GetCategory() const override { return 4; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::CustomSpace; }
  bool OccupiesSpace() const override { return true; }
  // ExtentsForLineGap with the context's line gap.
  geom::Rect<int> GetExtents() const override;
  // The common entries, "factor", "isRelative" and "appliesTo".
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // Copies the base fields and the three values (unclamped) from another
  // custom space, then publishes the change; std::bad_cast (nothing copied)
  // for any other object.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Puts the saved custom space back, re-filing it in the globals list when
  // its tick changes, and sets the last-copy number to the operation number
  // minus 1. Logs "unable to lock song." and changes nothing when the song
  // has gone.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 private:
  int m_factor;
  bool m_isRelative;
  int m_appliesTo;
};

}  // namespace qv
