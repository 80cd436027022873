/*
 * Saves a closed ending bracket's undo state and puts it back, which only happens while the song
 * exists.
 */
#include "qvcleancore/objects/repeatregion.h"

#include "common/log.h"

namespace qv {

void RepeatRegion::BuildUndoObject() { TakeUndoCopy(); }

void RepeatRegion::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) {
  if (!GetSong().lock()) {
    QV_LOG_ERROR("unable to lock song.");
    return;
  }
  RestoreNumbered(copy);
}

}  // namespace qv
