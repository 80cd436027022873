/*
 * Takes an object out of its song list on construction and adds it back on destruction, each under
 * its own short undo suspension, so recording is not held off in between.
 */
#include "qvcleancore/connectors/connector_undo.h"

#include <exception>
#include <utility>

#include "common/log.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/undo_suspension.h"

namespace qv {

ConnectorRefileGuard::ConnectorRefileGuard(std::shared_ptr<IPersistable> object, std::shared_ptr<ISong> song,
                                           IUndoManager* undoManager)
    : m_undoManager(undoManager) {
  if (!object || !song) {
    return;
  }
  UndoSuspension suspension(m_undoManager);
  song->DetachFromList(object, ShouldDelete::Keep);
  m_object = std::move(object);
  m_song = std::move(song);
}

ConnectorRefileGuard::~ConnectorRefileGuard() {
  // Both stay null when the constructor returned early; nothing was detached then, so nothing is
  // added.
  if (!m_object || !m_song) {
    return;
  }
  // Destructors are noexcept by default, so an exception leaving this one would end the program.
  try {
    UndoSuspension suspension(m_undoManager);
    m_song->AddToList(m_object);
  } catch (const std::exception& e) {
    QV_LOG_ERROR("could not put object {} back into its list: {}", m_object->GetId(), e.what());
  }
}

}  // namespace qv
