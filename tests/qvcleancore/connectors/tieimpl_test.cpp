/*
 * Tests ties, slurs and triplet brackets against a real song, with the notes at their ends, an
 * undo manager and a recorder of notifications. The fixture creates a connector, files it in the
 * song and then links both notes to it, since creation alone does not set those links. Most tests
 * start a new operation, clear the recorder, call one setter and compare undo records and notices
 * with those before. Others cover clamping, ends that have expired, selection, restoring from a
 * copy, and removal followed by undo.
 */
#include "qvcleancore/connectors/tieimpl.h"

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <typeinfo>
#include <vector>

#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/select_criteria.h"
#include "tests/qvcleancore/connectors/connector_fixture.h"
#include "tests/support/log_capture.h"

namespace qv {
namespace {

using test::TestTieable;

// Protected inheritance still lets the tests use the fixture's members, because TEST_F makes each
// test a subclass of this class.
class ConnectorTest : public ::testing::Test, protected test::ConnectorFixture {
 protected:
  // With the default length of 480 the first note ends at tick 960, exactly where the second
  // begins.
  ConnectorTest() {
    m_from = AddNote(480, 30);
    m_to = AddNote(960, 30);
  }

  // A tie as the tie operations make it, wired to its ends and filed.
  std::shared_ptr<Tie> AddTie(const std::shared_ptr<TestTieable>& from, const std::shared_ptr<TestTieable>& to) {
    // The trailing numbers are the orientation, the start gap, the end gap and the middle offset,
    // which the first test reads back.
    auto tie = Tie::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, from, to, 1,
                           2, 2, 4);
    m_env.song->AddToList(tie);
    from->SetTieRight(tie);
    to->SetTieLeft(tie);
    return tie;
  }
  std::shared_ptr<Slur> AddSlur(const std::shared_ptr<TestTieable>& from, const std::shared_ptr<TestTieable>& to) {
    auto slur = Slur::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, from, to, 1,
                             15, 15, 20);
    m_env.song->AddToList(slur);
    from->SetSlurRight(slur);
    to->SetSlurLeft(slur);
    return slur;
  }
  std::shared_ptr<Triplet> AddTriplet(const std::shared_ptr<TestTieable>& from,
                                      const std::shared_ptr<TestTieable>& to) {
    // The last argument is the number the bracket shows.
    auto bracket = Triplet::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, from,
                                   to, ObjectAttributes{}, 1, 2, 2, 4, 3);
    m_env.song->AddToList(bracket);
    from->SetTripletRight(bracket);
    to->SetTripletLeft(bracket);
    return bracket;
  }

  std::shared_ptr<TestTieable> m_from;
  std::shared_ptr<TestTieable> m_to;
};

TEST_F(ConnectorTest, ANewTieExportsItsShapeAndEndsAndHasNoPosition) {
  const auto tie = AddTie(m_from, m_to);
  const PropertyMap properties = tie->GetProperties();
  EXPECT_EQ(properties.at("startGap"), "2");
  EXPECT_EQ(properties.at("endGap"), "2");
  EXPECT_EQ(properties.at("midOffset"), "4");
  EXPECT_EQ(properties.at("startHorizOffset"), "0");
  EXPECT_EQ(properties.at("endHorizOffset"), "0");
  EXPECT_EQ(properties.at("tieFrom"), std::to_string(m_from->GetId()));
  EXPECT_EQ(properties.at("tieTo"), std::to_string(m_to->GetId()));
  EXPECT_EQ(properties.at("objectType"), "Tie");
  // The orientation is not exported, although the getter below answers 1.
  EXPECT_EQ(properties.count("orientation"), 0u);
  // Pins the whole set of keys, so adding or dropping an exported property fails here.
  EXPECT_EQ(properties.size(), 25u);
  EXPECT_EQ(tie->hashValue(), 99u);
  EXPECT_EQ(tie->GetTick(), -1);
  EXPECT_EQ(tie->GetPitch(), -1);
  EXPECT_EQ(tie->GetListType(), ListType::ExtrasList);
  EXPECT_EQ(tie->GetOrientation(), 1);

  // Each interface is asked through its own reference, to show that all three reach the same
  // override.
  const IPersistable& persistable = *tie;
  const ISelectable& selectable = *tie;
  const IUndoable& undoable = *tie;
  EXPECT_EQ(persistable.GetClassId(), 338);
  EXPECT_EQ(selectable.GetClassId(), 338);
  EXPECT_EQ(undoable.GetClassId(), 338);
  EXPECT_EQ(tie->GetTypeName(), "Tie");
  EXPECT_EQ(tie->GetDisplayName(), "Tie");
}

TEST_F(ConnectorTest, AConnectorCarriesNoLinksAndIsNoEnd) {
  const auto tie = AddTie(m_from, m_to);
  const auto other = AddTie(m_to, AddNote(1440, 30));
  // A connector accepts these calls but stores nothing, so both getters stay empty and the
  // exported links equal those of a default Links.
  tie->SetTieRight(other);
  tie->SetBeam(other);
  EXPECT_FALSE(tie->GetTieRight());
  EXPECT_FALSE(tie->GetBeam());
  EXPECT_EQ(tie->GetProperties().at("links"), MusicObjectBase::LinksToString(Links{}));
  EXPECT_FALSE(tie->CanTie() || tie->CanBeam() || tie->IsTieable() || tie->IsNote() || tie->OccupiesSpace());
  EXPECT_FALSE(tie->IsGroupSelection());
  EXPECT_EQ(tie->GetDisplayObjectType(), DisplayObjectType::Tie);
  EXPECT_EQ(tie->GetExtents(), (geom::Rect<int>{}));
  EXPECT_EQ(tie->GetEditFields(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));
}

TEST_F(ConnectorTest, ShapeSettersClampWithTheLimitsOfTheSettings) {
  // The tie starts with a middle offset of 4, below the 5 that the setter enforces: the limits
  // apply when a value is set, not at creation.
  const auto tie = AddTie(m_from, m_to);
  struct Case {
    void (TieImpl::*set)(int);
    int (TieImpl::*get)() const;
    int value;
    int stored;
  };
  // Each row gives a setter, its getter, the value passed and the value expected back. With the
  // default settings gaps stay within 0 to 200, the middle offset within 5 to 100 and the
  // horizontal offsets within -200 to 200.
  const Case cases[] = {
      {&TieImpl::SetStartGap, &TieImpl::GetStartGap, 250, 200},
      {&TieImpl::SetEndGap, &TieImpl::GetEndGap, -3, 0},
      {&TieImpl::SetEndGap, &TieImpl::GetEndGap, 150, 150},
      {&TieImpl::SetMidOffset, &TieImpl::GetMidOffset, 1, 5},
      {&TieImpl::SetMidOffset, &TieImpl::GetMidOffset, 500, 100},
      {&TieImpl::SetMidOffset, &TieImpl::GetMidOffset, 60, 60},
      {&TieImpl::SetEndHorizOffset, &TieImpl::GetEndHorizOffset, -300, -200},
      {&TieImpl::SetStartHorizOffset, &TieImpl::GetStartHorizOffset, 201, 200},
      {&TieImpl::SetStartHorizOffset, &TieImpl::GetStartHorizOffset, -40, -40},
  };
  for (const Case& c : cases) {
    ((*tie).*c.set)(c.value);
    EXPECT_EQ(((*tie).*c.get)(), c.stored) << c.value;
  }
}

TEST_F(ConnectorTest, TheCurveLimitsAreReadFromTheSettingsAtEachCall) {
  const auto tie = AddTie(m_from, m_to);
  // The limits are crossed on purpose, minimum 50 and maximum 10, so that the result reveals the
  // order of the two tests.
  m_context.config->SetInt("Display.minCurvature", 50);
  m_context.config->SetInt("Display.maxCurvature", 10);
  tie->SetMidOffset(30);
  EXPECT_EQ(tie->GetMidOffset(), 10) << "the upper limit is tested first";
  // 5 is not above the maximum of 10, so the lower limit is tested next and raises it to 50.
  tie->SetMidOffset(5);
  EXPECT_EQ(tie->GetMidOffset(), 50);
  m_context.config->SetInt("Display.maxCurvature", 300);
  // Passes unchanged only because the new maximum of 300 is read now; the default of 100 would
  // have cut it.
  tie->SetMidOffset(250);
  EXPECT_EQ(tie->GetMidOffset(), 250);
  m_context.config->SetInt("Display.maxCurveOffset", 30);
  // The setting also bounds negative offsets: -31 is held at -30.
  tie->SetEndHorizOffset(-31);
  EXPECT_EQ(tie->GetEndHorizOffset(), -30);
}

TEST_F(ConnectorTest, AValueThatClampsToTheStoredOneStillCountsAsAChange) {
  const auto tie = AddTie(m_from, m_to);
  m_env.song->StartNewOperation("Gap", 1);
  tie->SetStartGap(200);
  // An object is copied for undo once per operation, so without a new operation the next change
  // would add no record to count.
  m_env.song->StartNewOperation("Gap again", 1);
  const auto before = UndoRecords();
  m_recorder.Clear();
  // The argument is compared with the stored value before it is clamped, so this takes an undo
  // copy and sends a notice though 200 stays 200.
  tie->SetStartGap(250);
  EXPECT_EQ(tie->GetStartGap(), 200);
  EXPECT_EQ(UndoRecords(), before + 1) << "250 differs from the stored 200";
  EXPECT_EQ(ChangesOf(tie.get()), 1u);

  m_recorder.Clear();
  // Equal to the stored value before clamping, so the setter does nothing.
  tie->SetStartGap(200);
  EXPECT_EQ(ChangesOf(tie.get()), 0u);
}

TEST_F(ConnectorTest, ASetterOnALockedTrackChangesNothing) {
  const auto tie = AddTie(m_from, m_to);
  // A fresh operation makes sure that a change slipping through would add an undo record and be
  // noticed.
  m_env.song->StartNewOperation("Locked", 1);
  // Locked before the counts are taken, so that nothing the lock itself sends is counted against
  // the setters.
  m_track->SetEditable(false);
  const auto before = UndoRecords();
  m_recorder.Clear();
  tie->SetStartGap(20);
  tie->SetOrientation(0);
  tie->SetTieFrom(nullptr);
  EXPECT_EQ(tie->GetStartGap(), 2);
  EXPECT_EQ(tie->GetOrientation(), 1);
  EXPECT_EQ(tie->GetTieFrom(), m_from);
  EXPECT_EQ(UndoRecords(), before);
  EXPECT_EQ(m_recorder.Count(), 0u);
}

TEST_F(ConnectorTest, SettingAnEndToItselfIsANoOpButClearingAGoneEndIsAChange) {
  auto gone = AddNote(1440, 30);
  const auto tie = AddTie(m_from, gone);
  m_env.song->StartNewOperation("Ends", 1);
  m_recorder.Clear();
  tie->SetTieFrom(m_from);
  EXPECT_EQ(m_recorder.Count(), 0u);

  // The tie refers to its end weakly, so the end expires here and is exported as id 0.
  Destroy(gone);
  EXPECT_EQ(tie->GetProperties().at("tieTo"), "0");
  const auto before = UndoRecords();
  m_recorder.Clear();
  // The end already reads as null, yet clearing it must count as a change. Comparing only the
  // locked pointers would find null on both sides and skip the undo copy and the notice.
  tie->SetTieTo(nullptr);
  EXPECT_EQ(UndoRecords(), before + 1);
  EXPECT_EQ(ChangesOf(tie.get()), 1u);
  // With one end missing there is nothing to compare, and both questions answer false.
  EXPECT_FALSE(tie->EndsShareStave());
  EXPECT_FALSE(tie->EndsShareTrack());
}

TEST_F(ConnectorTest, ReorderEndsExchangesOnlyEndsInTheWrongOrder) {
  const auto tie = AddTie(m_to, m_from);  // from tick 960 to tick 480
  m_recorder.Clear();
  // The ends are exchanged directly, without a notice, so a caller that needs one must send it.
  tie->ReorderEnds();
  EXPECT_EQ(tie->GetTieFrom(), m_from);
  EXPECT_EQ(tie->GetTieTo(), m_to);
  EXPECT_EQ(m_recorder.Count(), 0u);
  tie->ReorderEnds();
  EXPECT_EQ(tie->GetTieFrom(), m_from) << "already in order";

  const auto chord = AddNote(480, 34);
  // Both ends lie at tick 480. Only a start later than the end is exchanged, so a chord's ends
  // keep the order they were given.
  const auto same = AddTie(chord, m_from);
  same->ReorderEnds();
  EXPECT_EQ(same->GetTieFrom(), chord) << "equal ticks stay";
}

TEST_F(ConnectorTest, EndsShareStaveAndTrackByIdentity) {
  const auto tie = AddTie(m_from, m_to);
  EXPECT_TRUE(tie->EndsShareStave());
  EXPECT_TRUE(tie->EndsShareTrack());
  TestTieable::Shape shape;
  shape.tick = 1440;
  // A different stave and track object is enough for a false answer, as the objects themselves are
  // compared.
  shape.stave = m_env.AddStave("Lower");
  shape.track = m_env.AddTrack("Bass");
  const auto across = AddTie(m_to, AddNote(shape));
  EXPECT_FALSE(across->EndsShareStave());
  EXPECT_FALSE(across->EndsShareTrack());
}

TEST_F(ConnectorTest, SelectSpecialSelectsAConnectorWithEitherEndSelected) {
  const auto tie = AddTie(m_from, m_to);
  ISelectList& selection = *m_env.song->GetSelectList();
  // With neither end selected and default criteria the tie is not added.
  tie->SelectSpecial(SelectCriteria{});
  EXPECT_EQ(selection.size(), 0u);

  selection.AddObject(m_to);
  tie->SelectSpecial(SelectCriteria{});
  EXPECT_TRUE(selection.Contains(static_cast<const ISelectable*>(tie.get())));

  selection.DeselectAll();
  // Now the tie is selected but neither of its ends is; the call must leave it so.
  selection.AddObject(tie);
  tie->SelectSpecial(SelectCriteria{});
  EXPECT_EQ(selection.size(), 1u) << "never removed here";
}

TEST_F(ConnectorTest, SelectSpecialLogsWhenTheSongHasGone) {
  // Built without AddTie, which would file it in the fixture's song. A null song pointer gives a
  // weak reference that cannot be locked, as if the song had been destroyed.
  auto tie = Tie::Create(&m_context, std::shared_ptr<ISong>(), &m_env.notifier, &m_env.undoManager, m_track, m_stave,
                         m_from, m_to, 1, 2, 2, 4);
  test::LogCapture log;
  tie->SelectSpecial(SelectCriteria{});
  tie->SetStartGap(9);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempting to lock song"));
  EXPECT_EQ(tie->GetStartGap(), 9) << "the change goes ahead without its undo copy";
  // Restoring reports the missing song with a message of its own.
  tie->RestoreUndoData(tie->Clone());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unable to lock song."));
}

TEST_F(ConnectorTest, TwoChangesInOneOperationTakeOneUndoCopy) {
  const auto tie = AddTie(m_from, m_to);
  m_env.song->StartNewOperation("Shape", 1);
  const auto before = UndoRecords();
  // Takes the undo copy while both gaps are still 2; the end gap set next finds the tie already
  // copied in this operation.
  tie->SetStartGap(10);
  tie->SetEndGap(12);
  EXPECT_EQ(UndoRecords(), before + 1);
  m_env.song->StartNewOperation("Shape again", 1);
  const auto second = UndoRecords();
  tie->SetMidOffset(40);
  EXPECT_EQ(UndoRecords(), second + 1);

  // Goes back to the copy taken when the second operation changed the tie, so the start gap of 10
  // from the first operation survives.
  m_env.song->Undo();
  EXPECT_EQ(tie->GetMidOffset(), 4);
  EXPECT_EQ(tie->GetStartGap(), 10);
  // One copy covers the first operation, so both gaps return together.
  m_env.song->Undo();
  EXPECT_EQ(tie->GetStartGap(), 2);
  EXPECT_EQ(tie->GetEndGap(), 2);
}

TEST_F(ConnectorTest, RestoringFromACopyOnAnotherTrackRefilesTheConnector) {
  const auto tie = AddTie(m_from, m_to);
  // Taken while the tie is still on the original track, so restoring from it has to move the tie
  // back.
  const std::shared_ptr<IUndoable> copy = tie->Clone();
  tie->SetTrack(m_env.AddTrack("Bass"));
  tie->SetStartGap(30);
  m_recorder.Clear();
  tie->RestoreUndoData(copy);
  EXPECT_EQ(tie->GetTrack(), m_track);
  EXPECT_EQ(tie->GetStartGap(), 2);
  const auto actions = m_recorder.Actions();
  ASSERT_GE(actions.size(), 3u);
  // A track change takes the connector off the list first, copies the values and files it again
  // last, so listeners hear Remove before any change and Add after all of them.
  EXPECT_EQ(actions.front(), (test::RecordingSubscriber::Action{ActionType::Remove, tie.get()}));
  EXPECT_EQ(actions.back(), (test::RecordingSubscriber::Action{ActionType::Add, tie.get()}));
  EXPECT_TRUE(m_env.song->IsInList(tie));
  // One below the current operation, so the connector does not pass for already copied in it and a
  // later change can take a new undo copy.
  EXPECT_EQ(tie->GetLastOpCount(), m_env.undoManager.GetOperationNumber() - 1);

  m_recorder.Clear();
  // A copy on the same track needs no refiling, so only Change notices may be heard.
  tie->RestoreUndoData(tie->Clone());
  for (const auto& action : m_recorder.Actions()) {
    EXPECT_EQ(action.type, ActionType::Change) << "the same track does not touch the list";
  }
}

TEST_F(ConnectorTest, RestoringFromAnotherClassOnlyResetsTheCopyNumber) {
  const auto tie = AddTie(m_from, m_to);
  const auto slur = AddSlur(m_from, m_to);
  const auto bracket = AddTriplet(m_from, m_to);
  m_env.song->StartNewOperation("Restore", 1);
  // A copy of another class is ignored without an exception, though the operation number is still
  // reset.
  bracket->RestoreUndoData(tie->Clone());
  EXPECT_EQ(bracket->GetStartGap(), 2);
  EXPECT_EQ(bracket->GetLastOpCount(), m_env.undoManager.GetOperationNumber() - 1);
  // CopyFrom is stricter than restoring and throws. The cast selects the overload that takes any
  // IPersistable.
  EXPECT_THROW(bracket->CopyFrom(static_cast<const IPersistable&>(*slur)), std::bad_cast);
  EXPECT_THROW(tie->CopyFrom(static_cast<const IPersistable&>(*m_from)), std::bad_cast);
}

TEST_F(ConnectorTest, DisconnectingATieOrSlurUnlinksOnlyItsOwnMembers) {
  const auto tie = AddTie(m_from, m_to);
  const auto slur = AddSlur(m_from, m_to);
  // Clears the slur links on the two notes but leaves the tie between the same notes and the
  // slur's own ends alone.
  slur->Disconnect();
  EXPECT_FALSE(m_from->GetSlurRight());
  EXPECT_FALSE(m_to->GetSlurLeft());
  EXPECT_EQ(m_from->GetTieRight(), tie);
  EXPECT_EQ(slur->GetTieFrom(), m_from) << "the slur keeps its own ends";

  auto end = AddNote(1440, 30);
  const auto second = AddTie(m_to, end);
  Destroy(end);
  // The far end has expired, yet the remaining note must still be unlinked, and its link to the
  // other tie must stay.
  second->Disconnect();
  EXPECT_FALSE(m_to->GetTieRight());
  EXPECT_EQ(m_to->GetTieLeft(), tie);
}

TEST_F(ConnectorTest, ASlursLinksAndPropertiesMirrorATies) {
  const auto slur = AddSlur(m_from, m_to);
  const std::string idText = std::to_string(slur->GetId());
  // The links text names each link followed by the connector's id; the leading space makes the
  // match start at a whole word.
  EXPECT_NE(m_from->GetProperties().at("links").find(" slurRight " + idText), std::string::npos);
  EXPECT_NE(m_to->GetProperties().at("links").find(" slurLeft " + idText), std::string::npos);
  // Must be checked before a tie is added below, since both tie links still read as unknown.
  EXPECT_NE(m_from->GetProperties().at("links").find("tieLeft <unknown> tieRight <unknown>"), std::string::npos);
  EXPECT_EQ(slur->GetClassId(), 325);
  EXPECT_EQ(slur->GetTypeName(), "Slur");
  EXPECT_EQ(slur->GetDisplayName(), "Slur");
  EXPECT_EQ(slur->GetDisplayObjectType(), DisplayObjectType::Tie);
  EXPECT_EQ(slur->GetDisplayType(), DisplayObjectType::Tie);
  EXPECT_EQ(slur->GetProperties().at("objectType"), "Slur");

  const auto tie = AddTie(m_from, m_to);
  PropertyMap slurKeys = slur->GetProperties();
  PropertyMap tieKeys = tie->GetProperties();
  // Must stop the test on failure: the loop checks only the slur map for its end, so unequal sizes
  // would run past the tie map.
  ASSERT_EQ(slurKeys.size(), tieKeys.size());
  for (auto s = slurKeys.begin(), t = tieKeys.begin(); s != slurKeys.end(); ++s, ++t) {
    EXPECT_EQ(s->first, t->first);
  }
}

TEST_F(ConnectorTest, ABracketShowsItsNumberAndAnswersItsOwnDisplayKinds) {
  const auto bracket = AddTriplet(m_from, m_to);
  EXPECT_EQ(bracket->GetProperties().at("numberToShow"), "3");
  // One more than the 25 properties of a tie.
  EXPECT_EQ(bracket->GetProperties().size(), 26u);
  // The span has no value until SetSpan gives it one.
  EXPECT_FALSE(bracket->GetSpan().has_value());
  EXPECT_TRUE(bracket->IsGroupSelection());
  EXPECT_EQ(bracket->GetClassId(), 343);
  EXPECT_EQ(bracket->GetTypeName(), "Triplet");
  EXPECT_EQ(bracket->GetDisplayType(), DisplayObjectType::Triplet);
  EXPECT_EQ(bracket->GetLeftDisplayType(), DisplayObjectType::TripletLeft);
  EXPECT_EQ(bracket->GetRightDisplayType(), DisplayObjectType::TripletRight);
  EXPECT_EQ(bracket->GetExtraDisplayType(), DisplayObjectType::TripletExtra);
  // This query groups the bracket with ties, while GetDisplayType above tells it apart as a
  // triplet.
  EXPECT_EQ(bracket->GetDisplayObjectType(), DisplayObjectType::Tie);
  const auto tie = AddTie(m_from, m_to);
  EXPECT_EQ(tie->GetLeftDisplayType(), DisplayObjectType::TieLeft);
  EXPECT_EQ(tie->GetRightDisplayType(), DisplayObjectType::TieRight);
  EXPECT_EQ(tie->GetExtraDisplayType(), DisplayObjectType::TieExtra);
  EXPECT_EQ(m_from->GetTripletFlag(), 1) << "the bracket link sets the flag";
}

TEST_F(ConnectorTest, SettingTheNumberToShowFollowsTheSetterRule) {
  const auto bracket = AddTriplet(m_from, m_to);
  m_env.song->StartNewOperation("Number", 1);
  const auto before = UndoRecords();
  m_recorder.Clear();
  // Equal to the stored number, so there is neither an undo copy nor a notice.
  bracket->SetNumberToShow(3);
  EXPECT_EQ(UndoRecords(), before);
  EXPECT_EQ(m_recorder.Count(), 0u);
  // The number has no lower limit: -2 is stored as given.
  bracket->SetNumberToShow(-2);
  EXPECT_EQ(bracket->GetProperties().at("numberToShow"), "-2");
  EXPECT_EQ(UndoRecords(), before + 1);
  m_track->SetEditable(false);
  // Refused because the track is locked, so -2 stays.
  bracket->SetNumberToShow(5);
  EXPECT_EQ(bracket->GetNumberToShow(), -2);
}

TEST_F(ConnectorTest, UndoRestoresABracketsNumberButNeverItsSpan) {
  const auto bracket = AddTriplet(m_from, m_to);
  bracket->SetSpan(2);
  // Clone answers with the undo interface, so the span can only be read after casting back. The
  // clone does carry the span, unlike a restore.
  const auto clone = std::dynamic_pointer_cast<const Triplet>(std::shared_ptr<const IUndoable>(bracket->Clone()));
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->GetSpan(), std::optional<int>(2));

  m_env.song->StartNewOperation("Number", 1);
  // The undo copy is taken here, while the span is still 2. The span then becomes 4, so reading 4
  // after the undo shows that restoring left it alone.
  bracket->SetNumberToShow(5);
  bracket->SetSpan(4);
  // Whoever hears the restore's change sees the whole bracket restored.
  std::vector<int> heardNumbers;
  // Declared after the vector and the bracket it uses, so it disconnects before either is
  // destroyed.
  const boost::signals2::scoped_connection connection = m_env.notifier.SubscribeAction([&](ActionType type, const IPersistable* object) {
    if (type == ActionType::Change && object == bracket.get()) {
      heardNumbers.push_back(bracket->GetNumberToShow());
    }
  });
  m_env.song->Undo();
  EXPECT_EQ(bracket->GetNumberToShow(), 3);
  EXPECT_EQ(bracket->GetSpan(), std::optional<int>(4));
  // Exactly one Change is heard, and the number is already back at 3 by then. Notifying before the
  // number was restored would record a 5.
  EXPECT_EQ(heardNumbers, std::vector<int>{3});
}

TEST_F(ConnectorTest, RemovingABracketWhoseStartHasGoneUnlinksItsEnd) {
  auto start = AddNote(0, 30);
  const auto bracket = AddTriplet(start, m_to);
  // The bracket's start expires, so the removal below has only one end left to unlink.
  Destroy(start);
  m_env.song->StartNewOperation("Delete bracket", 1);
  // Removal through the song must clear the link on the remaining end, and the triplet flag with
  // it.
  m_env.song->DetachFromList(bracket, ShouldDelete::Delete);
  EXPECT_FALSE(m_to->GetTripletLeft());
  EXPECT_EQ(m_to->GetTripletFlag(), 0);
  EXPECT_EQ(m_to->GetTick(), 960) << "no note is re-timed";
  EXPECT_FALSE(m_env.song->IsInList(bracket));
}

TEST_F(ConnectorTest, RemovingATieThroughTheSongUnlinksBothEndsAndUndoLinksThemAgain) {
  const auto tie = AddTie(m_from, m_to);
  // A separate operation, so that the undo below takes back the removal and not the creation of
  // the tie.
  m_env.song->StartNewOperation("Delete tie", 1);
  m_env.song->DetachFromList(tie, ShouldDelete::Delete);
  EXPECT_FALSE(m_from->GetTieRight());
  EXPECT_FALSE(m_to->GetTieLeft());
  m_env.song->Undo();
  // Undo files the same tie object again, not a clone, so comparing with the original pointer
  // holds.
  EXPECT_EQ(m_from->GetTieRight(), tie);
  EXPECT_EQ(m_to->GetTieLeft(), tie);
  EXPECT_TRUE(m_env.song->IsInList(tie));
}

}  // namespace
}  // namespace qv
