#pragma once

// A song with one track and one stave and a context wired to it, for the
// benchmarks that fill it with notes.

#include <memory>
#include <stdexcept>

#include "qvcleancore/notes/note.h"
#include "tests/support/fake_context.h"
#include "tests/support/test_score_object.h"

namespace qv::bench {

struct NoteSong {
  NoteSong() {
    context.song = env.song;
    context.notifier = &env.notifier;
    context.undoManager = &env.undoManager;
    context.crotchetDuration = env.song->GetCrotchetDuration();
    track = env.AddTrack("Piano");
    stave = env.AddStave("Upper");
  }

  // A note on the track and stave, filed in the song.
  std::shared_ptr<Note> AddNote(Tick tick, NotePitch pitch, Tick length) {
    auto note = Note::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, tick, pitch, length,
                             100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None,
                             true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
    env.song->AddToList(note);
    return note;
  }

  test::TestSongEnvironment env;
  test::FakeContext context;
  std::shared_ptr<Track> track;
  std::shared_ptr<Stave> stave;
};

// Stops the benchmark run when a result is not what it measures.
inline void Check(bool condition, const char* what) {
  if (!condition) {
    throw std::runtime_error(what);
  }
}

}  // namespace qv::bench
