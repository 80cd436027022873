/*
 * Each tick moves the play clock first, compares the new time with the stop and record positions,
 * and then sends the due records, so one time value serves the whole step. The buffer's cursor
 * carries the progress from one tick to the next. Changes passed to RunWhilePlayTicksWait take the
 * same mutex as the ticks and so fall between two of them.
 */
#include "qvwin32/midi/playtick.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>

#include "qvwin32/midi/midieventplayer.h"
#include "qvwin32/midi/player.h"
#include "qvwin32/midi/playtimer.h"

namespace qv::play {

namespace {

std::mutex& PlayTickMutex() {
  static std::mutex mutex;
  return mutex;
}

// How long the last notes ring before the end is reported.
constexpr std::chrono::milliseconds kPlayTickRingOut{100};

const std::string kPlayTickNoLabel;

constexpr int kPlayTickNoPlayer = 11;
constexpr int kPlayTickPastRecordEnd = 12;
constexpr int kPlayTickPastStop = 13;
constexpr int kPlayTickPastStopAfterInputError = 15;

void PlayTickCheckPositions(IMidiEventPlayer& sink, IPlayer& player, int t) {
  const int stop = player.GetStopTick();
  if (!player.IsRecordMode()) {
    // With t = 1010 and stop = 1000 the second number is 0x03E803F2.
    if (stop > 0 && t > stop)
      sink.PublishStatus(kPlayTickPastStop, t | static_cast<int>(static_cast<unsigned>(stop) << 16));
    return;
  }
  if (!player.IsRecordingStarted()) {
    if (t > player.GetRecordStart()) sink.PublishRecordStart();
  } else if (player.GetOption2()) {
    if (stop > 0 && t > stop) sink.PublishStatus(kPlayTickPastStopAfterInputError, 0);
  } else if (player.GetRecordEnd() > player.GetRecordStart() && t > player.GetRecordEnd()) {
    // A record end at or before the record start, such as both at 0, counts as none. Without an
    // input error the stop time is looked at only once the record end has passed.
    sink.PublishStatus(kPlayTickPastRecordEnd, 0);
    const auto* buffer = player.GetEventBuffer();
    if (buffer != nullptr && buffer->records.empty()) {
      sink.PublishStatus(kPlayTickPastStop, 0);
    } else if (stop > 0 && t > stop) {
      sink.PublishStatus(kPlayTickPastStop, 0);
    }
  }
}

}  // namespace

void PlayTick(IMidiEventPlayer& sink, std::shared_ptr<IPlayer> player, IPlayTimer& timer, int correctionMs) {
  const std::lock_guard lock(PlayTickMutex());
  if (!player || player->IsFinished()) {
    sink.PublishStatus(kPlayTickNoPlayer, 0);
    return;
  }
  const int n = player->IncrementTickCount();
  if (n % player->GetUpdateInterval() == 0) sink.PublishTick(0, 0);
  // With a 20 ms period, a correction of 15 steps the clock by 35, and one of -20 leaves it where
  // it is.
  const int t = player->AddTime(std::max(0, player->GetStartValue() + correctionMs));
  PlayTickCheckPositions(sink, *player, t);
  // A player that sends nothing leaves here, so it never reaches the natural end below.
  if (!player->GetStartFlag1()) return;

  auto* buffer = player->GetEventBuffer();
  if (buffer == nullptr) return;
  auto& records = buffer->records;
  while (buffer->cursor < records.size()) {
    const auto& record = records[buffer->cursor];
    // The records are in play order, so the first one not yet due ends the sending.
    if (std::abs(record.time) > t) break;
    if (record.longMessage) {
      sink.SendLongMessage(record.time, record.out, record.header);
    } else {
      sink.SendShortMessage(record.time, record.out, record.shortMessage, kPlayTickNoLabel);
    }
    ++buffer->cursor;
  }
  if (buffer->cursor < records.size() || player->IsRecordMode() || player->IsBuildingRest()) return;
  // Nothing was played at all: the end is reported without waiting. A Stop
  // from outside ends the ring-out at once: it waits for this tick.
  if (!records.empty()) timer.WaitUnlessStopped(kPlayTickRingOut);
  timer.Stop();
  player->SetFinished(true);
  sink.PublishStatus(player->GetStartTick(), 0);
}

// The mutex is not recursive: the change must not call this again or run a tick, and a tick must
// not call this.
void RunWhilePlayTicksWait(const std::function<void()>& change) {
  const std::lock_guard lock(PlayTickMutex());
  change();
}

}  // namespace qv::play
