/*
 * Subscribes handlers to a notifier and appends what they receive to one list per kind. One mutex
 * covers all the lists, and readers get copies taken under it, so a result does not change while
 * further notifications arrive. Order is kept within a kind but not between kinds.
 */
#include "tests/support/recording_subscriber.h"

namespace qv::test {

// The handlers capture this, so the object must stay at its address while connected; the deleted
// copy operations see to that.
RecordingSubscriber::RecordingSubscriber(INotifier& notifier) : m_notifier(notifier) {
  m_connections.emplace_back(m_notifier.SubscribeAction([this](ActionType type, const IPersistable* object) {
    std::lock_guard lock(m_mutex);
    // The object pointer is stored without being followed, so it serves for identity checks and
    // says nothing about whether the object still exists.
    m_actions.push_back({type, object});
  }));
  m_connections.emplace_back(m_notifier.SubscribeEvent([this](EventType type, int first, int second) {
    std::lock_guard lock(m_mutex);
    m_events.push_back({type, first, second});
  }));
  m_connections.emplace_back(m_notifier.SubscribePlayerStatus([this](PlayerStatus status) {
    std::lock_guard lock(m_mutex);
    m_statuses.push_back(status);
  }));
}

// A second call for the same id adds another handler, so one value can be recorded twice. The
// mutex is not held while subscribing, so a handler run from inside the subscribe call can still
// lock it.
void RecordingSubscriber::WatchProperty(PropertyId id, bool replay) {
  m_connections.emplace_back(m_notifier.SubscribeProperty(id, replay, [this, id](std::string value) {
    std::lock_guard lock(m_mutex);
    m_properties.push_back({id, std::move(value)});
  }));
}

void RecordingSubscriber::WatchSignal(SignalType type) {
  // A signal carries no data, so its captured type is the whole record.
  m_connections.emplace_back(m_notifier.SubscribeSignal(type, [this, type] {
    std::lock_guard lock(m_mutex);
    m_signals.push_back(type);
  }));
}

void RecordingSubscriber::WatchPoint(MessageType type, bool replay) {
  m_connections.emplace_back(m_notifier.SubscribePoint(type, replay, [this, type](const geom::Point<int>& point) {
    std::lock_guard lock(m_mutex);
    m_points.push_back({type, point});
  }));
}

void RecordingSubscriber::WatchCursorLocation(MessageType type, bool replay) {
  m_connections.emplace_back(
      m_notifier.SubscribeCursorLocation(type, replay, [this, type](const CursorLocation& location) {
        std::lock_guard lock(m_mutex);
        m_cursors.push_back({type, location});
      }));
}

std::vector<RecordingSubscriber::Action> RecordingSubscriber::Actions() const {
  std::lock_guard lock(m_mutex);
  return m_actions;
}

std::vector<RecordingSubscriber::Event> RecordingSubscriber::Events() const {
  std::lock_guard lock(m_mutex);
  return m_events;
}

std::vector<PlayerStatus> RecordingSubscriber::PlayerStatuses() const {
  std::lock_guard lock(m_mutex);
  return m_statuses;
}

std::vector<RecordingSubscriber::Property> RecordingSubscriber::Properties() const {
  std::lock_guard lock(m_mutex);
  return m_properties;
}

// Filters under the lock and keeps repeated values, so setting the same value twice can be seen.
std::vector<std::string> RecordingSubscriber::PropertyValues(PropertyId id) const {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> values;
  for (const auto& property : m_properties) {
    if (property.id == id) {
      values.push_back(property.value);
    }
  }
  return values;
}

std::vector<SignalType> RecordingSubscriber::Signals() const {
  std::lock_guard lock(m_mutex);
  return m_signals;
}

std::vector<RecordingSubscriber::Point> RecordingSubscriber::Points() const {
  std::lock_guard lock(m_mutex);
  return m_points;
}

std::vector<RecordingSubscriber::Cursor> RecordingSubscriber::CursorLocations() const {
  std::lock_guard lock(m_mutex);
  return m_cursors;
}

// Sums under a single lock for a consistent total. Calling a getter here would lock the
// non-recursive mutex again.
std::size_t RecordingSubscriber::Count() const {
  std::lock_guard lock(m_mutex);
  return m_actions.size() + m_events.size() + m_statuses.size() + m_properties.size() + m_signals.size() +
         m_points.size() + m_cursors.size();
}

// Connections stay in place, so recording goes on after the lists are emptied.
void RecordingSubscriber::Clear() {
  std::lock_guard lock(m_mutex);
  m_actions.clear();
  m_events.clear();
  m_statuses.clear();
  m_properties.clear();
  m_signals.clear();
  m_points.clear();
  m_cursors.clear();
}

}  // namespace qv::test
