/*
 * Delivers publications to their subscribers through Boost signals: one signal for each kind
 * without a key, and a map of signals for each kind with one. Subscribing creates a keyed signal;
 * publishing only looks it up. A Notify call normally passes the thread check, stores the last
 * value if its kind keeps one, then calls the handlers, while a subscription with replay reads
 * that stored value back. Between BeginHold and the matching EndHold, object actions on the
 * user-interface thread are dropped and list signals are collected, to be sent through Notify once
 * the outermost hold ends.
 */
#include "qvcleancore/notify/notifier.h"

#include <algorithm>

#include "common/log.h"
#include "common/os.h"

namespace qv {

namespace {

int Key(auto value) { return static_cast<int>(value); }

// These are the actions that an open hold discards; the select and deselect kinds still go out
// during a hold.
bool IsObjectAction(ActionType type) {
  return type == ActionType::Add || type == ActionType::Remove || type == ActionType::Change;
}

// The signals that a hold collects instead of discarding. PaintStarting and PaintFinished are left
// out, so they are delivered at once even while a hold is open.
bool IsListSignal(SignalType type) {
  return type == SignalType::StavesChanged || type == SignalType::TracksChanged ||
         type == SignalType::SymbolsChanged || type == SignalType::GuitarTabsChanged;
}

}  // namespace

Notifier::Notifier() : m_uiThreadId(os::CurrentThreadId()) {}

void Notifier::SetBackgroundRun(bool running) { m_backgroundRun.store(running, std::memory_order_relaxed); }

INotifier::Connection Notifier::SubscribeEvent(const EventHandler& handler) { return m_eventSignal.connect(handler); }

INotifier::Connection Notifier::SubscribeProperty(PropertyId id, bool replay, const PropertyHandler& handler) {
  // Connected before the replay, so a handler that publishes the same property from within its
  // replay call is already subscribed to it. The index operator creates the signal on first use.
  Connection connection = m_propertySignals[Key(id)].connect(handler);
  if (replay) {
    if (const auto last = m_lastProperties.find(Key(id)); last != m_lastProperties.end()) {
      // Passes a temporary copy, because the handler may publish this property again and overwrite
      // the stored text. The replay also runs before the caller has received the connection.
      handler(std::string(last->second));
    }
  }
  return connection;
}

INotifier::Connection Notifier::SubscribePlayerStatus(const PlayerStatusHandler& handler) {
  return m_playerStatusSignal.connect(handler);
}

INotifier::Connection Notifier::SubscribeAction(const ActionHandler& handler) { return m_actionSignal.connect(handler); }

INotifier::Connection Notifier::SubscribeCursorLocation(MessageType type, bool replay,
                                                        const CursorLocationHandler& handler) {
  Connection connection = m_cursorLocationSignals[Key(type)].connect(handler);
  if (replay) {
    if (const auto last = m_lastCursorLocations.find(Key(type)); last != m_lastCursorLocations.end()) {
      // A copy: the handler may publish this key again and replace the stored one.
      const CursorLocation location = last->second;
      handler(location);
    }
  }
  return connection;
}

INotifier::Connection Notifier::SubscribeCursorLocation(MessageType type, const CursorLocationHandler& handler) {
  return SubscribeCursorLocation(type, false, handler);
}

INotifier::Connection Notifier::SubscribePoint(MessageType type, bool replay, const PointHandler& handler) {
  Connection connection = m_pointSignals[Key(type)].connect(handler);
  if (replay) {
    if (const auto last = m_lastPoints.find(Key(type)); last != m_lastPoints.end()) {
      // Copied for the same reason as a cursor location: a nested publication may overwrite the
      // map entry.
      const geom::Point<int> point = last->second;
      handler(point);
    }
  }
  return connection;
}

INotifier::Connection Notifier::SubscribePoint(MessageType type, const PointHandler& handler) {
  return SubscribePoint(type, false, handler);
}

INotifier::Connection Notifier::SubscribeSignal(SignalType type, const SignalHandler& handler) {
  return m_signals[Key(type)].connect(handler);
}

void Notifier::Notify(EventType type, int first, int second) {
  if (!ShouldPublish("EventType")) {
    return;
  }
  m_eventSignal(type, first, second);
}

void Notifier::Notify(PropertyId id, const std::string& value) {
  if (!ShouldPublish("property")) {
    return;
  }
  // Stored before the lookup, so that a value published with no subscriber can still be replayed
  // later. A publication dropped by the thread check returns earlier and leaves the previous value
  // in place.
  m_lastProperties[Key(id)] = value;
  const auto signal = m_propertySignals.find(Key(id));
  if (signal == m_propertySignals.end()) {
    QV_LOG_DEBUG("no subscriber for property '{}'", PropertyName(id));
    return;
  }
  // The signal takes the text by value, so every slot gets its own copy.
  signal->second(value);
}

void Notifier::Notify(PlayerStatus status) {
  if (!ShouldPublish("PlayerStatus")) {
    return;
  }
  m_playerStatusSignal(status);
}

void Notifier::Notify(ActionType type, const IPersistable* object) {
  // Object actions during a hold are not remembered, and EndHold does not send them later. On
  // another thread IsHeldHere is false, so the thread check below decides instead.
  if (IsObjectAction(type) && IsHeldHere()) {
    return;
  }
  if (!ShouldPublish("ActionType + object")) {
    return;
  }
  m_actionSignal(type, object);
}

void Notifier::Notify(MessageType type, const CursorLocation& location) {
  if (!ShouldPublish("MessageType cursor location")) {
    return;
  }
  m_lastCursorLocations[Key(type)] = location;
  const auto signal = m_cursorLocationSignals.find(Key(type));
  if (signal == m_cursorLocationSignals.end()) {
    QV_LOG_DEBUG("no subscriber for message type {}", Key(type));
    return;
  }
  // Hands on the caller's object and not the stored one, so a handler that publishes this key
  // again does not replace what the remaining handlers receive.
  signal->second(location);
}

void Notifier::Notify(MessageType type, const geom::Point<int>& point) {
  if (!ShouldPublish("MessageType point")) {
    return;
  }
  m_lastPoints[Key(type)] = point;
  const auto signal = m_pointSignals.find(Key(type));
  if (signal == m_pointSignals.end()) {
    QV_LOG_DEBUG("no subscriber for message type {}", Key(type));
    return;
  }
  signal->second(point);
}

void Notifier::Notify(SignalType type) {
  if (IsListSignal(type) && IsHeldHere()) {
    // Keeps the first occurrence only: staves, tracks, staves is held as staves, tracks.
    if (std::find(m_heldSignals.begin(), m_heldSignals.end(), type) == m_heldSignals.end()) {
      m_heldSignals.push_back(type);
    }
    return;
  }
  if (!ShouldPublish("SignalType")) {
    return;
  }
  const auto signal = m_signals.find(Key(type));
  if (signal == m_signals.end()) {
    QV_LOG_DEBUG("no subscriber for signal type {}", Key(type));
    return;
  }
  signal->second();
}

void Notifier::BeginHold() { m_holds.fetch_add(1, std::memory_order_relaxed); }

// Holds nest by counting. After two BeginHold calls, the first EndHold(true) lowers the count from
// 2 to 1 and sends nothing; the second lowers it to 0 and sends what was collected.
void Notifier::EndHold(bool publish) {
  if (m_holds.load(std::memory_order_relaxed) <= 0) {
    QV_LOG_ERROR("a publication hold was ended that was never begun");
    return;
  }
  // Nested holds share one list, so ending an inner hold with publish false also discards what was
  // collected before that hold began.
  if (!publish) {
    m_heldSignals.clear();
  }
  // fetch_sub returns the count before the subtraction, so a result above 1 means that an outer
  // hold is still open.
  if (m_holds.fetch_sub(1, std::memory_order_relaxed) > 1) {
    return;
  }
  // Taken out first: a handler may publish again, or open a hold of its own.
  std::vector<SignalType> held;
  held.swap(m_heldSignals);
  for (const SignalType type : held) {
    // The count is 0 here, so Notify delivers. If a handler opens a hold and leaves it open, the
    // remaining signals are collected again under that hold.
    Notify(type);
  }
}

bool Notifier::IsHeldHere() const {
  return m_holds.load(std::memory_order_relaxed) > 0 && os::CurrentThreadId() == m_uiThreadId;
}

bool Notifier::ShouldPublish(std::string_view kind) const {
  if (os::CurrentThreadId() == m_uiThreadId) {
    return true;
  }
  if (m_backgroundRun.load(std::memory_order_relaxed)) {
    QV_LOG_DEBUG("{} published during a background run, dropped", kind);
    return false;
  }
  QV_LOG_ERROR("{} published from a thread that is not the UI thread", kind);
  return true;
}

}  // namespace qv
