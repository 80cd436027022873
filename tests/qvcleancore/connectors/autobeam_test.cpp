/*
 * Pins down where AutoBeam puts the two ends of a beam and what it announces and records on the
 * way. The fixture files a beam whose ends both stand at 64 and attaches test notes to it, which
 * moves nothing, so a later height other than 64 comes from the run under test. Besides the
 * heights, the tests count published changes and undo records, and cover an empty beam, a locked
 * track, undo and a song that has been destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qvcleancore/connectors/beam.h"
#include "tests/qvcleancore/connectors/connector_fixture.h"
#include "tests/support/log_capture.h"

namespace qv {
namespace {

using test::TestTieable;

class AutoBeamTest : public ::testing::Test, protected test::ConnectorFixture {
 protected:
  // Filled by position, so a grace note has to spell out its duration first: {0, 30, 480, 1}.
  struct NoteShape {
    Tick tick;
    NotePitch pitch;
    Tick duration = 480;  // a quaver: the song has 960 ticks per crotchet
    int graceType = 0;
  };

  std::shared_ptr<Beam> MakeBeam(int orientation, const std::vector<NoteShape>& notes) {
    auto beam = Beam::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, 64, 64,
                             orientation);
    m_env.song->AddToList(beam);
    for (const NoteShape& wanted : notes) {
      TestTieable::Shape shape;
      shape.tick = wanted.tick;
      shape.pitch = wanted.pitch;
      shape.duration = wanted.duration;
      shape.graceType = wanted.graceType;
      auto note = AddNote(shape);
      m_notes.push_back(note);
      Beam::AttachNote(note, beam);
    }
    return beam;
  }

  std::vector<std::shared_ptr<TestTieable>> m_notes;
};

TEST_F(AutoBeamTest, EndHeightsFollowTheNotesWithTheDefaultExtension) {
  constexpr Tick kDemisemiquaver = 120;  // 960 / 8
  // The expected ends fit an extension of 8. For 30 then 34 above the notes, the right end is 34 +
  // 8 = 42 and the left 2 lower; below, the left end is 30 - 8 = 22. With 30, 36, 32 the middle
  // note puts the line at 36 + 8 = 44 halfway, hence 43 and 45. A flat beam sits at 34 + 8 - 1 =
  // 41 or 30 - 8 = 22, and demisemiquavers push it 2 further out.
  const struct {
    const char* what;
    int orientation;
    std::vector<NoteShape> notes;
    NotePitch left;
    NotePitch right;
  } cases[] = {
      {"rising pair, slope limited to 2", 1, {{0, 30}, {240, 34}}, 40, 42},
      {"rising pair under the notes", 0, {{0, 30}, {240, 34}}, 22, 24},
      {"orientation 2 counts as Down", 2, {{0, 30}, {240, 34}}, 22, 24},
      {"falling pair", 1, {{0, 34}, {240, 30}}, 42, 40},
      {"middle note above the line decides", 1, {{0, 30}, {120, 36}, {240, 32}}, 43, 45},
      {"middle note below the line decides", 0, {{0, 30}, {120, 24}, {240, 32}}, 15, 17},
      {"flat chord of quavers", 1, {{0, 30}, {0, 34}}, 41, 41},
      {"flat chord of demisemiquavers", 1, {{0, 30, kDemisemiquaver}, {0, 34, kDemisemiquaver}}, 43, 43},
      {"flat chord under the notes", 0, {{0, 30}, {0, 34}}, 22, 22},
      {"flat demisemiquavers under the notes", 0, {{0, 30, kDemisemiquaver}, {0, 34, kDemisemiquaver}}, 20, 20},
      {"a grace note first halves the extension", 1, {{0, 30, 480, 1}, {0, 34}}, 37, 37},
      {"clamped at the top", 1, {{0, 125}, {240, 125}}, 127, 127},
      {"clamped at the bottom", 0, {{0, 3}, {240, 3}}, 0, 0},
  };
  for (const auto& c : cases) {
    const auto beam = MakeBeam(c.orientation, c.notes);
    beam->AutoBeam();
    EXPECT_EQ(beam->GetLeftPitch(), c.left) << c.what;
    EXPECT_EQ(beam->GetRightPitch(), c.right) << c.what;
  }
}

TEST_F(AutoBeamTest, TheExtensionComesFromTheDisplaySettings) {
  m_context.displayIni.defaultBeamExtension = 7;
  // The grace note is the lower of the chord, so it sorts first and halves the extension.
  const auto beam = MakeBeam(1, {{0, 30, 480, 1}, {0, 34}});
  beam->AutoBeam();
  EXPECT_EQ(beam->GetLeftPitch(), 34 + 3 - 1) << "7 / 2 is 3";
}

TEST_F(AutoBeamTest, ASecondRunPublishesNothing) {
  const auto beam = MakeBeam(1, {{0, 30}, {120, 36}, {240, 32}});
  m_recorder.Clear();
  beam->AutoBeam();
  // One notice per end, 64 to 43 and 64 to 45; the second run finds both in place.
  EXPECT_EQ(ChangesOf(beam.get()), 2u);
  m_recorder.Clear();
  beam->AutoBeam();
  EXPECT_EQ(m_recorder.Count(), 0u);
}

TEST_F(AutoBeamTest, AnEmptyBeamOnlyTakesItsUndoCopy) {
  const auto beam = MakeBeam(1, {});
  m_env.song->StartNewOperation("Beam", 1);
  const auto before = UndoRecords();
  m_recorder.Clear();
  beam->AutoBeam();
  EXPECT_EQ(UndoRecords(), before + 1);
  EXPECT_EQ(m_recorder.Count(), 0u);
  EXPECT_EQ(beam->GetLeftPitch(), 64);
}

TEST_F(AutoBeamTest, ALockedTrackKeepsTheEnds) {
  const auto beam = MakeBeam(1, {{0, 30}, {240, 34}});
  m_track->SetEditable(false);
  beam->AutoBeam();
  EXPECT_EQ(beam->GetLeftPitch(), 64);
  EXPECT_EQ(beam->GetRightPitch(), 64);
}

TEST_F(AutoBeamTest, UndoPutsBackTheEndsOfBeforeTheRun) {
  const auto beam = MakeBeam(1, {{0, 30}, {240, 34}});
  // Opened after the notes are attached, so that the undo takes back the run alone.
  m_env.song->StartNewOperation("Beam", 1);
  beam->AutoBeam();
  m_env.song->Undo();
  EXPECT_EQ(beam->GetLeftPitch(), 64);
  EXPECT_EQ(beam->GetRightPitch(), 64);
}

TEST_F(AutoBeamTest, AFlatBeamWhoseSongHasGoneKeepsItsEnds) {
  auto song = Song::Create(nullptr, &m_env.notifier, &m_env.undoManager, m_env.config, 960);
  auto beam = Beam::Create(&m_context, song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, 64, 64, 1);
  TestTieable::Shape shape;
  shape.pitch = 30;
  auto note = std::make_shared<TestTieable>(&m_context, song, &m_env.notifier, &m_env.undoManager, shape);
  Beam::AttachNote(note, beam);
  // Drops the last owner. The lone note makes the beam flat, and that case has to lock the song.
  song.reset();
  test::LogCapture log;
  beam->AutoBeam();
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempting to lock song"));
  EXPECT_EQ(beam->GetLeftPitch(), 64);
}

}  // namespace
}  // namespace qv
