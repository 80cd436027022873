#pragma once

// The frame that the score-object classes (clefs, signatures, marks, ...)
// share on top of MusicObjectBase: the self-reference, the list key, the
// removal notice, the connector getters of objects that take no ties, slurs
// or tuplets, the guarded setter of a class field and the merge of a class's
// property entries into the common ones.
//
// A class derives from ScoreObjectFrame<Class> (or, in a family, from the
// family base that does), is made only as a shared object and defines its
// constants, Clone, CopyFrom, BuildUndoObject and RestoreUndoData.

#include <cstdint>
#include <memory>
#include <string>

#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/undo/iundomanager.h"

namespace qv {

// The list key of a score object: tick * 200 + pitch + 300 in 64-bit
// unsigned arithmetic (wrapping), so an object without a pitch (-1) at tick t
// has t * 200 + 299, and every tick of the 32-bit range keeps its order.
std::uint64_t ScoreObjectKey(Tick tick, NotePitch pitch);

// "1" or "0".
std::string FlagText(bool value);

// Adds the class's entries to the common ones; an entry whose key is already
// there is dropped, so a common entry is never replaced.
PropertyMap MergeClassProperties(PropertyMap common, const PropertyMap& classEntries);

// What the objects read of their application context: the line gap (page
// units between two stave lines) with which extents are measured, and the
// display setting "Display.CancelKeySignatures" (a key change also shows the
// naturals that cancel the previous key; any value but 0 turns it on). An
// object made without a context measures with 0 and cancels nothing.
int FrameLineGap(const IQVContext* context);
bool FrameCancelKeySignatures(const IQVContext* context);

template <typename Self>
class ScoreObjectFrame : public std::enable_shared_from_this<Self>, public MusicObjectBase {
 public:
  std::uint64_t hashValue() const override { return ScoreObjectKey(GetTick(), GetPitch()); }

  // Publishes ActionType::Remove with the object.
  void NotifyRemoved() const override {
    if (GetNotifier() != nullptr) {
      GetNotifier()->Notify(ActionType::Remove, this);
    }
  }

  std::vector<int> GetEditFields() const override { return SharedEditFields(); }

  // std::bad_weak_ptr when no shared pointer owns the object.
  std::shared_ptr<MusicObjectBase> GetSharedThis() override { return this->shared_from_this(); }

  // These objects take no ties, slurs or tuplet brackets: the getters answer
  // empty whatever is stored (the property list still shows the stored
  // links); the beam getter answers the stored beam.
  Link GetTieLeft() const override { return nullptr; }
  Link GetTieRight() const override { return nullptr; }
  Link GetSlurLeft() const override { return nullptr; }
  Link GetSlurRight() const override { return nullptr; }
  Link GetTripletLeft() const override { return nullptr; }
  Link GetTripletRight() const override { return nullptr; }

 protected:
  using MusicObjectBase::MusicObjectBase;
  ScoreObjectFrame(const ScoreObjectFrame& other) : std::enable_shared_from_this<Self>(), MusicObjectBase(other) {}

  // Steps of a class setter up to the assignment: nothing when the object's
  // track refuses changes or the value is unchanged; otherwise the undo copy
  // and the new value. Returns whether the value was assigned.
  template <typename T>
  bool AssignField(T& field, const T& value) {
    if (!IsTrackEditable() || field == value) {
      return false;
    }
    BuildUndoObject();
    field = value;
    return true;
  }

  // A class setter in full: AssignField, then ActionType::Change.
  template <typename T>
  void SetField(T& field, const T& value) {
    if (AssignField(field, value)) {
      NotifyChanged();
    }
  }
};

}  // namespace qv
