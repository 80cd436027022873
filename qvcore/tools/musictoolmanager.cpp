/*
 * Keeps one editing tool current and routes bus events to it. Lasting and temporary switches both
 * go through SetCurrentTool, which commits typed text, replaces the tool through the factory and
 * then publishes the new type's name. The subscriptions hold no tool themselves: each handler
 * looks up the current one when its event arrives, so a switch needs no resubscribing. The
 * destructor disconnects them before it drops the tool, since the handlers capture this.
 */
#include "qvcore/tools/musictoolmanager.h"

#include <utility>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/tools/musictoolfactory.h"

namespace qv {

MusicToolManager::MusicToolManager(IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning,
                                   Factory factory)
    : m_context(context),
      m_notifier(notifier),
      m_warning(std::move(warning)),
      m_factory(factory ? std::move(factory) : Factory(&CreateMusicTool)) {
  // The tool comes before the subscriptions, so the first event can already find one. There is no
  // old tool yet, so this call does not refresh the page overlay.
  SetCurrentTool(MusicToolType::Pointer);
  SetupConnections();
}

MusicToolManager::~MusicToolManager() {
  m_warning = nullptr;
  for (boost::signals2::connection& connection : m_subscriptions) connection.disconnect();
  m_subscriptions.clear();
  m_currentTool.reset();
}

void MusicToolManager::SetCurrentTool(MusicToolType type) {
  if (!m_currentTool && type == MusicToolType::Invalid) return;
  if (m_currentTool && m_currentTool->GetToolType() == type) return;
  // A lasting choice made during a temporary tool cancels the way back: Pointer, temporary ZoomIn,
  // then Note leaves RestoreTool with nothing to do.
  m_temporaryActive = false;
  const bool hadTool = m_currentTool != nullptr;
  // What the user typed into the old tool goes into the song, as Enter
  // would put it, rather than away with the tool.
  if (const std::shared_ptr<IMusicTool> old = m_currentTool) EnterTypedText(old.get());
  // The old tool goes as soon as no handler running on it holds it.
  m_currentTool = m_factory(type, m_context, m_notifier, m_warning);
  if (!m_currentTool) return;
  if (hadTool && m_context != nullptr) {
    if (PageWindow* page = m_context->GetPageWindow()) page->RefreshToolOverlay();
  }
  // Held here: the calls below may reach code that switches tools again.
  const std::shared_ptr<IMusicTool> tool = m_currentTool;
  tool->SetDefaultCursor();
  if (m_notifier != nullptr) m_notifier->Notify(PropertyId::ContextMusicTool, MusicToolTypeName(type));
}

void MusicToolManager::SetTemporaryTool(MusicToolType type) {
  if (m_temporaryActive) return;
  if (m_currentTool && m_currentTool->GetToolType() == type) return;
  m_rememberedType = m_currentTool ? m_currentTool->GetToolType() : MusicToolType::Invalid;
  SetCurrentTool(type);
  // Has to follow SetCurrentTool, which clears the flag on a switch.
  m_temporaryActive = m_currentTool && m_currentTool->GetToolType() == type;
}

void MusicToolManager::RestoreTool() {
  if (!m_temporaryActive) return;
  m_temporaryActive = false;
  SetCurrentTool(m_rememberedType);
}

void MusicToolManager::WithCurrentTool(const std::function<void(IMusicTool&)>& call) const {
  // The local reference keeps the tool alive if the call switches tools and m_currentTool lets go
  // of it.
  const std::shared_ptr<IMusicTool> tool = m_currentTool;
  if (tool) call(*tool);
}

void MusicToolManager::SetupConnections() {
  // Without a bus the manager still switches tools, but no events are forwarded.
  if (m_notifier == nullptr) return;
  INotifier& bus = *m_notifier;
  m_subscriptions.push_back(bus.SubscribeProperty(PropertyId::PageWindowScroll, false, [this](const std::string& v) {
    WithCurrentTool([&v](IMusicTool& tool) { tool.DisableLedgerLinesTemporarily(v); });
  }));
  m_subscriptions.push_back(bus.SubscribeSignal(SignalType::PaintStarting, [this] {
    WithCurrentTool([](IMusicTool& tool) { tool.OnToolSignal(SignalType::PaintStarting); });
  }));
  m_subscriptions.push_back(bus.SubscribeSignal(SignalType::PaintFinished, [this] {
    WithCurrentTool([](IMusicTool& tool) { tool.OnToolSignal(SignalType::PaintFinished); });
  }));
  m_subscriptions.push_back(bus.SubscribePoint(MessageType::Marker, [this](const geom::Point<int>& point) {
    WithCurrentTool([&point](IMusicTool& tool) { tool.OnPointMessage(point); });
  }));
  m_subscriptions.push_back(bus.SubscribeProperty(PropertyId::StatusEditChar, false, [this](const std::string& v) {
    WithCurrentTool([&v](IMusicTool& tool) { tool.OnStatusEditChar(v); });
  }));
  m_subscriptions.push_back(
      bus.SubscribeProperty(PropertyId::LyricToolBackspace, false, [this](const std::string& v) {
        WithCurrentTool([&v](IMusicTool& tool) { tool.OnLyricBackspace(v); });
      }));
}

}  // namespace qv
