#pragma once

// A note player for the editing tools that never makes the user-interface
// thread wait: the platform's note player blocks for the note's whole
// length, so the notes go to a thread of the player's own, which sounds them
// one at a time. A note asked for while one sounds waits for it to end; a
// later note replaces a waiting one, so a fast drag sounds the note it ends
// on, not a queue of every step. Destroying the player cuts the sounding
// note short and waits for its thread.

#include <cstdint>
#include <memory>

#include "qvcleancore/midi/click_players.h"

namespace qv {

std::unique_ptr<play::INotePlayer> MakeAsyncNotePlayer(std::unique_ptr<play::INotePlayer> blocking);

// The tools' player on a device: the platform's single-note player made
// asynchronous; null when the platform makes none.
std::unique_ptr<play::INotePlayer> CreateToolNotePlayer(std::int32_t deviceId);

}  // namespace qv
