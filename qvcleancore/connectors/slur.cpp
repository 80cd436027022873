/*
 * Supplies what sets a slur apart from its base: the object type and the pair of links it clears
 * on its end objects. TieImpl keeps the ends and curve values, and its setters call back into
 * BuildUndoObject here before they change anything.
 */
#include "qvcleancore/connectors/slur.h"

namespace qv {

Slur::Slur(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
           const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
           const std::shared_ptr<ITieable>& tieFrom, const std::shared_ptr<ITieable>& tieTo, int orientation,
           int startGap, int endGap, int midOffset)
    : TieImpl(context, song, notifier, undoManager, track, stave, tieFrom, tieTo, ObjectAttributes{}, orientation,
              startGap, endGap, midOffset, ObjectType::Slur) {}

Slur::~Slur() = default;

std::shared_ptr<Slur> Slur::Create(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                                   IUndoManager* undoManager, const std::shared_ptr<ITrack>& track,
                                   const std::shared_ptr<IStave>& stave, const std::shared_ptr<ITieable>& tieFrom,
                                   const std::shared_ptr<ITieable>& tieTo, int orientation, int startGap, int endGap,
                                   int midOffset) {
  return std::make_shared<Slur>(context, song, notifier, undoManager, track, stave, tieFrom, tieTo, orientation,
                                startGap, endGap, midOffset);
}

// The copy constructor brings the end references along, so the clone names the same end objects,
// while their own links are left as they were.
std::shared_ptr<IUndoable> Slur::Clone() const { return std::make_shared<Slur>(*this); }

void Slur::BuildUndoObject() { BuildConnectorUndoObject(); }

// Takes no undo copy of the slur and sends no notification for it; only the end objects are
// called.
void Slur::Disconnect() {
  if (const std::shared_ptr<ITieable> from = GetTieFrom()) {
    from->SetSlurRight(nullptr);
  }
  if (const std::shared_ptr<ITieable> to = GetTieTo()) {
    to->SetSlurLeft(nullptr);
  }
}

}  // namespace qv
