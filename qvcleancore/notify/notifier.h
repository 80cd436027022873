#pragma once

// The one notification bus of the program, built on the user-interface thread.
//
// Every publication is checked against that thread: from another thread it is
// dropped while a background run is flagged (debug record) and otherwise
// delivered on the publishing thread with an error record. The bus keeps the
// last value of every property, point and cursor-location key, also when
// nobody subscribes; a keyed signal exists from its first subscription until
// the bus goes, so publishing a key whose subscribers have all gone logs
// nothing.
//
// The signals guard themselves; the maps of keyed signals and last values do
// not, so keyed kinds are subscribed and published on the user-interface
// thread (another thread only while that thread leaves the bus alone).

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <boost/signals2.hpp>

#include "qvcleancore/notify/inotifier.h"

namespace qv {

class Notifier final : public INotifier {
 public:
  // Records the calling thread as the user-interface thread.
  Notifier();
  ~Notifier() override = default;
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  void SetBackgroundRun(bool running) override;

  Connection SubscribeEvent(const EventHandler& handler) override;
  Connection SubscribeProperty(PropertyId id, bool replay, const PropertyHandler& handler) override;
  Connection SubscribePlayerStatus(const PlayerStatusHandler& handler) override;
  Connection SubscribeAction(const ActionHandler& handler) override;
  Connection SubscribeCursorLocation(MessageType type, bool replay, const CursorLocationHandler& handler) override;
  Connection SubscribeCursorLocation(MessageType type, const CursorLocationHandler& handler) override;
  Connection SubscribePoint(MessageType type, bool replay, const PointHandler& handler) override;
  Connection SubscribePoint(MessageType type, const PointHandler& handler) override;
  Connection SubscribeSignal(SignalType type, const SignalHandler& handler) override;

  void Notify(EventType type, int first, int second) override;
  void Notify(PropertyId id, const std::string& value) override;
  void Notify(PlayerStatus status) override;
  void Notify(ActionType type, const IPersistable* object) override;
  void Notify(MessageType type, const CursorLocation& location) override;
  void Notify(MessageType type, const geom::Point<int>& point) override;
  void Notify(SignalType type) override;
  void BeginHold() override;
  void EndHold(bool publish) override;

  // True on the user-interface thread. On another thread: false (with a debug
  // record) while a background run is flagged, else true with an error record.
  // kind names the publication in the record ("property", "SignalType", ...).
  bool ShouldPublish(std::string_view kind) const;

 private:
  using Signal = boost::signals2::signal<void()>;
  using PointSignal = boost::signals2::signal<void(const geom::Point<int>&)>;
  using CursorLocationSignal = boost::signals2::signal<void(const CursorLocation&)>;
  using ActionSignal = boost::signals2::signal<void(ActionType, const IPersistable*)>;
  using EventSignal = boost::signals2::signal<void(EventType, int, int)>;
  using PlayerStatusSignal = boost::signals2::signal<void(PlayerStatus)>;
  using PropertySignal = boost::signals2::signal<void(std::string)>;

  // True while a hold is open and the caller is the user-interface thread.
  bool IsHeldHere() const;

  std::uint32_t m_uiThreadId;
  std::atomic<bool> m_backgroundRun{false};
  // Open holds; read on every thread, changed on the user-interface thread.
  std::atomic<int> m_holds{0};
  // The signals kept back by the holds, each once, in the order first kept.
  std::vector<SignalType> m_heldSignals;
  std::map<int, Signal> m_signals;
  std::map<int, PointSignal> m_pointSignals;
  std::map<int, CursorLocationSignal> m_cursorLocationSignals;
  ActionSignal m_actionSignal;
  EventSignal m_eventSignal;
  PlayerStatusSignal m_playerStatusSignal;
  std::map<int, PropertySignal> m_propertySignals;
  std::map<int, std::string> m_lastProperties;
  std::map<int, geom::Point<int>> m_lastPoints;
  std::map<int, CursorLocation> m_lastCursorLocations;
};

}  // namespace qv
