/*
 * Checks how a track changes its values and how those changes reach undo and the subscribers. A
 * setter that really changes something announces one Change and, the first time in an operation,
 * puts a copy of the track on the undo list. The track remembers the operation of its last copy as
 * lastOpCount, which is why several tests start a new operation before they count records. Other
 * tests cover restoring, patch mapping, cloning, and tracks that lack an id or a living song.
 */
#include "qvcleancore/song/track.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::RecordingSubscriber;
using Action = RecordingSubscriber::Action;

// The order of the members matters: the recorder subscribes to the environment's notifier and the
// track is created by the environment, so m_env must be built first and destroyed last.
class TrackTest : public ::testing::Test {
 protected:
  TrackTest() : m_track(m_env.AddTrack("Piano")) { m_recorder.WatchSignal(SignalType::TracksChanged); }

  // Counts Change actions for m_track alone. The cast gives the track's address as an
  // IPersistable, the base whose pointer the recorded actions are compared with.
  std::size_t Changes() const {
    std::size_t count = 0;
    for (const Action& action : m_recorder.Actions()) {
      count += action.type == ActionType::Change && action.object == static_cast<const IPersistable*>(m_track.get());
    }
    return count;
  }

  test::TestSongEnvironment m_env;
  RecordingSubscriber m_recorder{m_env.notifier};
  std::shared_ptr<Track> m_track;
};

TEST_F(TrackTest, ANewTrackListsItsValues) {
  // The colour is listed as a signed 32-bit number: -16777216 is 0xFF000000, opaque black. A
  // lastOpCount of -1 means that no undo copy has been taken yet.
  const PropertyMap expected{
      {"id", std::to_string(m_track->GetId())},
      {"lastOpCount", "-1"},
      {"accidental", "None"},
      {"isVisible", "true"},
      {"isPrintable", "true"},
      {"isEditable", "true"},
      {"useFlag", "0"},
      {"channel", "0"},
      {"patch", "0"},
      {"pitchOffset", "0"},
      {"colour", "-16777216"},
      {"status", "0"},
      {"velocity", "64"},
      {"velocityToPlay", "64"},
      {"name", "Piano"},
      {"instrumentName", ""},
      {"isExtendedMidi", "0"},
      {"saveFlag", "false"},
  };
  EXPECT_EQ(m_track->GetProperties(), expected);
  EXPECT_EQ(m_track->GetClassId(), 341);
  EXPECT_EQ(m_track->GetObjectType(), ObjectType::Track);
  EXPECT_EQ(m_track->GetListType(), ListType::Track);
  EXPECT_EQ(m_track->GetTypeName(), "track");
  EXPECT_EQ(m_track->GetDisplayName(), "Track");
  EXPECT_EQ(m_track->hashValue(), 1u);
  EXPECT_FALSE(m_track->IsGroupSelection());
}

// Runs each setter through the same steps: an equal value, a new value twice, undo, redo, and a
// last try on a locked track. needsEditable marks the setters that a locked track refuses;
// printable and hidden can still be changed.
TEST_F(TrackTest, SettersFollowTheChangeProtocolAndALockedTrackRefusesMostOfThem) {
  const struct {
    const char* name;
    bool needsEditable;
    std::function<void(Track&)> change;
    std::function<void(Track&)> same;
  } cases[] = {
      {"Channel", true, [](Track& t) { t.SetChannel(3); }, [](Track& t) { t.SetChannel(t.GetChannel()); }},
      {"Patch", true, [](Track& t) { t.SetPatch(40); }, [](Track& t) { t.SetPatch(t.GetPatch()); }},
      {"PitchOffset", true, [](Track& t) { t.SetPitchOffset(-12); },
       [](Track& t) { t.SetPitchOffset(t.GetPitchOffset()); }},
      {"Colour", true, [](Track& t) { t.SetColour(0xFFFF0000u); }, [](Track& t) { t.SetColour(t.GetColour()); }},
      {"Velocity", true, [](Track& t) { t.SetVelocity(100); }, [](Track& t) { t.SetVelocity(t.GetVelocity()); }},
      {"VelocityToPlay", true, [](Track& t) { t.SetVelocityToPlay(90); },
       [](Track& t) { t.SetVelocityToPlay(t.GetVelocityToPlay()); }},
      {"TrackName", true, [](Track& t) { t.SetTrackName("Organ"); },
       [](Track& t) { t.SetTrackName(t.GetTrackName()); }},
      {"InstrumentName", true, [](Track& t) { t.SetInstrumentName("Flute"); },
       [](Track& t) { t.SetInstrumentName(t.GetInstrumentName()); }},
      {"Printable", false, [](Track& t) { t.SetPrintable(false); }, [](Track& t) { t.SetPrintable(t.IsPrintable()); }},
      {"Hidden", false, [](Track& t) { t.SetHidden(true); }, [](Track& t) { t.SetHidden(t.IsHidden()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh operation for each case lets the first real change take its own undo copy; within
    // one operation a second copy would not be added.
    m_env.song->StartNewOperation(c.name, 1);
    const PropertyMap before = m_track->GetProperties();
    const auto records = m_env.undoManager.GetUndo()->GetUndoCount();
    m_recorder.Clear();
    // Setting the value the track already has must announce nothing.
    c.same(*m_track);
    EXPECT_EQ(Changes(), 0u);
    c.change(*m_track);
    // The second call finds the value already set, so two calls still give one Change and one undo
    // record.
    c.change(*m_track);
    EXPECT_EQ(Changes(), 1u);
    EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records + 1);
    const PropertyMap after = m_track->GetProperties();
    m_env.song->Undo();
    PropertyMap restored = m_track->GetProperties();
    // lastOpCount is left out of the comparison because restoring moves it; every other property
    // must be back.
    EXPECT_EQ(restored.erase("lastOpCount"), 1u);
    PropertyMap original = before;
    original.erase("lastOpCount");
    EXPECT_EQ(restored, original);
    m_env.song->Redo();
    EXPECT_EQ(m_track->GetProperties().at("name"), after.at("name"));

    // Undone once more so that the value differs again. Otherwise the locked try would announce
    // nothing simply because the value was equal.
    m_env.song->Undo();
    m_track->SetEditable(false);
    m_recorder.Clear();
    c.change(*m_track);
    EXPECT_EQ(Changes(), c.needsEditable ? 0u : 1u);
    // Unlocked again for the next case. A change that got past the lock, such as printable, stays
    // in place, which is why each round takes its own snapshot in before.
    m_track->SetEditable(true);
  }
}

// Create leaves the id at zero. The setter still works on such a track, but the undo list must not
// grow.
TEST_F(TrackTest, ATrackWithoutIdNeverTakesAnUndoCopy) {
  auto loose = Track::Create(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, "Loose", 0, 0, "",
                             Track::kDefaultColour, 0, 64, TrackFlags{}, 0);
  m_env.song->StartNewOperation("Edit", 1);
  const auto records = m_env.undoManager.GetUndo()->GetUndoCount();
  loose->SetChannel(5);
  EXPECT_EQ(loose->GetChannel(), 5);
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records);
}

TEST_F(TrackTest, RestoringPublishesTracksChangedAndAllowsAFreshCopyInTheSameOperation) {
  m_env.song->StartNewOperation("Edit", 1);
  const auto copy = m_track->Clone();
  m_track->SetChannel(4);
  m_recorder.Clear();
  // Restoring puts back channel 0 from the copy and publishes a signal, since a list showing the
  // tracks may now be out of date.
  m_track->RestoreUndoData(copy);
  EXPECT_EQ(m_track->GetChannel(), 0);
  EXPECT_EQ(m_recorder.Signals(), std::vector<SignalType>{SignalType::TracksChanged});
  // The copy number is set to one before the current operation. The next setter therefore sees no
  // copy for this operation and takes one, even though SetChannel(4) already did.
  EXPECT_EQ(m_track->GetLastOpCount(), m_env.undoManager.GetOperationNumber() - 1);
  const auto records = m_env.undoManager.GetUndo()->GetUndoCount();
  m_track->SetChannel(6);
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records + 1);

  m_track->RestoreUndoData(m_env.AddStave("S")->Clone());  // not a track: only the copy number moves
  EXPECT_EQ(m_track->GetChannel(), 6);
  // CopyFrom is stricter than RestoreUndoData: an object of another type throws instead of being
  // passed over.
  EXPECT_THROW(m_track->CopyFrom(*m_env.AddStave("T")), std::bad_cast);
}

TEST_F(TrackTest, ATrackWhoseSongHasGoneStillChangesButTakesNoCopy) {
  test::LogCapture capture;
  auto orphan = Track::Create(nullptr, std::weak_ptr<ISong>(), &m_env.notifier, &m_env.undoManager, "O", 0, 0, "",
                              Track::kDefaultColour, 0, 64, TrackFlags{}, 0);
  // With an id the track would qualify for an undo copy, so the expired song is the only thing
  // that prevents it.
  orphan->SetId(99);
  orphan->SetPatch(3);
  EXPECT_EQ(orphan->GetPatch(), 3);
  EXPECT_TRUE(capture.Contains(spdlog::level::err, "attempting to lock song"));
}

TEST_F(TrackTest, PatchMappingLooksUpOnlyPatchesInsideTheTable) {
  // The table mirrors the patches, entry i holding 127 - i, so patch 5 becomes 122. Mapping 122
  // again would give 5, which makes it visible if the locked track were mapped after all.
  std::array<std::int32_t, 128> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<std::int32_t>(127 - i);
  }
  m_track->SetPatch(5);
  m_recorder.Clear();
  m_track->ApplyPatchMap(table);
  EXPECT_EQ(m_track->GetPatch(), 122);
  EXPECT_EQ(Changes(), 1u) << "a mapped patch is announced like any set patch";
  m_track->SetEditable(false);
  m_track->ApplyPatchMap(table);
  EXPECT_EQ(m_track->GetPatch(), 122) << "a locked track keeps its patch";
  m_track->SetEditable(true);
  // Valid indices are 0 to 127. These values lie just below, just above and far beyond the table,
  // and must stay as they are.
  for (const int outside : {-1, 128, 40000}) {
    m_track->SetPatch(outside);
    m_track->ApplyPatchMap(table);
    EXPECT_EQ(m_track->GetPatch(), outside);
  }
  m_track->SetPatch(2);
  // An empty table has no entry even for patch 2, so nothing is looked up.
  m_track->ApplyPatchMap({});
  EXPECT_EQ(m_track->GetPatch(), 2);
}

TEST_F(TrackTest, ACopyKeepsEveryFieldButNotTheSelfReference) {
  // A value other than the default, so that a field the copy forgets would show.
  m_track->SetSaveFlag(true);
  const auto copy = std::dynamic_pointer_cast<Track>(m_track->Clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetProperties(), m_track->GetProperties());
  EXPECT_TRUE(copy->IsSameObject(*m_track));
  // The copy keeps the id and counts as the same object, yet shared_from_this must lead to its own
  // owner. Sharing the original's reference would hand out the wrong track.
  EXPECT_NE(copy->shared_from_this(), m_track->shared_from_this());
}

}  // namespace
}  // namespace qv
