#pragma once

// Holds the one current editing tool. It makes tools through the tool
// factory, switches them for good or for one gesture (a temporary tool that
// hands back to the tool before it), tells the bus which tool is current
// ("Context.MusicTool" with the tool's name) and passes the page window's
// scroll and paint signals, the marker's moves and the text entry's changes
// to whichever tool is current. The application makes it once at start-up
// and gives it to the context, whose tool operations forward to it.
// User-interface thread only.

#include <functional>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcleancore/context/music_tool_type.h"
#include "qvcore/tools/musictoolbase.h"

namespace qv {

class MusicToolManager {
 public:
  using Factory = std::function<std::shared_ptr<IMusicTool>(MusicToolType, IQVCoreContext*, INotifier*,
                                                            const ToolWarningCallback&)>;

  // Makes the pointer tool current at once, then subscribes. The factory is
  // the program's (CreateMusicTool) unless one is given.
  MusicToolManager(IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning,
                   Factory factory = nullptr);
  ~MusicToolManager();
  MusicToolManager(const MusicToolManager&) = delete;
  MusicToolManager& operator=(const MusicToolManager&) = delete;

  // May be empty (a type without a tool class was chosen).
  std::shared_ptr<IMusicTool> GetCurrentTool() const { return m_currentTool; }
  // Nothing when a tool of the type is current already; a type without a
  // class leaves no tool current and publishes nothing.
  void SetCurrentTool(MusicToolType type);
  // The type until RestoreTool; temporary tools do not nest.
  void SetTemporaryTool(MusicToolType type);
  // Back to the tool before the temporary one (a fresh one of its type).
  void RestoreTool();
  bool IsTemporaryActive() const { return m_temporaryActive; }

 private:
  void SetupConnections();
  // Calls the current tool, held for the call, when there is one.
  void WithCurrentTool(const std::function<void(IMusicTool&)>& call) const;

  IQVCoreContext* m_context = nullptr;
  INotifier* m_notifier = nullptr;
  std::shared_ptr<IMusicTool> m_currentTool;
  MusicToolType m_rememberedType = MusicToolType::Invalid;
  bool m_temporaryActive = false;
  std::vector<boost::signals2::connection> m_subscriptions;
  ToolWarningCallback m_warning;
  Factory m_factory;
};

}  // namespace qv
