// A census of the undo steps the tools a user places things with record on
// one song, through the main window as the program has it (its editors run
// on the scripted dialogs): each placement is one step that changes the song,
// its undo gives back exactly the song before it and its redo the edited one.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/layout/layout.h"
#include "qvcore/tools/lyrictool.h"
#include "qvcore/tools/musictoolfactory.h"
#include "qvcore/tools/notetool.h"
#include "qvcore/tools/pointertool.h"
#include "qvcore/tools/texttool.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/editors/object_editor_templates.h"
#include "tests/qvcore/tools/notetool_fixture.h"
#include "tests/support/fake_dialog.h"

namespace qv::test {
namespace {

// Each row of a table holds one edit as a closure, and a loop runs them in turn on the fixture's
// one song. Before an edit the loop opens an operation under this name; afterwards it undoes step
// by step until the name is the newest again, which counts what the edit recorded. Whole dumps of
// the song are compared around every undo and redo. Each row ends undone, so the next is meant to
// start from the same song.
constexpr const char* kToolCensusMark = "Census";

class ToolUndoCensusTest : public ToolPageFixture {
 protected:
  ToolUndoCensusTest() {
    // One position record, the page window's, as the program has it.
    context.stateFactory = &windowStates;
    DefineObjectEditorTemplates(dialogs);
    frame = new QVFrameWindow(&context, {}, &factory);
    factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
    // The main window's own panes made a page window of their own: the
    // tools work on the fixture's.
    context.SetPageWindow(window);
    // a and b share pitch 41, as a tie needs, while c has another pitch and serves as the far end
    // of the slur. The last one starts at tick 960, so the placements at 1920 come after all
    // three.
    a = AddNote(0, 41, 480);
    b = AddNote(480, 41, 480);
    c = AddNote(960, 43, 480);
    for (const auto& note : {a, b, c}) list.AddObjectToDisplay(note->GetId());
    list.SetRelayout(false);
    env.song->StartNewOperation("Setup", 1);
  }
  // The context belongs to the base fixture and outlives this class, so it must not keep a pointer
  // to the frame.
  ~ToolUndoCensusTest() override { context.SetFrameWindow(nullptr); }

  // The song's dump with its play markers, which a tool moves.
  std::vector<std::string> Dump() const {
    std::vector<std::string> lines = DumpSong(*env.song);
    for (const auto& marker : env.song->GetPlayMarkers()->GetMarkers()) {
      lines.push_back("marker " + DumpObject(*marker));
    }
    return lines;
  }
  // Names the newest step still to be undone. The undo manager must have one, since the result of
  // GetUndo is used unchecked.
  std::string UndoName() const { return env.undoManager.GetUndo()->UndoName(); }
  // Matches the note by identity, and by type as well, so that another displayed object standing
  // for the same note is not taken. A note that isn't shown fails the test, but the caller goes on
  // with the point 0,0.
  geom::Point<int> At(const std::shared_ptr<Note>& note) {
    for (const DisplayablePtr& shown : list.GetObjects()) {
      if (shown->GetMusicObject() == note && shown->GetType() == DisplayObjectType::Note) return shown->GetPosition();
    }
    ADD_FAILURE() << "note not shown";
    return {};
  }
  // Goes through the halfway point, so the tool sees a move under way before the one that ends at
  // the target: from y 100 to y 90 it passes 95.
  template <class Tool>
  void Drag(Tool& tool, geom::Point<int> from, geom::Point<int> to) {
    tool.LButtonDown(immediate, from, MouseModifier::None);
    tool.MouseMove(immediate, {(from.x + to.x) / 2, (from.y + to.y) / 2}, MouseModifier::None);
    tool.MouseMove(immediate, to, MouseModifier::None);
    tool.LButtonUp(immediate, to, MouseModifier::None);
  }
  // The note tool placing the palette's object at the tick and display
  // pitch, the pointer moved there first as the user does.
  std::function<void()> Placed(std::function<std::shared_ptr<IMusicObjectBase>()> make, Tick tick, int pitch) {
    // The arguments are copied into the closure because it runs long after this call returns. The
    // tool, the object and the point are all made at that time, so each run places a fresh object.
    return [this, make, tick, pitch] {
      const auto tool = std::make_shared<NoteTool>(&context, &env.notifier, Warnings());
      tool->PrepareNewObject(make());
      const geom::Point<int> at{XOf(tick) + 20, YOf(pitch) + 10};
      tool->MouseMove(immediate, at, MouseModifier::None);
      EXPECT_TRUE(tool->LButtonDown(immediate, at, MouseModifier::None));
    };
  }
  // The note tool placing a play or record marker of the kind, confirmed in
  // its editor.
  std::function<void()> MarkerPlaced(int kind) {
    IQVCoreContext* ctx = &context;
    const std::shared_ptr<ISong> song = env.song;
    INotifier* notifier = &env.notifier;
    IUndoManager* undo = &env.undoManager;
    const std::function<void()> place = Placed(
        [=] { return PlayMarker::Create(ctx, song, notifier, undo, -1, kind, ObjectType::PlayMarker); }, 1920, 35);
    return [this, place] {
      // The answer has to be waiting before the click, because the editor opens during the
      // placement and nothing here could press OK in between.
      dialogs.Then(4064, [](FakeDialogPeer& p) { p.PressOk(); });
      place();
    };
  }
  std::function<void()> Connected(MusicToolType type, std::shared_ptr<Note> from, std::shared_ptr<Note> to) {
    return [this, type, from, to] {
      const auto tool = CreateMusicTool(type, &context, &env.notifier, Warnings());
      // A failed ASSERT leaves only this closure. The loop goes on, and the row then also fails
      // for leaving the song unchanged.
      ASSERT_NE(tool, nullptr);
      Drag(*tool, At(from), At(to));
    };
  }

  // Hands out the fixture's own position record by reference, so whatever is written through the
  // context shows in that same record.
  struct WindowStates final : IStateFactory {
    explicit WindowStates(PositionState& shown) : state(shown) {}
    PositionState& GetState() override { return state; }
    PositionState& state;
  };
  WindowStates windowStates{state};
  FakeDialogs dialogs{factory};
  QVFrameWindow* frame = nullptr;  // owned by its peer
  std::shared_ptr<Note> a, b, c;
};

TEST_F(ToolUndoCensusTest, EveryPlacementOfEveryToolIsOneStepThatChangesTheSongAndUndoesExactly) {
  IQVCoreContext* ctx = &context;
  const std::shared_ptr<ISong> song = env.song;
  INotifier* notifier = &env.notifier;
  IUndoManager* undo = &env.undoManager;
  struct Row {
    std::string name;
    std::function<void()> edit;
  };
  // Building the table edits nothing: positions are looked up and dialog answers queued only when
  // a row's closure runs.
  const Row rows[] = {
      {"note tool places a note", Placed([this] { return NotePrototype(); }, 1920, 35)},
      {"note tool places a tempo mark",
       [this, place = Placed([=] { return std::make_shared<Tempo>(ctx, song, notifier, undo, 0, 0); }, 1920, 35)] {
         dialogs.Then(4075, [](FakeDialogPeer& p) { p.PressOk(); });
         place();
       }},
      {"note tool places the play marker", MarkerPlaced(PlayMarker::kPlayFrom)},
      {"note tool places the play-to marker", MarkerPlaced(PlayMarker::kPlayTo)},
      {"note tool places the record marker", MarkerPlaced(PlayMarker::kRecordFrom)},
      {"note tool places the record-to marker", MarkerPlaced(PlayMarker::kRecordTo)},
      {"lyric tool types a syllable",
       [this] {
         const auto tool = std::make_shared<LyricTool>(&context, &env.notifier, Warnings());
         // 960 is the tick at which note c was added.
         ASSERT_TRUE(tool->BeginEdit(ScorePos(960, nullptr, stave, 27)));
         tool->OnStatusEditChar("la");
         tool->OnEnterKey();
       }},
      {"text tool types a text",
       [this] {
         const auto tool = std::make_shared<TextTool>(&context, &env.notifier, Warnings());
         ASSERT_TRUE(tool->LButtonDown(immediate, {1200, 900}, MouseModifier::None));
         tool->OnStatusEditChar("Allegro");
         tool->OnTabKey();
       }},
      {"tie tool joins two notes", Connected(MusicToolType::Tie, a, b)},
      {"slur tool joins two notes", Connected(MusicToolType::Slur, a, c)},
      {"pointer drags a note up a step",
       [this] {
         const auto tool = std::make_shared<PointerTool>(&context, &env.notifier, Warnings());
         const geom::Point<int> p = At(a);
         // y grows downwards, so subtracting moves the note up; half a gap is one step.
         Drag(*tool, p, {p.x, p.y - kGap / 2});
       }},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this operation as a floor, the undo walk below would run on into older steps.
    env.song->StartNewOperation(kToolCensusMark, 1);
    const std::vector<std::string> before = Dump();
    // Warnings pile up over the rows, so the count is compared rather than the list being expected
    // empty.
    const std::size_t told = warnings.size();
    row.edit();
    EXPECT_EQ(warnings.size(), told) << (warnings.empty() ? std::string() : warnings.back());
    const std::vector<std::string> edited = Dump();
    EXPECT_NE(edited, before) << "the tool changed the song";
    int steps = 0;
    // An edit that recorded one step enters once and leaves with steps at 1; one that recorded
    // nothing leaves it at 0. The limit of 10 ends the walk if the mark never turns up, and the
    // count check then fails.
    while (UndoName() != kToolCensusMark && steps < 10) {
      ++steps;
      SCOPED_TRACE("undo step " + std::to_string(steps) + " from the newest, \"" + UndoName() + "\"");
      const std::vector<std::string> after = Dump();
      env.song->Undo();
      const std::vector<std::string> undone = Dump();
      EXPECT_NE(undone, after) << "the step changed nothing";
      env.song->Redo();
      EXPECT_EQ(Dump(), after) << "redo gives back the song after the step";
      // The redo put the step back, so it is undone again to let the walk reach the next older
      // one.
      env.song->Undo();
      EXPECT_EQ(Dump(), undone);
    }
    EXPECT_EQ(steps, 1) << "one placement, one undo step";
    EXPECT_EQ(Dump(), before) << "undo gives back the song";
    // Replays the steps in one run, from the song before the edit up to the edited one.
    for (int i = 0; i < steps; ++i) env.song->Redo();
    EXPECT_EQ(Dump(), edited) << "redo gives back the edited song";
    // Leaves the song without this row's edit for the next row.
    for (int i = 0; i < steps; ++i) env.song->Undo();
  }
}

}  // namespace
}  // namespace qv::test
