#pragma once

// A tie: joins a start note to an end note with a curve. Its start object links it as its tie on the
// right, its end object as its tie on the left. Everything about its ends
// and its curve is the connector base's.

#include <memory>
#include <string>

#include "qvcleancore/connectors/tieimpl.h"

namespace qv {

class Tie final : public TieImpl {
 public:
  static constexpr int kClassId = 338;

  // Accidental None, visible, printable and editable; object type Tie.
  Tie(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
      const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
      const std::shared_ptr<ITieable>& tieFrom, const std::shared_ptr<ITieable>& tieTo, int orientation, int startGap,
      int endGap, int midOffset);
  Tie(const Tie& other) = default;
  ~Tie() override;

  // A shared tie. It wires nothing: linking the ends and filing the tie
  // are the caller's steps.
  static std::shared_ptr<Tie> Create(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                                     IUndoManager* undoManager, const std::shared_ptr<ITrack>& track,
                                     const std::shared_ptr<IStave>& stave, const std::shared_ptr<ITieable>& tieFrom,
                                     const std::shared_ptr<ITieable>& tieTo, int orientation, int startGap, int endGap,
                                     int midOffset);

  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "Tie"; }
  std::string GetDisplayName() const override { return "Tie"; }
  std::shared_ptr<IUndoable> Clone() const override;
  // Once per operation; logs "attempting to lock song" when the song has
  // gone (the change that asked for the copy still goes ahead).
  void BuildUndoObject() override;
  // Clears the start object's tie on the right and the end object's tie
  // on the left; an end that has gone is skipped. The tie's own references
  // to its ends stay.
  void Disconnect() override;
};

}  // namespace qv
