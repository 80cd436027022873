/*
 * Takes the undo copy of a multi-bar rest and restores from one, the latter only while the song
 * lives.
 */
#include "qvcleancore/objects/multibarrestregion.h"

#include "common/log.h"

namespace qv {

void MultiBarRestRegion::BuildUndoObject() { TakeUndoCopy(); }

void MultiBarRestRegion::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) {
  if (!GetSong().lock()) {
    QV_LOG_ERROR("unable to lock song.");
    return;
  }
  RestoreNumbered(copy);
}

}  // namespace qv
