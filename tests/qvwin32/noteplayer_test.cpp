// The note player's messages and the metronome player's clicks on the
// system's timer-queue threads, on scripted devices.

#include "qvwin32/midi/noteplayer.h"

#include <chrono>
#include <future>
#include <utility>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qvcleancore/settings/config.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_winmm.h"

namespace qv::play {
namespace {

using ::testing::ElementsAre;
using test::ScriptedWinmm;

// Packs a short message as midiOutShortMsg takes it, with the status in the low byte and the data
// bytes above it: Message(0x90, 60, 100) is 0x00643C90. Nothing is masked here, so a value over
// 255 would spill into the next byte.
constexpr DWORD Message(unsigned status, unsigned first, unsigned second) {
  return status | (first << 8) | (second << 16);
}

// The key of every note on among the messages, in order.
std::vector<unsigned> NotesOn(const std::vector<DWORD>& messages) {
  std::vector<unsigned> notes;
  for (const DWORD message : messages) {
    // The mask drops the channel in the low four bits, so 0x90 and 0x99 both count as note on.
    if ((message & 0xF0) == 0x90) {
      notes.push_back((message >> 8) & 0x7F);
    }
  }
  return notes;
}

TEST(NotePlayerTest, ANoteSetsItsProgramAndLevelsPlaysAndEndsOnTheLowBitsOfEachValue) {
  struct Case {
    std::uint16_t channel, program, note, velocity;
    std::vector<DWORD> messages;
  };
  // The channel keeps its low four bits and the other values their low seven. That makes note 200
  // into 200 - 128 = 72 and velocity 300 into 300 - 256 = 44.
  const Case cases[] = {
      {0, 0, 60, 100,
       {Message(0xC0, 0, 0), Message(0xB0, 7, 127), Message(0xB0, 27, 127), Message(0x90, 60, 100),
        Message(0x80, 60, 0)}},
      // Channel 17 is channel 1, program 300 is 44; a note or velocity above
      // 127 never becomes a status byte.
      {17, 300, 200, 300,
       {Message(0xC1, 44, 0), Message(0xB1, 7, 127), Message(0xB1, 27, 127), Message(0x91, 72, 44),
        Message(0x80 + 1, 72, 0)}},
  };
  for (const Case& c : cases) {
    ScriptedWinmm winmm({{"Synth", MOD_SYNTH}});
    // Declared after winmm, the player is destroyed first, while the scripted device is still
    // there to be closed.
    auto player = CreateSimpleNotePlayer(0);
    // With a duration of 0 the call returns with its note-off already sent, so the whole sequence
    // can be compared at once.
    player->PlayNote(c.channel, c.program, c.note, c.velocity, 0);
    EXPECT_EQ(winmm.ShortMessages(), c.messages) << c.channel;
    // The device's volume is the user's: nothing but the messages and the
    // device's opening reaches winmm.
    EXPECT_THAT(winmm.CallNames(),
                ElementsAre("midiOutOpen", "midiOutShortMsg", "midiOutShortMsg", "midiOutShortMsg", "midiOutShortMsg",
                            "midiOutShortMsg"));
  }
}

TEST(NotePlayerTest, TheNoteSoundsForItsDurationOnADeviceSharedWithTheOtherPlayers) {
  ScriptedWinmm winmm({{"Synth", MOD_SYNTH}});
  auto first = CreateSimpleNotePlayer(0);
  auto second = CreateSimpleNotePlayer(0);
  EXPECT_EQ(winmm.Count("midiOutOpen"), 1);
  // PlayNote blocks until the note has ended, so timing the call measures the duration. Only the
  // lower bound is checked, as a busy machine may take longer.
  const auto start = std::chrono::steady_clock::now();
  second->PlayNote(9, 35, 38, 90, 80);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
  EXPECT_EQ(winmm.ShortMessages().back(), Message(0x89, 38, 0));
  first.reset();
  second.reset();
  // The device closes when the last player using it goes. A close on the first reset as well would
  // make the count 2.
  EXPECT_EQ(winmm.Count("midiOutClose"), 1);
}

// Waits at most ten seconds for a call that must end at once; a call that
// does not is a fault the test reports (and then waits out).
template <typename Call>
bool EndsPromptly(Call call) {
  // The async policy forces a thread of its own; a deferred call would never report ready. The
  // future's destructor waits for the call to end, so whatever the call captured by reference
  // outlives it even after a timeout.
  std::future<void> running = std::async(std::launch::async, std::move(call));
  return running.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

TEST(NotePlayerTest, StoppedNotesEndAtOnceWithTheirNoteOffAndSoDoesEveryLaterNote) {
  ScriptedWinmm winmm({{"Synth", MOD_SYNTH}});
  auto player = CreateSimpleNotePlayer(0);
  // The 100000 ms duration is far beyond the ten-second wait below, so the future can only be
  // ready in time if the note was cut short.
  std::future<void> sounding =
      std::async(std::launch::async, [&player] { player->PlayNote(0, 0, 60, 100, 100000); });
  // StopNotes must meet a note that is sounding, so the test goes on only once the note on has
  // reached the device.
  while (NotesOn(winmm.ShortMessages()).empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  player->StopNotes();
  ASSERT_EQ(sounding.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(winmm.ShortMessages().back(), Message(0x80, 60, 0));
  // The player stays stopped after StopNotes: a new note still sends its note on and note-off but
  // is not held for its duration.
  EXPECT_TRUE(EndsPromptly([&player] { player->PlayNote(0, 0, 62, 100, 100000); }));
  EXPECT_EQ(winmm.ShortMessages().back(), Message(0x80, 62, 0));
}

TEST(NotePlayerTest, APlayerWhoseDeviceCannotBeOpenedStaysSilent) {
  ScriptedWinmm winmm({{"Synth", MOD_SYNTH}});
  test::LogCapture log;
  // Only device 0 is scripted, so opening device 4 fails.
  SimpleNotePlayer player(4);
  EXPECT_FALSE(player.HasDevice());
  player.PlayNote(0, 0, 60, 100, 10);
  EXPECT_TRUE(winmm.ShortMessages().empty());
  // The one error comes from the failed opening; PlayNote on the silent player adds no second one.
  EXPECT_EQ(log.Find(spdlog::level::err, "opening MIDI output").size(), 1u);
}

TEST(MetronomeClicksTest, TheSettingsGiveTheDownBeatTheAccentAndTheUpBeatTheOtherClicks) {
  auto config = Config::Create();
  MetronomeClicks defaults = ReadMetronomeClicks(*config);
  EXPECT_EQ(defaults.device, 0);
  EXPECT_EQ(defaults.beatsPerBar, 4);
  EXPECT_EQ(defaults.accented.note, 84u);
  EXPECT_EQ(defaults.accented.velocity, 110);
  EXPECT_EQ(defaults.normal.note, 72u);
  EXPECT_EQ(defaults.normal.velocity, 75);

  config->SetInt("Metronome.Device", 2);
  config->SetInt("Metronome.DownChannel", 9);
  config->SetInt("Metronome.DownPatch", 115);
  config->SetInt("Metronome.DownPitch", 76);
  config->SetInt("Metronome.DownVelocity", 127);
  config->SetInt("Metronome.DownDuration", 40);
  config->SetInt("Metronome.UpChannel", 9);
  config->SetInt("Metronome.UpPitch", 77);
  const MetronomeClicks clicks = ReadMetronomeClicks(*config);
  EXPECT_EQ(clicks.device, 2);
  EXPECT_EQ(clicks.accented.channel, 9);
  EXPECT_EQ(clicks.accented.program, 115);
  EXPECT_EQ(clicks.accented.note, 76u);
  EXPECT_EQ(clicks.accented.velocity, 127);
  EXPECT_EQ(clicks.accented.durationMs, 40);
  EXPECT_EQ(clicks.normal.channel, 9);
  EXPECT_EQ(clicks.normal.note, 77u);
}

// The accented click has key 76 and the normal one 77, so the list from NotesOn alone shows which
// beats were accented. The default 5 ms ends a click long before the next is due.
MetronomeClicks TestClicks(std::int32_t beatsPerBar, std::int64_t durationMs = 5) {
  MetronomeClicks clicks;
  clicks.device = 0;
  clicks.accented = {9, 0, 76, 127, durationMs};
  clicks.normal = {9, 0, 77, 80, durationMs};
  clicks.beatsPerBar = beatsPerBar;
  return clicks;
}

// Waits until the device has heard that many notes, at most five seconds.
void WaitForNotes(const ScriptedWinmm& winmm, std::size_t count) {
  // Reaching the deadline is no failure in itself; the callers check afterwards what was heard.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (NotesOn(winmm.ShortMessages()).size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST(MetronomePlayerTest, ClicksComeEveryHalfSecondOnTimerThreadsAccentingTheFirstOfEachBarUntilStopped) {
  ScriptedWinmm winmm({{"Synth", MOD_SYNTH}});
  auto metronome = CreateMetronomePlayer();
  ASSERT_EQ(metronome->Start(TestClicks(3)), 0);
  // Had these clicks, with no beats to a bar, replaced the first ones, the fourth note below would
  // be 77 instead of 76.
  EXPECT_EQ(metronome->Start(TestClicks(0)), 0);  // running: the first clicks stay
  WaitForNotes(winmm, 4);
  EXPECT_EQ(metronome->Stop(), 0);
  const std::vector<DWORD> heard = winmm.ShortMessages();
  const std::vector<unsigned> clicked = NotesOn(heard);
  // A fifth click may slip in before Stop, so only a minimum is asserted; the slice below needs
  // four elements to exist.
  ASSERT_GE(clicked.size(), 4u);
  EXPECT_THAT(std::vector<unsigned>(clicked.begin(), clicked.begin() + 4), ElementsAre(76, 77, 77, 76));
  EXPECT_EQ(heard[3], Message(0x99, 76, 127));  // after the program and both levels
  EXPECT_EQ(heard.back() & 0xF0, 0x80u);       // every click ended before Stop returned

  const auto timers = winmm.CallsOf("CreateTimerQueueTimer");
  ASSERT_EQ(timers.size(), 1u);
  // After the two skipped arguments come the due time, the period and the flags: the first click
  // is due at once and the next ones every 500 ms.
  EXPECT_EQ(std::vector<std::uint64_t>(timers[0].args.begin() + 2, timers[0].args.end()),
            (std::vector<std::uint64_t>{0, 500, WT_EXECUTEDEFAULT}));
  EXPECT_EQ(winmm.Count("DeleteTimerQueueEx"), 1);
  EXPECT_EQ(winmm.OpenOutputs(), 0);  // the clicks' device goes with the player's note player
  // The pause is longer than one 500 ms period, so a timer still alive would have added a click.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(winmm.ShortMessages().size(), heard.size());

  // Stopped, it can start again; a second Stop does nothing.
  EXPECT_EQ(metronome->Stop(), 0);
  EXPECT_EQ(winmm.Count("DeleteTimerQueueEx"), 1);
  ASSERT_EQ(metronome->Start(TestClicks(0)), 0);
  // The script keeps the messages of both runs, so the second run's notes are those after this
  // count. With 0 beats per bar none of them is accented.
  const std::size_t before = NotesOn(winmm.ShortMessages()).size();
  WaitForNotes(winmm, before + 2);
  metronome->Stop();
  const std::vector<unsigned> notes = NotesOn(winmm.ShortMessages());
  EXPECT_THAT(std::vector<unsigned>(notes.begin() + static_cast<std::ptrdiff_t>(before), notes.end()),
              ::testing::Each(77u));
}

// Stop is called on the user-interface thread: a click of any length is cut
// short, every click still ends with its note-off.
TEST(MetronomePlayerTest, StopEndsClicksLongerThanThePeriodAtOnce) {
  ScriptedWinmm winmm({{"Synth", MOD_SYNTH}});
  auto metronome = CreateMetronomePlayer();
  ASSERT_EQ(metronome->Start(TestClicks(4, 100000)), 0);
  WaitForNotes(winmm, 2);  // the second click starts while the first plays
  EXPECT_TRUE(EndsPromptly([&metronome] { metronome->Stop(); }));
  const std::vector<DWORD> heard = winmm.ShortMessages();
  int on = 0;
  int off = 0;
  for (const DWORD message : heard) {
    on += (message & 0xF0) == 0x90 ? 1 : 0;
    off += (message & 0xF0) == 0x80 ? 1 : 0;
  }
  // A click still sounding when Stop returned would leave more notes on than off.
  EXPECT_EQ(on, off);
  const std::vector<unsigned> clicked = NotesOn(heard);
  ASSERT_GE(clicked.size(), 2u);
  EXPECT_THAT(std::vector<unsigned>(clicked.begin(), clicked.begin() + 2), ElementsAre(76, 77));
}

TEST(MetronomePlayerTest, FreeingARunningPlayerStopsItsClicks) {
  ScriptedWinmm winmm({{"Synth", MOD_SYNTH}});
  auto metronome = CreateMetronomePlayer();
  ASSERT_EQ(metronome->Start(TestClicks(4)), 0);
  WaitForNotes(winmm, 1);
  // No Stop is called: the destructor alone has to end the clicks and delete the timer queue.
  metronome.reset();
  EXPECT_EQ(winmm.Count("DeleteTimerQueueEx"), 1);
  const std::size_t heard = winmm.ShortMessages().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(winmm.ShortMessages().size(), heard);
}

TEST(MetronomePlayerTest, AStartThatFailsSaysWhereAndLeavesThePlayerStopped) {
  // The occurrence says which call of that name fails, and the result is what Start returns for
  // it: 1 for an event, 2 for the queue, 3 for the timer.
  struct Case {
    const char* call;
    int occurrence;
    int result;
  };
  const Case cases[] = {
      {"CreateEvent", 1, 1},
      {"CreateEvent", 2, 1},
      {"CreateTimerQueue", 1, 2},
      {"CreateTimerQueueTimer", 1, 3},
  };
  for (const Case& c : cases) {
    ScriptedWinmm winmm({{"Synth", MOD_SYNTH}});
    winmm.Fail(c.call, ERROR_NOT_ENOUGH_MEMORY, c.occurrence);
    auto metronome = CreateMetronomePlayer();
    EXPECT_EQ(metronome->Start(TestClicks(4)), c.result) << c.call << c.occurrence;
    EXPECT_EQ(metronome->Stop(), 0);
    // Only a failed timer leaves a queue to delete, as the earlier failures come before one
    // exists. This is checked before the next start, whose own Stop deletes a queue too.
    EXPECT_EQ(winmm.CallsOf("DeleteTimerQueueEx").size(), c.result == 3 ? 1u : 0u) << c.call;
    // The next start works.
    EXPECT_EQ(metronome->Start(TestClicks(4)), 0) << c.call;
    WaitForNotes(winmm, 1);
    EXPECT_EQ(metronome->Stop(), 0);
    EXPECT_FALSE(winmm.ShortMessages().empty()) << c.call;
  }
}

}  // namespace
}  // namespace qv::play
