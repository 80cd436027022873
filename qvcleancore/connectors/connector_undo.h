#pragma once

// What the connector classes share when they restore from an undo copy that
// lies on another track: the object leaves its song list (undo recording off,
// so its links are kept) and this guard files it again when it goes out of
// scope, also when the restore is left by an exception.

#include <memory>

#include "qvcleancore/objects/ipersistable.h"

namespace qv {

class ISong;
class IUndoManager;

class ConnectorRefileGuard {
 public:
  // Detaches object from song when both are set; nothing otherwise.
  ConnectorRefileGuard(std::shared_ptr<IPersistable> object, std::shared_ptr<ISong> song, IUndoManager* undoManager);
  ~ConnectorRefileGuard();
  ConnectorRefileGuard(const ConnectorRefileGuard&) = delete;
  ConnectorRefileGuard& operator=(const ConnectorRefileGuard&) = delete;

 private:
  std::shared_ptr<IPersistable> m_object;
  std::shared_ptr<ISong> m_song;
  IUndoManager* m_undoManager;
};

}  // namespace qv
