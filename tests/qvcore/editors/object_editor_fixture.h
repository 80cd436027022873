/*
 * Sets up a song in 4/4 with the dialogs' fake templates registered, and lets a test drive an
 * editor made by the editor factory. A test makes an object with one of the helpers, which put it
 * in the song, then calls Edit or EditUndoRedo with a script that fills in the fake dialog and
 * presses a button. The script is queued for a template id before the editor runs. The state of
 * the song is compared through text dumps taken before and after the edit.
 */
#pragma once

// A song with two staves and two tracks for the object editors' tests, the
// objects they edit, and the run of one edit with a scripted user.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/multibarrestregion.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/objects/repeatcontinue.h"
#include "qvcleancore/objects/repeatregion.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/editors/editor_factory.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/qvcore/editors/object_editor_templates.h"
#include "tests/support/fake_dialog.h"

namespace qv::test {

class ObjectEditorFixture : public DisplayListFixture, protected ComboChoices {
 protected:
  ObjectEditorFixture() {
    context.controlFlags->defaultNumerator = 4;
    context.controlFlags->defaultDenominator = 4;
    context.activeUnitName = "mm";
    bass = env.AddTrack("Bass");
    lower = AddStave("Lower");
    // A 4/4 bar in ticks, 3840 with the 960 tick crotchet the tests count in. It is fixed here and
    // does not follow a test that changes the default meter.
    bar = 4 * env.song->GetCrotchetDuration();
    DefineObjectEditorTemplates(dialogs);
    // Opened after the track and the stave are added, so there is a named step before a test's
    // first edit.
    env.song->StartNewOperation("Setup", 1);
    // The loader is shared by the whole process, so the one in force is kept and the destructor
    // puts it back for the tests that follow.
    previousStrings = SetResourceStringLoader([](int) { return std::string(); });
  }
  ~ObjectEditorFixture() override { SetResourceStringLoader(previousStrings); }

  // Runs the object's editor with the user's script in its dialog (none for
  // an edit that must open no dialog).
  bool Edit(IMusicObjectBase& object, int templateId, FakeDialogs::Script user,
            DisplayObjectType part = DisplayObjectType::Note) {
    if (user) dialogs.Then(templateId, std::move(user));
    const dlg::EditorFactory editors{&context, &env.notifier, &factory};
    auto editor = editors.Create(object.GetObjectType(), part);
    EXPECT_NE(editor, nullptr) << "no editor for type " << static_cast<int>(object.GetObjectType());
    // The expectation above does not stop the function, so a missing editor is tested again before
    // it is used. The result is the editor's own: false after Cancel and, for an object in the
    // song, after an OK that changed nothing.
    return editor != nullptr && editor->Edit(object);
  }
  std::string UndoName() const { return env.undoManager.GetUndo()->UndoName(); }

  // Edits with the script and OK, then checks the undo step's name, that
  // undo gives back the whole song and redo the edit; the edit stays undone.
  void EditUndoRedo(IMusicObjectBase& object, int templateId, const std::function<void(FakeDialogPeer&)>& change,
                    const std::string& undoName, const std::function<void()>& check,
                    DisplayObjectType part = DisplayObjectType::Note) {
    const std::vector<std::string> before = DumpSong(*env.song);
    EXPECT_TRUE(Edit(object, templateId,
                     [&](FakeDialogPeer& p) {
                       change(p);
                       p.PressOk();
                     },
                     part));
    // Runs while the edit is in force; the step's name is likewise read before Undo takes that
    // step back.
    check();
    const std::vector<std::string> edited = DumpSong(*env.song);
    EXPECT_NE(edited, before) << "the edit changed the song";
    EXPECT_EQ(UndoName(), undoName);
    env.song->Undo();
    EXPECT_EQ(DumpSong(*env.song), before) << "undo gives back the song";
    env.song->Redo();
    EXPECT_EQ(DumpSong(*env.song), edited) << "redo gives back the edit";
    // The next edit of the same object starts from the values this one found, which lets a test
    // run a table of cases on one object.
    env.song->Undo();
  }

  template <class T>
  std::shared_ptr<T> Filed(std::shared_ptr<T> object) {
    // Hands back the same pointer, so a caller can go on to change the object it has just added.
    env.song->AddToList(object);
    return object;
  }
  static SharedFont Font(const std::string& face, int height) {
    FontDescription font;
    font.faceName = face;
    font.height = height;
    font.weight = 400;
    return SharedFont(font);
  }
  std::shared_ptr<Tempo> MakeTempo(Tick tick, int tempo) {
    return Filed(std::make_shared<Tempo>(&context, env.song, &env.notifier, &env.undoManager, tick, tempo));
  }
  std::shared_ptr<qv::Text> MakeText(const std::string& words) {
    return Filed(std::make_shared<qv::Text>(&context, env.song, &env.notifier, &env.undoManager, track,
                                        geom::Point<int>{250, 100}, 0, words, Font("Arial", 12), TextAlignment::Left));
  }
  std::shared_ptr<Lyric> MakeLyric(Tick tick, const std::string& words, NotePitch line = 20,
                                   Syllabic syllabic = Syllabic::Single) {
    return Filed(std::make_shared<Lyric>(&context, env.song, &env.notifier, &env.undoManager, track, stave, tick, line,
                                         0, words, Font("Arial", 10), TextAlignment::Left, syllabic, false,
                                         LyricKind::Lyric, 0));
  }
  template <class Event>
  std::shared_ptr<Event> MakeEvent(Tick tick, EventImpl::Data data, std::shared_ptr<ITrack> on = nullptr) {
    // Another track replaces the track alone: the event still gets the fixture's stave.
    return Filed(std::make_shared<Event>(&context, env.song, &env.notifier, &env.undoManager,
                                         on != nullptr ? on : track, stave, tick, 0, 0, std::move(data)));
  }

  std::shared_ptr<Track> bass;
  std::shared_ptr<Stave> lower;
  Tick bar = 0;
  ResourceStringLoader previousStrings;
  FakeWindowFactory factory;
  // Has to stand after factory, which it is constructed from, as members are made in the order of
  // their declaration.
  FakeDialogs dialogs{factory};
};

}  // namespace qv::test
