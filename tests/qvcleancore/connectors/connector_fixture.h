#pragma once

// The song, context and notes that the connector tests share: a song with one
// track and one stave, a fake context whose settings store the tests fill,
// note-like test objects filed in the song, and a recorder on the bus.

#include <memory>

#include "tests/qvcleancore/connectors/test_tieable.h"
#include "tests/support/fake_context.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv::test {

class ConnectorFixture {
 public:
  ConnectorFixture();

  // A note-like object of the song, filed (it gets an id).
  std::shared_ptr<TestTieable> AddNote(Tick tick, NotePitch pitch, Tick duration = 480);
  std::shared_ptr<TestTieable> AddNote(const TestTieable::Shape& shape);
  // Takes the note out of the song without an undo record and lets it go, so
  // that the connectors' weak references to it expire.
  void Destroy(std::shared_ptr<TestTieable>& note);
  // Actions recorded since the last Clear that concern the object.
  std::size_t ChangesOf(const IPersistable* object) const;
  std::uint64_t UndoRecords() const;

  TestSongEnvironment m_env;
  FakeContext m_context;
  RecordingSubscriber m_recorder{m_env.notifier};
  std::shared_ptr<Track> m_track;
  std::shared_ptr<Stave> m_stave;
};

}  // namespace qv::test
