#pragma once

// A context for the benchmarks and timed commands that read a MIDI file:
// the notifier, undo manager and test context a read needs, and the song
// read, as the context's own.

#include <memory>
#include <tuple>

#include "file/midifilereader.h"
#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/undo.h"
#include "qvcleancore/undo/undomanager.h"
#include "tests/support/fake_context.h"

namespace qv::bench {

struct MidiSongContext {
  MidiSongContext()
      : undoManager([](IUndoManager* manager) { return std::make_unique<::Undo>(nullptr, manager); }) {
    context.notifier = &notifier;
    context.undoManager = &undoManager;
    context.crotchetDuration = 240;
  }
  // Makes the read song the context's; false when it did not load.
  bool Take(const LoadResult& loaded) {
    song = std::get<0>(loaded);
    if (!std::get<2>(loaded) || song == nullptr) {
      return false;
    }
    context.song = song;
    context.crotchetDuration = song->GetCrotchetDuration();
    context.ticksPerDivision = song->GetCrotchetDuration();
    return true;
  }

  Notifier notifier;
  UndoManager undoManager;
  test::FakeContext context;
  std::shared_ptr<ISong> song;
};

}  // namespace qv::bench
