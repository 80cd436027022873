// A census of the undo steps the frame window's commands and the object
// editors record on one song: every step changes the song, its undo gives
// back exactly the song before it and its redo the edited one.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/song/iselectlist.h"
#include "qvcore/dlg/edittrackdlg.h"
#include "qvcore/dlg/midieventdlgs.h"
#include "qvcore/dlg/notemarkdlgs.h"
#include "qvcore/dlg/sysexdlg.h"
#include "qvcore/dlg/tempodlgs.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/dlg/edit_command_dialog_templates.h"
#include "tests/qvcore/editors/object_editor_fixture.h"

namespace qv::test {
namespace {

constexpr const char* kMark = "Census";

class UndoCensusTest : public ObjectEditorFixture {
 protected:
  UndoCensusTest() {
    AddNote(100, 41, 400);
    AddNote(1000, 43, 500);
    AddNote(bar + 480, 38, 240)->SetTrack(bass);
    DefineEditCommandDialogTemplates(dialogs);
    dialogs.Define(dlg::ChooseTrackDlg::kTemplateId,
                   {{3230, FakeControlKind::ComboBox, true}, {1, FakeControlKind::PushButton, true},
                    {2, FakeControlKind::PushButton}});
    frame = new QVFrameWindow(&context, {}, &factory);
    factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
  }

  // The command on the whole song, the user playing the script in its
  // dialog and confirming it.
  std::function<void()> OnAll(int command, int templateId, std::function<void(FakeDialogPeer&)> user) {
    return [this, command, templateId, user] {
      env.song->SelectAll();
      dialogs.Then(templateId, [user](FakeDialogPeer& p) {
        user(p);
        p.PressOk();
      });
      frame->OnCommand(command);
    };
  }

  // The object's editor opened through the frame, as a double click opens
  // it, with the change (none for an unchanged OK) confirmed.
  std::function<void()> Edited(std::shared_ptr<MusicObjectBase> object, int templateId,
                               std::function<void(FakeDialogPeer&)> change,
                               DisplayObjectType part = DisplayObjectType::Note) {
    return [this, object, templateId, change, part] {
      dialogs.Then(templateId, [change](FakeDialogPeer& p) {
        if (change) change(p);
        p.PressOk();
      });
      frame->EditObject(*object, part);
    };
  }

  QVFrameWindow* frame = nullptr;  // owned by its peer
};

TEST_F(UndoCensusTest, EveryUndoStepOfEveryCommandAndEditorChangesTheSongAndUndoesExactly) {
  auto accidental = AddNote(2 * bar, 35, 480);
  accidental->SetAccidentalOffset(7);
  auto tempo = MakeTempo(bar + 5, 96);
  auto sysex = MakeEvent<SysEx>(bar, {0x41, 0x10, 0xF7});
  auto pressure = MakeEvent<ChannelPressure>(bar + 7, {64});
  auto repeat = Filed(std::make_shared<RepeatRegion>(&context, env.song, &env.notifier, &env.undoManager, track,
                                                     stave, bar, 2 * bar, 40, 3));
  auto rest = Filed(std::make_shared<MultiBarRestRegion>(&context, env.song, &env.notifier, &env.undoManager, track,
                                                         stave, bar, 3 * bar, 40, 5));
  auto end = Filed(std::make_shared<EndOfSong>(&context, env.song, &env.notifier, &env.undoManager, 4 * bar));
  env.song->StartNewOperation("Setup", 1);

  struct Editor {
    const char* name;
    std::shared_ptr<MusicObjectBase> object;
    int templateId;
    std::function<void(FakeDialogPeer&)> change;
    DisplayObjectType part = DisplayObjectType::Note;
  };
  const Editor editors[] = {
      {"tempo", tempo, dlg::TempoDlg::kTemplateId, [](FakeDialogPeer& p) { p.Type(dlg::TempoDlg::kTempo, "132"); }},
      {"system exclusive", sysex, dlg::SysExDlg::kTemplateId,
       [](FakeDialogPeer& p) { p.Type(dlg::SysExDlg::kMessage, "41 12 f7"); }},
      // The frame shows MIDI data in hex here.
      {"channel pressure", pressure, dlg::ChannelPressureDlg::kTemplateId,
       [](FakeDialogPeer& p) { p.Type(dlg::ChannelPressureDlg::kPressure, "0x64"); }},
      {"accidental", accidental, dlg::AccidentDlg::kTemplateId,
       [](FakeDialogPeer& p) { p.Type(dlg::AccidentDlg::kOffset, "1.49"); }, DisplayObjectType::NoteAccident},
      {"repeat region", repeat, 4073, [](FakeDialogPeer& p) { p.Click(3100); }},
      {"multi-bar rest", rest, 4080, [](FakeDialogPeer& p) { p.Type(3000, "12"); }},
      {"end of song", end, 4060,
       [](FakeDialogPeer& p) {
         p.Click(3002);
         p.Click(3003);
       }},
  };

  struct Row {
    std::string name;
    std::function<void()> edit;
    bool changes;
    bool dialog = true;
  };
  std::vector<Row> rows = {
      {"shift", OnAll(cmd::kShift, 4050, [](FakeDialogPeer& p) { p.Type(3350, "1"); }), true},
      {"compress", OnAll(cmd::kCompress, 4021, [](FakeDialogPeer& p) { p.Type(3380, "200"); }), true},
      {"insert bars", OnAll(cmd::kInsertBars, 4029,
                            [](FakeDialogPeer& p) {
                              p.Type(3360, "1");
                              p.Click(3363);
                            }),
       true},
      {"delete bars", OnAll(cmd::kDeleteBars, 4023,
                            [](FakeDialogPeer& p) {
                              p.Type(3370, "1");
                              p.Click(3373);
                            }),
       true},
      {"clear",
       [this] {
         env.song->SelectAll();
         frame->OnCommand(cmd::kClear);
       },
       true, false},
      {"add track", [this] { frame->OnCommand(cmd::kAddTrack); }, true, false},
      {"delete track", [this] { frame->DeleteTrack(bass); }, true, false},
      {"merge track",
       [this] {
         dialogs.Then(dlg::ChooseTrackDlg::kTemplateId, [](FakeDialogPeer& p) { p.PressOk(); });
         frame->MergeTrack(bass);
       },
       true},
  };
  for (const Editor& editor : editors) {
    rows.push_back({std::string("edit ") + editor.name,
                    Edited(editor.object, editor.templateId, editor.change, editor.part), true});
  }

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    env.song->StartNewOperation(kMark, 1);
    const std::vector<std::string> before = DumpSong(*env.song);
    const std::size_t opened = dialogs.opened.size();
    row.edit();
    EXPECT_EQ(DumpSong(*env.song) != before, row.changes);
    const int steps = ExpectEveryUndoStepChangesTheSong(*env.song, *env.undoManager.GetUndo(), kMark);
    EXPECT_EQ(steps > 0, row.changes) << steps << " undo steps";
    EXPECT_EQ(DumpSong(*env.song), before) << "all steps undone give back the song";
    EXPECT_EQ(dialogs.opened.size() > opened, row.dialog) << "the dialog opened";
  }
}

}  // namespace
}  // namespace qv::test
