#pragma once

// The face of a score object that other subsystems use: position, pitch,
// stave, track, song, flags and connector links.

#include <memory>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/objects/iselectable.h"
#include "qvcleancore/objects/iundoable.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/values/display_object_type.h"

namespace qv {

class IQVContext;
class ISong;
class IStave;
class ITrack;
class MusicObjectBase;

class IMusicObjectBase : public ISelectable, public IUndoable {
 public:
  using Link = std::shared_ptr<MusicObjectBase>;

  ~IMusicObjectBase() override = default;

  virtual Tick GetTick() const = 0;
  // The tick plus the play offset: where the object is played (may lie
  // before the tick).
  virtual Tick GetPlayTick() const = 0;
  // Empty when the stave (track) has gone.
  virtual std::shared_ptr<IStave> GetStave() const = 0;
  virtual std::shared_ptr<ITrack> GetTrack() const = 0;
  virtual NotePitch GetPitch() const = 0;
  // 0 notes, connectors, texts, tempo marks, play markers; 1 regions; 2 lyrics,
  // ornaments, symbols, tabs; 3 clefs and signatures; 4 MIDI events, jumps,
  // pads, custom spaces.
  virtual int GetCategory() const = 0;
  virtual bool IsHidden() const = 0;
  virtual bool IsMidiObject() const = 0;
  virtual bool IsNote() const = 0;
  virtual bool IsTieable() const = 0;
  // Codes of the fields that the edit-selected dialog offers for the object.
  virtual std::vector<int> GetEditFields() const = 0;
  virtual IQVContext* GetContext() const = 0;
  // Not locked: callers lock it and handle a song that has gone.
  virtual std::weak_ptr<ISong> GetSong() const = 0;
  // The object's box relative to its position, in page units.
  virtual geom::Rect<int> GetExtents() const = 0;
  virtual DisplayObjectType GetDisplayObjectType() const = 0;
  // True for objects that take horizontal space of their own.
  virtual bool OccupiesSpace() const = 0;
  virtual bool CanTie() const = 0;
  virtual bool CanBeam() const = 0;
  virtual bool IsText() const = 0;

  virtual Link GetTieLeft() const = 0;
  virtual Link GetTieRight() const = 0;
  virtual Link GetSlurLeft() const = 0;
  virtual Link GetSlurRight() const = 0;
  virtual Link GetTripletLeft() const = 0;
  virtual Link GetTripletRight() const = 0;
  virtual Link GetBeam() const = 0;
  virtual void SetTieLeft(const Link& link) = 0;
  virtual void SetTieRight(const Link& link) = 0;
  virtual void SetSlurLeft(const Link& link) = 0;
  virtual void SetSlurRight(const Link& link) = 0;
  virtual void SetTripletLeft(const Link& link) = 0;
  virtual void SetTripletRight(const Link& link) = 0;
  virtual void SetBeam(const Link& link) = 0;
};

}  // namespace qv
