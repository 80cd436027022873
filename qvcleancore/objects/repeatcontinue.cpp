/*
 * Takes undo copies of a numbered region and puts one back only while its song is still alive.
 */
#include "qvcleancore/objects/repeatcontinue.h"

#include "common/log.h"

namespace qv {

void RepeatContinue::BuildUndoObject() { TakeUndoCopy(); }

void RepeatContinue::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) {
  if (!GetSong().lock()) {
    QV_LOG_ERROR("unable to lock song.");
    return;
  }
  RestoreNumbered(copy);
}

}  // namespace qv
