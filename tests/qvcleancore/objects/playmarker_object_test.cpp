/*
 * Checks the play marker as an object: its box, its code names, and how it behaves under undo. The
 * song's marker set creates and moves the marker, while the test changes its code directly, so
 * both routes meet in one operation. A restore must put code and tick back without ever publishing
 * a removal.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/song/playmarkerset.h"
#include "tests/support/fake_context.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

class PlayMarkerObjectTest : public ::testing::Test {
 protected:
  std::shared_ptr<PlayMarker> Make(int charCode) {
    return PlayMarker::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, 0, charCode,
                              ObjectType::PlayMarker);
  }

  test::TestSongEnvironment m_env;
  test::FakeContext m_context;
};

TEST_F(PlayMarkerObjectTest, AMarkerNamesItsKindAndMeasuresSixLineGaps) {
  // Six gaps of 10 make a box 60 on a side, so it reaches 30 each way from the origin.
  m_context.lineGap = 10;
  const auto marker = Make(PlayMarker::kPlayFrom);
  EXPECT_EQ(marker->GetExtents(), (geom::Rect<int>{-30, -30, 30, 30}));
  EXPECT_EQ(marker->GetListType(), ListType::PlayMarker);
  EXPECT_EQ(marker->GetClassId(), 292);
  EXPECT_EQ(marker->GetDisplayObjectType(), DisplayObjectType::PlayMarker);
  const std::pair<int, const char*> names[] = {{34, "RECFROM"}, {35, "RECTO"}, {36, "PLAYFROM"}, {37, "PLAYTO"}};
  for (const auto& [code, name] : names) {
    const PropertyMap properties = Make(code)->GetProperties();
    EXPECT_EQ(properties.size(), 19u);
    EXPECT_EQ(properties.at("charCode"), name);
    EXPECT_EQ(properties.at("objectType"), "PlayMarker");
  }
  EXPECT_EQ(Make(500)->GetProperties().at("charCode"), "") << "a code the name table lacks";
}

TEST_F(PlayMarkerObjectTest, ARestoreNeverTakesTheMarkerOutOfTheSong) {
  PlayMarkerSet& markers = *m_env.song->GetPlayMarkers();
  m_env.song->StartNewOperation("Play from", 1);
  markers.SetPlayFrom(960);
  const auto marker = markers.GetPlayFromMarker();

  // A second operation separates placing the marker from editing it, so the Undo below takes back
  // the edits and leaves the marker in the song at 960.
  m_env.song->StartNewOperation("Marker", 1);
  // Created after the marker was placed, so it records nothing of that step.
  test::RecordingSubscriber recorder(m_env.notifier);
  const auto records = m_env.undoManager.GetUndo()->GetUndoCount();
  marker->SetCharCode(PlayMarker::kPlayFrom);
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records) << "the same code changes nothing";
  EXPECT_TRUE(recorder.Actions().empty());
  marker->SetCharCode(PlayMarker::kPlayTo);
  markers.SetPlayFrom(1920);
  // The change of code and the call to the set share a single undo copy.
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records + 1);

  recorder.Clear();
  m_env.song->Undo();
  EXPECT_EQ(marker->GetCharCode(), PlayMarker::kPlayFrom);
  EXPECT_EQ(marker->GetTick(), 960);
  EXPECT_EQ(marker->GetLastOpCount(), m_env.undoManager.GetOperationNumber() - 1);
  EXPECT_TRUE(m_env.song->IsInList(marker));
  // Checking every action matters here: a marker taken out and put back would still pass the
  // IsInList test above.
  for (const auto& action : recorder.Actions()) {
    EXPECT_NE(action.type, ActionType::Remove);
  }
}

}  // namespace
}  // namespace qv
