#pragma once

// The program's notification bus: publishers announce property changes,
// actions on score objects, player events and status, cursor locations,
// points and plain signals; subscribers receive them without the publisher
// knowing them.
//
// A subscription returns the connection of the new slot; the subscriber owns
// it and normally keeps it as a boost::signals2::scoped_connection, so that
// destroying the subscriber disconnects it. Subscribers are called in the
// order in which they connected, on the publishing thread.

#include <functional>
#include <string>

#include <boost/signals2/connection.hpp>

#include "common/geom.h"
#include "qvcleancore/notify/notification_types.h"

namespace qv {

class INotifier {
 public:
  using Connection = boost::signals2::connection;
  using EventHandler = std::function<void(EventType, int, int)>;
  using PropertyHandler = std::function<void(std::string)>;
  using PlayerStatusHandler = std::function<void(PlayerStatus)>;
  using ActionHandler = std::function<void(ActionType, const IPersistable*)>;
  using CursorLocationHandler = std::function<void(const CursorLocation&)>;
  using PointHandler = std::function<void(const geom::Point<int>&)>;
  using SignalHandler = std::function<void()>;

  virtual ~INotifier() = default;

  // While a background run is flagged, publications from threads other than
  // the user-interface thread are dropped.
  virtual void SetBackgroundRun(bool running) = 0;

  virtual Connection SubscribeEvent(const EventHandler& handler) = 0;
  // With replay, the handler is called once at once with the property's last
  // published value, when there is one.
  virtual Connection SubscribeProperty(PropertyId id, bool replay, const PropertyHandler& handler) = 0;
  virtual Connection SubscribePlayerStatus(const PlayerStatusHandler& handler) = 0;
  virtual Connection SubscribeAction(const ActionHandler& handler) = 0;
  virtual Connection SubscribeCursorLocation(MessageType type, bool replay, const CursorLocationHandler& handler) = 0;
  // Without replay.
  virtual Connection SubscribeCursorLocation(MessageType type, const CursorLocationHandler& handler) = 0;
  virtual Connection SubscribePoint(MessageType type, bool replay, const PointHandler& handler) = 0;
  // Without replay.
  virtual Connection SubscribePoint(MessageType type, const PointHandler& handler) = 0;
  virtual Connection SubscribeSignal(SignalType type, const SignalHandler& handler) = 0;

  virtual void Notify(EventType type, int first, int second) = 0;
  // Keeps the value as the property's last value, whether or not anyone
  // subscribes.
  virtual void Notify(PropertyId id, const std::string& value) = 0;
  virtual void Notify(PlayerStatus status) = 0;
  // object is null for SelectionReplaced and SelectionCleared.
  virtual void Notify(ActionType type, const IPersistable* object) = 0;
  // Keeps the location as the message type's last cursor location.
  virtual void Notify(MessageType type, const CursorLocation& location) = 0;
  // Keeps the point as the message type's last point.
  virtual void Notify(MessageType type, const geom::Point<int>& point) = 0;
  virtual void Notify(SignalType type) = 0;

  // A hold, for a reader that fills a new song with thousands of objects:
  // while one is open (they nest), what the user-interface thread publishes
  // about score objects (Add, Remove, Change) is dropped, and the list
  // signals (staves, tracks, symbols, guitar tabs changed) are kept back.
  // The outermost EndHold(true) publishes each kept signal once, in the
  // order first kept; EndHold(false) drops them (a load that failed has
  // nothing to announce). Selections, events, statuses, properties, points,
  // cursor locations and paint signals pass, and so does everything that
  // other threads publish.
  virtual void BeginHold() = 0;
  virtual void EndHold(bool publish) = 0;
};

// Opens a hold on the bus for a scope; the scope's end closes it dropping
// the kept signals, unless End(true) closed it first. A null bus is allowed.
class PublicationHold {
 public:
  explicit PublicationHold(INotifier* notifier) : m_notifier(notifier) {
    if (m_notifier != nullptr) {
      m_notifier->BeginHold();
    }
  }
  ~PublicationHold() { End(false); }
  PublicationHold(const PublicationHold&) = delete;
  PublicationHold& operator=(const PublicationHold&) = delete;

  void End(bool publish) {
    if (m_notifier != nullptr) {
      INotifier* notifier = m_notifier;
      m_notifier = nullptr;
      notifier->EndHold(publish);
    }
  }

 private:
  INotifier* m_notifier;
};

}  // namespace qv
