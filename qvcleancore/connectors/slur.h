#pragma once

// A slur: joins a start note to an end note with a curve drawn over the notes between them. Its start object links it
// as its slur on the right, its end object as its slur on the left. Everything about its ends and its curve is the
// connector base's.

#include <memory>
#include <string>

#include "qvcleancore/connectors/tieimpl.h"

namespace qv {

class Slur final : public TieImpl {
 public:
  static constexpr int kClassId = 325;

  // Accidental None, visible, printable and editable; object type Slur.
  Slur(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
       const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
       const std::shared_ptr<ITieable>& tieFrom, const std::shared_ptr<ITieable>& tieTo, int orientation, int startGap,
       int endGap, int midOffset);
  Slur(const Slur& other) = default;
  ~Slur() override;

  // A shared slur. It wires nothing: linking the ends and filing the slur
  // are the caller's steps.
  static std::shared_ptr<Slur> Create(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                                      IUndoManager* undoManager, const std::shared_ptr<ITrack>& track,
                                      const std::shared_ptr<IStave>& stave, const std::shared_ptr<ITieable>& tieFrom,
                                      const std::shared_ptr<ITieable>& tieTo, int orientation, int startGap, int endGap,
                                      int midOffset);

  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "Slur"; }
  std::string GetDisplayName() const override { return "Slur"; }
  std::shared_ptr<IUndoable> Clone() const override;
  // Once per operation; logs "attempting to lock song" when the song has
  // gone (the change that asked for the copy still goes ahead).
  void BuildUndoObject() override;
  // Clears the start object's slur on the right and the end object's slur
  // on the left; an end that has gone is skipped. The slur's own references
  // to its ends stay.
  void Disconnect() override;
};

}  // namespace qv
