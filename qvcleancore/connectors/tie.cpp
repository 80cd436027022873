/*
 * Gives the shared connector base its tie form: it passes the object type up and clears the tie
 * links, not the slur links, on the two end objects. Edits run through the setters in TieImpl,
 * which reach BuildUndoObject here first and so have the old state copied.
 */
#include "qvcleancore/connectors/tie.h"

namespace qv {

Tie::Tie(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
         const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
         const std::shared_ptr<ITieable>& tieFrom, const std::shared_ptr<ITieable>& tieTo, int orientation,
         int startGap, int endGap, int midOffset)
    : TieImpl(context, song, notifier, undoManager, track, stave, tieFrom, tieTo, ObjectAttributes{}, orientation,
              startGap, endGap, midOffset, ObjectType::Tie) {}

Tie::~Tie() = default;

std::shared_ptr<Tie> Tie::Create(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                                 IUndoManager* undoManager, const std::shared_ptr<ITrack>& track,
                                 const std::shared_ptr<IStave>& stave, const std::shared_ptr<ITieable>& tieFrom,
                                 const std::shared_ptr<ITieable>& tieTo, int orientation, int startGap, int endGap,
                                 int midOffset) {
  return std::make_shared<Tie>(context, song, notifier, undoManager, track, stave, tieFrom, tieTo, orientation,
                               startGap, endGap, midOffset);
}

// Copies the whole tie, ends included, without calling either end object, so cloning leaves the
// links between notes untouched.
std::shared_ptr<IUndoable> Tie::Clone() const { return std::make_shared<Tie>(*this); }

void Tie::BuildUndoObject() { BuildConnectorUndoObject(); }

// The two ends are handled independently: if the start note has gone, the end note still loses its
// link.
void Tie::Disconnect() {
  if (const std::shared_ptr<ITieable> from = GetTieFrom()) {
    from->SetTieRight(nullptr);
  }
  if (const std::shared_ptr<ITieable> to = GetTieTo()) {
    to->SetTieLeft(nullptr);
  }
}

}  // namespace qv
