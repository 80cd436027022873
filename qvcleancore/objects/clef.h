#pragma once

// A clef at a tick of one stave: from its tick on it decides how the stave's
// lines map to pitches. It has no track and no pitch (-1); the song keeps it
// in the key-signature list beside the key signatures. Every stave begins
// with a clef at tick 0.

#include <cstdint>
#include <memory>
#include <string>

#include "qvcleancore/objects/scoreobjectframe.h"

namespace qv {

enum class ClefType : std::int32_t {
  Treble = 0,
  Bass = 1,
  Alto = 2,
  Tenor = 3,
  Drum = 4,
  Treble8vb = 5,  // treble clef an octave down
  Bass8va = 6,    // bass clef an octave up
};

// "Treble", "Bass", "Alto", "Tenor", "Drum", "Treble8vb", "Bass8va"; empty
// for any other value.
std::string ClefTypeName(ClefType clef);

// Stave steps from the middle line down to middle C: treble 6, bass -6, alto
// 0, tenor -2, drum 0, treble 8vb -1, bass 8va 1, any other value 0.
int ClefMidCOffset(ClefType clef);

class Clef final : public ScoreObjectFrame<Clef> {
 public:
  static constexpr int kClassId = 271;

  Clef(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
       const std::shared_ptr<IStave>& stave, Tick tick, ClefType clef, int scalePercent);
  Clef(const Clef& other) = default;

  ClefType GetClef() const { return m_clef; }
  int GetScalePercent() const { return m_scalePercent; }
  // Guarded (editable check, unchanged check, undo copy) but publishes
  // nothing: the layout that chooses clefs redraws by itself.
  void SetClef(ClefType clef);
  // Guarded, with a change notice; no clamping.
  void SetScalePercent(int percent);

  // (0, -4g, 4g, 4g) for a line gap g.
  static geom::Rect<int> ExtentsForLineGap(int lineGap);

  ListType GetListType() const override { return ListType::KeySigList; }
  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "Clef"; }
  std::string GetDisplayName() const override { return "Clef"; }
  int GetCategory() const override { return 3; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::Clef; }
  bool OccupiesSpace() const override { return true; }
  int GetSpace() const override { return 17; }
  geom::Rect<int> GetExtents() const override;
  // The common entries, "clef" and "scalePercent".
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // Copies the base fields, the type and the scale; std::bad_cast for an
  // object of another class.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Puts the saved state back: a clef moved in the undone operation
  // returns to its tick (re-filed in the song's list while the song is
  // there) and stave, with the rest of its saved values, base values
  // included, and one change notice. The last-copy number becomes the
  // operation number minus 1.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 private:
  ClefType m_clef;
  int m_scalePercent;
};

}  // namespace qv
