/*
 * Checks what score objects have in common: the setters, the links to ties and other connectors,
 * the property list and the filing in the song's lists. A setter compares the new value with the
 * old one, takes at most one undo copy per operation, stores the value and publishes a Change. A
 * setter for the tick or the pitch also takes a filed object out of its list and puts it back,
 * because the list is sorted by a key that depends on both. The tests therefore look at the
 * object, the undo lists and the recorded actions together, and read their starting counts after
 * the operation has been opened.
 */
#include "qvcleancore/objects/musicobjectbase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "qvcleancore/objects/music_object_cast.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::RecordingSubscriber;
using test::TestScoreObject;
using Action = RecordingSubscriber::Action;

// The fixture provides one filed object at tick 960 with pitch 35, on the track Piano and the
// stave Upper. The filing matters: the song gives the object its id when it takes it, and an
// object without an id gets no undo copy.
class MusicObjectBaseTest : public ::testing::Test {
 protected:
  MusicObjectBaseTest() {
    m_track = m_env.AddTrack("Piano");
    m_stave = m_env.AddStave("Upper");
    TestScoreObject::Placement placement;
    placement.tick = 960;
    placement.pitch = 35;
    placement.track = m_track;
    placement.stave = m_stave;
    m_object = m_env.MakeObject(placement);
    m_env.song->AddToList(m_object);
  }

  IUndo& UndoLists() { return *m_env.undoManager.GetUndo(); }

  std::vector<Action> ChangesOf(const IPersistable* object) const {
    std::vector<Action> changes;
    for (const Action& action : m_recorder.Actions()) {
      if (action.type == ActionType::Change && action.object == object) {
        changes.push_back(action);
      }
    }
    return changes;
  }

  test::TestSongEnvironment m_env;
  // Must stay below m_env, whose notifier it is built from. The constructor's body runs after
  // both, so what it does to the song may already be recorded when a test begins.
  RecordingSubscriber m_recorder{m_env.notifier};
  std::shared_ptr<Track> m_track;
  std::shared_ptr<Stave> m_stave;
  std::shared_ptr<TestScoreObject> m_object;
};

// One row per setter. setSame writes the value that the fixture's object starts with, setNew a
// different one, and setOther one that differs from setNew's, so that the second write in an
// operation is a real change. For a flag or a link setOther may be the starting value again.
// checksEditable tells whether a locked track stops the setter.
struct SetterCase {
  const char* name;
  bool checksEditable;
  std::function<void(TestScoreObject&)> setSame;
  std::function<void(TestScoreObject&)> setNew;
  std::function<void(TestScoreObject&)> setOther;
};

// The lambdas hold their own shared pointers to the stave, the track and the connector, so these
// live as long as the rows.
std::vector<SetterCase> SetterCases(const std::shared_ptr<Stave>& otherStave, const std::shared_ptr<Track>& otherTrack,
                                    const std::shared_ptr<MusicObjectBase>& connector) {
  return {
      {"GraceType", true, [](auto& o) { o.SetGraceType(0); }, [](auto& o) { o.SetGraceType(1); },
       [](auto& o) { o.SetGraceType(2); }},
      {"ObjectType", true, [](auto& o) { o.SetObjectType(ObjectType::Note); },
       [](auto& o) { o.SetObjectType(ObjectType::Lyric); }, [](auto& o) { o.SetObjectType(ObjectType::Symbol); }},
      {"PlayTickOffset", true, [](auto& o) { o.SetPlayTickOffset(0); }, [](auto& o) { o.SetPlayTickOffset(5); },
       [](auto& o) { o.SetPlayTickOffset(6); }},
      {"PlayDurationTickOffset", true, [](auto& o) { o.SetPlayDurationTickOffset(0); },
       [](auto& o) { o.SetPlayDurationTickOffset(-5); }, [](auto& o) { o.SetPlayDurationTickOffset(-6); }},
      {"XAdjust", true, [](auto& o) { o.SetXAdjust(0.0); }, [](auto& o) { o.SetXAdjust(4.0); },
       [](auto& o) { o.SetXAdjust(8.0); }},
      {"TripletFlag", true, [](auto& o) { o.SetTripletFlag(0); }, [](auto& o) { o.SetTripletFlag(1); },
       [](auto& o) { o.SetTripletFlag(2); }},
      {"TailHidden", true, [](auto& o) { o.SetTailHidden(false); }, [](auto& o) { o.SetTailHidden(true); },
       [](auto& o) { o.SetTailHidden(false); }},
      {"Value", true, [](auto& o) { o.SetValue(0); }, [](auto& o) { o.SetValue(1); }, [](auto& o) { o.SetValue(2); }},
      {"Stave", true, [](auto& o) { o.SetStave(o.GetStave()); }, [otherStave](auto& o) { o.SetStave(otherStave); },
       [](auto& o) { o.SetStave(nullptr); }},
      {"Track", true, [](auto& o) { o.SetTrack(o.GetTrack()); }, [otherTrack](auto& o) { o.SetTrack(otherTrack); },
       [](auto& o) { o.SetTrack(nullptr); }},
      {"TieRight", true, [](auto& o) { o.SetTieRight(nullptr); }, [connector](auto& o) { o.SetTieRight(connector); },
       [](auto& o) { o.SetTieRight(nullptr); }},
      {"Beam", true, [](auto& o) { o.SetBeam(nullptr); }, [connector](auto& o) { o.SetBeam(connector); },
       [](auto& o) { o.SetBeam(nullptr); }},
      {"Hidden", false, [](auto& o) { o.SetHidden(false); }, [](auto& o) { o.SetHidden(true); },
       [](auto& o) { o.SetHidden(false); }},
      {"Printable", false, [](auto& o) { o.SetPrintable(true); }, [](auto& o) { o.SetPrintable(false); },
       [](auto& o) { o.SetPrintable(true); }},
      {"Editable", false, [](auto& o) { o.SetEditable(true); }, [](auto& o) { o.SetEditable(false); },
       [](auto& o) { o.SetEditable(true); }},
  };
}

TEST_F(MusicObjectBaseTest, TheCastKeptPerClassGivesWhatDynamicCastGives) {
  // Asked twice each: the first answer for a class is the cast's, later ones
  // come from what was kept for the class.
  for (int round = 0; round < 2; ++round) {
    const IPersistable* object = m_object.get();
    EXPECT_EQ(AsMusicObject(object), dynamic_cast<const MusicObjectBase*>(object));
    EXPECT_EQ(AsMusicObject(std::shared_ptr<IPersistable>(m_object)).get(), m_object.get());
    EXPECT_EQ(ScoreFaceOf(object), dynamic_cast<const IMusicObjectBase*>(object));
    // A stave has a score-object face but is no MusicObjectBase.
    const IPersistable* stave = m_stave.get();
    EXPECT_EQ(AsMusicObject(stave), nullptr);
    EXPECT_EQ(ScoreFaceOf(stave), dynamic_cast<const IMusicObjectBase*>(stave));
    EXPECT_NE(ScoreFaceOf(stave), nullptr);
    EXPECT_EQ(ScoreFaceOf(static_cast<const IPersistable*>(m_track.get())), nullptr);
    EXPECT_EQ(AsMusicObject(static_cast<const IPersistable*>(nullptr)), nullptr);
  }
}

TEST_F(MusicObjectBaseTest, EverySetterFollowsTheOneChangeProtocol) {
  const auto otherStave = m_env.AddStave("Lower");
  const auto otherTrack = m_env.AddTrack("Bass");
  const auto connector = m_env.MakeObject(0);
  for (const SetterCase& c : SetterCases(otherStave, otherTrack, connector)) {
    SCOPED_TRACE(c.name);
    m_env.song->StartNewOperation(c.name, 1);
    m_recorder.Clear();
    const auto records = UndoLists().GetUndoCount();

    c.setSame(*m_object);
    EXPECT_EQ(UndoLists().GetUndoCount(), records) << "an unchanged value takes no copy";
    EXPECT_TRUE(ChangesOf(m_object.get()).empty()) << "an unchanged value publishes nothing";

    c.setNew(*m_object);
    EXPECT_EQ(UndoLists().GetUndoCount(), records + 1);
    EXPECT_EQ(ChangesOf(m_object.get()).size(), 1u);
    c.setOther(*m_object);
    EXPECT_EQ(UndoLists().GetUndoCount(), records + 1) << "one copy per operation";
    EXPECT_EQ(ChangesOf(m_object.get()).size(), 2u);

    // Undo restores the object as it was before the operation.
    const PropertyMap changed = m_object->GetProperties();
    // One undo takes back both writes, since the copy holds the state before setNew. setSame then
    // finds its value already in place and takes no copy, and the three entries waiting for redo
    // must still be there.
    m_env.song->Undo();
    c.setSame(*m_object);
    EXPECT_EQ(m_env.undoManager.GetUndo()->GetRedoCount(), 3u);
    m_env.song->Redo();
    EXPECT_EQ(m_object->GetProperties(), changed);
    m_env.song->Undo();

    // The track is locked before the records are counted, so that what the lock itself does can't
    // be taken for the setter's work. The row for Track relies on the undo above, which has put
    // the object back on m_track.
    m_track->SetEditable(false);
    m_env.song->StartNewOperation(c.name, 1);
    m_recorder.Clear();
    const auto lockedRecords = UndoLists().GetUndoCount();
    c.setNew(*m_object);
    if (c.checksEditable) {
      EXPECT_EQ(UndoLists().GetUndoCount(), lockedRecords) << "a locked track refuses the change";
      EXPECT_TRUE(ChangesOf(m_object.get()).empty());
    } else {
      EXPECT_EQ(ChangesOf(m_object.get()).size(), 1u) << "this setter ignores the track's lock";
      c.setSame(*m_object);
    }
    m_track->SetEditable(true);
  }
}

TEST_F(MusicObjectBaseTest, AChangeOutsideAnyOperationTakesNoCopyAndAnObjectWithoutIdNever) {
  // An object takes a copy when the number of the running operation differs from the one it last
  // copied under. Before the first operation both are 0, so the 4 is stored without a copy.
  const auto records = UndoLists().GetUndoCount();
  m_object->SetValue(4);
  EXPECT_EQ(UndoLists().GetUndoCount(), records) << "operation 0 is the object's own starting number";
  auto unfiled = m_env.MakeObject(0);
  m_env.song->StartNewOperation("Edit", 1);
  // Counted after the operation is opened, as opening it may add records of its own.
  const auto afterMarker = UndoLists().GetUndoCount();
  unfiled->SetValue(3);
  EXPECT_EQ(UndoLists().GetUndoCount(), afterMarker);
  EXPECT_EQ(unfiled->GetValue(), 3);
}

TEST_F(MusicObjectBaseTest, XAdjustIsRoundedHalfAwayFromZero) {
  m_env.song->StartNewOperation("Adjust", 1);
  m_object->SetXAdjust(2.5);
  EXPECT_EQ(m_object->GetXAdjust(), 3);
  m_object->SetXAdjust(-2.5);
  EXPECT_EQ(m_object->GetXAdjust(), -3);
  m_object->SetXAdjust(-3.0);
  m_env.song->StartNewOperation("Adjust again", 1);
  m_object->SetXAdjust(3.0);
  m_env.song->StartNewOperation("Almost the same", 1);
  m_recorder.Clear();
  const auto records = UndoLists().GetUndoCount();
  // The incoming 3.4 is compared with the stored 3 before it is rounded, so it counts as a change:
  // it is copied, stored as 3 and published.
  m_object->SetXAdjust(3.4);
  EXPECT_EQ(m_object->GetXAdjust(), 3);
  EXPECT_EQ(UndoLists().GetUndoCount(), records + 1) << "a copy, though the stored value stays";
  EXPECT_EQ(ChangesOf(m_object.get()).size(), 1u);
}

// Converting a double that does not fit an int is undefined in C++, so the range has to be dealt
// with before the conversion. The two kinds of input end differently: NaN and infinity leave the
// old 0 in place, while 1e12 and -1e12 are held at the ends of int.
TEST_F(MusicObjectBaseTest, XAdjustIgnoresValuesThatAreNotFiniteAndHoldsHugeOnesAtTheEnds) {
  m_object->SetXAdjust(std::nan(""));
  m_object->SetXAdjust(std::numeric_limits<double>::infinity());
  EXPECT_EQ(m_object->GetXAdjust(), 0);
  m_object->SetXAdjust(1e12);
  EXPECT_EQ(m_object->GetXAdjust(), std::numeric_limits<int>::max());
  m_object->SetXAdjust(-1e12);
  EXPECT_EQ(m_object->GetXAdjust(), std::numeric_limits<int>::min());
}

// The object's own list type decides, not the list it is in, as none of these objects is filed.
// Each starts on m_track, so a refused change shows as the old track.
TEST_F(MusicObjectBaseTest, OnlyNoteListConnectorAndTextObjectsChangeTrack) {
  const auto bass = m_env.AddTrack("Bass");
  for (const ListType listType : {ListType::KeySigList, ListType::GlobalsList}) {
    TestScoreObject::Placement placement;
    placement.listType = listType;
    placement.track = m_track;
    const auto object = m_env.MakeObject(placement);
    object->SetTrack(bass);
    EXPECT_EQ(object->GetTrack(), m_track);
  }
  for (const ListType listType : {ListType::NoteList, ListType::ExtrasList, ListType::TextList}) {
    TestScoreObject::Placement placement;
    placement.listType = listType;
    placement.track = m_track;
    const auto object = m_env.MakeObject(placement);
    object->SetTrack(bass);
    EXPECT_EQ(object->GetTrack(), bass);
  }
}

// The flag is not worked out from both links: clearing the left one alone brings it to 0. Code
// that has to know whether a bracket is left must look at the links themselves.
TEST_F(MusicObjectBaseTest, TripletLinksKeepTheTripletFlag) {
  const auto bracket = m_env.MakeObject(0);
  m_object->SetTripletLeft(bracket);
  m_object->SetTripletRight(bracket);
  EXPECT_EQ(m_object->GetTripletFlag(), 1);
  m_object->SetTripletLeft(nullptr);
  EXPECT_EQ(m_object->GetTripletFlag(), 0) << "cleared although the right bracket is still linked";
  EXPECT_EQ(m_object->GetTripletRight(), bracket);
}

TEST_F(MusicObjectBaseTest, LinksKeepEachOfTheSevenApartAndACopyIsItsOwn) {
  std::vector<std::shared_ptr<TestScoreObject>> connectors;
  for (int i = 0; i < 7; ++i) {
    connectors.push_back(m_env.MakeObject(i));
  }
  // Reads the links in the order of the constructor's arguments. The seven connectors are
  // distinct, so two links that were swapped or shared a place would show.
  const auto all = [&](const Links& links) {
    return std::vector<Links::Link>{links.tieLeft(),     links.tieRight(),     links.slurLeft(), links.slurRight(),
                                    links.tripletLeft(), links.tripletRight(), links.beam()};
  };
  const Links full(connectors[0], connectors[1], connectors[2], connectors[3], connectors[4], connectors[5],
                   connectors[6]);
  EXPECT_EQ(all(full), std::vector<Links::Link>(connectors.begin(), connectors.end()));

  Links copy = full;
  copy.SetSlurLeft(nullptr);
  copy.SetBeam(nullptr);
  EXPECT_EQ(full.slurLeft(), connectors[2]) << "the copy shares no links with its original";
  EXPECT_EQ(full.beam(), connectors[6]);
  EXPECT_EQ(copy.tieRight(), connectors[1]);

  Links beamOnly;
  beamOnly.SetTieLeft(nullptr);
  beamOnly.SetBeam(connectors[6]);
  // The assignment has to empty links as well: copy still holds tieRight and others that are null
  // in beamOnly, so merging the two instead of replacing would fail the next check.
  copy = beamOnly;
  EXPECT_EQ(all(copy), (std::vector<Links::Link>{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, connectors[6]}));
  copy.SetTripletRight(connectors[5]);
  EXPECT_EQ(copy.tripletRight(), connectors[5]);
  EXPECT_EQ(beamOnly.tripletRight(), nullptr);
}

TEST_F(MusicObjectBaseTest, TheLinksTextNamesEachLinkedConnectorById) {
  EXPECT_EQ(MusicObjectBase::LinksToString(Links{}),
            "tieLeft <unknown> tieRight <unknown> slurLeft <unknown> slurRight <unknown> tripletLeft <unknown> "
            "tripletRight <unknown> beam <unknown>");
  const auto tie = m_env.MakeObject(0);
  tie->SetId(17);
  const auto end = m_env.MakeObject(1920);
  m_object->SetTieRight(tie);
  end->SetTieLeft(tie);
  EXPECT_EQ(m_object->GetProperties().at("links"),
            "tieLeft <unknown> tieRight 17 slurLeft <unknown> slurRight <unknown> tripletLeft <unknown> "
            "tripletRight <unknown> beam <unknown>");
  EXPECT_EQ(end->GetProperties().at("links").substr(0, 23), "tieLeft 17 tieRight <un");
}

TEST_F(MusicObjectBaseTest, ThePropertyListStartsWithTheEighteenCommonEntries) {
  m_object->SetGraceType(1);
  m_object->SetPlayTickOffset(-12);
  PropertyMap properties = m_object->GetProperties();
  // The value entry is not one of the eighteen and is taken out first. The maps are then compared
  // as a whole, so an entry too many fails just like a missing one.
  EXPECT_EQ(properties.erase("value"), 1u);
  const PropertyMap expected{
      {"id", std::to_string(m_object->GetId())},
      {"accidental", "None"},
      {"isVisible", "1"},
      {"isPrintable", "1"},
      {"isEditable", "1"},
      {"tick", "960"},
      {"playTickOffset", "-12"},
      {"playDurationTickOffset", "0"},
      {"graceType", "GraceNote"},
      {"xAdjust", "0"},
      {"pitch", "35"},
      {"objectType", "Note"},
      {"isObjectChanged", "0"},
      {"track", "Piano"},
      {"stave", "Upper"},
      {"tripletFlag", "0"},
      {"isTailHidden", "0"},
      {"links", MusicObjectBase::LinksToString(Links{})},
  };
  EXPECT_EQ(properties, expected);
  EXPECT_EQ(m_object->GetPlayTick(), 948);
}

TEST_F(MusicObjectBaseTest, AnObjectWhoseTrackAndStaveHaveGoneIsNeverDereferenced) {
  auto track = Track::Create(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, "Gone", 0, 0, "",
                             Track::kDefaultColour, 0, 64, TrackFlags{}, 0);
  auto stave = std::make_shared<Stave>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 10, 10, "Gone",
                                       true, true, 1, 0, true, true, false, false);
  TestScoreObject::Placement placement;
  placement.track = track;
  placement.stave = stave;
  const auto object = m_env.MakeObject(placement);
  m_env.song->AddToList(object);
  placement = {};
  track.reset();
  stave.reset();
  EXPECT_EQ(object->GetStave(), nullptr);
  EXPECT_EQ(object->GetTrack(), nullptr);
  const PropertyMap properties = object->GetProperties();
  EXPECT_EQ(properties.at("track"), "<unknown>");
  EXPECT_EQ(properties.at("stave"), "<unknown>");
  m_env.song->StartNewOperation("Edit", 1);
  object->SetValue(9);  // a track that has gone allows the change
  EXPECT_EQ(object->GetValue(), 9);
  // A null stave counts both objects in the song. With m_stave only the fixture's object matches,
  // as the other one's stave no longer exists.
  EXPECT_EQ(m_env.song->CountObjects(std::shared_ptr<IStave>()), 2u);
  EXPECT_EQ(m_env.song->CountObjects(std::shared_ptr<IStave>(m_stave)), 1u);
}

// The object must be out of the list while its tick changes, or its entry would stay under the old
// key and lookups by the new one would miss it. Here it goes from 960, before the object at 1440,
// to 2880, behind it.
TEST_F(MusicObjectBaseTest, ChangingTheTickRefilesTheObjectWithRemoveChangeAndAddInThisOrder) {
  const auto later = m_env.AddObject(1440);
  m_env.song->StartNewOperation("Move", 1);
  const auto records = UndoLists().GetUndoCount();
  m_recorder.Clear();
  m_object->SetTick(2880);
  const std::vector<Action> expected{
      {ActionType::Remove, m_object.get()}, {ActionType::Change, m_object.get()}, {ActionType::Add, m_object.get()}};
  EXPECT_EQ(m_recorder.Actions(), expected);
  const ObjectList& notes = m_env.song->GetNoteList();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes.begin()->second, later);
  EXPECT_EQ(std::prev(notes.end())->first, m_object->hashValue());
  EXPECT_TRUE(m_env.undoManager.IsUndoEnabled());
  // Undo is enabled by a counter, and IsUndoEnabled alone can't tell 1 from 2. One disable can:
  // had the setter enabled once too often, undo would still be on here.
  m_env.undoManager.EnableUndo(false);
  EXPECT_FALSE(m_env.undoManager.IsUndoEnabled()) << "the enable counter is back at 1";
  m_env.undoManager.EnableUndo(true);
  EXPECT_EQ(UndoLists().GetUndoCount(), records + 1) << "only the change is recorded, not the re-filing";
}

TEST_F(MusicObjectBaseTest, ChangingThePitchRefilesTheObjectToo) {
  const auto lower = m_env.AddObject(960, 30);
  // Both objects are at tick 960, so the pitch decides their order. With 35 this one comes after
  // the 30; with 20 it must come first, under its new key.
  m_object->SetPitch(20);
  const ObjectList& notes = m_env.song->GetNoteList();
  EXPECT_EQ(notes.begin()->second, m_object);
  EXPECT_EQ(notes.begin()->first, m_object->hashValue());
  EXPECT_EQ(std::prev(notes.end())->second, lower);
}

TEST_F(MusicObjectBaseTest, UndoingATickChangeFilesTheObjectUnderItsOldKeyAgain) {
  test::LogCapture capture;
  const auto middle = m_env.AddObject(1440);
  m_env.song->StartNewOperation("Move", 1);
  m_object->SetTick(2880);
  // Undo writes the old tick back into the object and so has to re-file it as a setter does: from
  // behind the object at 1440 to before it, and behind it again on redo.
  m_env.song->Undo();
  EXPECT_EQ(m_object->GetTick(), 960);
  const ObjectList& notes = m_env.song->GetNoteList();
  EXPECT_EQ(notes.begin()->second, m_object);
  EXPECT_EQ(notes.begin()->first, m_object->hashValue());
  m_env.song->Redo();
  EXPECT_EQ(std::prev(notes.end())->second, m_object);
  EXPECT_EQ(std::prev(notes.end())->first, m_object->hashValue());
  // The key in the list and the object's hashValue must agree for a lookup by key. The log would
  // show it if the object had been found only by identity.
  EXPECT_EQ(m_env.song->DetachFromList(m_object, ShouldDelete::Delete), 1);
  EXPECT_TRUE(capture.Find("found only by identity").empty());
}

// A tool's copy before the song takes it: without an id, in no list.
TEST_F(MusicObjectBaseTest, AnObjectInNoListIsChangedWithoutBeingFiled) {
  const auto loose = m_env.MakeObject(0);
  ASSERT_EQ(loose->GetId(), 0u);
  const std::size_t filed = m_env.song->GetNoteList().size();
  m_recorder.Clear();
  // The object is in no list, so there is nothing to take out or put back: the two setters publish
  // two Change actions, with no Remove and no Add.
  loose->SetTick(480);
  loose->SetPitch(12);
  EXPECT_EQ(loose->GetTick(), 480);
  EXPECT_EQ(loose->GetPitch(), 12);
  EXPECT_FALSE(m_env.song->IsInList(loose));
  EXPECT_EQ(m_env.song->GetNoteList().size(), filed);
  ASSERT_EQ(m_recorder.Actions().size(), 2u);
  EXPECT_EQ(m_recorder.Actions()[0].type, ActionType::Change);
  EXPECT_EQ(m_recorder.Actions()[1].type, ActionType::Change);
  // Once taken, it is filed under its key.
  m_env.song->AddToList(loose);
  EXPECT_NE(loose->GetId(), 0u);
  loose->SetPitch(13);
  EXPECT_TRUE(m_env.song->IsInList(loose));
  EXPECT_EQ(m_env.song->GetNoteList().find(loose->hashValue())->second, loose);
}

TEST_F(MusicObjectBaseTest, ASetterLeftByAnExceptionStillPutsTheObjectBack) {
  // The exception leaves SetTick between the Remove and the Add. The object has to be put back all
  // the same, under the key that fits it at that moment, and undo has to be enabled again. The
  // subscriber throws for Change only, so it does not stop an Add that follows.
  const auto connection = m_env.notifier.SubscribeAction([](ActionType type, const IPersistable*) {
    if (type == ActionType::Change) {
      throw std::runtime_error("subscriber failed");
    }
  });
  EXPECT_THROW(m_object->SetTick(3840), std::runtime_error);
  connection.disconnect();
  EXPECT_TRUE(m_env.song->IsInList(m_object));
  EXPECT_EQ(m_env.song->GetNoteList().begin()->first, m_object->hashValue());
  EXPECT_TRUE(m_env.undoManager.IsUndoEnabled());
}

TEST_F(MusicObjectBaseTest, AnObjectWhoseSongHasGoneChangesNothingAndLogs) {
  test::LogCapture capture;
  TestScoreObject::Placement placement;
  placement.tick = 100;
  placement.pitch = 7;
  // The weak pointer is empty from the start, so locking the song fails just as it does once a
  // song has been destroyed. The tick stays at 100 and the pitch at 7, which shows that the
  // setters give up before they write.
  TestScoreObject orphan(std::weak_ptr<ISong>(), &m_env.notifier, &m_env.undoManager, placement);
  orphan.SetTick(200);
  EXPECT_EQ(orphan.GetTick(), 100);
  EXPECT_TRUE(capture.Contains(spdlog::level::err, "unable to lock song."));
  orphan.SetPitch(8);
  EXPECT_EQ(orphan.GetPitch(), 7);
  EXPECT_TRUE(capture.Contains(spdlog::level::err, "attempting to lock song"));
  capture.Clear();
  orphan.SetStaveFromName("Upper");
  orphan.SetTrackFromName("Piano");
  EXPECT_EQ(capture.Find(spdlog::level::err, "attempting to lock song").size(), 2u);
}

// A score class that keeps the base's BuildUndoObject.
class BareObject final : public std::enable_shared_from_this<BareObject>, public MusicObjectBase {
 public:
  using MusicObjectBase::MusicObjectBase;
  int GetClassId() const override { return 1; }
  std::string GetTypeName() const override { return "Bare"; }
  std::string GetDisplayName() const override { return "Bare"; }
  // The cast to 32 bits comes first, so a negative tick does not fill the upper half: -1 gives
  // 4294967295.
  std::uint64_t hashValue() const override { return static_cast<std::uint32_t>(GetTick()); }
  void NotifyRemoved() const override {}
  PropertyMap GetProperties() const override { return GetBaseProperties(); }
  std::shared_ptr<IUndoable> Clone() const override { return std::make_shared<BareObject>(*this); }
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override { RestoreFromCopy(copy); }
  // The cast is to a reference, so an object of another kind ends in std::bad_cast before anything
  // is copied.
  IPersistable& CopyFrom(const IPersistable& other) override {
    MusicObjectBase::CopyFrom(dynamic_cast<const MusicObjectBase&>(other));
    return *this;
  }
  int GetCategory() const override { return 0; }
  std::vector<int> GetEditFields() const override { return {}; }
  geom::Rect<int> GetExtents() const override { return {}; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::Note; }
  // Needs a shared_ptr that owns the object, which is why the test below uses make_shared; without
  // an owner shared_from_this throws std::bad_weak_ptr.
  std::shared_ptr<MusicObjectBase> GetSharedThis() override { return shared_from_this(); }
};

TEST_F(MusicObjectBaseTest, AClassWithoutItsOwnUndoCopyWarnsAndChangesAnyway) {
  test::LogCapture capture;
  auto bare = std::make_shared<BareObject>();
  bare->SetGraceType(1);
  EXPECT_EQ(bare->GetGraceType(), 1);
  EXPECT_TRUE(
      capture.Contains(spdlog::level::warn, "warning: Undefined BuildUndoObject called for object type m_objectType."));
  EXPECT_EQ(bare->GetAccidental(), ObjectAttributes{});
  EXPECT_EQ(bare->GetLastOpCount(), 0);
}

// Identity rests on the id. The clone takes the id along and counts as the same object; the twin
// has the same tick and pitch, but its id is one higher, so it does not.
TEST_F(MusicObjectBaseTest, ACloneIsTheSameObjectAndAnotherIdIsNot) {
  const auto clone = std::dynamic_pointer_cast<TestScoreObject>(m_object->Clone());
  ASSERT_TRUE(clone);
  EXPECT_TRUE(m_object->IsSameObject(*clone));
  EXPECT_EQ(clone->GetProperties(), m_object->GetProperties());
  const auto twin = m_env.MakeObject(960, 35);
  twin->SetId(m_object->GetId() + 1);
  EXPECT_FALSE(m_object->IsSameObject(*twin));
  EXPECT_THROW(m_object->CopyFrom(static_cast<const IPersistable&>(*m_stave)), std::bad_cast);
}

// The second argument picks the tie that moves along, 1 the right one and 0 the left one. With two
// steps and direction 1 the object goes from 35 to 37 and the right tie from 10 to 12. The left
// tie has had its 12 from the start and is only published as changed.
TEST_F(MusicObjectBaseTest, ShiftingThePitchCarriesTheTieAheadAndAnnouncesTheTieBehind) {
  const auto ahead = m_env.AddObject(0, 10);
  const auto behind = m_env.AddObject(0, 12);
  m_object->SetTieRight(ahead);
  m_object->SetTieLeft(behind);
  m_recorder.Clear();
  m_object->ShiftPitch(2, 1);
  EXPECT_EQ(m_object->GetPitch(), 37);
  EXPECT_EQ(ahead->GetPitch(), 12);
  EXPECT_EQ(behind->GetPitch(), 12);
  EXPECT_EQ(ChangesOf(behind.get()).size(), 1u);

  const auto lower = m_env.AddStave("Lower");
  m_object->ShiftStave(lower, 0);  // direction 0: the left tie travels
  EXPECT_EQ(m_object->GetStave(), lower);
  EXPECT_EQ(behind->GetStave(), lower);
  EXPECT_EQ(ahead->GetStave(), nullptr);
}

TEST_F(MusicObjectBaseTest, SetPitchAndAccidentalPublishesOnlyThePitchChange) {
  m_recorder.Clear();
  m_object->SetPitchAndAccidental(40, Accidental::Sharp);
  EXPECT_EQ(m_object->GetPitch(), 40);
  EXPECT_EQ(m_object->GetAccidental().accidental, Accidental::Sharp);
  EXPECT_EQ(ChangesOf(m_object.get()).size(), 1u);
}

TEST_F(MusicObjectBaseTest, StavesAndTracksAreFoundByNameIgnoringCase) {
  const auto lower = m_env.AddStave("Lower");
  const auto bass = m_env.AddTrack("Bass");
  m_object->SetStaveFromName("LOWER");
  m_object->SetTrackFromName("bass");
  EXPECT_EQ(m_object->GetStave(), lower);
  EXPECT_EQ(m_object->GetTrack(), bass);
  // An empty or unknown name is no way to clear the link: the object stays on the stave and the
  // track found above.
  m_object->SetStaveFromName("");
  m_object->SetStaveFromName("Nowhere");
  m_object->SetTrackFromName("Nobody");
  EXPECT_EQ(m_object->GetStave(), lower);
  EXPECT_EQ(m_object->GetTrack(), bass);
}

TEST_F(MusicObjectBaseTest, SettingHiddenTwiceActsOnce) {
  m_recorder.Clear();
  m_object->SetHidden(true);
  m_object->SetHidden(true);
  EXPECT_TRUE(m_object->IsHidden());
  m_object->SetHidden(false);
  m_object->SetHidden(false);
  EXPECT_EQ(ChangesOf(m_object.get()).size(), 2u);
}

}  // namespace
}  // namespace qv
