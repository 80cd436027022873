/*
 * Checks a bus that hands published properties, points, cursor locations, signals, actions, events
 * and player statuses to connected handlers. It stores the latest property, point and cursor
 * location under each key, and a new handler that asks for replay receives the stored value while
 * it subscribes. Handlers run in connection order, on the thread that publishes. Two states change
 * this path: a publication hold keeps back or drops song changes from the thread that holds, and a
 * background run silences other threads. The log records show which path a publication took.
 */
#include "qvcleancore/notify/notifier.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/os.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"

namespace {

using qv::ActionType;
using qv::CursorLocation;
using qv::EventType;
using qv::MessageType;
using qv::PlayerStatus;
using qv::PropertyId;
using qv::SignalType;
using qv::test::LogCapture;
using qv::test::RecordingSubscriber;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the publication on a second thread and waits for it.
void OnOtherThread(const std::function<void()>& publish) {
  std::thread worker(publish);
  // Waiting here orders the worker's writes before the reads that follow, so the tests can look at
  // plain variables without a lock.
  worker.join();
}

// An object pointer that is only carried, never dereferenced.
const qv::IPersistable* FakeObject(const int& storage) { return reinterpret_cast<const qv::IPersistable*>(&storage); }

// The capture is declared before the bus, so it is constructed first and destroyed last, and the
// whole life of the bus falls inside it.
class NotifierTest : public ::testing::Test {
 protected:
  LogCapture m_log;
  qv::Notifier m_bus;
};

TEST_F(NotifierTest, PropertyNamesCoverTheThirtyTwoIdsAndNothingElse) {
  EXPECT_EQ(qv::PropertyName(PropertyId::ConfigImportantChange), "Config.ImportantChange");
  EXPECT_EQ(qv::PropertyName(PropertyId::CurrentToolPropertiesTimeSig), "CurrentToolProperties.TimeSig.TimeSig");
  // A name can differ from its enumerator, as the prefix here shows, so it cannot be worked out
  // from the identifier.
  EXPECT_EQ(qv::PropertyName(PropertyId::CurrentPalette), "QVBaseWnd.CurrentPalette");
  EXPECT_EQ(qv::PropertyName(PropertyId::StartNewOperation), "StartNewOperation");
  EXPECT_EQ(qv::PropertyName(PropertyId::StatusWindowPick), "StatusWindow.Pick");
  // Ids run from 0 to 31, which makes 32 names. The values just outside, -1 and 32, give an empty
  // name.
  EXPECT_EQ(static_cast<int>(PropertyId::StatusWindowPick), 31);
  EXPECT_EQ(qv::PropertyName(static_cast<PropertyId>(-1)), "");
  EXPECT_EQ(qv::PropertyName(static_cast<PropertyId>(32)), "");
}

TEST_F(NotifierTest, AStoredPropertyIsReplayedOnceAtOnceOnlyToASubscriberThatAsksForIt) {
  m_bus.Notify(PropertyId::ContextSnap, "false");
  // Nobody is subscribed yet. This value replaces the one before it, so a later replay yields
  // "true" alone.
  m_bus.Notify(PropertyId::ContextSnap, "true");

  RecordingSubscriber quiet(m_bus);
  quiet.WatchProperty(PropertyId::ContextSnap, false);
  RecordingSubscriber replayed(m_bus);
  replayed.WatchProperty(PropertyId::ContextSnap, true);

  EXPECT_THAT(replayed.PropertyValues(PropertyId::ContextSnap), ElementsAre("true"));
  EXPECT_THAT(quiet.Properties(), IsEmpty());  // the replay went to the new handler alone

  // The replay flag matters only at the time of subscribing; a new publication reaches both
  // handlers.
  m_bus.Notify(PropertyId::ContextSnap, "false");
  EXPECT_THAT(replayed.PropertyValues(PropertyId::ContextSnap), ElementsAre("true", "false"));
  EXPECT_THAT(quiet.PropertyValues(PropertyId::ContextSnap), ElementsAre("false"));
}

TEST_F(NotifierTest, PointsAndCursorLocationsAreReplayedFromSeparateTables) {
  const CursorLocation location{3, true, 960, "Piano", 12, false};
  m_bus.Notify(MessageType::Marker, geom::Point<int>{40, 70});
  m_bus.Notify(MessageType::Cursor, location);

  // Both keys are asked for in both tables, and only the two pairs that were published may be
  // replayed. A table shared by the two kinds would show up as an extra or missing entry.
  RecordingSubscriber late(m_bus);
  late.WatchPoint(MessageType::Marker, true);
  late.WatchPoint(MessageType::Cursor, true);  // no point was published under 0
  late.WatchCursorLocation(MessageType::Cursor, true);
  late.WatchCursorLocation(MessageType::Marker, true);  // nor a location under 1

  EXPECT_THAT(late.Points(), ElementsAre(RecordingSubscriber::Point{MessageType::Marker, {40, 70}}));
  EXPECT_THAT(late.CursorLocations(), ElementsAre(RecordingSubscriber::Cursor{MessageType::Cursor, location}));

  // Values are stored under both keys, but replay has to be asked for; left out, the argument
  // means no replay.
  RecordingSubscriber withoutReplay(m_bus);
  withoutReplay.WatchPoint(MessageType::Marker);
  withoutReplay.WatchCursorLocation(MessageType::Cursor);
  EXPECT_EQ(withoutReplay.Count(), 0U);
}

TEST_F(NotifierTest, ReplayWithNothingStoredCallsNothing) {
  int calls = 0;
  auto property = m_bus.SubscribeProperty(PropertyId::FileLoad, true, [&](const std::string&) { ++calls; });
  auto point = m_bus.SubscribePoint(MessageType::Marker, true, [&](const geom::Point<int>&) { ++calls; });
  auto cursor = m_bus.SubscribeCursorLocation(MessageType::Cursor, true, [&](const CursorLocation&) { ++calls; });
  EXPECT_EQ(calls, 0);
  // Finding nothing to replay is an ordinary case and leaves no log record.
  EXPECT_EQ(m_log.Count(), 0U);
}

TEST_F(NotifierTest, SubscribersAreCalledInTheOrderTheyConnected) {
  std::vector<std::string> calls;
  // A scoped_connection disconnects when it is destroyed, so the vector has to live until the last
  // publication below.
  std::vector<boost::signals2::scoped_connection> connections;
  for (const char* name : {"first", "second", "third"}) {
    // The name is captured by value because it changes with each turn of the loop, and calls by
    // reference because all the handlers write to the same list.
    connections.emplace_back(
        m_bus.SubscribeProperty(PropertyId::CurrentTrack, false, [&calls, name](std::string) { calls.push_back(name); }));
    connections.emplace_back(m_bus.SubscribeSignal(SignalType::StavesChanged, [&calls, name] { calls.push_back(name); }));
    connections.emplace_back(
        m_bus.SubscribeAction([&calls, name](ActionType, const qv::IPersistable*) { calls.push_back(name); }));
  }
  m_bus.Notify(PropertyId::CurrentTrack, "Bass");
  m_bus.Notify(SignalType::StavesChanged);
  m_bus.Notify(ActionType::Change, nullptr);
  EXPECT_THAT(calls, ElementsAre("first", "second", "third", "first", "second", "third", "first", "second", "third"));
}

TEST_F(NotifierTest, DestroyingASubscriberDisconnectsItAndItsKeyStaysSilent) {
  RecordingSubscriber staying(m_bus);
  {
    // The inner scope ends this subscriber's life while the bus goes on, and the same keys are
    // then published again.
    RecordingSubscriber leaving(m_bus);
    leaving.WatchProperty(PropertyId::PlayTick);
    leaving.WatchSignal(SignalType::TracksChanged);
    leaving.WatchPoint(MessageType::Marker);
  }
  // A subscriber still connected would write into freed memory here.
  m_bus.Notify(PropertyId::PlayTick, "480");
  m_bus.Notify(SignalType::TracksChanged);
  m_bus.Notify(MessageType::Marker, geom::Point<int>{1, 2});
  m_bus.Notify(ActionType::Add, nullptr);

  EXPECT_THAT(staying.Actions(), ElementsAre(RecordingSubscriber::Action{ActionType::Add, nullptr}));
  // The keys keep their signals, so nothing says "no subscriber".
  EXPECT_EQ(m_log.Count(), 0U);
}

TEST_F(NotifierTest, ActionsEventsAndStatusesArriveWithTheirArguments) {
  const int object = 0;
  // No Watch call is made: the recorder takes actions, events and player statuses from its
  // construction on.
  RecordingSubscriber subscriber(m_bus);
  m_bus.Notify(ActionType::Add, FakeObject(object));
  m_bus.Notify(ActionType::SelectionReplaced, nullptr);
  m_bus.Notify(ActionType::SelectionCleared, nullptr);
  m_bus.Notify(EventType::PlayFinished, 2, 77);
  // The event type is cast from a plain number and must arrive with that value, without being
  // checked against a list of known types.
  m_bus.Notify(static_cast<EventType>(4), 0, 0);
  m_bus.Notify(PlayerStatus::Playing);
  m_bus.Notify(PlayerStatus::Stopped);

  using Action = RecordingSubscriber::Action;
  using Event = RecordingSubscriber::Event;
  EXPECT_THAT(subscriber.Actions(), ElementsAre(Action{ActionType::Add, FakeObject(object)},
                                                Action{ActionType::SelectionReplaced, nullptr},
                                                Action{ActionType::SelectionCleared, nullptr}));
  EXPECT_THAT(subscriber.Events(),
              ElementsAre(Event{EventType::PlayFinished, 2, 77}, Event{static_cast<EventType>(4), 0, 0}));
  EXPECT_THAT(subscriber.PlayerStatuses(), ElementsAre(PlayerStatus::Playing, PlayerStatus::Stopped));
  EXPECT_EQ(m_log.Count(), 0U);  // fixed kinds never log a missing subscriber
}

TEST_F(NotifierTest, KeysNobodySubscribedToAreLoggedAtDebugLevel) {
  // Id 40 lies beyond the last one, 31, so its name in the log text is empty. Signals and message
  // types are logged by number instead.
  m_bus.Notify(static_cast<PropertyId>(40), "x");
  m_bus.Notify(static_cast<SignalType>(7));
  m_bus.Notify(MessageType::Marker, geom::Point<int>{5, 6});
  m_bus.Notify(MessageType::Cursor, CursorLocation{});
  m_bus.Notify(PropertyId::DebugFlag, "paint");

  const auto records = m_log.Records();
  // The sizes must agree before the loop uses one index for both lists, so a mismatch ends the
  // test here.
  ASSERT_EQ(records.size(), 5U);
  const std::vector<std::string> expected = {"no subscriber for property ''", "no subscriber for signal type 7",
                                             "no subscriber for message type 1", "no subscriber for message type 0",
                                             "no subscriber for property 'Debug.Flag'"};
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].message, expected[i]);
    EXPECT_EQ(records[i].level, spdlog::level::debug);
    EXPECT_EQ(records[i].function, "qv::Notifier::Notify");
    EXPECT_THAT(records[i].file, ::testing::HasSubstr("notifier.cpp"));
  }

  // Unsubscribed values are stored all the same.
  RecordingSubscriber late(m_bus);
  // Even an id without a name has its value stored and replayed.
  late.WatchProperty(static_cast<PropertyId>(40), true);
  late.WatchPoint(MessageType::Marker, true);
  EXPECT_THAT(late.PropertyValues(static_cast<PropertyId>(40)), ElementsAre("x"));
  EXPECT_THAT(late.Points(), ElementsAre(RecordingSubscriber::Point{MessageType::Marker, {5, 6}}));
}

TEST_F(NotifierTest, AHoldDropsObjectActionsAndPublishesEachListSignalOnceAtItsEnd) {
  const int object = 0;
  RecordingSubscriber subscriber(m_bus);
  // Four of these signals report changed lists and are held. PaintStarting is watched as well to
  // show a signal that passes through a hold.
  for (const SignalType type : {SignalType::StavesChanged, SignalType::TracksChanged, SignalType::SymbolsChanged,
                                SignalType::GuitarTabsChanged, SignalType::PaintStarting}) {
    subscriber.WatchSignal(type);
  }
  subscriber.WatchProperty(PropertyId::FileLoad);
  using Action = RecordingSubscriber::Action;

  {
    // Holds nest: what is kept during the inner one stays kept until the outer one ends.
    qv::PublicationHold outer(&m_bus);
    {
      qv::PublicationHold inner(&m_bus);
      m_bus.Notify(SignalType::TracksChanged);
      m_bus.Notify(ActionType::Add, FakeObject(object));
      m_bus.Notify(SignalType::StavesChanged);
      inner.End(true);  // not the outermost: still held
    }
    // This repeats a signal that is already kept. It must not be delivered twice, nor move behind
    // StavesChanged, so the order at the end is tracks, then staves.
    m_bus.Notify(SignalType::TracksChanged);
    // Add, Change and Remove are dropped and not kept for later, which is why the list of actions
    // is empty after the hold. A handler learns of the changes through the list signals.
    m_bus.Notify(ActionType::Change, FakeObject(object));
    m_bus.Notify(ActionType::Remove, FakeObject(object));
    // What is not about the objects of a song passes.
    m_bus.Notify(ActionType::Select, FakeObject(object));
    m_bus.Notify(SignalType::PaintStarting);
    m_bus.Notify(PropertyId::FileLoad, "a.duz");
    // Another thread is never held.
    OnOtherThread([this, &object] {
      m_bus.Notify(ActionType::Add, FakeObject(object));
      m_bus.Notify(SignalType::SymbolsChanged);
    });
    EXPECT_THAT(subscriber.Actions(), ElementsAre(Action{ActionType::Select, FakeObject(object)},
                                                  Action{ActionType::Add, FakeObject(object)}));
    EXPECT_THAT(subscriber.Signals(), ElementsAre(SignalType::PaintStarting, SignalType::SymbolsChanged));
    EXPECT_THAT(subscriber.PropertyValues(PropertyId::FileLoad), ElementsAre("a.duz"));
    // Forgets what passed during the hold, so that the checks below see only what its end
    // publishes.
    subscriber.Clear();
    // The destructor of outer still runs after this. The exact list below shows that it does not
    // publish the signals a second time.
    outer.End(true);
  }
  EXPECT_THAT(subscriber.Signals(), ElementsAre(SignalType::TracksChanged, SignalType::StavesChanged));
  EXPECT_THAT(subscriber.Actions(), IsEmpty());

  // A hold that ends without publishing (a failed load) drops what it kept;
  // the scope's end does the same.
  subscriber.Clear();
  {
    qv::PublicationHold hold(&m_bus);
    m_bus.Notify(SignalType::StavesChanged);
    hold.End(false);
    // The hold above has already been ended, so this one is an outermost hold itself. It is left
    // to its destructor, which must drop the kept signal.
    qv::PublicationHold scoped(&m_bus);
    m_bus.Notify(SignalType::GuitarTabsChanged);
  }
  EXPECT_EQ(subscriber.Count(), 0U);

  // After the hold everything is delivered again at once.
  m_bus.Notify(ActionType::Add, FakeObject(object));
  m_bus.Notify(SignalType::StavesChanged);
  EXPECT_THAT(subscriber.Actions(), ElementsAre(Action{ActionType::Add, FakeObject(object)}));
  EXPECT_THAT(subscriber.Signals(), ElementsAre(SignalType::StavesChanged));

  // An end without a begin changes nothing and is logged.
  m_log.Clear();
  // The bus is called directly here, since a PublicationHold object would have begun the hold that
  // it ends.
  m_bus.EndHold(true);
  EXPECT_TRUE(m_log.Contains(spdlog::level::err, "a publication hold was ended that was never begun"));
}

TEST_F(NotifierTest, DuringABackgroundRunOtherThreadsPublishNothingAndStoreNothing) {
  RecordingSubscriber subscriber(m_bus);
  subscriber.WatchProperty(PropertyId::PlayTick);
  subscriber.WatchSignal(SignalType::PaintStarting);
  subscriber.WatchPoint(MessageType::Marker);
  subscriber.WatchCursorLocation(MessageType::Cursor);
  // These three values are stored before the run, and the replay at the end must still find them.
  m_bus.Notify(PropertyId::PlayTick, "0");
  m_bus.Notify(MessageType::Marker, geom::Point<int>{1, 1});
  m_bus.Notify(MessageType::Cursor, CursorLocation{1, false, 0, "", 0, false});
  subscriber.Clear();

  // The bus counts the test's own thread as the user-interface thread, so the run affects what the
  // worker publishes.
  m_bus.SetBackgroundRun(true);
  OnOtherThread([this] {
    // The worker publishes seven kinds, one of each, and the dropped records must name them in
    // this order.
    m_bus.Notify(EventType::PlayTick, 0, 0);
    m_bus.Notify(PropertyId::PlayTick, "960");
    m_bus.Notify(PlayerStatus::Playing);
    m_bus.Notify(ActionType::Add, nullptr);
    m_bus.Notify(MessageType::Cursor, CursorLocation{2, false, 960, "Flute", 3, false});
    m_bus.Notify(MessageType::Marker, geom::Point<int>{9, 9});
    m_bus.Notify(SignalType::PaintStarting);
  });
  EXPECT_EQ(subscriber.Count(), 0U);

  const auto records = m_log.Records();
  const std::vector<std::string> kinds = {"EventType",
                                          "property",
                                          "PlayerStatus",
                                          "ActionType + object",
                                          "MessageType cursor location",
                                          "MessageType point",
                                          "SignalType"};
  ASSERT_EQ(records.size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(records[i].message, kinds[i] + " published during a background run, dropped");
    EXPECT_EQ(records[i].level, spdlog::level::debug);
    EXPECT_EQ(records[i].function, "qv::Notifier::ShouldPublish");
  }

  // The stored values are still those from before the run.
  RecordingSubscriber late(m_bus);
  late.WatchProperty(PropertyId::PlayTick, true);
  late.WatchPoint(MessageType::Marker, true);
  late.WatchCursorLocation(MessageType::Cursor, true);
  EXPECT_THAT(late.PropertyValues(PropertyId::PlayTick), ElementsAre("0"));
  EXPECT_THAT(late.Points(), ElementsAre(RecordingSubscriber::Point{MessageType::Marker, {1, 1}}));
  ASSERT_EQ(late.CursorLocations().size(), 1U);
  // Page 1 was stored before the run; the worker's location with page 2 must not have replaced it.
  EXPECT_EQ(late.CursorLocations()[0].location.page, 1);

  // The user-interface thread publishes unchanged during the run.
  m_log.Clear();
  m_bus.Notify(PropertyId::PlayTick, "1920");
  EXPECT_THAT(subscriber.PropertyValues(PropertyId::PlayTick), ElementsAre("1920"));
  EXPECT_EQ(m_log.Count(), 0U);
}

TEST_F(NotifierTest, OutsideABackgroundRunAnotherThreadPublishesWithAnErrorRecord) {
  const std::uint32_t uiThread = qv::os::CurrentThreadId();
  // Starts as the id of the test's thread, so the comparison below also fails if the handler is
  // not called at all.
  std::uint32_t deliveredOn = uiThread;
  auto connection = m_bus.SubscribeAction([&](ActionType type, const qv::IPersistable* object) {
    EXPECT_EQ(type, ActionType::Remove);
    EXPECT_EQ(object, nullptr);
    deliveredOn = qv::os::CurrentThreadId();
  });
  RecordingSubscriber subscriber(m_bus);
  subscriber.WatchProperty(PropertyId::StatusWindowPick);

  // Switching the run on and off again must bring back delivery for other threads, instead of
  // leaving them silenced.
  m_bus.SetBackgroundRun(true);
  m_bus.SetBackgroundRun(false);
  OnOtherThread([this] {
    m_bus.Notify(ActionType::Remove, nullptr);
    m_bus.Notify(PropertyId::StatusWindowPick, " 1/2");
  });

  // The handler ran on the worker: the bus does not pass a publication over to the user-interface
  // thread, so a handler must expect calls from elsewhere.
  EXPECT_NE(deliveredOn, uiThread);
  EXPECT_THAT(subscriber.PropertyValues(PropertyId::StatusWindowPick), ElementsAre(" 1/2"));
  const auto records = m_log.Records();
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[0].message, "ActionType + object published from a thread that is not the UI thread");
  EXPECT_EQ(records[0].level, spdlog::level::err);
  EXPECT_EQ(records[0].function, "qv::Notifier::ShouldPublish");
  EXPECT_EQ(records[1].message, "property published from a thread that is not the UI thread");
}

TEST_F(NotifierTest, HandlersMayChangeSubscriptionsDuringADelivery) {
  std::vector<std::string> calls;
  // The handler of first refers to both of these. They are declared before it, so first is
  // destroyed and disconnected before they go.
  boost::signals2::scoped_connection added;
  boost::signals2::scoped_connection last;
  boost::signals2::scoped_connection first = m_bus.SubscribeSignal(SignalType::PaintFinished, [&] {
    calls.push_back("first");
    // Assigning to a scoped_connection disconnects the one it held. Without this test the second
    // delivery would replace the "added" handler before its turn, and it would not be called.
    if (!added.connected()) {
      // Connected now: not called by this delivery.
      added = m_bus.SubscribeSignal(SignalType::PaintFinished, [&] { calls.push_back("added"); });
    }
    last.disconnect();  // not yet called: skipped from now on
  });
  last = m_bus.SubscribeSignal(SignalType::PaintFinished, [&] { calls.push_back("last"); });

  m_bus.Notify(SignalType::PaintFinished);
  // Although last was connected when the publication began, the disconnect during the delivery
  // already counts for it.
  EXPECT_THAT(calls, ElementsAre("first"));
  m_bus.Notify(SignalType::PaintFinished);
  EXPECT_THAT(calls, ElementsAre("first", "first", "added"));
}

TEST_F(NotifierTest, AHandlerThatThrowsStopsTheDeliveryAndReachesThePublisher) {
  int later = 0;
  // Connected before the counting handler, so that the exception comes first in the order of
  // delivery.
  auto throwing = m_bus.SubscribeProperty(PropertyId::FileSave, false,
                                          [](std::string) { throw std::runtime_error("handler failed"); });
  auto after = m_bus.SubscribeProperty(PropertyId::FileSave, false, [&](std::string) { ++later; });
  // Handlers run inside the Notify call, so the exception leaves through it to the publisher, the
  // second handler is not reached and later stays 0.
  EXPECT_THROW(m_bus.Notify(PropertyId::FileSave, ""), std::runtime_error);
  EXPECT_EQ(later, 0);
  // The bus outlives this test body, while the counting handler refers to the local later, so no
  // connection may remain beyond this scope.
  throwing.disconnect();
  after.disconnect();
}

}  // namespace
