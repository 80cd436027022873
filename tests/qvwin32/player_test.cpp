// The player and the play tick, driven tick by tick on the test's thread
// (the play clock is the tick count) into the device sink on scripted
// winmm: what a start builds, what each tick sends and publishes, and what
// pausing and ending leave sounding.

#include "qvwin32/midi/player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qvcleancore/metronome/imetronome.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/song/eventgrabber.h"
#include "qvwin32/midi/mididevicemanager.h"
#include "qvwin32/midi/midieventplayer.h"
#include "qvwin32/midi/playtick.h"
#include "qvwin32/midi/playtimer.h"
#include "tests/qvcleancore/notes/note_fixture.h"
#include "tests/support/scripted_winmm.h"
#include "tests/support/temp_folder.h"

namespace qv::play {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct Published {
  EventType type;
  int first;
  int second;
  friend bool operator==(const Published&, const Published&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Published& p) {
    return os << "(" << static_cast<int>(p.type) << ", " << p.first << ", " << p.second << ")";
  }
};

// Stands in for the timer the tick stops at the natural end; it notes the
// waits asked of it rather than waiting.
class CountingTimer final : public IPlayTimer {
 public:
  bool Start(void*) override { return true; }
  void Stop() override { ++stops; }
  void WaitUnlessStopped(std::chrono::milliseconds time) override { waits.push_back(time); }
  int stops = 0;
  std::vector<std::chrono::milliseconds> waits;
};

// Clicks at the given ticks, taken one by one.
class ListMetronome final : public IMetronome {
 public:
  explicit ListMetronome(std::vector<Tick> ticks) : m_ticks(std::move(ticks)) {}
  std::optional<MetronomeClick> GetCurrentClick(Tick, Tick) override {
    if (m_next >= m_ticks.size()) return std::nullopt;
    return MetronomeClick{m_ticks[m_next], m_next == 0, 76, 90, 10, 9, 0};
  }
  std::optional<MetronomeClick> GetNextClick(Tick from, Tick to) override {
    auto click = GetCurrentClick(from, to);
    if (click) ++m_next;
    return click;
  }

 private:
  std::vector<Tick> m_ticks;
  std::size_t m_next = 0;
};

constexpr std::uintptr_t kPlayHandle = 0x51;
constexpr std::uintptr_t kClickHandle = 0x52;

class PlayerTest : public test::NoteFixture {
 protected:
  PlayerTest() {
    // 120 crotchets a minute: a crotchet (960 ticks) lasts 500 ms.
    m_context.config->SetInt("Defaults.Tempo", 120);
    m_context.ReloadControlFlags();
  }

  std::shared_ptr<Player> MakeStartedPlayer(Tick start = 0, Tick end = 0, IMetronome* metronome = nullptr,
                                            bool sendEvents = true, bool recordMode = false, int msPerTick = 20) {
    auto player = std::make_shared<Player>(m_sink);
    player->Start(&m_context, std::make_shared<TrackListEventGrabber>(&m_env.song->GetNoteList()), m_playOut,
                  m_clickOut, msPerTick, start, end, nullptr, sendEvents, recordMode, metronome);
    return player;
  }
  void AddTempo(Tick tick, int tempo) {
    m_env.song->AddToList(
        std::make_shared<Tempo>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, tick, tempo), 0);
  }
  // The short messages sent, with their output.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> Sent() const {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> sent;
    for (const auto& call : m_winmm.CallsOf("midiOutShortMsg")) sent.emplace_back(call.args[0], call.args[1]);
    return sent;
  }
  static std::vector<std::uint32_t> Messages(const PlayEventBuffer& buffer) {
    std::vector<std::uint32_t> messages;
    for (const auto& record : buffer.records) messages.push_back(record.shortMessage);
    return messages;
  }
  static std::vector<std::int32_t> Times(const PlayEventBuffer& buffer) {
    std::vector<std::int32_t> times;
    for (const auto& record : buffer.records) times.push_back(record.time);
    return times;
  }
  void RunTick(const std::shared_ptr<IPlayer>& player, int correctionMs = 0) {
    PlayTick(*m_sink, player, m_timer, correctionMs);
  }
  // Starts the state's timer (of that back-end) with no system timer behind
  // it, and returns what runs its callback by hand, as a worker thread of
  // the system would.
  std::function<void()> StartHandDrivenTimer(bool oldTimer, PlayState& state) {
    const std::string make = oldTimer ? "timeSetEvent" : "CreateTimerQueueTimer";
    m_winmm.Fail(make, 1);
    state.timer->Start(&state);
    const auto made = m_winmm.CallsOf(make);
    EXPECT_FALSE(made.empty());
    const std::uint64_t gate = made.empty() ? 0 : (oldTimer ? made.back().args[2] : made.back().args[1]);
    return [oldTimer, gate] {
      if (oldTimer) {
        PlayTimer::MultimediaTimerCallback(7, 0, static_cast<DWORD_PTR>(gate), 0, 0);
      } else {
        PlayTimer::TimerQueueCallback(reinterpret_cast<void*>(static_cast<std::uintptr_t>(gate)), TRUE);
      }
    };
  }
  static PlayEventRecord Short(std::int32_t time, std::uint32_t message) {
    return PlayEventRecord{message, nullptr, time, reinterpret_cast<HMIDIOUT>(kPlayHandle), nullptr};
  }

  test::ScriptedWinmm m_winmm;
  std::vector<Published> m_published;
  std::shared_ptr<IMidiEventPlayer> m_sink = MakeWindowsMidiEventPlayer([this](EventType type, int first, int second) {
    m_published.push_back({type, first, second});
  });
  std::shared_ptr<SharedMidiOutHandle> m_playOut =
      std::make_shared<SharedMidiOutHandle>(reinterpret_cast<HMIDIOUT>(kPlayHandle));
  std::shared_ptr<SharedMidiOutHandle> m_clickOut =
      std::make_shared<SharedMidiOutHandle>(reinterpret_cast<HMIDIOUT>(kClickHandle));
  CountingTimer m_timer;
};

TEST(PlayerPackingTest, ShortMessagesTakeTheLengthTheirStatusGives) {
  const struct {
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint32_t> packed;
  } cases[] = {
      {{0x93, 60, 100, 0}, 0x643C93},   // a short record's padding is dropped
      {{0xE2, 0x00, 0x40}, 0x4000E2},   // pitch wheel: both data bytes
      {{0xE2, 0x7F}, 0x007FE2},         // a missing data byte counts as 0
      {{0xD1, 0x50, 0x33}, 0x50D1},     // channel pressure: one data byte, the extra one dropped
      {{0xC4, 12, 0, 0}, 0x0CC4},       // program change
      {{0xF8}, 0xF8},                   // clock: the status alone
      {{0xF0, 1, 0xF7}, std::nullopt},  // system exclusive is a long message
      {{0x3C, 1}, std::nullopt},        // no status byte
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::uint32_t packed = 0xDEAD;
    const bool isShort = PackShortMessage(c.bytes, packed);
    EXPECT_EQ(isShort, c.packed.has_value());
    if (c.packed) {
      EXPECT_EQ(packed, *c.packed) << std::hex << packed;
    }
  }
}

TEST_F(PlayerTest, StartBuildsTheTrackOpeningThenTheRangeInPlayOrderWithTimesFromTheStartTick) {
  AddNote(960, 35, 960);
  AddNote(0, 37, 480);
  auto player = MakeStartedPlayer(480);
  const auto* buffer = player->GetEventBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->cursor, 0U);
  // From tick 480 only the note at 960 plays: 500 ms per crotchet, 250 ms
  // after the start, for 500 ms. The track opens with its program and
  // volume at time 0; the note may bring its own program or volume first.
  const auto& records = buffer->records;
  ASSERT_GE(records.size(), 4U);
  const auto n = records.size();
  EXPECT_EQ(records[n - 2].time, 250);
  EXPECT_EQ(records[n - 2].shortMessage & 0xF0, 0x90U);
  EXPECT_EQ(records[n - 1].time, 750);
  EXPECT_EQ(records[n - 1].shortMessage & 0xF0, 0x80U);
  EXPECT_EQ(records[0].time, 0);
  EXPECT_EQ(records[1].time, 0);
  for (std::size_t i = 0; i + 2 < n; ++i) {
    EXPECT_TRUE(records[i].time == 0 || records[i].time == 250) << records[i].time;
    const auto kind = records[i].shortMessage & 0xF0;
    EXPECT_TRUE(kind == 0xC0 || kind == 0xB0) << std::hex << records[i].shortMessage;
  }
  for (const auto& record : records) {
    EXPECT_EQ(record.out, reinterpret_cast<HMIDIOUT>(kPlayHandle));
    EXPECT_EQ(record.longMessage, nullptr);
    EXPECT_EQ(record.header, nullptr);
  }
}

TEST_F(PlayerTest, PlayTimeFollowsTheTempoMarksOfTheSong) {
  // Ticks of 960 to the crotchet; the default tempo is 120.
  const struct {
    std::string name;
    std::vector<std::pair<Tick, int>> marks;
    Tick start;
    std::vector<Tick> notes;
    std::vector<std::int32_t> noteOnTimes;
  } cases[] = {
      {"default tempo", {}, 0, {0, 960, 1920}, {0, 500, 1000}},
      {"slower from the second beat", {{960, 60}}, 0, {0, 960, 1920, 2880}, {0, 500, 1500, 2500}},
      {"faster from the start", {{0, 240}}, 0, {0, 960, 1920}, {0, 250, 500}},
      {"a start after a change counts from the start tick", {{960, 60}}, 1920, {1920, 2880}, {0, 1000}},
      {"two changes", {{960, 60}, {1920, 240}}, 0, {0, 960, 1920, 2880}, {0, 500, 1500, 1750}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_env.song->GetGlobalsList().clear();
    m_env.song->GetNoteList().clear();
    for (const auto& [tick, tempo] : c.marks) AddTempo(tick, tempo);
    for (const auto tick : c.notes) AddNote(tick, 35, 240);
    auto player = MakeStartedPlayer(c.start);
    std::vector<std::int32_t> noteOns;
    for (const auto& record : player->GetEventBuffer()->records) {
      if ((record.shortMessage & 0xF0) == 0x90) noteOns.push_back(record.time);
    }
    EXPECT_EQ(noteOns, c.noteOnTimes);
  }
}

TEST_F(PlayerTest, ClicksMergeWithTheNotesAndGoToTheMetronomeOutput) {
  AddNote(960, 35, 240);
  ListMetronome metronome({0, 960});
  auto player = MakeStartedPlayer(0, 1920, &metronome);
  std::vector<std::pair<std::int32_t, HMIDIOUT>> noteOns;
  for (const auto& record : player->GetEventBuffer()->records) {
    if ((record.shortMessage & 0xF0) == 0x90) noteOns.emplace_back(record.time, record.out);
  }
  const auto play = reinterpret_cast<HMIDIOUT>(kPlayHandle);
  const auto click = reinterpret_cast<HMIDIOUT>(kClickHandle);
  // (The order of equal-time note-ons is the sort's, not the merge's.)
  EXPECT_THAT(noteOns,
              ::testing::UnorderedElementsAre(std::pair{0, click}, std::pair{500, play}, std::pair{500, click}));

  // With events off, the song's objects are not asked for: the tracks'
  // opening messages and the clicks are built.
  ListMetronome again({0, 960});
  auto clicksOnly = MakeStartedPlayer(0, 1920, &again, false);
  int clickNotes = 0;
  for (const auto& record : clicksOnly->GetEventBuffer()->records) {
    const auto kind = record.shortMessage & 0xF0;
    if (kind == 0x90 || kind == 0x80) {
      ++clickNotes;
      EXPECT_EQ(record.out, click);
    }
  }
  EXPECT_EQ(clickNotes, 4);
}

TEST_F(PlayerTest, SystemExclusiveIsPreparedOnceAndOtherShortEventsArePackedWithTheirOwnLength) {
  AddNote(0, 35, 240);
  m_env.song->AddToList(std::make_shared<SysEx>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                                m_stave, 0, 0, 0xF0, EventImpl::Data{0x41, 0x10, 0xF7}));
  m_env.song->AddToList(std::make_shared<PitchWheel>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager,
                                                     m_track, m_stave, 0, 2, 0xE0, EventImpl::Data{0x00, 0x40}));
  m_env.song->AddToList(std::make_shared<ChannelPressure>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager,
                                                          m_track, m_stave, 0, 3, 0xD0, EventImpl::Data{0x50}));
  auto player = MakeStartedPlayer();
  const auto& records = player->GetEventBuffer()->records;
  int sysex = 0;
  for (const auto& record : records) {
    if (record.longMessage) {
      ++sysex;
      EXPECT_THAT(*record.longMessage, ElementsAre(0xF0, 0x41, 0x10, 0xF7));
      ASSERT_NE(record.header, nullptr);
      EXPECT_EQ(static_cast<std::uint8_t>(record.header->lpData[0]), 0xF0);
    } else {
      EXPECT_EQ(record.header, nullptr);
    }
  }
  EXPECT_EQ(sysex, 1);
  EXPECT_EQ(m_winmm.Count("midiOutPrepareHeader"), 1);

  RunTick(player);
  EXPECT_EQ(m_winmm.Count("midiOutLongMsg"), 1);
  std::vector<std::uint64_t> messages;
  for (const auto& [out, message] : Sent()) messages.push_back(message);
  EXPECT_THAT(messages, ::testing::IsSupersetOf({std::uint64_t{0x4000E2}, std::uint64_t{0x50D3}}));

  player->Shutdown();
  EXPECT_EQ(m_winmm.Count("midiOutUnprepareHeader"), 1);
  EXPECT_EQ(player->GetEventBuffer(), nullptr);
}

TEST_F(PlayerTest, AStartedPlayerIgnoresAnotherStartUntilShutDownAndThenBuildsAfresh) {
  AddNote(0, 35, 240);
  auto player = MakeStartedPlayer();
  const auto first = Messages(*player->GetEventBuffer());
  player->Start(&m_context, nullptr, m_playOut, m_clickOut, 20, 100000, 0, nullptr, true, false, nullptr);
  EXPECT_EQ(Messages(*player->GetEventBuffer()), first);
  EXPECT_EQ(player->GetStartTick(), 0);

  EXPECT_TRUE(player->Shutdown());
  EXPECT_EQ(player->GetEventBuffer(), nullptr);
  EXPECT_TRUE(player->Shutdown()) << "shutting down a stopped player";
  AddNote(960, 37, 240);
  player->Start(&m_context, std::make_shared<TrackListEventGrabber>(&m_env.song->GetNoteList()), m_playOut, m_clickOut,
                20, 0, 0, nullptr, true, false, nullptr);
  EXPECT_EQ(player->GetEventBuffer()->records.size(), first.size() + 2);
}

TEST_F(PlayerTest, RestartAsksTheSameSourceFromTheNewTickToTheOldEnd) {
  // Remembers the ranges it is asked for and gives nothing.
  class RangeGrabber final : public IEventGrabber {
   public:
    std::shared_ptr<IMusicObjectBase> PeekEvent(const Filter&, Tick start, Tick end) override {
      ranges.emplace_back(start, end);
      return nullptr;
    }
    std::shared_ptr<IMusicObjectBase> NextEvent(const Filter&, Tick, Tick) override { return nullptr; }
    std::vector<std::pair<Tick, Tick>> ranges;
  };
  auto grabber = std::make_shared<RangeGrabber>();
  auto player = std::make_shared<Player>(m_sink);
  player->Start(&m_context, grabber, m_playOut, m_clickOut, 20, 480, 2880, nullptr, true, false, nullptr);
  player->Restart(&m_context, 1920);
  EXPECT_EQ(player->GetStartTick(), 480) << "a started player is not restarted";
  player->Shutdown();
  player->Restart(&m_context, 1920);
  EXPECT_EQ(player->GetStartTick(), 1920);
  EXPECT_THAT(grabber->ranges, ElementsAre(std::pair{480, 2880}, std::pair{1920, 2880}));
  ASSERT_NE(player->GetEventBuffer(), nullptr);
}

TEST_F(PlayerTest, ASongWithNothingToPlayOrARangeEndingBeforeItStartsEndsOnTheFirstTick) {
  for (const bool withNote : {false, true}) {
    SCOPED_TRACE(withNote ? "range 960 to 480" : "empty song");
    m_env.song->GetNoteList().clear();
    if (withNote) AddNote(480, 35, 240);
    m_published.clear();
    m_winmm.ClearCalls();
    const int stopsBefore = m_timer.stops;
    auto player = withNote ? MakeStartedPlayer(960, 480) : MakeStartedPlayer(120);
    ASSERT_NE(player->GetEventBuffer(), nullptr);
    EXPECT_TRUE(player->GetEventBuffer()->records.empty());

    m_timer.waits.clear();
    RunTick(player);
    EXPECT_TRUE(m_timer.waits.empty()) << "nothing played, so nothing is left to ring";
    EXPECT_EQ(m_timer.stops, stopsBefore + 1);
    EXPECT_TRUE(player->IsFinished());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(m_published.back(), (Published{EventType::PlayFinished, withNote ? 960 : 120, 0}));
  }
}

TEST_F(PlayerTest, TicksSendWhatIsDueInBufferOrderMoveThePlayBarAndStopTheTimerAtTheEnd) {
  auto player = MakeStartedPlayer(0, 0, nullptr, true, false, 10);
  auto& records = player->GetEventBuffer()->records;
  records = {Short(0, 0x90),  Short(10, 0x91),  Short(10, 0x92), Short(10, 0x93),
             Short(11, 0x94), Short(-20, 0x95), Short(300, 0x96)};

  RunTick(player);  // t = 10
  EXPECT_THAT(Sent(), ElementsAre(std::pair{kPlayHandle, 0x90ULL}, std::pair{kPlayHandle, 0x91ULL},
                                  std::pair{kPlayHandle, 0x92ULL}, std::pair{kPlayHandle, 0x93ULL}));
  RunTick(player);  // t = 20: the time 11 and the absolute value of -20 are due
  EXPECT_EQ(player->GetEventBuffer()->cursor, 6U);
  std::vector<int> ticksPublished;
  for (int n = 3; n <= 30; ++n) {
    m_published.clear();
    RunTick(player);
    if (!m_published.empty() && m_published.front().type == EventType::PlayTick) ticksPublished.push_back(n);
  }
  EXPECT_THAT(ticksPublished, ElementsAre(10, 20, 30));
  EXPECT_EQ(player->GetTime(), 300);
  EXPECT_TRUE(player->IsFinished()) << "the last record went out at 300";
  // The last notes ring for 100 ms (a wait a Stop from outside ends) before
  // the timer stops.
  EXPECT_THAT(m_timer.waits, ElementsAre(std::chrono::milliseconds(100)));
  EXPECT_EQ(m_timer.stops, 1);
  EXPECT_EQ(m_published.back(), (Published{EventType::PlayFinished, 0, 0}));

  m_published.clear();
  RunTick(player);
  EXPECT_THAT(m_published, ElementsAre(Published{EventType::PlayFinished, 11, 0}));
  PlayTick(*m_sink, nullptr, m_timer);
  EXPECT_EQ(m_published.back(), (Published{EventType::PlayFinished, 11, 0}));
  EXPECT_EQ(m_timer.stops, 1);
}

TEST_F(PlayerTest, OnTheRealTimerPlaybackRunsToItsEndAndStopsTheTimerFromInsideTheTick) {
  for (const bool oldTimer : {false, true}) {
    SCOPED_TRACE(oldTimer ? "multimedia timer" : "timer queue");
    m_winmm.ClearCalls();
    std::promise<Published> ended;
    std::atomic<bool> endSeen = false;
    auto sink = MakeWindowsMidiEventPlayer([&](EventType type, int first, int second) {
      if (type == EventType::PlayFinished && first != 11 && !endSeen.exchange(true)) {
        ended.set_value({type, first, second});
      }
    });
    auto player = std::make_shared<Player>(sink);
    player->Start(&m_context, std::make_shared<TrackListEventGrabber>(&m_env.song->GetNoteList()), m_playOut,
                  m_clickOut, 5, 240, 0, nullptr, true, false, nullptr);
    player->GetEventBuffer()->records = {Short(0, 0x403C90), Short(30, 0x3C80)};
    PlayTimerSettings settings;
    settings.backEnd = oldTimer ? 1 : 0;
    settings.intervalMs = 5;
    PlayState state{std::make_shared<PlayTimer>(settings), player, sink};
    ASSERT_TRUE(state.timer->Start(&state));

    auto end = ended.get_future();
    ASSERT_EQ(end.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(end.get(), (Published{EventType::PlayFinished, 240, 0}));
    EXPECT_TRUE(player->IsFinished());
    EXPECT_THAT(Sent(), ElementsAre(std::pair{kPlayHandle, 0x403C90ULL}, std::pair{kPlayHandle, 0x3C80ULL}));
    // The tick stopped the timer: the back-end is ended (the queue from a
    // thread of its own) and a later Stop finds nothing to do.
    const std::string ending = oldTimer ? "timeKillEvent" : "DeleteTimerQueueEx";
    for (int i = 0; i < 500 && m_winmm.Count(ending) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(m_winmm.Count(ending), 1);
    state.timer->Stop();
    EXPECT_EQ(m_winmm.Count(ending), 1);
    EXPECT_EQ(m_winmm.Count("timeEndPeriod"), 1);
    player->Shutdown();
    m_winmm.ClearCalls();
  }
}

// A start in two parts: the first part holds the objects of its first play
// time, whole; the ticks send it without ending the playback while the rest
// is to come; with the rest in, the records are those of a whole start, in
// its order, and what was sent stays sent.
TEST_F(PlayerTest, AStartInTwoPartsSendsWhatAWholeStartSendsInItsOrder) {
  // Quavers (250 ms) over four seconds, every third one held two bars, and
  // a click on every crotchet.
  std::vector<Tick> clicks;
  for (int i = 0; i < 16; ++i) {
    AddNote(i * 480, static_cast<NotePitch>(30 + i % 7), i % 3 == 0 ? 3840 : 480);
    if (i % 2 == 0) clicks.push_back(i * 480);
  }
  ListMetronome wholeClicks(clicks);
  auto whole = MakeStartedPlayer(0, 16 * 480, &wholeClicks);
  const std::vector<std::uint32_t> wholeMessages = Messages(*whole->GetEventBuffer());
  const std::vector<std::int32_t> wholeTimes = Times(*whole->GetEventBuffer());

  for (const int ticksBefore : {10, 200}) {
    SCOPED_TRACE(ticksBefore == 10 ? "the rest comes within the first part" : "the rest comes after it played");
    m_winmm.ClearCalls();
    ListMetronome clicksOfParts(clicks);
    auto parts = std::make_shared<Player>(m_sink);
    parts->SetFirstPart(1000);
    parts->Start(&m_context, std::make_shared<TrackListEventGrabber>(&m_env.song->GetNoteList()), m_playOut,
                 m_clickOut, 20, 0, 16 * 480, nullptr, true, false, &clicksOfParts);
    EXPECT_TRUE(parts->IsBuildingRest());
    const auto& first = parts->GetEventBuffer()->records;
    EXPECT_LT(first.size(), wholeMessages.size());
    // The first second's notes, the long ones whole.
    EXPECT_THAT(Times(*parts->GetEventBuffer()), ::testing::Contains(2000));
    for (int i = 0; i < ticksBefore; ++i) RunTick(parts);
    EXPECT_FALSE(parts->IsFinished());
    EXPECT_EQ(m_timer.stops, 0);

    parts->BuildRest();
    EXPECT_FALSE(parts->IsBuildingRest());
    if (ticksBefore == 10) {
      EXPECT_EQ(Messages(*parts->GetEventBuffer()), wholeMessages);
      EXPECT_EQ(Times(*parts->GetEventBuffer()), wholeTimes);
    }
    while (!parts->IsFinished()) RunTick(parts);
    std::vector<std::uint32_t> sent;
    for (const auto& [out, message] : Sent()) sent.push_back(static_cast<std::uint32_t>(message));
    if (ticksBefore == 10) {
      EXPECT_EQ(sent, wholeMessages);
    } else {
      // What came late still went out, once.
      EXPECT_THAT(sent, ::testing::UnorderedElementsAreArray(wholeMessages));
    }
    EXPECT_EQ(m_timer.stops, 1);
    m_timer.stops = 0;
    parts->Shutdown();
  }
  whole->Shutdown();
}

TEST_F(PlayerTest, TheTimersCorrectionMovesTheClockForwardButNeverBack) {
  auto player = MakeStartedPlayer(0, 0, nullptr, true, false, 20);
  player->GetEventBuffer()->records = {Short(20, 0x90), Short(60, 0x91), Short(100, 0x92)};
  RunTick(player);
  RunTick(player, 45);  // the timer came 45 ms late: the clock goes to 85
  EXPECT_EQ(player->GetTime(), 85);
  EXPECT_EQ(Sent().size(), 2U);
  RunTick(player, -20);  // a callback of a burst, on time already: no step
  EXPECT_EQ(player->GetTime(), 85);
  RunTick(player, -50);
  EXPECT_EQ(player->GetTime(), 85) << "the clock never goes back";
}

TEST_F(PlayerTest, OverASimulatedClockThePlayClockKeepsToTheTimeThatPassedHoweverTheTicksCome) {
  struct Case {
    const char* what;
    std::vector<int> gapsMs;  // from one tick to the next, after the first
  };
  const auto repeat = [](std::vector<int> gaps, int gap, int times) {
    gaps.insert(gaps.end(), static_cast<std::size_t>(times), gap);
    return gaps;
  };
  const Case cases[] = {
      {"on time", repeat({}, 20, 500)},
      {"a millisecond late every time", repeat({}, 21, 500)},
      {"a little early every time", repeat({}, 19, 500)},
      {"a stall, then the missed ticks in a burst", repeat(repeat(repeat(repeat({}, 20, 50), 300, 1), 0, 14), 20, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto player = MakeStartedPlayer(0, 0, nullptr, true, false, 20);
    player->GetEventBuffer()->records = {Short(100'000, 0x403C90)};  // keeps the playback from ending
    const auto anchor = PlayClockFollower::Clock::time_point{} + std::chrono::hours(1);
    PlayClockFollower clock(anchor, 20);
    auto now = anchor + std::chrono::milliseconds(20);  // the first tick plays the first interval
    int lastTime = 0;
    for (std::size_t i = 0; i <= c.gapsMs.size(); ++i) {
      if (i > 0) now += std::chrono::milliseconds(c.gapsMs[i - 1]);
      RunTick(player, clock.CorrectionAt(now));
      ASSERT_GE(player->GetTime(), lastTime) << "the clock went back at tick " << i;
      lastTime = player->GetTime();
    }
    EXPECT_EQ(player->GetTime(), std::chrono::duration_cast<std::chrono::milliseconds>(now - anchor).count());
  }
}

// Making the timer's threads can hold its first tick up: the play clock
// starts at that tick, so it plays the first interval and sends nothing that
// is due later in a burst.
TEST_F(PlayerTest, TheFirstTickPlaysOneIntervalHoweverLongAfterTheStartItComes) {
  for (const bool oldTimer : {false, true}) {
    SCOPED_TRACE(oldTimer ? "multimedia timer" : "timer queue");
    auto player = MakeStartedPlayer(0, 0, nullptr, true, false, 20);
    player->GetEventBuffer()->records = {Short(20, 0x90), Short(60, 0x91), Short(100'000, 0x92)};
    PlayTimerSettings settings;
    settings.backEnd = oldTimer ? 1 : 0;
    auto timer = std::make_shared<PlayTimer>(settings);
    PlayState state{timer, player, m_sink};
    const auto tick = StartHandDrivenTimer(oldTimer, state);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    tick();
    EXPECT_EQ(player->GetTime(), 20);
    EXPECT_EQ(player->GetEventBuffer()->cursor, 1U);
    timer->Stop();
    state = PlayState{};
  }
}

// Through the timer's own callbacks, ticks that come late (as a loaded
// machine's timer brings them) move the play clock by the time that passed
// since the one before, not by one interval each.
TEST_F(PlayerTest, ThroughTheTimerLateTicksMoveThePlayClockByTheTimeThatPassed) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  };
  for (const bool oldTimer : {false, true}) {
    SCOPED_TRACE(oldTimer ? "multimedia timer" : "timer queue");
    auto player = MakeStartedPlayer(0, 0, nullptr, true, false, 1);
    player->GetEventBuffer()->records = {Short(100'000, 0x90)};  // keeps the playback from ending
    PlayTimerSettings settings;
    settings.backEnd = oldTimer ? 1 : 0;
    settings.intervalMs = 1;
    auto timer = std::make_shared<PlayTimer>(settings);
    PlayState state{timer, player, m_sink};
    const auto tick = StartHandDrivenTimer(oldTimer, state);
    const auto firstBefore = Clock::now();
    tick();
    const auto firstAfter = Clock::now();
    Clock::time_point lastBefore;
    Clock::time_point lastAfter;
    for (int i = 0; i < 10; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      lastBefore = Clock::now();
      tick();
      lastAfter = Clock::now();
    }
    // The first tick plays one interval; the clock then runs from it to the
    // last tick.
    EXPECT_GE(player->GetTime(), ms(lastBefore - firstAfter) + 1);
    EXPECT_LE(player->GetTime(), ms(lastAfter - firstBefore) + 1);
    timer->Stop();
    state = PlayState{};
  }
}

TEST_F(PlayerTest, TheStopTimeAndTheRecordRangeArePublishedOnEveryTickPastThem) {
  struct Case {
    std::string name;
    bool recordMode;
    bool recordingStarted;
    bool inputError;
    int stop;
    int recordStart;
    int recordEnd;
    bool emptyBuffer;
    std::vector<Published> atTime1000;  // after the play-time advance from 980
  };
  const auto status = [](int first, int second) { return Published{EventType::PlayFinished, first, second}; };
  const std::vector<Case> cases = {
      {"stop time passed", false, false, false, 900, 0, 0, false, {status(13, 1000 | (900 << 16))}},
      {"stop time 0 means none", false, false, false, 0, 0, 0, false, {}},
      {"stop time not passed", false, false, false, 1000, 0, 0, false, {}},
      {"waiting for recording", true, false, false, 0, 990, 2000, false, {{EventType::RecordStart, 0, 0}}},
      {"record start not passed", true, false, false, 0, 1000, 2000, false, {}},
      {"input error past the stop", true, true, true, 900, 0, 2000, false, {status(15, 0)}},
      {"past the record end", true, true, false, 0, 0, 999, false, {status(12, 0)}},
      {"past the record end, empty buffer", true, true, false, 0, 0, 999, true, {status(12, 0), status(13, 0)}},
      {"past the record end and the stop", true, true, false, 950, 0, 999, false, {status(12, 0), status(13, 0)}},
      {"empty record range", true, true, false, 0, 500, 500, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto player = MakeStartedPlayer(0, 0, nullptr, true, c.recordMode, 980);
    if (!c.emptyBuffer) player->GetEventBuffer()->records = {Short(5000, 0x90)};
    player->SetStopTick(c.stop);
    player->SetRecordStart(c.recordStart);
    player->SetRecordEnd(c.recordEnd);
    player->SetRecordingStarted(c.recordingStarted);
    player->SetOption2(c.inputError);
    player->AddTime(-960);  // the first tick brings the clock to 20
    RunTick(player);
    m_published.clear();
    RunTick(player);  // 1000
    EXPECT_THAT(m_published, ElementsAreArray(c.atTime1000));
    if (!c.atTime1000.empty()) {
      m_published.clear();
      RunTick(player);  // 1980: repeated while it holds
      EXPECT_EQ(m_published.size(), c.atTime1000.size());
    }
    EXPECT_FALSE(player->IsFinished()) << "record mode and pending records never end by themselves";
  }
}

TEST_F(PlayerTest, APlayerThatRecordsWithoutPlayingSendsNothingAndNeverEnds) {
  auto idle = std::make_shared<Player>(m_sink);
  idle->AddTime(5000);  // left from an earlier run: the idle start counts from 0
  idle->StartIdle(&m_context);
  EXPECT_EQ(idle->GetEventBuffer(), nullptr);
  EXPECT_TRUE(idle->IsRecordMode());
  EXPECT_FALSE(idle->GetStartFlag1());
  idle->SetStartValue(20);
  idle->SetRecordStart(30);
  for (int i = 0; i < 5; ++i) RunTick(idle);
  EXPECT_EQ(idle->GetTime(), 100);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(m_timer.stops, 0);
  EXPECT_EQ(std::count(m_published.begin(), m_published.end(), Published{EventType::RecordStart, 0, 0}), 4)
      << "every tick past 30 ms until the model starts recording";

  AddNote(0, 35, 240);
  auto silent = MakeStartedPlayer(0, 0, nullptr, false);
  for (int i = 0; i < 5; ++i) RunTick(silent);
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(silent->IsFinished());
}

TEST_F(PlayerTest, PauseAndShutdownSilenceExactlyTheNotesLeftSounding) {
  auto player = MakeStartedPlayer(0, 0, nullptr, true, false, 10);
  const auto click = reinterpret_cast<HMIDIOUT>(kClickHandle);
  player->GetEventBuffer()->records = {
      Short(0, 0x403C90), Short(0, 0x403E91), Short(0, 0x404090), PlayEventRecord{0x504C99, nullptr, 0, click, nullptr},
      Short(10, 0x3C80),  Short(10, 0x3E91),  // a note-on of velocity 0 ends a note too
      Short(20, 0x4080),  Short(30, 0x403C90)};
  RunTick(player);  // sends the records at 0 and 10
  m_winmm.ClearCalls();
  EXPECT_TRUE(player->Stop());
  // Sounding: key 0x40 on channel 0 and the click's key 0x4C on channel 9 of
  // its own output; the record at 20 has not gone out.
  EXPECT_THAT(Sent(),
              ::testing::UnorderedElementsAre(std::pair{kPlayHandle, 0x4080ULL}, std::pair{kClickHandle, 0x4C89ULL}));
  EXPECT_EQ(player->GetEventBuffer()->cursor, 6U) << "a pause keeps the records and the cursor";

  // Playing on and shutting down silences what sounds then.
  RunTick(player);
  RunTick(player);
  m_winmm.ClearCalls();
  EXPECT_TRUE(player->Shutdown());
  EXPECT_THAT(Sent(),
              ::testing::UnorderedElementsAre(std::pair{kPlayHandle, 0x3C80ULL}, std::pair{kClickHandle, 0x4C89ULL}));
  EXPECT_EQ(player->GetEventBuffer(), nullptr);
}

// What still sounds after the traced messages, as a device hears them: held
// keys, and keys released under a pedal (64 sustain, 66 sostenuto, 69 hold)
// that is still down. The decimal columns of a trace line are status, first
// data byte and the rest.
std::set<std::pair<unsigned, unsigned>> StillSoundingAfter(const std::string& trace) {
  std::map<std::pair<unsigned, unsigned>, int> held;  // (channel, key)
  std::set<std::pair<unsigned, unsigned>> released;
  std::map<std::pair<unsigned, unsigned>, bool> pedals;  // (channel, controller)
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string time, at, data, hexStatus, hexFirst, hexRest;
    unsigned status = 0, first = 0, rest = 0;
    words >> time >> at >> data >> hexStatus >> status >> hexFirst >> first >> hexRest >> rest;
    const unsigned channel = status & 0x0F;
    if ((status & 0xF0) == 0x90 && rest != 0) {
      ++held[{channel, first}];
      released.erase({channel, first});
    } else if ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) {
      if (--held[{channel, first}] <= 0) {
        held.erase({channel, first});
        released.insert({channel, first});
      }
    } else if ((status & 0xF0) == 0xB0 && (first == 64 || first == 66 || first == 69)) {
      pedals[{channel, first}] = rest >= 64;
    }
  }
  std::set<std::pair<unsigned, unsigned>> sounding;
  for (const auto& [note, count] : held) sounding.insert(note);
  for (const auto& note : released) {
    for (const auto& [pedal, down] : pedals) {
      if (down && pedal.first == note.first) sounding.insert(note);
    }
  }
  return sounding;
}

TEST_F(PlayerTest, AfterPauseOrShutdownNoNoteSoundsOnUnderAPedalLeftDown) {
  for (const bool pause : {true, false}) {
    SCOPED_TRACE(pause ? "pause" : "shutdown");
    test::TempFolder folder;
    const auto file = folder / "trace.txt";
    {
      auto sink = MakeFileMidiEventPlayer({}, file);
      auto player = std::make_shared<Player>(sink);
      player->Start(&m_context, std::make_shared<TrackListEventGrabber>(&m_env.song->GetNoteList()), m_playOut,
                    m_clickOut, 10, 0, 0, nullptr, true, false, nullptr);
      player->GetEventBuffer()->records = {
          Short(0, 0x7F40B0),  Short(0, 0x403C90),   // sustain down, key 60 on channel 0
          Short(0, 0x7F42B1),  Short(0, 0x403E91),   // sostenuto down, key 62 on channel 1
          Short(0, 0x7F40B2),  Short(0, 0x404092),   // sustain down, key 64 on channel 2
          Short(10, 0x3C80),   Short(10, 0x3E81),    // both keys let go under their pedals
          Short(10, 0x0040B2), Short(10, 0x4082),    // the pedal of channel 2 up: key 64 ends
          Short(10, 0x404390), Short(40, 0x0040B0),  // key 67 held; the pedal would go up later
      };
      PlayTick(*sink, player, m_timer, 0);
      ASSERT_EQ(player->GetEventBuffer()->cursor, 11U);
      ASSERT_FALSE(StillSoundingAfter(test::TempFolder::ReadFile(file)).empty());
      EXPECT_TRUE(pause ? player->Stop() : player->Shutdown());
      EXPECT_THAT(StillSoundingAfter(test::TempFolder::ReadFile(file)), ::testing::IsEmpty());
    }
    EXPECT_THAT(StillSoundingAfter(test::TempFolder::ReadFile(file)), ::testing::IsEmpty());
  }
}

TEST_F(PlayerTest, TheUpdateWindowIsReadAtStartAndTheMaximaAreScaled) {
  auto defaults = MakeStartedPlayer();
  EXPECT_EQ(defaults->GetMinUpdateTime(), 0);
  EXPECT_EQ(defaults->GetMaxUpdateTime(), 1073676289);
  EXPECT_EQ(defaults->GetMinUpdateBeat(), 0);
  EXPECT_EQ(defaults->GetMaxUpdateBeat(), 1073676289);
  EXPECT_EQ(defaults->GetUpdateInterval(), 10);

  m_context.config->SetInt("Play.MinUpdateTime", 5);
  m_context.config->SetInt("Play.MaxUpdateTime", 2);
  m_context.config->SetInt("Play.MinUpdateBeat", 7);
  m_context.config->SetInt("Play.MaxUpdateBeat", 3);
  auto set = MakeStartedPlayer();
  EXPECT_EQ(set->GetMinUpdateTime(), 5);
  EXPECT_EQ(set->GetMaxUpdateTime(), 65534);
  EXPECT_EQ(set->GetMinUpdateBeat(), 7);
  EXPECT_EQ(set->GetMaxUpdateBeat(), 98301);
  set->SetUpdateInterval(0);
  EXPECT_EQ(set->GetUpdateInterval(), 1);
}

}  // namespace
}  // namespace qv::play
