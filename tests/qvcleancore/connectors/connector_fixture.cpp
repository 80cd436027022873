/*
 * Wires the fake context to the song environment, files test notes in the song and takes them out
 * again, and counts what the recorder and the undo manager have seen.
 */
#include "tests/qvcleancore/connectors/connector_fixture.h"

#include <algorithm>

#include "qvcleancore/undo/undo_suspension.h"

namespace qv::test {

ConnectorFixture::ConnectorFixture() {
  m_track = m_env.AddTrack("Piano");
  m_stave = m_env.AddStave("Upper");
  m_context.song = m_env.song;
  m_context.notifier = &m_env.notifier;
  m_context.undoManager = &m_env.undoManager;
  m_context.crotchetDuration = m_env.song->GetCrotchetDuration();
}

std::shared_ptr<TestTieable> ConnectorFixture::AddNote(Tick tick, NotePitch pitch, Tick duration) {
  TestTieable::Shape shape;
  shape.tick = tick;
  shape.pitch = pitch;
  shape.duration = duration;
  return AddNote(shape);
}

std::shared_ptr<TestTieable> ConnectorFixture::AddNote(const TestTieable::Shape& shape) {
  TestTieable::Shape placed = shape;
  // A shape without a track or stave gets the fixture's own; one that names them keeps them.
  if (!placed.track) {
    placed.track = m_track;
  }
  if (!placed.stave) {
    placed.stave = m_stave;
  }
  auto note = std::make_shared<TestTieable>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, placed);
  m_env.song->AddToList(note);
  return note;
}

void ConnectorFixture::Destroy(std::shared_ptr<TestTieable>& note) {
  {
    // The suspension lives only for this block, so undo recording is held off just for the detach.
    UndoSuspension suspension(&m_env.undoManager);
    m_env.song->DetachFromList(note, ShouldDelete::Keep);
  }
  // Clears the caller's pointer only; another shared pointer to the note would keep the
  // connectors' weak references alive.
  note.reset();
}

std::size_t ConnectorFixture::ChangesOf(const IPersistable* object) const {
  const auto actions = m_recorder.Actions();
  return static_cast<std::size_t>(
      std::count(actions.begin(), actions.end(), RecordingSubscriber::Action{ActionType::Change, object}));
}

std::uint64_t ConnectorFixture::UndoRecords() const { return m_env.undoManager.GetUndo()->GetUndoCount(); }

}  // namespace qv::test
