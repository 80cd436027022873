#pragma once

// The connector face of note-like objects (notes, MIDI events, ornaments,
// symbols): what ties, slurs, tuplet brackets and beams need of their ends.

#include <cstdint>
#include <memory>

#include "common/geom.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/objects/object_attributes.h"

namespace qv {

class INotifier;
class IQVContext;
class ISong;
class IStave;
class ITrack;
class IUndoManager;
class MusicObjectBase;

class ITieable {
 public:
  using Link = std::shared_ptr<MusicObjectBase>;

  virtual ~ITieable() = default;

  virtual int GetClassId() const = 0;
  virtual std::uint64_t GetId() const = 0;
  virtual Tick GetTick() const = 0;
  virtual NotePitch GetPitch() const = 0;
  // The written length (0 for objects without one).
  virtual Tick GetDuration() const = 0;
  virtual int GetXAdjust() const = 0;
  virtual int GetStemOrientation() const = 0;
  virtual int GetGraceType() const = 0;
  virtual bool IsHeadFlipped() const = 0;
  // Flags or beam lines of the note type, 0 to 4.
  virtual int GetTailCount() const = 0;
  virtual bool IsTailHidden() const = 0;
  virtual std::shared_ptr<IStave> GetStave() const = 0;
  virtual std::shared_ptr<ITrack> GetTrack() const = 0;
  virtual IQVContext* GetContext() const = 0;
  virtual Link GetTieLeft() const = 0;
  virtual Link GetTieRight() const = 0;
  virtual Link GetSlurLeft() const = 0;
  virtual Link GetSlurRight() const = 0;
  virtual Link GetTripletLeft() const = 0;
  virtual Link GetTripletRight() const = 0;
  virtual Link GetBeam() const = 0;
  virtual bool CanTie() const = 0;
  virtual bool CanBeam() const = 0;
  virtual bool IsText() const = 0;
  // Horizontal space units the object takes (1 for most objects).
  virtual int GetSpace() const = 0;
  virtual geom::Rect<int> GetExtents() const = 0;
  virtual void SetStave(const std::shared_ptr<IStave>& stave) = 0;
  virtual void SetTrack(const std::shared_ptr<ITrack>& track) = 0;
  virtual void SetTieLeft(const Link& link) = 0;
  virtual void SetTieRight(const Link& link) = 0;
  virtual void SetSlurLeft(const Link& link) = 0;
  virtual void SetSlurRight(const Link& link) = 0;
  virtual void SetTripletLeft(const Link& link) = 0;
  virtual void SetTripletRight(const Link& link) = 0;
  virtual void SetBeam(const Link& link) = 0;
  virtual std::weak_ptr<ISong> GetSong() const = 0;
  virtual INotifier* GetNotifier() const = 0;
  virtual IUndoManager* GetUndoManager() const = 0;
  // The length with which the object is played.
  virtual Tick GetPlayDuration() const = 0;
  virtual int GetOrientation() const = 0;
  virtual ObjectAttributes GetAccidental() const = 0;
  // Publishes a change of the object (ActionType::Change with the object).
  virtual void NotifyChanged() const = 0;
};

}  // namespace qv
