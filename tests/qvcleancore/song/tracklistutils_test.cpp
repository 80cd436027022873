/*
 * Checks the helpers that work on a list of tracks: naming, finding, adding, removing, and
 * selecting what lies on a track. Most tests pass the song's own track vector, so a call changes
 * the list the song itself uses. Adding and removing also involve the notifier and the undo
 * manager, and removing keeps the song's current track valid. Selection goes through the song's
 * select list, and the recorder shows which objects were announced.
 */
#include "qvcleancore/song/tracklistutils.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/symbols/ascii_case.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::RecordingSubscriber;
using test::TestScoreObject;
using Action = RecordingSubscriber::Action;
namespace tlu = bl::TrackListUtils;

class TrackListUtilsTest : public ::testing::Test {
 protected:
  // Returns the song's own vector by reference, not a copy, so Add and Remove act on the song.
  TrackVector& Tracks() { return m_env.song->GetTracks(); }

  // Puts a new object on the given track and into the song's list of the given type, so that one
  // track can have objects in several lists.
  std::shared_ptr<TestScoreObject> AddOn(const std::shared_ptr<Track>& track, ListType listType, Tick tick) {
    TestScoreObject::Placement placement;
    placement.tick = tick;
    placement.track = track;
    placement.listType = listType;
    auto object = m_env.MakeObject(placement);
    m_env.song->AddToList(object);
    return object;
  }

  test::TestSongEnvironment m_env;
};

TEST_F(TrackListUtilsTest, UniqueNamesCountUpFromTheFirstNumberAndCompareExactly) {
  const struct {
    std::vector<std::string> present;
    std::string base;
    int first;
    std::string expected;
  } cases[] = {
      {{"Untitled Track 0", "Untitled Track 2"}, "", 0, "Untitled Track 1"},
      {{}, "", 0, "Untitled Track 0"},
      {{"Bass 2"}, "Bass", 2, "Bass 3"},
      {{"bass 2"}, "Bass", 2, "Bass 2"},
      {{"Lead -1"}, "Lead", -1, "Lead 0"},
      {{"Drums 2147483647"}, "Drums", 2147483647, "Drums 2147483648"},
  };
  for (const auto& c : cases) {
    TrackVector tracks;
    for (const std::string& name : c.present) {
      tracks.push_back(Track::Create(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, name, 0, 0, "",
                                     Track::kDefaultColour, 0, 64, TrackFlags{}, 0));
    }
    EXPECT_EQ(tlu::MakeUniqueName(tracks, c.base, c.first), c.expected) << c.base << " " << c.first;
  }
}

// A reader that numbers hundreds of parts of one name must not try every
// number given before for each new one.
TEST(NameNumbererTest, NumbersManyPartsOfOneNameInATryEachAndNeverGivesANameTwice) {
  std::unordered_set<std::string> names{"flute", "flute 5"};  // in lower case
  std::size_t tries = 0;
  // Counts each question and ignores case, so the test can measure how many candidates the
  // numberer goes through.
  const auto taken = [&](const std::string& candidate) {
    ++tries;
    return names.contains(AsciiLowerCase(candidate));
  };
  tlu::NameNumberer numberer;
  constexpr std::size_t kParts = 500;
  for (std::size_t i = 0; i < kParts; ++i) {
    // The two spellings take turns and must share one counter. With a counter each, every spelling
    // would run into the numbers the other had just used, and the tries would roughly double.
    const std::string name = numberer.MakeUniqueName(taken, i % 2 == 0 ? "Flute" : "FLUTE", 2);
    EXPECT_TRUE(names.insert(AsciiLowerCase(name)).second) << name;
  }
  // The 500 parts get the numbers 2 to 502 without 5. Only 5 is refused, so 501 tries are enough.
  EXPECT_LE(tries, kParts + 1) << "Flute 5 is tried once";
  EXPECT_TRUE(names.contains("flute 2"));
  EXPECT_TRUE(names.contains("flute 6"));
  // A first number above those given wins; below, numbering goes on.
  EXPECT_EQ(numberer.MakeUniqueName(taken, "Oboe", 7), "Oboe 7");
  // None of the Oboe names was put into names, so the predicate would accept "Oboe 3". It is the
  // numberer's own memory of 7 that leads on to 8.
  EXPECT_EQ(numberer.MakeUniqueName(taken, "Oboe", 3), "Oboe 8");
  EXPECT_EQ(numberer.MakeUniqueName(taken, "Oboe", 20), "Oboe 20");
}

TEST_F(TrackListUtilsTest, GetTrackIgnoresCaseWhileExistsDoesNot) {
  const auto piano = m_env.AddTrack("Piano");
  const auto drums = m_env.AddTrack("DRUMS");
  EXPECT_EQ(tlu::GetTrack(Tracks(), "drums"), drums);
  EXPECT_EQ(tlu::GetTrack(Tracks(), "PIANO"), piano);
  // The whole name has to match; a prefix finds nothing, and neither does an empty name.
  EXPECT_EQ(tlu::GetTrack(Tracks(), "Pian"), nullptr);
  EXPECT_EQ(tlu::GetTrack(Tracks(), ""), nullptr);
  EXPECT_FALSE(tlu::Exists(Tracks(), "drums"));
  EXPECT_TRUE(tlu::Exists(Tracks(), "DRUMS"));

  tlu::SetCurrentTrack(Tracks(), *m_env.song, "dRuMs");
  EXPECT_EQ(tlu::GetCurrentTrack(*m_env.song), drums);
  // A name that is not in the list clears the current track instead of leaving the previous one in
  // place.
  tlu::SetCurrentTrack(Tracks(), *m_env.song, "Organ");
  EXPECT_EQ(tlu::GetCurrentTrack(*m_env.song), nullptr);
}

TEST_F(TrackListUtilsTest, ListingPickingAndDeletingKeepTheOrderOfTheList) {
  EXPECT_EQ(tlu::GetFirstTrack(Tracks()), nullptr);
  const auto a = m_env.AddTrack("A");
  const auto b = m_env.AddTrack("B");
  const auto c = m_env.AddTrack("C");
  EXPECT_EQ(tlu::GetFirstTrack(Tracks()), a);
  EXPECT_EQ(tlu::GetNames(Tracks()), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(tlu::GetTracks(Tracks(), [](const Track& t) { return t.GetTrackName() != "B"; }), (TrackVector{a, c}));
  // Works on a copy of the vector, so the song keeps its tracks. The tracks to delete are given in
  // another order than the list has, which must make no difference.
  TrackVector list = Tracks();
  tlu::DeleteTracks(list, TrackVector{c, a});
  EXPECT_EQ(list, TrackVector{b});
}

TEST_F(TrackListUtilsTest, AddingGivesAnIdOnlyToATrackWithoutOne) {
  const auto fresh = Track::Create(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, "New", 0, 0, "",
                                   Track::kDefaultColour, 0, 64, TrackFlags{}, 0);
  const auto brought = Track::Create(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, "Read", 0, 0, "",
                                     Track::kDefaultColour, 0, 64, TrackFlags{}, 0);
  // Stands for a track that already brings its id. Add must keep it, because replacing it would
  // break whatever refers to the track by that number.
  brought->SetId(123456789);
  EXPECT_EQ(tlu::Add(Tracks(), m_env.notifier, m_env.undoManager, fresh), fresh);
  tlu::Add(Tracks(), m_env.notifier, m_env.undoManager, brought);
  EXPECT_NE(fresh->GetId(), 0u);
  EXPECT_EQ(brought->GetId(), 123456789u);
}

// Removing does its follow-up work even when the track is not in the list: a missing current track
// is replaced by one from the list and TracksChanged is published. Only the undo record is left
// out, as there is nothing to bring back.
TEST_F(TrackListUtilsTest, RemovingAnAbsentTrackRecordsNothingButRepairsTheCurrentTrackAndSignals) {
  const auto kept = m_env.AddTrack("Kept");
  const auto stranger = Track::Create(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, "Stranger", 0, 0, "",
                                      Track::kDefaultColour, 0, 64, TrackFlags{}, 0);
  m_env.song->SetCurrentTrack(nullptr);
  m_env.song->StartNewOperation("Remove", 1);
  RecordingSubscriber recorder(m_env.notifier);
  recorder.WatchSignal(SignalType::TracksChanged);
  const auto records = m_env.undoManager.GetUndo()->GetUndoCount();
  tlu::Remove(Tracks(), m_env.notifier, m_env.undoManager, *m_env.song, stranger);
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records);
  // The current track was null before the call, so Kept was chosen by Remove.
  EXPECT_EQ(tlu::GetCurrentTrack(*m_env.song), kept);
  EXPECT_EQ(recorder.Signals(), std::vector<SignalType>{SignalType::TracksChanged});

  // With the last track gone there is nothing to choose from, and the current track must stay
  // null.
  m_env.song->SetCurrentTrack(nullptr);
  tlu::Remove(Tracks(), m_env.notifier, m_env.undoManager, *m_env.song, kept);
  EXPECT_TRUE(Tracks().empty());
  EXPECT_EQ(tlu::GetCurrentTrack(*m_env.song), nullptr);
}

TEST_F(TrackListUtilsTest, SelectingATrackTakesEveryObjectOnItInEveryListOnceAndNothingElse) {
  const auto piano = m_env.AddTrack("Piano");
  const auto bass = m_env.AddTrack("Bass");
  const auto note = AddOn(piano, ListType::NoteList, 0);
  const auto beam = AddOn(piano, ListType::ExtrasList, 0);
  const auto global = AddOn(piano, ListType::GlobalsList, 0);
  const auto text = AddOn(piano, ListType::TextList, 0);
  const auto other = AddOn(bass, ListType::NoteList, 480);
  ISelectList& selection = *m_env.song->GetSelectList();
  // Subscribes only after the objects are in the song, so that their creation does not appear
  // among the recorded actions.
  RecordingSubscriber recorder(m_env.notifier);

  tlu::SelectAllNotesOnTrack(m_env.song.get(), piano);
  // The second call finds everything selected already. It must neither add an entry twice nor
  // announce an object again, which is why four actions are expected and not eight.
  tlu::SelectAllNotesOnTrack(m_env.song.get(), piano);
  EXPECT_EQ(selection.GetObjects(), (ISelectList::Entries{note, beam, global, text}));
  EXPECT_EQ(recorder.Actions(),
            (std::vector<Action>{{ActionType::Select, note.get()},
                                 {ActionType::Select, beam.get()},
                                 {ActionType::Select, global.get()},
                                 {ActionType::Select, text.get()}}));
  EXPECT_FALSE(selection.Contains(other));

  // The object on the other track is selected by hand to show that deselecting Piano leaves it
  // alone. The recorder is cleared afterwards so that only the four deselections are counted.
  selection.AddObject(other);
  recorder.Clear();
  tlu::DeselectAllNotesOnTrack(m_env.song.get(), piano);
  EXPECT_EQ(selection.GetObjects(), ISelectList::Entries{other});
  EXPECT_EQ(recorder.Actions().size(), 4u);
}

// A null song must end in an error message naming the function, before the song or the track is
// used.
TEST_F(TrackListUtilsTest, ANullSongIsLoggedAndIgnored) {
  test::LogCapture capture;
  tlu::SelectAllNotesOnTrack(nullptr, nullptr);
  tlu::DeselectAllNotesOnTrack(nullptr, nullptr);
  EXPECT_TRUE(capture.Contains(spdlog::level::err, "null song passed to TrackListUtils::SelectAllNotesOnTrack"));
  EXPECT_TRUE(capture.Contains(spdlog::level::err, "null song passed to TrackListUtils::DeselectAllNotesOnTrack"));
}

}  // namespace
}  // namespace qv
