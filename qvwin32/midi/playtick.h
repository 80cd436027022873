#pragma once

// One step of playback, run by the play timer on its thread: advances the
// player's play clock by one period, asks the user interface to move the
// play bar every few ticks, checks the record range and the stop time,
// sends every record of the player's buffer that has fallen due, and at the
// natural end stops the timer. It never touches the song; it reaches the
// user interface only through the sink's publishing operations.
//
// Every tick runs whole under one process-wide lock, so no two ticks (of
// any player) overlap. Statuses published (PublishStatus, first number):
// 11 no player or a finished one; 12 recording past the record end; 13 past
// the stop time (outside record mode the second number is the play time
// OR-ed with the stop time shifted left by 16 bits), or in record mode past
// the record end with an empty buffer; 15 past the stop time after an input
// error while recording; the player's start tick at the natural end.

#include <functional>
#include <memory>

namespace qv::play {

class IMidiEventPlayer;
class IPlayTimer;
class IPlayer;

// correctionMs: how much this tick's step of the play clock differs from
// one period, as the timer measures against a steady clock: positive after
// a late timer callback (the tick then sends what fell due meanwhile),
// negative for a callback that came early. The clock never goes back, so
// the music neither drifts nor runs ahead.
void PlayTick(IMidiEventPlayer& sink, std::shared_ptr<IPlayer> player, IPlayTimer& timer, int correctionMs = 0);

// Runs the change while no play tick runs (a tick due meanwhile waits for
// it): for a change of what the ticks read, such as a player's records.
void RunWhilePlayTicksWait(const std::function<void()>& change);

}  // namespace qv::play
