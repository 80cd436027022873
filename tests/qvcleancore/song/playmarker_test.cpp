/*
 * Exercises the four play and record markers that a song owns, through the marker set, the song's
 * own list and undo. A test places a marker with a setter, with AddToList or with MarkAdded, and
 * reads the result back through the set, the marker itself or the song's property map. A tick of
 * -1 is what a marker answers before it gets a position. Recorders are created or cleared just
 * before the step under test, so that their notices belong to that step alone.
 */
#include "qvcleancore/objects/playmarker.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "qvcleancore/song/playmarkerset.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::RecordingSubscriber;
using Action = RecordingSubscriber::Action;

class PlayMarkerTest : public ::testing::Test {
 protected:
  PlayMarkerSet& Markers() { return *m_env.song->GetPlayMarkers(); }

  // The order is play from, play to, record from, record to, and the expected vectors depend on
  // it: {-1, -1, -1, 1920} means that only the record end has a tick.
  std::vector<Tick> Ticks() {
    return {Markers().GetPlayFrom(), Markers().GetPlayTo(), Markers().GetRecordFrom(), Markers().GetRecordTo()};
  }

  test::TestSongEnvironment m_env;
};

TEST_F(PlayMarkerTest, ANewSongHasFourUnplacedMarkersWithIdsInCreationOrder) {
  EXPECT_EQ(Ticks(), (std::vector<Tick>{-1, -1, -1, -1}));
  EXPECT_TRUE(Markers().GetMarkers().empty());
  EXPECT_EQ(Markers().GetCurrentTick(), 0);
  const std::vector<std::shared_ptr<PlayMarker>> all{Markers().GetPlayFromMarker(), Markers().GetPlayToMarker(),
                                                     Markers().GetRecordFromMarker(), Markers().GetRecordToMarker()};
  // Creation order is not code order: the play pair 36, 37 comes before the record pair 34, 35.
  // The id comparison below therefore walks the markers in this order and not by code.
  const std::vector<int> codes{36, 37, 34, 35};
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]->GetCharCode(), codes[i]);
    EXPECT_EQ(all[i]->GetTick(), -1);
    EXPECT_EQ(all[i]->GetPitch(), -1);
    EXPECT_EQ(all[i]->GetTrack(), nullptr);
    EXPECT_EQ(all[i]->GetStave(), nullptr);
    EXPECT_EQ(all[i]->GetObjectType(), ObjectType::PlayMarker);
    // Ids only have to grow, so gaps are allowed. The first marker is skipped because i is
    // unsigned and i - 1 would wrap at 0.
    if (i > 0) {
      EXPECT_GT(all[i]->GetId(), all[i - 1]->GetId());
    }
  }
  const PropertyMap song = m_env.song->GetProperties();
  for (const char* key : {"playFrom", "playTo", "recordFrom", "recordTo"}) {
    EXPECT_EQ(song.at(key), "-1") << key;
  }
  EXPECT_EQ(song.at("currentTick"), "0");
}

TEST_F(PlayMarkerTest, PlacingAMarkerAnswersItsTickAndPlacingItAgainThereDoesNothing) {
  RecordingSubscriber recorder(m_env.notifier);
  m_env.song->StartNewOperation("Play from", 1);
  Markers().SetPlayFrom(960);
  const auto& playFrom = Markers().GetPlayFromMarker();
  EXPECT_EQ(Ticks(), (std::vector<Tick>{960, -1, -1, -1}));
  EXPECT_EQ(Markers().GetMarkers(), std::vector<std::shared_ptr<PlayMarker>>{playFrom});
  EXPECT_TRUE(m_env.song->IsInList(playFrom));
  EXPECT_EQ(m_env.song->GetProperties().at("playFrom"), "960");
  // Just the last notice is compared, which leaves room for others ahead of it. The assertion
  // guards back(), which is undefined on an empty vector.
  const std::vector<Action> moved = recorder.Actions();
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.back(), (Action{ActionType::Change, playFrom.get()}));

  recorder.Clear();
  Markers().SetPlayFrom(960);
  EXPECT_TRUE(recorder.Actions().empty());

  // Markers do not check each other.
  Markers().SetPlayTo(480);
  EXPECT_EQ(Ticks(), (std::vector<Tick>{960, 480, -1, -1}));
  // The play end at 480 lies before the play start at 960 and is accepted, so the highest tick
  // stays 960. Markers count towards it without any note in the song, as the 5000 below shows.
  EXPECT_EQ(m_env.song->GetHighestTick(), 960);
  Markers().SetRecordTo(5000);
  EXPECT_EQ(m_env.song->GetHighestTick(), 5000);
}

TEST_F(PlayMarkerTest, TheSongTakingAMarkerOutUnplacesOnlyThatOne) {
  Markers().SetPlayFrom(960);
  Markers().SetRecordTo(1920);
  // This is a copy of the shared pointer, not a reference, so the object stays alive through the
  // deletion and its address can still be compared with the recorded ones.
  const auto playFrom = Markers().GetPlayFromMarker();
  RecordingSubscriber recorder(m_env.notifier);
  // The result is the number of objects taken out: 1 here, and 0 when the same call is repeated on
  // a marker that is already out.
  EXPECT_EQ(m_env.song->DetachFromList(playFrom, ShouldDelete::Delete), 1);
  EXPECT_EQ(Ticks(), (std::vector<Tick>{-1, -1, -1, 1920}));
  EXPECT_FALSE(m_env.song->IsInList(playFrom));
  EXPECT_EQ(recorder.Actions(), (std::vector<Action>{{ActionType::Remove, playFrom.get()}}));
  EXPECT_EQ(m_env.song->DetachFromList(playFrom, ShouldDelete::Delete), 0) << "no longer placed";

  recorder.Clear();
  m_env.song->AddToList(playFrom);
  EXPECT_EQ(Markers().GetPlayFrom(), 960) << "an unplaced marker keeps its tick";
  EXPECT_EQ(recorder.Actions(), (std::vector<Action>{{ActionType::Add, playFrom.get()}}));
}

TEST_F(PlayMarkerTest, AddingAMarkerPlacesOnlyItsOwnKind) {
  // The marker has not been given a tick, so this shows that being set depends on being added and
  // not on having a position.
  m_env.song->AddToList(Markers().GetPlayFromMarker());
  EXPECT_TRUE(Markers().IsSet(*Markers().GetPlayFromMarker()));
  EXPECT_FALSE(Markers().IsSet(*Markers().GetRecordToMarker()));
  EXPECT_FALSE(Markers().IsSet(*Markers().GetPlayToMarker()));
  EXPECT_FALSE(Markers().IsSet(*Markers().GetRecordFromMarker()));

  // A marker the set does not own (no id of the set's) changes nothing.
  const auto stranger = PlayMarker::Create(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0,
                                           PlayMarker::kRecordTo, ObjectType::PlayMarker);
  // The stranger carries the record-to code, so matching by code alone would mark the set's own
  // record-to marker as placed. The id has to match too.
  m_env.song->AddToList(stranger);
  EXPECT_FALSE(Markers().IsSet(*Markers().GetRecordToMarker()));
}

TEST_F(PlayMarkerTest, MarkersAreFoundByIdAlsoThroughTheSong) {
  const auto& recordTo = Markers().GetRecordToMarker();
  EXPECT_EQ(Markers().FindById(recordTo->GetId()), recordTo);
  // Record-to is created last and has the highest of the four ids, so adding 1000 cannot land on
  // another marker.
  EXPECT_EQ(Markers().FindById(recordTo->GetId() + 1000), nullptr);
  EXPECT_EQ(m_env.song->GetObjectById(recordTo->GetId()), recordTo);
}

TEST_F(PlayMarkerTest, APlacedMarkerAtTickMinusOneIsSetButNotShown) {
  const auto& playTo = Markers().GetPlayToMarker();
  // MarkAdded changes the set's state without giving the marker a tick. GetMarkers lists shown
  // markers only, so it stays empty although IsSet answers true.
  Markers().MarkAdded(*playTo);
  EXPECT_TRUE(Markers().IsSet(*playTo));
  EXPECT_FALSE(Markers().IsShown(*playTo));
  EXPECT_TRUE(Markers().GetMarkers().empty());
  EXPECT_EQ(Markers().GetPlayTo(), -1);

  // A code of no kind is never set.
  const auto other =
      PlayMarker::Create(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 40, ObjectType::PlayMarker);
  // Code 40 lies outside the four kinds 34 to 37, so the set has no state to switch on for it.
  Markers().MarkAdded(*other);
  EXPECT_FALSE(Markers().IsSet(*other));
}

TEST_F(PlayMarkerTest, UndoingAPlacementRestoresTheTickWithoutTakingTheMarkerOut) {
  m_env.song->StartNewOperation("Play from", 1);
  Markers().SetPlayFrom(960);
  // A second operation is needed so that one Undo goes back to a placed marker at 960 and not to
  // the unplaced state.
  m_env.song->StartNewOperation("Play from", 1);
  Markers().SetPlayFrom(1920);
  const auto& playFrom = Markers().GetPlayFromMarker();
  RecordingSubscriber recorder(m_env.notifier);
  m_env.song->Undo();
  EXPECT_EQ(Markers().GetPlayFrom(), 960);
  for (const Action& action : recorder.Actions()) {
    EXPECT_NE(action.type, ActionType::Remove);
  }
  // A marker still stamped with the current operation number would count as already saved, and the
  // next change could not be undone to 960.
  EXPECT_FALSE(playFrom->IsLastOpCount(m_env.undoManager.GetOperationNumber())) << "the next change takes a fresh copy";
  m_env.song->Redo();
  EXPECT_EQ(Markers().GetPlayFrom(), 1920);
}

TEST_F(PlayMarkerTest, AMarkerHasTheConstantsAndPropertiesOfItsClass) {
  const auto& playFrom = Markers().GetPlayFromMarker();
  EXPECT_EQ(playFrom->GetListType(), ListType::PlayMarker);
  EXPECT_EQ(playFrom->GetClassId(), 292);
  EXPECT_EQ(playFrom->GetTypeName(), "PlayMarker");
  EXPECT_EQ(playFrom->GetDisplayName(), "Play Marker");
  EXPECT_EQ(playFrom->GetCategory(), 0);
  EXPECT_EQ(playFrom->GetDisplayObjectType(), DisplayObjectType::PlayMarker);
  EXPECT_FALSE(playFrom->OccupiesSpace());
  EXPECT_FALSE(playFrom->IsTieable());
  EXPECT_EQ(playFrom->GetSpace(), 1);
  EXPECT_EQ(playFrom->GetEditFields(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));
  // The unsigned arithmetic wraps modulo 2^32: the cast gives 4294967295, times 200 is the same as
  // -200, and adding 299 leaves 99.
  EXPECT_EQ(playFrom->hashValue(), static_cast<std::uint32_t>(-1) * 200u + 299u);
  // The box reaches three line gaps to each side of the origin, so a gap of 10 gives 30.
  EXPECT_EQ(PlayMarker::ExtentsForLineGap(10), (geom::Rect<int>{-30, -30, 30, 30}));

  const PropertyMap properties = playFrom->GetProperties();
  EXPECT_EQ(properties.at("charCode"), "PLAYFROM");
  EXPECT_EQ(properties.at("objectType"), "PlayMarker");
  // Track and stave are null on a set's marker, and the map writes a placeholder for them instead
  // of leaving the keys out.
  EXPECT_EQ(properties.at("track"), "<unknown>");
  EXPECT_EQ(properties.at("stave"), "<unknown>");
  EXPECT_EQ(properties.at("pitch"), "-1");
  // The exact size makes this test fail when a property is added or dropped, even one that is not
  // checked above.
  EXPECT_EQ(properties.size(), 19u);
}

TEST_F(PlayMarkerTest, TheCharacterCodeIsNamedFromTheSymbolNamesBelow127) {
  const auto marker = PlayMarker::Create(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0,
                                         PlayMarker::kRecordFrom, ObjectType::PlayMarker);
  // Code 1 is inside the table but has an empty name, while 127, 130 and -3 fall outside it and
  // also give an empty text. Code 0 has a real entry, "Undefined".
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {34, "RECFROM"},       {35, "RECTO"}, {36, "PLAYFROM"}, {37, "PLAYTO"}, {0, "Undefined"}, {45, "TimeSigCSplit"},
      {116, "CROTCHETREST"}, {1, ""},       {127, ""},        {130, ""},      {-3, ""}};
  for (const auto& c : cases) {
    marker->SetCharCode(c.code);
    EXPECT_EQ(marker->GetProperties().at("charCode"), c.name) << c.code;
  }
}

TEST_F(PlayMarkerTest, SettingTheSameCodeRecordsAndPublishesNothing) {
  const auto& recordFrom = Markers().GetRecordFromMarker();
  m_env.song->StartNewOperation("Code", 1);
  // The baseline is read after the operation has started, so the later + 1 counts the code change
  // alone.
  const auto records = m_env.undoManager.GetUndo()->GetUndoCount();
  RecordingSubscriber recorder(m_env.notifier);
  recordFrom->SetCharCode(PlayMarker::kRecordFrom);
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records);
  EXPECT_TRUE(recorder.Actions().empty());
  recordFrom->SetCharCode(PlayMarker::kRecordTo);
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records + 1);
  EXPECT_EQ(recorder.Actions(), (std::vector<Action>{{ActionType::Change, recordFrom.get()}}));
}

TEST_F(PlayMarkerTest, CopyingFromAnotherClassIsRefusedBeforeAnythingChanges) {
  const auto& playTo = Markers().GetPlayToMarker();
  const auto other = m_env.MakeObject(480);
  // The cast picks the overload that takes the general interface, where the class is checked at
  // run time. The tick of 480 must not reach the marker before the throw.
  EXPECT_THROW(playTo->CopyFrom(static_cast<const IPersistable&>(*other)), std::bad_cast);
  EXPECT_EQ(playTo->GetTick(), -1);
  const auto copy = std::dynamic_pointer_cast<PlayMarker>(playTo->Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetCharCode(), PlayMarker::kPlayTo);
  // A clone keeps the id of its source, so an id alone does not tell the two objects apart.
  EXPECT_EQ(copy->GetId(), playTo->GetId());
}

}  // namespace
}  // namespace qv
