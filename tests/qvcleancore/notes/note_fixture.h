#pragma once

// A song with one track and one stave, a fake application context wired to
// it, and a maker of notes on that track and stave: what the note tests
// share.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/song/iselectlist.h"
#include "tests/support/fake_context.h"
#include "tests/support/test_score_object.h"

namespace qv::test {

class NoteFixture : public ::testing::Test {
 protected:
  NoteFixture() {
    m_context.song = m_env.song;
    m_context.notifier = &m_env.notifier;
    m_context.undoManager = &m_env.undoManager;
    m_context.crotchetDuration = m_env.song->GetCrotchetDuration();
    m_context.lineGap = 10;
    m_context.noteNames = NoteDurationNames(m_context.crotchetDuration, "");
    m_track = m_env.AddTrack("Piano");
    m_stave = m_env.AddStave("Upper");
  }

  // A note of the song, not yet filed.
  std::shared_ptr<Note> MakeNote(Tick tick, NotePitch pitch, Tick duration, const Links& links = Links{}) {
    return Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, tick, pitch,
                        duration, 100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal,
                        Accent::None, true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, links, 0, false);
  }
  // The same, filed in the song's note list (which gives it an id).
  std::shared_ptr<Note> AddNote(Tick tick, NotePitch pitch, Tick duration) {
    auto note = MakeNote(tick, pitch, duration);
    m_env.song->AddToList(note);
    return note;
  }
  void StartOperation() { m_env.song->StartNewOperation("Edit", 1); }
  // A tie from a to b, filed and linked at both ends.
  std::shared_ptr<Tie> TieNotes(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
    auto tie = Tie::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, a, b, 1, 0,
                           0, 0);
    m_env.song->AddToList(tie);
    a->SetTieRight(tie);
    b->SetTieLeft(tie);
    return tie;
  }
  // A beam over the notes, filed.
  std::shared_ptr<Beam> BeamNotes(const std::vector<std::shared_ptr<Note>>& notes) {
    auto beam =
        Beam::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, 40, 40, 1);
    m_env.song->AddToList(beam);
    for (const auto& note : notes) {
      Beam::AttachNote(note, beam);
    }
    return beam;
  }
  ISelectList& Selection() { return *m_env.song->GetSelectList(); }
  void Select(const std::shared_ptr<const ISelectable>& object) { Selection().AddObject(object); }

  TestSongEnvironment m_env;  // crotchet 960
  FakeContext m_context;
  std::shared_ptr<Track> m_track;
  std::shared_ptr<Stave> m_stave;
};

}  // namespace qv::test
