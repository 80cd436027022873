/*
 * Drives a Song through its public calls and checks the lists, ids, selection, current track and
 * undo history it leaves behind. A fixture supplies a new song with its notifier and undo manager,
 * plus a recorder that listens to the notifier. Most tests file objects with AddToList, open an
 * operation with StartNewOperation, change something, then step through Undo and Redo and compare
 * the lists with what they held before. Objects edited through their own setters land in the same
 * history, so the tests mix both kinds of change. Order matters: edits made before
 * StartNewOperation do not belong to that operation.
 */
#include "qvcleancore/song/song.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "qvcleancore/objects/object_id.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/stavelist.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::RecordingSubscriber;
using test::TestScoreObject;
using Action = RecordingSubscriber::Action;

// GoogleTest builds a new fixture for each test, so lists, history and recorded notifications
// start afresh. Ids do not: they come from a free function outside the song, so tests compare them
// with GetLastObjectId() or with each other instead of expecting fixed numbers.
class SongTest : public ::testing::Test {
 protected:
  // The tests that read Signals() or PropertyValues() depend on these registrations. A test for
  // another signal or property needs its own entry here.
  SongTest() {
    m_recorder.WatchSignal(SignalType::StavesChanged);
    m_recorder.WatchSignal(SignalType::TracksChanged);
    m_recorder.WatchProperty(PropertyId::CurrentTrack);
    m_recorder.WatchProperty(PropertyId::StartNewOperation);
  }

  Song& TheSong() { return *m_env.song; }

  // The action list is fetched once into a local, so begin and end belong to the same container
  // even if Actions() returns a new one per call.
  long CountActions(ActionType type) const {
    const auto actions = m_recorder.Actions();
    return std::count_if(actions.begin(), actions.end(), [type](const Action& a) { return a.type == type; });
  }

  // Builds an object but does not file it. The caller still has to pass it to AddToList, which
  // lets a test set a value or an id first.
  std::shared_ptr<TestScoreObject> Make(Tick tick, ObjectType type, ListType listType,
                                        const std::shared_ptr<Stave>& stave = nullptr,
                                        const std::shared_ptr<Track>& track = nullptr) {
    TestScoreObject::Placement placement;
    placement.tick = tick;
    placement.type = type;
    placement.listType = listType;
    placement.stave = stave;
    placement.track = track;
    return m_env.MakeObject(placement);
  }

  // Joins the names in list order without a separator, so tests use one-letter names and compare
  // the whole order with a string such as "ACD".
  static std::string Names(const StaveVector& staves) {
    std::string names;
    for (const auto& stave : staves) {
      names += stave->GetStaveName();
    }
    return names;
  }

  // Reads the numbers in list order, not sorted, so a stave in the wrong place shows up even when
  // the set of numbers is right.
  static std::vector<int> StaveNumbers(const StaveVector& staves) {
    std::vector<int> numbers;
    for (const auto& stave : staves) {
      numbers.push_back(stave->GetStaveNumber());
    }
    return numbers;
  }

  // Must stay the first member: the two below are initialised from it in declaration order, and on
  // destruction the recorder goes before the notifier it refers to.
  test::TestSongEnvironment m_env;
  RecordingSubscriber m_recorder{m_env.notifier};
  // Borrowed from the song, which the environment holds, so it must not be deleted here.
  ISelectList* m_selection = m_env.song->GetSelectList();
};

TEST_F(SongTest, ANewSongIsEmptyWithItsSettingsAndItsOwnIdentity) {
  Song& song = TheSong();
  EXPECT_TRUE(song.GetStaves().empty());
  EXPECT_TRUE(song.GetTracks().empty());
  EXPECT_TRUE(song.GetNoteList().empty() && song.GetExtrasList().empty() && song.GetKeySigList().empty() &&
              song.GetGlobalsList().empty() && song.GetTextList().empty());
  EXPECT_EQ(song.GetCrotchetDuration(), 960);
  EXPECT_EQ(song.GetSongProperties()->staveFontSize, 199u);
  EXPECT_EQ(song.GetHighestNoteTick(), 0);
  EXPECT_FALSE(song.GetLowestTick().has_value());
  EXPECT_EQ(song.CountObjectsOfType(ObjectType::Note), 0u);
  EXPECT_EQ(song.GetCurrentTrack().lock(), nullptr);

  // A song takes no id: after SetId(55) both the id and the hash still read 0, and the song does
  // not even count as the same object as itself.
  song.SetId(55);
  EXPECT_EQ(song.GetListType(), ListType::Song);
  EXPECT_EQ(song.GetClassId(), 351);
  EXPECT_EQ(song.GetObjectType(), ObjectType::Song);
  EXPECT_EQ(song.GetTypeName(), "song");
  EXPECT_EQ(song.GetDisplayName(), "Song");
  EXPECT_EQ(song.GetId(), 0u);
  EXPECT_EQ(song.hashValue(), 0u);
  EXPECT_FALSE(song.IsSameObject(song));
  EXPECT_FALSE(song.IsLastOpCount(0));
  EXPECT_EQ(song.GetLastOpCount(), 0);
  EXPECT_FALSE(song.IsInList(m_env.song)) << "the song is in no container";
  // Filing a song in itself has to be harmless. The detach that follows returns 0 because there is
  // nothing to take out.
  song.AddToList(m_env.song);
  EXPECT_EQ(song.DetachFromList(m_env.song, ShouldDelete::Delete), 0);
}

// Each call leaves out one of the two pointers, so each check is tested alone. The first argument
// may be null, as the next test shows by creating a song that way.
TEST_F(SongTest, ASongNeedsItsNotifierAndUndoManager) {
  EXPECT_THROW(Song::Create(nullptr, nullptr, &m_env.undoManager, m_env.config, 960), std::invalid_argument);
  EXPECT_THROW(Song::Create(nullptr, &m_env.notifier, nullptr, m_env.config, 960), std::invalid_argument);
}

// The settings text names some values and omits others. The omitted right bar line stays on, while
// the given "EveryN" is stored as 3 and turned back into its name by GetProperties.
TEST_F(SongTest, SongPropertiesComeFromTheSettings) {
  Config config;
  std::istringstream toml(
      "[Defaults]\nBarNumberType = \"EveryN\"\nAlwaysShowLeftBarLine = false\n[Display]\nStaveFontSize = 150\n");
  ASSERT_TRUE(config.Load(toml));
  const auto song = Song::Create(nullptr, &m_env.notifier, &m_env.undoManager, config, 480);
  const SongProperties& properties = *song->GetSongProperties();
  EXPECT_EQ(properties.barNumberType, 3);
  EXPECT_FALSE(properties.showLeftBarLine);
  EXPECT_TRUE(properties.showRightBarLine);
  EXPECT_EQ(properties.staveFontSize, 150u);
  const PropertyMap list = song->GetProperties();
  EXPECT_EQ(list.at("barNumberType"), "EveryN");
  EXPECT_EQ(list.at("crotchetDuration"), "480");
  EXPECT_EQ(list.at("showLeftBarLine"), "0");
  EXPECT_EQ(list.at("verseNumberType"), "First");
  // A number with no matching name must still leave the entry in the map, because at() throws for
  // a missing key.
  song->GetSongProperties()->barNumberType = 7;
  EXPECT_EQ(song->GetProperties().at("barNumberType"), "");
}

// Added at ticks 1920, 960, 960 and 0, the objects must come out as 0, 960, 960, 1920, with the
// two equal ones in the order they were added. The key stored in the list must equal the object's
// current hash, or later lookups by hash would miss it.
TEST_F(SongTest, ObjectsAreFiledUnderTheirKeyWithEqualKeysInInsertionOrder) {
  const auto late = m_env.AddObject(1920);
  const auto first = m_env.AddObject(960);
  const auto second = m_env.AddObject(960);
  const auto early = m_env.AddObject(0);
  std::vector<std::shared_ptr<IPersistable>> order;
  for (const auto& [key, object] : TheSong().GetNoteList()) {
    order.push_back(object);
    EXPECT_EQ(key, object->hashValue());
  }
  EXPECT_EQ(order, (std::vector<std::shared_ptr<IPersistable>>{early, first, second, late}));
  EXPECT_NE(first->GetId(), 0u);
  EXPECT_NE(first->GetId(), second->GetId());
}

TEST_F(SongTest, EachListTypeGoesToItsOwnContainer) {
  const auto stave = m_env.AddStave("Upper");
  const auto beam = Make(0, ObjectType::Beam, ListType::ExtrasList);
  const auto clef = Make(0, ObjectType::Clef, ListType::KeySigList, stave);
  const auto tempo = Make(0, ObjectType::Tempo, ListType::GlobalsList);
  const auto text = Make(0, ObjectType::Text, ListType::TextList);
  // An object of list type None goes into no container, gets no id and gives 0 on detach. It shows
  // that AddToList hands out an id only when it files something.
  const auto unlisted = Make(0, ObjectType::Note, ListType::None);
  for (const auto& object : {beam, clef, tempo, text, unlisted}) {
    TheSong().AddToList(object);
  }
  EXPECT_EQ(TheSong().GetExtrasList().size(), 1u);
  EXPECT_EQ(TheSong().GetKeySigList().size(), 1u);
  EXPECT_EQ(TheSong().GetGlobalsList().size(), 1u);
  EXPECT_EQ(TheSong().GetTextList().size(), 1u);
  EXPECT_TRUE(TheSong().IsInList(text));
  EXPECT_FALSE(TheSong().IsInList(unlisted));
  EXPECT_EQ(unlisted->GetId(), 0u);
  EXPECT_EQ(TheSong().DetachFromList(unlisted, ShouldDelete::Delete), 0);
  EXPECT_EQ(TheSong().DetachFromList(beam, ShouldDelete::Delete), 1);
  EXPECT_EQ(TheSong().DetachFromList(text, ShouldDelete::Delete), 1) << "a removed text counts as removed";
  EXPECT_TRUE(TheSong().GetTextList().empty());
}

// A merge keeps one object in the list: the existing one stays, takes the new value and keeps its
// id, and the incoming one is given that same id. Pointers held elsewhere to the existing object
// therefore remain valid.
TEST_F(SongTest, AKeySignatureAddedAtTheSameTickAndStaveMergesAndKeepsTheOldId) {
  const auto stave = m_env.AddStave("Upper");
  const auto existing = Make(960, ObjectType::KeySig, ListType::KeySigList, stave);
  TheSong().AddToList(existing);
  const std::uint64_t oldId = existing->GetId();
  const auto incoming = Make(960, ObjectType::KeySig, ListType::KeySigList, stave);
  incoming->SetValue(5);
  // Drops the Add recorded while setting up, so the loop below sees only what the merge sends.
  m_recorder.Clear();
  TheSong().StartNewOperation("Key", 1);
  TheSong().AddToList(incoming);
  ASSERT_EQ(TheSong().GetKeySigList().size(), 1u);
  EXPECT_EQ(TheSong().GetKeySigList().begin()->second, existing);
  EXPECT_EQ(existing->GetValue(), 5) << "the existing object takes the new data";
  EXPECT_EQ(existing->GetId(), oldId);
  EXPECT_EQ(incoming->GetId(), oldId);
  // Nothing new entered the list, so listeners must not be told of an addition.
  for (const Action& action : m_recorder.Actions()) {
    EXPECT_NE(action.type, ActionType::Add);
  }
  TheSong().Undo();
  EXPECT_EQ(existing->GetValue(), 0) << "the merge took the existing object's undo copy";

  // Another stave, another tick or the two-argument add with mode 0 keep both.
  const auto lower = m_env.AddStave("Lower");
  TheSong().AddToList(Make(960, ObjectType::KeySig, ListType::KeySigList, lower));
  TheSong().AddToList(Make(1920, ObjectType::KeySig, ListType::KeySigList, stave));
  // Mode 0 switches merging off, so a second signature at tick 960 on the same stave is kept. With
  // the other stave and the other tick that makes 4, and the merging add below leaves it at 4.
  TheSong().AddToList(Make(960, ObjectType::KeySig, ListType::KeySigList, stave), 0);
  EXPECT_EQ(TheSong().GetKeySigList().size(), 4u);
  TheSong().AddToList(Make(960, ObjectType::KeySig, ListType::KeySigList, stave), bl::ListUtils::kMergeMode);
  EXPECT_EQ(TheSong().GetKeySigList().size(), 4u);
}

// Number 5 does not open a gap: with two staves present, the third gets number 2, its position in
// the list.
TEST_F(SongTest, AStaveArrivingWithANumberBeyondTheEndIsNumberedByPosition) {
  m_env.AddStave("A");
  m_env.AddStave("B", 1);
  const auto far = m_env.AddStave("C", 5);
  EXPECT_EQ(StaveNumbers(TheSong().GetStaves()), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(TheSong().GetStaves().back(), far);
  EXPECT_EQ(far->GetStaveNumber(), 2);
}

TEST_F(SongTest, DetachingAStaveAndUndoingRestoresItsExactPlace) {
  m_env.AddStave("A");
  const auto b = m_env.AddStave("B", 1);
  m_env.AddStave("C", 2);
  m_env.AddStave("D", 3);
  TheSong().StartNewOperation("Delete stave", 1);
  m_recorder.Clear();
  // Detaching does not renumber the rest. A, C and D keep 0, 2 and 3, which leaves the gap at 1.
  TheSong().DetachFromList(b, ShouldDelete::Delete);
  EXPECT_EQ(Names(TheSong().GetStaves()), "ACD");
  EXPECT_EQ(StaveNumbers(TheSong().GetStaves()), (std::vector<int>{0, 2, 3})) << "the others keep their numbers";
  EXPECT_EQ(m_recorder.Signals(), std::vector<SignalType>{SignalType::StavesChanged});

  // Renumbering in between moves the removed stave's old number onto another.
  TheSong().StartNewOperation("Renumber", 1);
  StaveList::Renumber(TheSong().GetStaves());
  EXPECT_EQ(StaveNumbers(TheSong().GetStaves()), (std::vector<int>{0, 1, 2}));
  // After this step the numbers stay 0, 1, 2, so C now holds 1, the number B had when it was
  // removed. The next Undo must still put B between A and C and end with 0, 1, 2, 3, which the old
  // number alone could not decide.
  TheSong().Undo();
  EXPECT_EQ(Names(TheSong().GetStaves()), "ACD");
  EXPECT_EQ(StaveNumbers(TheSong().GetStaves()), (std::vector<int>{0, 1, 2}));
  TheSong().Undo();
  EXPECT_EQ(Names(TheSong().GetStaves()), "ABCD");
  EXPECT_EQ(StaveNumbers(TheSong().GetStaves()), (std::vector<int>{0, 1, 2, 3}));

  // One Redo repeats just the deletion, and the Undo after it has to find B's place a second time
  // from the same history.
  TheSong().Redo();
  EXPECT_EQ(Names(TheSong().GetStaves()), "ACD");
  TheSong().Undo();
  EXPECT_EQ(Names(TheSong().GetStaves()), "ABCD");
}

TEST_F(SongTest, UndoingAStaveDetachPutsBackOnlyWhatWasTakenOut) {
  m_env.AddStave("A");
  const auto b = m_env.AddStave("B", 1);
  m_env.AddStave("C", 2);
  // Built directly and not added, so the song has no entry for it.
  const auto stranger = std::make_shared<Stave>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 10, 10,
                                                "Stranger", true, true, 1, 0, true, true, false, false);
  TheSong().StartNewOperation("Delete stave", 1);
  EXPECT_EQ(TheSong().DetachFromList(b, ShouldDelete::Delete), 1);
  // A detach that finds nothing returns 0 and must leave no undo record. Otherwise the single Undo
  // below would insert B twice or bring in the stranger, and the names would no longer read "ABC".
  EXPECT_EQ(TheSong().DetachFromList(b, ShouldDelete::Delete), 0) << "no longer there";
  EXPECT_EQ(TheSong().DetachFromList(stranger, ShouldDelete::Delete), 0) << "never there";
  TheSong().Undo();
  EXPECT_EQ(Names(TheSong().GetStaves()), "ABC");
  EXPECT_EQ(StaveNumbers(TheSong().GetStaves()), (std::vector<int>{0, 1, 2}));
  TheSong().Redo();
  EXPECT_EQ(Names(TheSong().GetStaves()), "AC");
}

// The first track is the one removed, so putting it back at the end would give B, C, A and fail.
// Removing the last one would not show the difference.
TEST_F(SongTest, UndoingATrackDeletionPutsTheTrackBackInItsPlace) {
  const auto a = m_env.AddTrack("A");
  const auto b = m_env.AddTrack("B");
  const auto c = m_env.AddTrack("C");
  TheSong().StartNewOperation("Delete track", 1);
  EXPECT_EQ(TheSong().DetachFromList(a, ShouldDelete::Delete), 1);
  EXPECT_EQ(TheSong().DetachFromList(a, ShouldDelete::Delete), 0);
  EXPECT_EQ(TheSong().GetTracks(), (Song::TrackVector{b, c}));
  TheSong().Undo();
  EXPECT_EQ(TheSong().GetTracks(), (Song::TrackVector{a, b, c}));
  TheSong().Redo();
  EXPECT_EQ(TheSong().GetTracks(), (Song::TrackVector{b, c}));
}

// The setters may take the text out and file it again when its tick or pitch changes. It must end
// up in the text list once, and one Undo must take back both changes, to tick 100 and pitch 0.
TEST_F(SongTest, ATextObjectReFiledByItsSettersStaysInTheTextList) {
  const auto text = Make(100, ObjectType::Text, ListType::TextList);
  TheSong().AddToList(text);
  // Cloned before the move, so the copy has the same id but the old position. The last check
  // detaches the text through this copy.
  const auto copy = std::dynamic_pointer_cast<TestScoreObject>(text->Clone());
  TheSong().StartNewOperation("Move text", 1);
  text->ShiftPitch(1, 1);
  text->SetTick(200);
  ASSERT_EQ(TheSong().GetTextList().size(), 1u);
  EXPECT_EQ(TheSong().GetTextList().front(), text);
  EXPECT_EQ(text->GetPitch(), 1);
  TheSong().Undo();
  ASSERT_EQ(TheSong().GetTextList().size(), 1u);
  EXPECT_EQ(text->GetTick(), 100);
  EXPECT_EQ(text->GetPitch(), 0);
  EXPECT_EQ(TheSong().DetachFromList(copy, ShouldDelete::Keep), 1) << "a detached text counts as taken out";
}

// The two detach modes differ in what they do to the selection. Delete drops the object from it,
// so adding it back later does not select it. Keep is for an object about to be filed again and
// leaves it selected.
TEST_F(SongTest, ADeletedObjectAddedBackLaterIsNotSelectedAgain) {
  const auto deleted = m_env.AddObject(0, 10);
  const auto refiled = m_env.AddObject(0, 20);
  TheSong().GetSelectList()->AddObject(deleted);
  TheSong().GetSelectList()->AddObject(refiled);
  TheSong().DetachFromList(deleted, ShouldDelete::Delete);
  TheSong().DetachFromList(refiled, ShouldDelete::Keep);
  TheSong().AddToList(deleted);
  TheSong().AddToList(refiled);
  EXPECT_FALSE(TheSong().GetSelectList()->Contains(deleted.get()));
  EXPECT_TRUE(TheSong().GetSelectList()->Contains(refiled.get())) << "a re-filed object stays selected";
  EXPECT_EQ(TheSong().CountSelected(), 1u);
}

// For staves membership goes by name without regard to case, so "UPPER" matches "Upper" although
// it is another object. Once the title is changed to one that matches no stave, the same object no
// longer counts.
TEST_F(SongTest, AStaveCountsAsInTheSongWhenOneOfTheSameNameIs) {
  m_env.AddStave("Upper");
  auto stranger = std::make_shared<Stave>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 10, 10, "UPPER",
                                          true, true, 1, 0, true, true, false, false);
  EXPECT_TRUE(TheSong().IsInList(stranger));
  stranger->SetTitle("");
  EXPECT_FALSE(TheSong().IsInList(stranger));
}

// The text list does not refuse duplicates: adding one text twice gives two entries with the same
// id. A detach then removes the first match and leaves the other.
TEST_F(SongTest, TextsAreKeptInInsertionOrderAndDetachedByIdFirstEntryOnly) {
  const auto text = Make(0, ObjectType::Text, ListType::TextList);
  TheSong().AddToList(text);
  TheSong().AddToList(text);
  EXPECT_EQ(TheSong().GetTextList().size(), 2u);
  const auto copy = std::dynamic_pointer_cast<TestScoreObject>(text->Clone());
  TheSong().DetachFromList(copy, ShouldDelete::Delete);
  EXPECT_EQ(TheSong().GetTextList().size(), 1u) << "found by id, not identity";
  EXPECT_EQ(TheSong().CountObjectsOfType(ObjectType::Text), 1u);
}

// A persistable object that claims the text list but is no score object.
class PlainText final : public IPersistable {
 public:
  ListType GetListType() const override { return ListType::TextList; }
  int GetClassId() const override { return 1; }
  ObjectType GetObjectType() const override { return ObjectType::Text; }
  std::string GetTypeName() const override { return "PlainText"; }
  std::string GetDisplayName() const override { return "Plain Text"; }
  std::uint64_t hashValue() const override { return 0; }
  // Compares ids alone, so two objects that still have id 0 count as the same.
  bool IsSameObject(const IPersistable& other) const override { return other.GetId() == m_id; }
  std::uint64_t GetId() const override { return m_id; }
  void SetId(std::uint64_t id) override { m_id = id; }
  std::int64_t GetLastOpCount() const override { return 0; }
  void NotifyRemoved() const override {}
  PropertyMap GetProperties() const override { return {}; }
  bool IsLastOpCount(int) const override { return false; }

 private:
  // Stays 0 until SetId is called, which is how the test below tells that the refused object was
  // given no id.
  std::uint64_t m_id = 0;
};

// A wrong object type is not an exception: the call logs an error with the type name and goes on.
// The id must stay 0, because the refusal has to come before an id is assigned. The removal takes
// the same route with its own message.
TEST_F(SongTest, ObjectsThatAreNoScoreObjectsAreRefusedByTheTextListWithALogLine) {
  test::LogCapture capture;
  const auto plain = std::make_shared<PlainText>();
  TheSong().AddToList(plain);
  EXPECT_TRUE(TheSong().GetTextList().empty());
  EXPECT_EQ(plain->GetId(), 0u);
  EXPECT_TRUE(capture.Contains(spdlog::level::err, "attempted to add invalid object type PlainText to text list"));
  TheSong().DetachFromList(plain, ShouldDelete::Delete);
  EXPECT_TRUE(capture.Contains(spdlog::level::err, "attempted to remove invalid object type PlainText from text list"));
}

TEST_F(SongTest, GetObjectByIdSearchesTheContainersInOrder) {
  const auto stave = m_env.AddStave("Upper");
  const auto track = m_env.AddTrack("Piano");
  const auto note = m_env.AddObject(0);
  const auto text = Make(0, ObjectType::Text, ListType::TextList);
  TheSong().AddToList(text);
  EXPECT_EQ(TheSong().GetObjectById(note->GetId()), note);
  EXPECT_EQ(TheSong().GetObjectById(stave->GetId()), stave);
  EXPECT_EQ(TheSong().GetObjectById(track->GetId()), track);
  EXPECT_EQ(TheSong().GetObjectById(text->GetId()), text);
  // An id beyond the last one given out belongs to no object, and the search answers with null.
  EXPECT_EQ(TheSong().GetObjectById(GetLastObjectId() + 100), nullptr);
  // Gives two objects the same id on purpose. The result then depends on which container is
  // searched first.
  text->SetId(note->GetId());
  EXPECT_EQ(TheSong().GetObjectById(note->GetId()), note) << "the note list comes first";
}

// Objects read from a document bring their own ids. Adding one must move the id counter past it:
// if the counter stands at 10 and 5010 arrives, the next new object has to get more than 5010.
// Otherwise two objects could share an id, and lookups by id would return the wrong one.
TEST_F(SongTest, IdsBroughtAlongNeverCollideWithLaterIds) {
  const std::uint64_t documentId = GetLastObjectId() + 5000;
  const auto read = m_env.MakeObject(0);
  read->SetId(documentId);
  TheSong().AddToList(read);
  const auto fresh = m_env.AddObject(480);
  EXPECT_GT(fresh->GetId(), documentId);

  // The same rule is checked for each kind of container, because each may have its own path for
  // adding. The ids are set just ahead of the counter so that a path that forgets to move it fails
  // on the next new object.
  for (const auto filed : {ListType::KeySigList, ListType::TextList}) {
    const auto object = Make(0, ObjectType::Clef, filed);
    object->SetId(GetLastObjectId() + 10);
    const auto brought = object->GetId();
    TheSong().AddToList(object);
    EXPECT_GT(m_env.AddObject(0)->GetId(), brought);
  }
  auto stave = std::make_shared<Stave>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 10, 10, "S", true,
                                       true, 1, 0, true, true, false, false);
  stave->SetId(GetLastObjectId() + 7);
  TheSong().AddToList(stave);
  EXPECT_GT(m_env.AddStave("T")->GetId(), stave->GetId());
  auto track = Track::Create(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, "T", 0, 0, "",
                             Track::kDefaultColour, 0, 64, TrackFlags{}, 0);
  track->SetId(GetLastObjectId() + 7);
  TheSong().AddToList(track);
  EXPECT_GT(m_env.AddTrack("U")->GetId(), track->GetId());

  // Here the song is bypassed and the object goes straight into a bare list, so the counter has to
  // be moved by the list helper too.
  ObjectList list;
  const auto plain = m_env.MakeObject(0);
  plain->SetId(GetLastObjectId() + 3);
  EXPECT_EQ(bl::ListUtils::Add(list, plain, 0), 0u);
  EXPECT_GT(GenerateObjectId(), plain->GetId());
}

// GetCurrentTrack returns a weak pointer, and the undo record keeps the removed track alive. The
// pointer would not expire by itself, so the detach has to choose another track, here the
// remaining one, and publish that change.
TEST_F(SongTest, ARemovedTrackDoesNotStayCurrent) {
  const auto piano = m_env.AddTrack("Piano");
  const auto bass = m_env.AddTrack("Bass");
  TheSong().SetCurrentTrack(bass);
  TheSong().StartNewOperation("Delete track", 1);
  m_recorder.Clear();
  TheSong().DetachFromList(bass, ShouldDelete::Delete);
  // The undo record (and this test) still hold the track, so it still exists.
  EXPECT_EQ(TheSong().GetTracks(), (Song::TrackVector{piano}));
  EXPECT_EQ(TheSong().GetCurrentTrack().lock(), piano);
  EXPECT_EQ(m_recorder.PropertyValues(PropertyId::CurrentTrack), std::vector<std::string>{"Piano"});
  EXPECT_EQ(m_recorder.Signals(), std::vector<SignalType>{SignalType::TracksChanged});

  TheSong().Undo();
  EXPECT_EQ(TheSong().GetTracks(), (Song::TrackVector{piano, bass}));
  // With the last track gone there is nothing left to fall back on, so the current track becomes
  // null.
  TheSong().DetachFromList(piano, ShouldDelete::Delete);
  TheSong().DetachFromList(bass, ShouldDelete::Delete);
  EXPECT_EQ(TheSong().GetCurrentTrack().lock(), nullptr);
}

// Adding a track makes it current only if there is none yet, so the second track changes nothing
// and is not published. Undo and Redo must keep the current track in step with the list: three
// changes, three published values.
TEST_F(SongTest, TheFirstTrackAddedToASongWithoutACurrentTrackBecomesCurrentAndUndoRedoFollow) {
  TheSong().StartNewOperation("Add Track", 1);
  m_recorder.Clear();
  const auto first = m_env.AddTrack("Untitled Track 0");
  const auto second = m_env.AddTrack("Untitled Track 1");
  EXPECT_EQ(TheSong().GetCurrentTrack().lock(), first);
  EXPECT_EQ(m_recorder.PropertyValues(PropertyId::CurrentTrack), std::vector<std::string>{"Untitled Track 0"});
  TheSong().Undo();
  EXPECT_TRUE(TheSong().GetTracks().empty());
  EXPECT_EQ(TheSong().GetCurrentTrack().lock(), nullptr);
  TheSong().Redo();
  EXPECT_EQ(TheSong().GetTracks(), (Song::TrackVector{first, second}));
  EXPECT_EQ(TheSong().GetCurrentTrack().lock(), first);
  EXPECT_EQ(m_recorder.PropertyValues(PropertyId::CurrentTrack),
            (std::vector<std::string>{"Untitled Track 0", "", "Untitled Track 0"}));
}

// AddTrack has already made Piano current and published it. Both calls with Piano are then no
// change, and of the two calls with null just the first counts, which leaves two values.
TEST_F(SongTest, TheCurrentTrackIsPublishedOnlyWhenItChanges) {
  const auto piano = m_env.AddTrack("Piano");
  TheSong().SetCurrentTrack(piano);
  TheSong().SetCurrentTrack(piano);
  TheSong().SetCurrentTrack(nullptr);
  TheSong().SetCurrentTrack(nullptr);
  EXPECT_EQ(m_recorder.PropertyValues(PropertyId::CurrentTrack), (std::vector<std::string>{"Piano", ""}));
}

// The second argument sets the kind of operation. An edit under kind 1 can be undone and leaves
// the song modified, kind 0 still drops the redo list, and kind 2 empties the history and resets
// the modified state, as suits a freshly loaded song.
TEST_F(SongTest, OperationKindsDecideTheHistoryAndTheModifiedState) {
  const auto note = m_env.AddObject(0);
  TheSong().StartNewOperation("Quantise", 1);
  note->SetValue(1);
  EXPECT_TRUE(m_env.undoManager.IsModified());
  EXPECT_EQ(m_env.undoManager.GetUndo()->UndoName(), "Quantise");
  TheSong().Undo();
  EXPECT_FALSE(m_env.undoManager.GetUndo()->IsRedoListEmpty());
  // The Undo before this left something to redo, which is checked first. Without that the empty
  // redo list afterwards would prove nothing.
  TheSong().StartNewOperation("Look", 0);
  EXPECT_TRUE(m_env.undoManager.GetUndo()->IsRedoListEmpty()) << "every new operation drops the redo list";

  TheSong().StartNewOperation("Edit", 1);
  note->SetValue(2);
  TheSong().StartNewOperation("Load", 2);
  EXPECT_TRUE(m_env.undoManager.GetUndo()->IsUndoListEmpty());
  EXPECT_FALSE(m_env.undoManager.IsModified());
  EXPECT_EQ(m_recorder.PropertyValues(PropertyId::StartNewOperation),
            (std::vector<std::string>{"Quantise", "Look", "Edit", "Load"}));

  TheSong().StartNewOperation("Edit", 1);
  note->SetValue(3);
  // Unlike kind 2, a flush throws away the history but not the fact that there are unsaved
  // changes.
  TheSong().FlushUndo();
  EXPECT_TRUE(m_env.undoManager.GetUndo()->IsUndoListEmpty());
  EXPECT_TRUE(m_env.undoManager.IsModified()) << "flushing keeps the modified state";
}

TEST_F(SongTest, UndoClearsTheSelectionOnlyWhenThereIsSomethingToUndo) {
  const auto note = m_env.AddObject(0);
  m_selection->AddObject(ISelectList::Entry(note));
  // This operation contains no edit, so Undo and then Redo find nothing to do and must leave the
  // selection alone.
  TheSong().StartNewOperation("Nothing", 1);
  TheSong().Undo();
  EXPECT_EQ(CountActions(ActionType::SelectionCleared), 0);
  TheSong().Redo();
  EXPECT_EQ(CountActions(ActionType::SelectionCleared), 0);
  note->SetValue(1);
  TheSong().Undo();
  EXPECT_EQ(CountActions(ActionType::SelectionCleared), 1);
  EXPECT_TRUE(m_selection->empty());
  // Undo has to leave its undoing state and have undo enabled when it returns, so that later edits
  // can be recorded again.
  EXPECT_FALSE(m_env.undoManager.IsUndoing());
  EXPECT_TRUE(m_env.undoManager.IsUndoEnabled());
}

TEST_F(SongTest, AnObjectEditedTwiceInOneOperationTakesOneCopyAndANewOneAfterFinishing) {
  const auto note = m_env.AddObject(0);
  TheSong().StartNewOperation("Edit", 1);
  // Counted after StartNewOperation, so a record the operation itself may add does not disturb the
  // comparison.
  const auto records = m_env.undoManager.GetUndo()->GetUndoCount();
  note->SetValue(1);
  note->SetValue(2);
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records + 1);
  // One copy per object is enough inside an operation, since it holds the state from before the
  // first edit. Finishing ends that, so the third edit needs a new copy and the count rises from
  // records + 1 to records + 2.
  TheSong().FinishOperation();
  note->SetValue(3);
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records + 2);
}

// Compares the whole state instead of single values, so a side effect of undo on an object the
// test did not think of is found as well.
TEST_F(SongTest, AnEditIsUndoneToTheOriginalAndRedoneToTheEdit) {
  const auto stave = m_env.AddStave("Upper");
  const auto track = m_env.AddTrack("Piano");
  const auto a = m_env.AddObject(0, 30);
  const auto b = m_env.AddObject(960, 32);
  // Stores the list key beside each object's properties. An object whose tick was restored but
  // which was still filed under its old key would then make the snapshots differ.
  const auto snapshot = [this] {
    std::vector<PropertyMap> state;
    for (const auto& [key, object] : TheSong().GetNoteList()) {
      state.push_back(object->GetProperties());
      state.back()["key"] = std::to_string(key);
    }
    for (const auto& s : TheSong().GetStaves()) {
      state.push_back(s->GetProperties());
      // The operation count is bookkeeping and not song content, so it is left out of the
      // comparison for staves and tracks.
      state.back().erase("lastOpCount");
    }
    for (const auto& t : TheSong().GetTracks()) {
      state.push_back(t->GetProperties());
      state.back().erase("lastOpCount");
    }
    return state;
  };
  const auto original = snapshot();

  TheSong().StartNewOperation("Edit", 1);
  // This object is moved here and deleted below in the same operation. Undo has to bring it back
  // and also return it to tick 0, so both changes must be reversed in the right order.
  a->SetTick(1920);
  b->SetPitch(40);
  b->SetValue(8);
  m_env.AddObject(480);
  TheSong().DetachFromList(a, ShouldDelete::Delete);
  stave->SetSpaceAbove(4);
  track->SetChannel(9);
  const auto edited = snapshot();
  // Guards the test itself: if the edits changed nothing, the two comparisons below would pass
  // without proving anything.
  EXPECT_NE(edited, original);

  TheSong().Undo();
  EXPECT_EQ(snapshot(), original);
  TheSong().Redo();
  EXPECT_EQ(snapshot(), edited);
}

TEST_F(SongTest, SelectAllTakesTheListsAndTextsButNoStavesOrTracks) {
  m_env.AddStave("Upper");
  m_env.AddTrack("Piano");
  m_env.AddObject(0);
  TheSong().AddToList(Make(0, ObjectType::Beam, ListType::ExtrasList));
  TheSong().AddToList(Make(0, ObjectType::Tempo, ListType::GlobalsList));
  TheSong().AddToList(Make(0, ObjectType::Text, ListType::TextList));
  // An object of type Invalid is in the note list but must not be selected. Of the five filed
  // objects, four are selected.
  TheSong().AddToList(Make(0, ObjectType::Invalid, ListType::NoteList));
  TheSong().SelectAll();
  // The selection is replaced in one step with one notification, not one for each object.
  EXPECT_EQ(CountActions(ActionType::SelectionReplaced), 1);
  EXPECT_EQ(TheSong().CountSelected(), 4u);
  TheSong().DeselectAll();
  EXPECT_EQ(TheSong().CountSelected(), 0u);
}

// The clef lies on the same stave but in the key signature list, so it stays out and the count is
// 1.
TEST_F(SongTest, SelectingOnAStaveTouchesOnlyTheNoteListObjectsOfThatStave) {
  const auto upper = m_env.AddStave("Upper");
  const auto lower = m_env.AddStave("Lower");
  const auto onUpper = Make(0, ObjectType::Note, ListType::NoteList, upper);
  const auto onLower = Make(0, ObjectType::Note, ListType::NoteList, lower);
  const auto clef = Make(0, ObjectType::Clef, ListType::KeySigList, upper);
  for (const auto& object : {onUpper, onLower, clef}) {
    TheSong().AddToList(object);
  }
  TheSong().SelectAllOnStave(upper);
  EXPECT_TRUE(m_selection->Contains(ISelectList::Entry(onUpper)));
  EXPECT_EQ(TheSong().CountSelected(), 1u);
  TheSong().DeselectAllOnStave(upper);
  EXPECT_EQ(TheSong().CountSelected(), 0u);
}

TEST_F(SongTest, SaveFlagsFollowTheSelection) {
  const auto upper = m_env.AddStave("Upper");
  const auto lower = m_env.AddStave("Lower");
  const auto piano = m_env.AddTrack("Piano");
  const auto bass = m_env.AddTrack("Bass");
  const auto selected = Make(0, ObjectType::Note, ListType::NoteList, upper, piano);
  const auto unselected = Make(0, ObjectType::Note, ListType::NoteList, lower, bass);
  const auto key = Make(0, ObjectType::KeySig, ListType::KeySigList, lower, bass);
  for (const auto& object : {selected, unselected, key}) {
    TheSong().AddToList(object);
  }
  m_selection->AddObject(ISelectList::Entry(selected));
  m_selection->AddObject(ISelectList::Entry(key));
  // The selected note flags its own track and stave, Piano and Upper. The selected key signature
  // lies on Bass and Lower and flags neither.
  TheSong().SetTrackSaveFlagsFromSelection();
  TheSong().SetStaveSaveFlagsFromSelection();
  EXPECT_TRUE(piano->GetSaveFlag() && upper->GetSaveFlag());
  EXPECT_FALSE(bass->GetSaveFlag() || lower->GetSaveFlag()) << "a selected key signature sets no flag";

  // Puts the track itself in the selection, which is the case the next call handles: it flags Bass
  // directly, without going through an object on it.
  m_selection->AddObject(ISelectList::Entry(std::shared_ptr<const ISelectable>(bass)));
  TheSong().SetSaveFlagsOfSelectedTracksAndStaves();
  EXPECT_TRUE(bass->GetSaveFlag());
  TheSong().ClearTrackSaveFlagsOfUnselected();
  TheSong().ClearStaveSaveFlagsOfUnselected();
  // Being in the selection itself does not keep the flag on Bass. Piano keeps its flag because a
  // selected note lies on it.
  EXPECT_FALSE(bass->GetSaveFlag());
  EXPECT_TRUE(piano->GetSaveFlag());
  TheSong().ClearSaveFlags();
  EXPECT_FALSE(piano->GetSaveFlag() || upper->GetSaveFlag());
}

TEST_F(SongTest, SelectSpecialReachesEveryObjectOfTheFourLists) {
  // The base does nothing with the criteria; the walk must not stop at any
  // kind of object and must leave the selection as it was.
  m_env.AddObject(0);
  TheSong().AddToList(Make(0, ObjectType::Tempo, ListType::GlobalsList));
  // One object is selected beforehand, so a walk that cleared the selection and one that added to
  // it would both change the count.
  m_selection->AddObject(ISelectList::Entry(m_env.AddObject(480)));
  TheSong().SelectSpecial(0, 100, 0, 100, nullptr, nullptr, 0, 0xFFFE);
  EXPECT_EQ(TheSong().CountSelected(), 1u);
}

TEST_F(SongTest, CountsFilterByStaveAndTrackAndIgnoreThemForStavesTracksAndTexts) {
  const auto upper = m_env.AddStave("Upper");
  const auto lower = m_env.AddStave("Lower");
  const auto piano = m_env.AddTrack("Piano");
  TheSong().AddToList(Make(0, ObjectType::Note, ListType::NoteList, upper, piano));
  TheSong().AddToList(Make(480, ObjectType::Note, ListType::NoteList, lower, piano));
  TheSong().AddToList(Make(480, ObjectType::Event, ListType::NoteList, lower));
  TheSong().AddToList(Make(0, ObjectType::Tie, ListType::ExtrasList, upper, piano));
  TheSong().AddToList(Make(0, ObjectType::Clef, ListType::KeySigList, upper));
  TheSong().AddToList(Make(0, ObjectType::TimeSig, ListType::GlobalsList));
  TheSong().AddToList(Make(0, ObjectType::RepStart, ListType::GlobalsList));
  TheSong().AddToList(Make(0, ObjectType::Text, ListType::TextList));
  // The calls are overloaded for staves and tracks, so the pointers are converted to the interface
  // types once and pick the right overload exactly.
  const std::shared_ptr<IStave> upperFace = upper;
  const std::shared_ptr<ITrack> pianoFace = piano;
  EXPECT_EQ(TheSong().CountObjects(upperFace), 2u);
  // Piano carries two notes and a tie. The tie counts here but not as playable, which is why the
  // last line gives 2 for the same track.
  EXPECT_EQ(TheSong().CountObjects(pianoFace), 3u);
  EXPECT_EQ(TheSong().CountObjectsOfType(ObjectType::Note, upperFace, pianoFace), 1u);
  EXPECT_EQ(TheSong().CountObjectsOfType(ObjectType::Note, pianoFace), 2u);
  EXPECT_EQ(TheSong().CountObjectsOfType(ObjectType::Clef, upperFace), 1u);
  EXPECT_EQ(TheSong().CountObjectsOfType(ObjectType::TimeSig), 1u);
  EXPECT_EQ(TheSong().CountObjectsOfType(ObjectType::RepStart), 0u) << "jumps are looked for in the wrong lists";
  // The filter is ignored for these types: with Upper given, both staves still count.
  EXPECT_EQ(TheSong().CountObjectsOfType(ObjectType::Stave, upperFace), 2u);
  EXPECT_EQ(TheSong().CountObjectsOfType(ObjectType::Track, pianoFace), 1u);
  EXPECT_EQ(TheSong().CountObjectsOfType(ObjectType::Text, upperFace), 1u);
  // Lower has a note and an event. The event has no track, so it is found by stave but not by
  // track.
  EXPECT_EQ(TheSong().CountPlayableObjects(std::shared_ptr<IStave>(lower)), 2u);
  EXPECT_EQ(TheSong().CountPlayableObjects(pianoFace), 2u);
}

// A clef at tick 0 sets up a stave and does not mark the start of the music, so with nothing else
// there is no lowest tick. After that the lowest is taken across lists: 720 in the globals, 480 in
// the key signatures and 960 in the notes give 480.
TEST_F(SongTest, TheLowestTickSkipsInitialClefsAndTheHighestNoteTickTheEmptyList) {
  const auto stave = m_env.AddStave("Upper");
  TheSong().AddToList(Make(0, ObjectType::Clef, ListType::KeySigList, stave));
  EXPECT_FALSE(TheSong().GetLowestTick().has_value());
  TheSong().AddToList(Make(720, ObjectType::Tempo, ListType::GlobalsList));
  TheSong().AddToList(Make(480, ObjectType::KeySig, ListType::KeySigList, stave));
  m_env.AddObject(960);
  m_env.AddObject(1920);
  EXPECT_EQ(TheSong().GetLowestTick(), 480);
  EXPECT_EQ(TheSong().GetHighestNoteTick(), 1920);
}

// The later object is selected first, so taking the last one selected would give 0 instead of 960.
// An empty selection gives 0.
TEST_F(SongTest, TheMaxSelectedTickIsTheLatestSelectedStart) {
  EXPECT_EQ(TheSong().GetMaxSelectedTick(), 0);
  m_selection->AddObject(ISelectList::Entry(m_env.AddObject(960)));
  m_selection->AddObject(ISelectList::Entry(m_env.AddObject(0)));
  EXPECT_EQ(TheSong().GetMaxSelectedTick(), 960);
}

// A line is logged when the calling thread differs from the one before. The second thread's add
// and the first add after it each log one, the last add none. The very first add depends on what
// ran earlier, hence two or three.
TEST_F(SongTest, AddsAndDetachesNoteAChangeOfThread) {
  test::LogCapture capture;
  const auto note = m_env.AddObject(0);
  TheSong().DetachFromList(note, ShouldDelete::Delete);
  std::thread([this] {
    const auto other = m_env.AddObject(0);
    TheSong().DetachFromList(other, ShouldDelete::Delete);
  }).join();
  m_env.AddObject(0);
  m_env.AddObject(0);
  const auto adds = capture.Find(spdlog::level::info, "song: add to a list from thread");
  const auto detaches = capture.Find(spdlog::level::info, "song: detach from a list from thread");
  EXPECT_GE(adds.size(), 2u);
  EXPECT_LE(adds.size(), 3u) << "the first add may follow an add of this thread in an earlier test";
  EXPECT_NE(adds.back().message.find("(list type 1)"), std::string::npos);
  EXPECT_GE(detaches.size(), 1u);
  EXPECT_NE(detaches.back().message.find("this is detach"), std::string::npos);
}

TEST_F(SongTest, ALargeSongIsEditedUndoneAndRedoneWithoutWorkGrowingWithItsSize) {
  // Every step below is logarithmic or constant per object; a lookup that
  // walked the whole list per object would make this test crawl.
  test::LogCapture capture(spdlog::level::warn);
  // Note i starts at tick i * 10, and moving it to (10000 - i) * 10 turns the order round. The
  // last note goes from 99990 to 10 and the first from 0 to 100000, so the whole list has to be
  // filed again.
  constexpr int kNotes = 10000;
  std::vector<std::shared_ptr<TestScoreObject>> notes;
  notes.reserve(kNotes);
  for (int i = 0; i < kNotes; ++i) {
    notes.push_back(m_env.AddObject(i * 10, i % 50));
  }
  // Checks that each key matches the object's present hash and that keys do not fall. A setter or
  // an undo that changed a tick without filing the object again would fail the first condition.
  const auto keysInOrder = [this] {
    std::uint64_t previous = 0;
    for (const auto& [key, object] : TheSong().GetNoteList()) {
      if (key != object->hashValue() || key < previous) {
        return false;
      }
      previous = key;
    }
    return true;
  };
  TheSong().StartNewOperation("Move everything", 1);
  for (int i = 0; i < kNotes; ++i) {
    notes[static_cast<std::size_t>(i)]->SetTick((kNotes - i) * 10);
  }
  EXPECT_TRUE(keysInOrder());
  TheSong().Undo();
  EXPECT_EQ(notes.back()->GetTick(), (kNotes - 1) * 10);
  EXPECT_TRUE(keysInOrder());
  TheSong().Redo();
  EXPECT_EQ(notes.back()->GetTick(), 10);
  EXPECT_TRUE(keysInOrder());
  EXPECT_EQ(TheSong().GetNoteList().size(), static_cast<std::size_t>(kNotes));
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(capture.Records().empty()) << capture.Records().front().message;
}

TEST_F(SongTest, ListsKeepTickOrderUpToTheLastTick) {
  // A long MIDI file at 960 ticks per crotchet passes tick 21,474,837, where
  // tick * 200 no longer fits 32 bits.
  const Tick ticks[] = {std::numeric_limits<Tick>::max(), 21474838, 0, 21474836, 21474837, 1000000000};
  for (const Tick tick : ticks) {
    m_env.AddObject(tick, 60);
  }
  // Shares tick 21474837 with an earlier object but has pitch 10 instead of 60. Added last, it
  // must still come first of the two, so pitch has to order equal ticks even up here.
  m_env.AddObject(21474837, 10);
  std::vector<std::pair<Tick, NotePitch>> order;
  for (const auto& [key, object] : TheSong().GetNoteList()) {
    const auto* music = dynamic_cast<const MusicObjectBase*>(object.get());
    ASSERT_NE(music, nullptr);
    order.emplace_back(music->GetTick(), music->GetPitch());
  }
  // Pairs compare by tick and then by pitch, so one check covers both. The size below makes sure
  // that none of the seven objects was lost on the way.
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(order.size(), 7U);
}

}  // namespace
}  // namespace qv
