/*
 * Exercises a single stave: its answers as a score object, its setters, its visibility by output
 * device, and its copying and undo. The setters fall into two groups. Some record the stave for
 * undo and publish a change, while others just store the value. A recording subscriber tells them
 * apart by counting change actions, and the undo manager's record count shows how many copies were
 * taken. Tests that count records open an operation first and read the count after that, so that
 * opening it is not counted.
 */
#include "qvcleancore/song/stave.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/debug.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::RecordingSubscriber;
using Action = RecordingSubscriber::Action;
using graphics::OutputDeviceType;

class StaveTest : public ::testing::Test {
 protected:
  // The stave is added before the signal is watched, so its own arrival does not appear among the
  // recorded signals.
  StaveTest() : m_stave(m_env.AddStave("Upper")) { m_recorder.WatchSignal(SignalType::StavesChanged); }

  // Counts the change actions published for this stave alone. The comparison adds 0 or 1 per
  // action, and the cast gives both sides the same pointer type.
  std::size_t Changes(const Stave& stave) const {
    std::size_t count = 0;
    for (const Action& action : m_recorder.Actions()) {
      count += action.type == ActionType::Change && action.object == static_cast<const IPersistable*>(&stave);
    }
    return count;
  }

  // Members are built in this order: the recorder needs the environment's notifier, and the stave
  // is added to the environment's song. They are destroyed in reverse, so the environment goes
  // last.
  test::TestSongEnvironment m_env;
  RecordingSubscriber m_recorder{m_env.notifier};
  std::shared_ptr<Stave> m_stave;
};

TEST_F(StaveTest, AStavePresentsNeutralScoreObjectAnswersAndListsItsValues) {
  m_stave->SetBraceType(2);
  EXPECT_EQ(m_stave->GetTick(), -1);
  EXPECT_EQ(m_stave->GetPlayTick(), -1);
  EXPECT_EQ(m_stave->GetPitch(), -1);
  EXPECT_EQ(m_stave->GetStave(), nullptr);
  EXPECT_TRUE(m_stave->OccupiesSpace());
  EXPECT_EQ(m_stave->GetEditFields(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(m_stave->GetObjectType(), ObjectType::Stave);
  EXPECT_EQ(m_stave->GetClassId(), 329);
  EXPECT_EQ(m_stave->hashValue(), 0u);
  // A stave has no ties, so the setter accepts the object and drops it.
  m_stave->SetTieRight(m_env.MakeObject(0));
  EXPECT_EQ(m_stave->GetTieRight(), nullptr);
  // Hiding the stave must leave the property map as it is: "visible" still reads 1 below.
  m_stave->SetHidden(true);
  const PropertyMap expected{
      {"id", std::to_string(m_stave->GetId())},
      {"lastOpCount", std::to_string(m_stave->GetLastOpCount())},
      {"saveFlag", "0"},
      {"staveNumber", "0"},
      {"spaceAbove", "10"},
      {"spaceBelow", "10"},
      {"joinToLast", "1"},
      {"braceToLast", "1"},
      {"braceType", ""},
      {"visible", "1"},
      {"clefHidden", "0"},
      {"linesHidden", "0"},
      {"screenOffset", "0"},
      {"name", "Upper"},
  };
  EXPECT_EQ(m_stave->GetProperties(), expected);
  // Brace type 0 has a name, while the 2 set earlier is listed as an empty string.
  m_stave->SetBraceType(0);
  EXPECT_EQ(m_stave->GetProperties().at("braceType"), "Curly");
}

TEST_F(StaveTest, ProtocolSettersTakeOneCopyPerOperationAndPublishTheirChange) {
  const std::function<void(Stave&)> setters[] = {
      [](Stave& s) { s.SetSpaceAbove(3); },     [](Stave& s) { s.SetSpaceBelow(4); },
      [](Stave& s) { s.SetJoinToLast(false); }, [](Stave& s) { s.SetBraceToLast(false); },
      [](Stave& s) { s.SetBraceType(0); },      [](Stave& s) { s.SetHideClef(true); },
      [](Stave& s) { s.SetHideLines(true); },   [](Stave& s) { s.SetTitle("Renamed"); },
  };
  m_env.song->StartNewOperation("Edit", 1);
  const auto records = m_env.undoManager.GetUndo()->GetUndoCount();
  const PropertyMap before = m_stave->GetProperties();
  m_recorder.Clear();
  // Calls each setter twice with the same value. The 16 calls yield 8 changes, because the second
  // call finds the value already set and publishes nothing.
  for (const auto& set : setters) {
    set(*m_stave);
    set(*m_stave);
  }
  EXPECT_EQ(Changes(*m_stave), 8u);
  // The first setter of the operation copies the whole stave, so the later ones need no record of
  // their own and a single Undo brings all eight values back.
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records + 1);
  m_recorder.Clear();
  m_env.song->Undo();
  PropertyMap restored = m_stave->GetProperties();
  PropertyMap original = before;
  // The operation count is bookkeeping that may differ after an undo, so it is left out of the
  // comparison.
  restored.erase("lastOpCount");
  original.erase("lastOpCount");
  EXPECT_EQ(restored, original);
  EXPECT_EQ(m_recorder.Signals(), std::vector<SignalType>{SignalType::StavesChanged});
}

TEST_F(StaveTest, PlainStoresNeitherCopyNorPublish) {
  m_env.song->StartNewOperation("Edit", 1);
  const auto records = m_env.undoManager.GetUndo()->GetUndoCount();
  m_recorder.Clear();
  m_stave->SetHidden(true);
  m_stave->SetScreenOffset(40);
  // Setting the number it already has must not count as a change. A real renumbering is recorded
  // for undo, as UndoingARenumberingFilesTheStaveUnderItsOldNumber relies on.
  m_stave->SetStaveNumber(0);  // already its number
  EXPECT_EQ(Changes(*m_stave), 0u);
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records);
  EXPECT_EQ(m_stave->GetScreenOffset(), 40);
}

TEST_F(StaveTest, ShownFollowsVisibilityOnScreenAndMetafilesAndPrintabilityOnPrinters) {
  m_stave->SetHidden(true);
  EXPECT_TRUE(m_stave->IsHidden());
  EXPECT_FALSE(m_stave->IsShown(OutputDeviceType::Screen));
  EXPECT_FALSE(m_stave->IsShown(OutputDeviceType::Metafile));
  EXPECT_TRUE(m_stave->IsShown(OutputDeviceType::Printer));
  m_stave->SetPrintable(false);
  EXPECT_FALSE(m_stave->IsShown(OutputDeviceType::Printer));
  // A device type outside the known ones counts as shown, even for a stave that is both hidden and
  // not printable.
  EXPECT_TRUE(m_stave->IsShown(static_cast<OutputDeviceType>(3)));
}

TEST_F(StaveTest, UndoingARenumberingFilesTheStaveUnderItsOldNumber) {
  const auto lower = m_env.AddStave("Lower");
  m_env.song->StartNewOperation("Move", 1);
  m_stave->SetStaveNumber(5);
  // Undo has to restore the stave's place in the song's list as well as its number. Upper must be
  // at the front again, with Lower still numbered 1 behind it.
  m_env.song->Undo();
  EXPECT_EQ(m_stave->GetStaveNumber(), 0);
  EXPECT_EQ(m_env.song->GetStaves().front(), m_stave);
  EXPECT_EQ(lower->GetStaveNumber(), 1);
}

TEST_F(StaveTest, ACopyStartsWithoutItsSaveFlagAndCopyFromRefusesOtherClasses) {
  m_stave->SetSaveFlag(true);
  const auto copy = std::dynamic_pointer_cast<Stave>(m_stave->Clone());
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->GetSaveFlag());
  EXPECT_TRUE(copy->IsSameObject(*m_stave));
  const auto track = m_env.AddTrack("T");
  const auto id = m_stave->GetId();
  // The argument is a track, so the cast to a stave fails and throws.
  EXPECT_THROW(m_stave->CopyFrom(*track), std::bad_cast);
  EXPECT_EQ(m_stave->GetId(), id) << "a refused copy changes nothing";
}

TEST_F(StaveTest, AStaveWhoseSongHasGoneRestoresNothing) {
  // Built with an empty weak pointer, which is the same as a song that has already been destroyed.
  test::LogCapture capture;
  auto orphan = std::make_shared<Stave>(nullptr, std::weak_ptr<ISong>(), &m_env.notifier, &m_env.undoManager, 0, 1, 1,
                                        "O", false, false, 0, 0, true, true, false, false);
  // The copy is taken before the space is set to 9. A restore that went through would therefore
  // bring back the earlier space, and finding 9 afterwards proves that it stopped early.
  const auto copy = orphan->Clone();
  orphan->SetSpaceAbove(9);
  orphan->RestoreUndoData(copy);
  EXPECT_EQ(orphan->GetSpaceAbove(), 9);
  // The sequence must log the failed lock exactly twice, so a silent return or a repeated message
  // would both be noticed.
  EXPECT_EQ(capture.Find(spdlog::level::err, "unable to lock song.").size(), 2u);
}

TEST_F(StaveTest, TheStaveDebugFlagLogsNewStaves) {
  test::LogCapture capture;
  std::vector<std::string> flags{"stave"};
  // The flag has to be set before the stave is added, because the messages are written during the
  // addition.
  debug::SetFlags(flags);
  m_env.AddStave("Logged", 3);
  debug::SetFlags(flags);
  EXPECT_TRUE(capture.Contains(spdlog::level::trace, "adding stave Logged number 3 to song"));
  // The stave asks for number 3 but ends up as number 1, the next place after Upper at 0.
  EXPECT_TRUE(capture.Contains(spdlog::level::trace, "setting stave Logged number 1"));
}

}  // namespace
}  // namespace qv
