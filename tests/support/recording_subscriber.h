#pragma once

// A subscriber for tests: it listens on a notification bus and records what
// arrives, each kind in arrival order. From construction it hears every
// action, event and player status; properties, signals, points and cursor
// locations are added key by key with the Watch calls. Its connections are
// scoped, so destroying it disconnects it. Recording is locked, so a
// publication from another thread may be recorded too.

#include <mutex>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "common/geom.h"
#include "qvcleancore/notify/inotifier.h"

namespace qv::test {

class RecordingSubscriber {
 public:
  struct Action {
    ActionType type;
    const IPersistable* object;
    friend bool operator==(const Action&, const Action&) = default;
  };
  struct Event {
    EventType type;
    int first;
    int second;
    friend bool operator==(const Event&, const Event&) = default;
  };
  struct Property {
    PropertyId id;
    std::string value;
    friend bool operator==(const Property&, const Property&) = default;
  };
  struct Point {
    MessageType type;
    geom::Point<int> point;
    friend bool operator==(const Point&, const Point&) = default;
  };
  struct Cursor {
    MessageType type;
    CursorLocation location;
    friend bool operator==(const Cursor&, const Cursor&) = default;
  };

  explicit RecordingSubscriber(INotifier& notifier);
  RecordingSubscriber(const RecordingSubscriber&) = delete;
  RecordingSubscriber& operator=(const RecordingSubscriber&) = delete;

  void WatchProperty(PropertyId id, bool replay = false);
  void WatchSignal(SignalType type);
  void WatchPoint(MessageType type, bool replay = false);
  void WatchCursorLocation(MessageType type, bool replay = false);

  std::vector<Action> Actions() const;
  std::vector<Event> Events() const;
  std::vector<PlayerStatus> PlayerStatuses() const;
  std::vector<Property> Properties() const;
  // The values received for one property, in order.
  std::vector<std::string> PropertyValues(PropertyId id) const;
  std::vector<SignalType> Signals() const;
  std::vector<Point> Points() const;
  std::vector<Cursor> CursorLocations() const;
  // Everything recorded, of all kinds.
  std::size_t Count() const;
  void Clear();

 private:
  INotifier& m_notifier;
  mutable std::mutex m_mutex;
  std::vector<Action> m_actions;
  std::vector<Event> m_events;
  std::vector<PlayerStatus> m_statuses;
  std::vector<Property> m_properties;
  std::vector<SignalType> m_signals;
  std::vector<Point> m_points;
  std::vector<Cursor> m_cursors;
  // Last member: the connections go first, before the recordings they fill.
  std::vector<boost::signals2::scoped_connection> m_connections;
};

}  // namespace qv::test
