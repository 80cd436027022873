/*
 * Checks how dragging the selected notes treats the beams and ties attached to them. A move inside
 * the bar keeps the attachments without asking; a move to another bar asks first, and goes ahead
 * only on a yes. The tests compare dumps of the whole song before and after, and read the name of
 * the latest undo step to see whether a step was opened. A scripted message box supplies the
 * answers and records the questions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/layout/scorepos.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_message_box.h"

namespace qv::test {
namespace {

// Compared word for word with the text that the message box receives.
const char* const kQuestion =
    "Some notes have attachments. Do you wish to remove the notes from the attachments so that they can be moved "
    "to different beats?";

// Quavers a (0) and b (480) under one beam, b tied to c (960); a and b
// selected, c not, so b has an attachment whose notes are not all selected.
class DisplayListMoveTest : public DisplayListFixture {
 protected:
  DisplayListMoveTest()
      : m_previousLoader(SetResourceStringLoader([](int id) -> std::string {
          // These two ids supply the undo step names that the tests look for; other ids give an
          // empty string.
          if (id == 324) return "Edit Note";
          if (id == 325) return "Move Selected Objects";
          return {};
        })) {
    // In 4/4 a bar holds eight of these quavers, 8 x 480 = 3840 ticks. A drop at 240 therefore
    // stays in the first bar, and one at 3840 + 240 = 4080 falls in the second.
    context.controlFlags->defaultNumerator = 4;
    context.controlFlags->defaultDenominator = 4;
    a = AddNote(0, 41, 480);
    b = AddNote(480, 41, 480);
    c = AddNote(960, 41, 480);
    beam = BeamNotes({a, b});
    tie = TieNotes(b, c);
    // The notes must be on display, because a drag names its reference by the display object that
    // HeadOf finds here.
    for (const auto& n : {a, b, c}) list.AddObjectToDisplay(n->GetId());
    Selection().AddObject(a);
    Selection().AddObject(b);
    // Leaves a step with a known name on top. While UndoName() still says "Edit", the move has
    // opened no step of its own.
    env.song->StartNewOperation("Edit", 1);
  }
  // The loader is shared by the whole process, so the previous one is put back for the tests that
  // follow.
  ~DisplayListMoveTest() override { SetResourceStringLoader(std::move(m_previousLoader)); }

  ISelectList& Selection() { return *env.song->GetSelectList(); }
  std::string UndoName() { return env.undoManager.GetUndo()->UndoName(); }
  // Gives null when the note has no head on display, which the move treats as an invalid
  // reference.
  DisplayablePtr HeadOf(const std::shared_ptr<Note>& note) {
    for (const DisplayablePtr& d : list.GetObjects()) {
      if (d->GetMusicObject() == note && d->GetType() == DisplayObjectType::Note) return d;
    }
    return nullptr;
  }
  // Only the tick varies between drops: the cursor points are fixed, and 41 is the value the notes
  // were created with.
  void DropAt(const std::shared_ptr<Note>& dragged, Tick tick) {
    CursorPos cursor({1250, 1600}, {1300, 1600}, {1300, 1600}, ScorePos(tick, ruler, stave, 41));
    list.MoveSelectedObjects(cursor, 0, HeadOf(dragged));
  }

  std::shared_ptr<Note> a;
  std::shared_ptr<Note> b;
  std::shared_ptr<Note> c;
  std::shared_ptr<Beam> beam;
  std::shared_ptr<Tie> tie;

 private:
  ResourceStringLoader m_previousLoader;
};

TEST_F(DisplayListMoveTest, WithinTheBarNothingIsAskedAndTheAttachmentsStay) {
  ScriptedMessageBox box;  // no answers: a question would fail the test
  const auto before = DumpSong(*env.song);
  DropAt(a, 240);
  EXPECT_TRUE(box.Calls().empty());
  EXPECT_EQ(UndoName(), "Move Selected Objects");
  EXPECT_TRUE(env.song->IsInList(tie));
  EXPECT_TRUE(env.song->IsInList(beam));
  // The flag must not outlast the move, since while it is set the display list does not rebuild
  // ties.
  EXPECT_FALSE(context.bulkMoving);
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(DisplayListMoveTest, IntoAnotherBarAnythingButYesChangesNothing) {
  // Cancel must act just like No: one question, then the same song, the same undo step and the
  // same two selected notes.
  for (const int answer : {kAnswerNo, kAnswerCancel}) {
    SCOPED_TRACE(answer);
    ScriptedMessageBox box{answer};
    const auto before = DumpSong(*env.song);
    DropAt(a, 3840 + 240);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].text, kQuestion);
    EXPECT_EQ(box.Calls()[0].caption, "Quillotone Solivane 5");
    EXPECT_EQ(box.Calls()[0].buttons, 2);
    EXPECT_EQ(box.Calls()[0].icon, 2);
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(UndoName(), "Edit") << "no undo step was opened";
    EXPECT_EQ(Selection().size(), 2u);
  }
}

TEST_F(DisplayListMoveTest, YesFreesTheNotesAsOneStepThatUndoPutsBackExactly) {
  ScriptedMessageBox box{kAnswerYes};
  const auto before = DumpSong(*env.song);
  DropAt(a, 3840 + 240);
  EXPECT_EQ(UndoName(), "Move Selected Objects");
  // c is not selected and stays behind, so the tie from b to c has to go. The checks below make
  // sure that neither note still refers to it.
  EXPECT_FALSE(env.song->IsInList(tie));
  EXPECT_FALSE(env.song->IsInList(beam)) << "a beam left with one note goes";
  EXPECT_FALSE(b->GetTieRight());
  EXPECT_FALSE(c->GetTieLeft());
  EXPECT_FALSE(a->GetBeam());
  EXPECT_FALSE(b->GetBeam());
  // The selection is as before: both notes.
  EXPECT_EQ(Selection().size(), 2u);
  // The count alone would also accept two other objects, so both notes are looked up by identity.
  EXPECT_TRUE(Selection().Contains(static_cast<const ISelectable*>(a.get())));
  EXPECT_TRUE(Selection().Contains(static_cast<const ISelectable*>(b.get())));
  EXPECT_FALSE(context.bulkMoving);

  // Redo has to reproduce this state exactly, the removed tie and beam included.
  const auto after = DumpSong(*env.song);
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
  env.song->Redo();
  EXPECT_EQ(DumpSong(*env.song), after);
}

TEST_F(DisplayListMoveTest, OneSelectedObjectNamesTheStepEditNoteAndNothingMovesWithoutAReference) {
  // Leaves a as the only selected object, which changes the name of the step from the plural form
  // to "Edit Note".
  Selection().RemoveObject(static_cast<const ISelectable*>(b.get()));
  ScriptedMessageBox box;
  DropAt(a, 240);
  EXPECT_EQ(UndoName(), "Edit Note");

  LogCapture log;
  // Taken after the first drop, so the later checks compare with the song as that move left it.
  const auto before = DumpSong(*env.song);
  list.MoveSelectedObjects(CursorPos{}, 0, nullptr);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempted to move something with invalid reference"));
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_EQ(UndoName(), "Edit Note");

  // An empty selection moves nothing and opens no step.
  Selection().DeselectAll();
  DropAt(a, 480);
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_EQ(UndoName(), "Edit Note");
}

}  // namespace
}  // namespace qv::test
