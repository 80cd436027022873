// The symbol palette's glyph commands over a real song and a catalog file:
// a chosen glyph becomes one symbol definition that is chosen for the note
// tool, and a chosen notehead goes onto the selected notes as one undo step.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/symbols/symbol_definition.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/dlg/bravuraglyphdlg.h"
#include "qvcore/palettes/symbolpalettes.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_folder.h"

namespace qv::test {
namespace {

using dlg::BravuraGlyphDlg;

// Glyph 0 and 2 are noteheads, 1 is not.
constexpr const char* kCatalog = R"({"glyphs": [
  {"name": "noteheadBlack", "codepoint": "U+E0A4", "description": "Black notehead", "category": "Noteheads"},
  {"name": "gClef", "codepoint": "U+E050", "description": "G clef", "category": "Clefs"},
  {"name": "noteheadXBlack", "codepoint": "U+E0A9", "description": "X notehead black", "category": "Noteheads"}]})";

// Runs the palette's two glyph commands against a catalog in a temporary folder and a scripted
// dialog. Two notes are in the song from the start, and each test queues its dialog answers before
// it calls a command.
class SymbolPaletteGlyphsTest : public DisplayListFixture {
 protected:
  SymbolPaletteGlyphsTest() {
    using C = FakeControlKind;
    // The fake dialog has only the controls listed here, so an id the dialog code looks up must be
    // in this table. Ids 1 and 2 are the usual OK and Cancel.
    dialogs.Define(BravuraGlyphDlg::kTemplateId,
                   {{BravuraGlyphDlg::kSearch, C::Edit},
                    {BravuraGlyphDlg::kSearchButton, C::PushButton},
                    {BravuraGlyphDlg::kCategory, C::ComboBox},
                    {BravuraGlyphDlg::kGlyphs, C::ListBox},
                    {BravuraGlyphDlg::kInfo, C::Label},
                    {1, C::PushButton, true},
                    {2, C::PushButton}});
    factory.makeListBoxes = true;
    context.windowFactory = &factory;
    palette->SetContext(&context, &env.notifier);
    factory.CreateTopLevelWindow(*palette, {0, 0, 152, 170});
    folder.WriteFile(SymbolPalette::kCatalogFileName, kCatalog);
    a = AddNote(0);
    b = AddNote(960);
    // Opens a new undo step after the notes are added, so that undoing a command takes back the
    // command's change and leaves the notes in the song.
    env.song->StartNewOperation("Notes", 1);
  }

  // The user picks the line of the list (after the script's own steps).
  void Pick(int line, std::function<void(FakeDialogPeer&)> before = {}) {
    // The steps run later, when a command opens the dialog, so the line and the callback are
    // captured by value. The callback goes first because it may switch the category, which changes
    // what the line number refers to.
    dialogs.Then(BravuraGlyphDlg::kTemplateId, [line, before](FakeDialogPeer& p) {
      if (before) before(p);
      p.SelectRows(BravuraGlyphDlg::kGlyphs, {line});
      p.PressOk();
    });
  }
  void Select(const std::vector<std::shared_ptr<IMusicObjectBase>>& objects) {
    for (const auto& object : objects) env.song->GetSelectList()->AddObject(object);
  }
  std::string UndoName() const { return env.undoManager.GetUndo()->UndoName(); }
  FakeListBox& List() { return *factory.listBoxes.at(0); }

  FakeWindowFactory factory;
  // Built from the factory, so it has to be declared after it: members are initialised in the
  // order of their declaration.
  FakeDialogs dialogs{factory};
  TempFolder folder;
  SymbolPalette* palette = new SymbolPalette;  // owned by its peer
  std::shared_ptr<Note> a;
  std::shared_ptr<Note> b;
};

TEST_F(SymbolPaletteGlyphsTest, AChosenGlyphIsDefinedOnceAndChosenEachTime) {
  // The first run adds the definition; the second picks the same glyph and must reuse it. The
  // count therefore stays at one, while the selection, the current symbol and the prepared object
  // are checked both times.
  for (int run = 0; run < 2; ++run) {
    Pick(1);
    palette->ShowBravuraGlyphs(folder.Path());
    ASSERT_EQ(context.symbols.size(), 1u) << run;
    const SymbolDefinition& made = *context.symbols[0];
    EXPECT_EQ(made.GetListingTitle(), "Bravura: gClef (U+E050)");
    EXPECT_EQ(made.GetFont(), "Bravura");
    EXPECT_EQ(made.GetPointSize(), 42);
    EXPECT_EQ(made.GetSymbol(), u"\uE050");
    EXPECT_EQ(made.GetOffset(), (SymbolDefinition::Offset{0, -10}));
    EXPECT_EQ(List().items, (std::vector<std::string>{"Bravura: gClef (U+E050)"}));
    EXPECT_EQ(List().selected, 0);
    EXPECT_EQ(context.currentSymbol, context.symbols[0].get());
    EXPECT_EQ(context.currentMusicToolType, MusicToolType::Note);
    const auto symbol = std::dynamic_pointer_cast<Symbol>(palette->GetPreparedObject());
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetSymbolName(), "Bravura: gClef (U+E050)");
  }
}

TEST_F(SymbolPaletteGlyphsTest, AChosenNoteheadGoesOntoTheSelectedNotesAsOneUndoStep) {
  // With a already at 260, only b and c are left to change. The time signature in the selection
  // checks that objects other than notes are passed over.
  a->SetHeadSymbol(260);  // already the chosen head: left alone
  const std::shared_ptr<Note> c = AddNote(1920);
  env.song->StartNewOperation("Notes", 1);
  // Two notes change: one undo gives both back.
  Select({a, AddTimeSig(0, 3, 4), b, c});
  const std::vector<std::string> before = DumpSong(*env.song);
  // Cleared first, so that finding it set afterwards shows that the command itself asked for a new
  // layout.
  list.SetRelayout(false);
  Pick(0);  // the Noteheads category: noteheadBlack, noteheadXBlack
  palette->SetBravuraNotehead(folder.Path());
  EXPECT_EQ(dialogs.runs.at(0).templateId, BravuraGlyphDlg::kTemplateId);
  EXPECT_EQ(a->GetHeadSymbol(), 260);
  EXPECT_EQ(b->GetHeadSymbol(), 260);
  EXPECT_EQ(c->GetHeadSymbol(), 260);
  EXPECT_EQ(UndoName(), "Set Bravura Notehead");
  EXPECT_TRUE(list.GetRelayout());
  const std::vector<std::string> edited = DumpSong(*env.song);
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
  // Comparing whole dumps after undo and redo shows that both note changes travel together as one
  // step and that nothing else in the song moves.
  env.song->Redo();
  EXPECT_EQ(DumpSong(*env.song), edited);
}

TEST_F(SymbolPaletteGlyphsTest, WhatIsRefusedChangesNothingAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    // Chooses the command to run: true shows the glyph dialog for a symbol, false sets the
    // notehead.
    bool glyphCommand;
    std::string message;  // empty: none
    int icon;
  };
  const auto selectB = [this] { Select({b}); };
  const std::vector<Case> cases{
      {"no note selected", [this] { Select({AddTimeSig(0, 3, 4)}); }, false, "Select one or more notes first.", 1},
      {"a catalog that is not one",
       [this, selectB] {
         selectB();
         folder.WriteFile(SymbolPalette::kCatalogFileName, "{not json");
       },
       false, "Could not load the Bravura glyph catalog: ", 3},
      {"an empty catalog", [this] { folder.WriteFile(SymbolPalette::kCatalogFileName, R"({"glyphs": []})"); },
       true, "The Bravura glyph catalog is empty.", 3},
      {"a glyph that is no notehead",
       [this, selectB] {
         selectB();
         // "All" lists the catalog whole: gClef second.
         Pick(1, [](FakeDialogPeer& p) { p.ChooseItem(BravuraGlyphDlg::kCategory, 0); });
       },
       false, "That glyph is not one of the Bravura noteheads.", 2},
      {"every note has it already",
       [this, selectB] {
         selectB();
         env.song->StartNewOperation("Head", 1);
         b->SetHeadSymbol(260);
         env.song->StartNewOperation("Notes", 1);
         Pick(0);
       },
       false, "", 0},
      {"a locked track",
       [this, selectB] {
         selectB();
         track->SetEditable(false);
         Pick(1);
       },
       false, "", 0},
      {"the dialog cancelled", [selectB] { selectB(); }, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one song, so the selection, the catalog and the track's lock are reset
    // before each. Note heads are not reset and carry over to the next case.
    env.song->GetSelectList()->ClearObjects();
    folder.WriteFile(SymbolPalette::kCatalogFileName, kCatalog);
    track->SetEditable(true);
    c.setUp();
    // Taken after the set-up, since a set-up may edit the song itself.
    const std::vector<std::string> before = DumpSong(*env.song);
    const std::size_t symbols = context.symbols.size();
    const std::string undoName = UndoName();
    ScriptedMessageBox box;
    // An answer is queued only where a message is expected; for the silent cases the list of calls
    // must stay empty.
    if (!c.message.empty()) box.QueueAnswer(kAnswerOk);
    if (c.glyphCommand) {
      palette->ShowBravuraGlyphs(folder.Path());
    } else {
      palette->SetBravuraNotehead(folder.Path());
    }
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(UndoName(), undoName);
    EXPECT_EQ(context.symbols.size(), symbols);
    if (c.message.empty()) {
      EXPECT_TRUE(box.Calls().empty());
      continue;
    }
    ASSERT_EQ(box.Calls().size(), 1u);
    // A find from the end limited to position 0 is a test for a prefix. It is needed because the
    // message for an unreadable catalog goes on with details after the colon.
    EXPECT_EQ(box.Calls()[0].text.rfind(c.message, 0), 0u) << box.Calls()[0].text;
    EXPECT_EQ(box.Calls()[0].caption, "Quillotone Solivane 5");
    EXPECT_EQ(box.Calls()[0].icon, c.icon);
  }
  // Of the seven cases, three stop before the dialog opens: no note selected, the unreadable
  // catalog and the empty one. The other four do open it.
  EXPECT_EQ(dialogs.opened.size(), 4u) << "no notehead, the notehead already there, the locked track, the cancel";
}

TEST_F(SymbolPaletteGlyphsTest, AMissingCatalogIsNamedWithItsFullPathByBothCommands) {
  // Without a selected note the notehead command would stop at its request to select one and never
  // look for the catalog.
  Select({b});
  const std::filesystem::path nowhere = folder / "nowhere";
  for (const bool glyphCommand : {true, false}) {
    ScriptedMessageBox box{kAnswerOk};
    if (glyphCommand) {
      palette->ShowBravuraGlyphs(nowhere);
    } else {
      palette->SetBravuraNotehead(nowhere);
    }
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].text, "The Bravura glyph catalog was not found at " +
                                       (nowhere / SymbolPalette::kCatalogFileName).string());
    EXPECT_EQ(box.Calls()[0].icon, 3);
  }
  EXPECT_TRUE(dialogs.opened.empty());
}

}  // namespace
}  // namespace qv::test
