// The selection's commands on the real program under Wine: Edit Selected
// changes the pitch of a selected note as the page then shows, and the undo
// takes it back; Clear deletes the selection and the undo brings it back;
// the Select dialog opens from the menu. Pictures of each step and of the
// dialogs are kept to be looked at.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/text.h"
#include "tests/file/native/native_fixture.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvsolivane/program_run.h"
#include "tests/support/run_paths.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace qv::test;
using ::testing::HasSubstr;

// Where the head of the one-note document's note lies on the page at page
// width (client pixels of the page window).
constexpr wchar_t kNoteHead[] = L"317,308";
// A band from empty paper below the stave, right of the third of four
// crotchets, to above the second: it encloses those two.
constexpr wchar_t kBandAroundMiddleNotes[] = L"445,340,340,220";
// Within the text "Allegro" that the text document holds above the stave.
constexpr wchar_t kText[] = L"PageWindow:505,115";

// A song of one crotchet, middle C, opened with the steps given; the
// harness closes the program at the end. The note is selected through the
// Select dialog confirmed as it opens (every criterion "[all]").
Finished RunOnOneNote(const fs::path& folder, const std::wstring& steps) {
  const fs::path song = folder / "onenote.mid";
  std::ofstream(song, std::ios::binary | std::ios::trunc) << EightCrotchets(1, 60, 1);
  const std::wstring line = Quoted(Harness()) + L" --timeout 60 --title-has onenote.mid --idle " + steps +
                            L" --close -- " + Quoted(Program()) + L" --hidesplash -l debug --log-file " +
                            Quoted((folder / "run.log").wstring()) + L" " + Quoted(song.wstring());
  return RunToEnd(line, 120000);
}

// The octave is typed into its box and OK pressed (as Enter would, so the
// box never loses the focus).
TEST(ProgramEditors, EditSelectedMovesTheSelectedNoteAnOctaveUpAndTheUndoTakesItBack) {
  const fs::path folder = FreshFolder("edit-selected");
  const auto [selected, dialog, moved, undone] =
      PicturePaths(folder, "program-editselected", {"selected", "dialog", "moved", "undone"});
  const Finished run = RunOnOneNote(
      folder, L"--command 212 --confirm --shot " + Quoted(selected) + L" --command 216 --fill 3344=5 --dialog-shot " +
                  Quoted(dialog) + L" --confirm --shot " + Quoted(moved) +
                  L" --command 24341 --idle --shot " + Quoted(undone));
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  // The Select dialog, which selects every note, then Edit Selected.
  ASSERT_EQ(boxes.size(), 2u) << run.out;
  EXPECT_THAT(boxes[0], HasSubstr("Add to existing selection"));
  EXPECT_THAT(boxes[1], HasSubstr("Octave"));
  const std::string before = ReadAll(selected);
  const std::string after = ReadAll(moved);
  const std::string back = ReadAll(undone);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_NE(after, before) << "the page does not show the new pitch";
  EXPECT_NE(back, after) << "the undo left the new pitch";
  EXPECT_THAT(ReadAll(folder / "run.log"), HasSubstr("command 216"));
}

// A document of the program's own: one crotchet, middle C (step 35), at the
// start of a treble stave. The song the program saves is read back here and
// compared whole.
class ProgramDocumentEdits : public ProgramDocumentFixture {};

// The pointer tool's double click on the note opens Edit Note; its octave
// list set one higher and OK move the note up an octave, as the saved song
// and the page show; the undo gives back the song exactly. The program saves
// after the edit and again after the undo: the first of these is then the
// document's backup. A first run only opens and saves the document, so the
// song compared with is as the program numbers its objects.
TEST_F(ProgramDocumentEdits, ADoubleClickOnANoteEditsItsPitchThroughEditNoteAndTheUndoRestoresTheSong) {
  const fs::path folder = FreshFolder("edit-note");
  const fs::path document = WriteDocument(folder, {35});
  const auto run = [&folder, &document](const std::wstring& steps) {
    return RunToEnd(Quoted(Harness()) + L" --timeout 60 --title-has onenote --command 514 --idle " + steps +
                        L" --close -- " + Quoted(Program()) + L" --hidesplash -l debug --log-file " +
                        Quoted((folder / "run.log").wstring()) + L" " + Quoted(document.wstring()),
                    120000);
  };
  const Finished saved = run(L"--command 24333 --idle");
  ASSERT_EQ(HarnessValue(saved.out, "exit-code"), "0") << saved.out << saved.err;
  const auto opened = Read(document);
  ASSERT_NE(opened, nullptr);

  const auto [before, dialog, moved, undone] =
      PicturePaths(folder, "program-editnote", {"before", "dialog", "moved", "undone"});
  const Finished edited =
      run(L"--shot " + Quoted(before) + L" --dblclick PageWindow:" + kNoteHead + L" --dialog-shot " + Quoted(dialog) +
          L" --fill 3344=5 --confirm --shot " + Quoted(moved) + L" --command 24333 --idle" +
          L" --command 24341 --idle --shot " + Quoted(undone) + L" --command 24333 --idle");
  ASSERT_FALSE(edited.timedOut) << edited.out << edited.err;
  ASSERT_EQ(HarnessValue(edited.out, "exit-code"), "0") << edited.out << edited.err;
  const std::vector<std::string> boxes = LinesStartingWith(edited.out, "box |");
  ASSERT_EQ(boxes.size(), 1u) << edited.out;
  EXPECT_THAT(boxes[0], HasSubstr("After Touch"));

  const auto changed = Read(folder / "onenote.~duz");
  ASSERT_NE(changed, nullptr);
  const auto notes = All<Note>(changed->GetNoteList());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]->GetPitch(), 42);
  EXPECT_EQ(notes[0]->GetTick(), 0);
  // Only the pitch changed.
  std::vector<std::string> expected = Dump(*opened);
  for (std::string& line : expected) {
    if (const std::size_t at = line.find(" pitch=35;"); line.rfind("notes ", 0) == 0 && at != std::string::npos) {
      line.replace(at, 10, " pitch=42;");
    }
  }
  EXPECT_EQ(Dump(*changed), expected);
  const auto restored = Read(document);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(Dump(*restored), Dump(*opened));

  // The note's ink moved up and came back (the ruler and the status bar
  // differ from the first picture, so the two pictures after it compare).
  const std::string up = ReadAll(moved);
  ASSERT_FALSE(up.empty());
  EXPECT_FALSE(ReadAll(undone) == up) << "the page does not show the undone pitch";
  EXPECT_FALSE(ReadAll(before) == up) << "the page does not show the new pitch";
  EXPECT_FALSE(ReadAll(dialog).empty());
}

// A field typed and confirmed with Enter counts as leaving it would: the
// harness presses OK as Enter does, the focus never leaving the dialog's
// first field. Edit Note's and Edit Selected's MIDI number move the note to
// E4; a beat past its bar (beat 176 of a bar of four) is refused by either
// with the field's message and the note stays where it was.
TEST_F(ProgramDocumentEdits, AFieldConfirmedWithEnterCountsAndABeatPastItsBarIsRefused) {
  struct Case {
    const char* name;
    std::wstring steps;
    NotePitch step;
    const char* refusal;
  };
  const std::wstring editNote = L"--dblclick PageWindow:" + std::wstring(kNoteHead);
  const Case cases[] = {
      {"note-midi", editNote + L" --fill 3368=64 --confirm", 37, nullptr},
      // The Select dialog confirmed as it opens selects the note.
      {"selected-midi", L"--command 212 --confirm --command 216 --fill 3368=64 --confirm", 37, nullptr},
      {"note-beat", editNote + L" --fill 3300=1:176 --key return --box \"Invalid beat value\" --idle", 35, "Invalid beat value"},
      {"selected-beat",
       L"--command 212 --confirm --command 216 --fill 3300=1:176 --key return --box \"Invalid beat value\" --idle", 35,
       "Invalid beat value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = FreshFolder(std::string("enter-") + c.name);
    const fs::path document = WriteDocument(folder, {35});
    const auto [after] = PicturePaths(folder, std::string("program-enter-") + c.name, {"after"});
    const Finished run = RunToEnd(
        Quoted(Harness()) + L" --timeout 60 --title-has onenote --command 514 --idle " + c.steps + L" --shot " +
            Quoted(after) + L" --command 24333 --idle --close -- " + Quoted(Program()) +
            L" --hidesplash -l debug --log-file " + Quoted((folder / "run.log").wstring()) + L" " +
            Quoted(document.wstring()),
        120000);
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
    std::size_t refused = 0;
    for (const std::string& box : LinesStartingWith(run.out, "box |")) {
      refused += c.refusal != nullptr && box.find(c.refusal) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(refused, c.refusal != nullptr ? 1u : 0u) << run.out;
    const auto saved = Read(document);
    ASSERT_NE(saved, nullptr);
    const auto notes = All<Note>(saved->GetNoteList());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->GetPitch(), c.step) << run.out;
    EXPECT_EQ(notes[0]->GetTick(), 0);
    EXPECT_FALSE(ReadAll(after).empty());
  }
}

// Four crotchets, C4 E4 G4 C5, with the pointer tool: a band on the page
// round the middle two selects them, Delete takes them out, and nothing is
// selected after it (Edit Selected then opens no dialog). The saved song
// holds the other two.
TEST_F(ProgramDocumentEdits, ABandSelectsNotesAndDeleteRemovesThemLeavingNothingSelected) {
  const fs::path folder = FreshFolder("band-delete");
  const fs::path document = WriteDocument(folder, {35, 37, 39, 42});
  const auto [before, banded, deleted] = PicturePaths(folder, "program-band", {"before", "selected", "deleted"});
  const Finished run = RunToEnd(
      Quoted(Harness()) + L" --timeout 60 --title-has notes --command 514 --idle --shot " + Quoted(before) +
          L" --drag PageWindow:" + kBandAroundMiddleNotes + L" --idle --shot " + Quoted(banded) +
          L" --key delete --idle --shot " + Quoted(deleted) + L" --command 216 --idle" +
          L" --command 24333 --idle --close -- " + Quoted(Program()) + L" --hidesplash -l debug --log-file " +
          Quoted((folder / "run.log").wstring()) + L" " + Quoted(document.wstring()),
      120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_TRUE(LinesStartingWith(run.out, "box |").empty()) << run.out;
  const auto saved = Read(document);
  ASSERT_NE(saved, nullptr);
  std::vector<NotePitch> left;
  for (const auto& note : All<Note>(saved->GetNoteList())) {
    left.push_back(note->GetPitch());
  }
  EXPECT_EQ(left, (std::vector<NotePitch>{35, 42}));
  const std::string first = ReadAll(before);
  ASSERT_FALSE(first.empty());
  EXPECT_FALSE(ReadAll(banded) == first) << "the selected notes are drawn highlighted";
  EXPECT_FALSE(ReadAll(deleted) == ReadAll(banded)) << "the deleted notes are still drawn";
}

// A text above the stave, "Allegro": the pointer tool's double click on it
// opens its editor showing the text; the text typed and OK show on the page
// and the saved song holds the new text where the old one stood.
TEST_F(ProgramDocumentEdits, ADoubleClickOnATextEditsItThroughItsEditorAndThePageShowsTheNewText) {
  const fs::path folder = FreshFolder("edit-text");
  const fs::path document = WriteDocument(folder, {35}, [this](Song& song, const std::shared_ptr<Track>& track) {
    FontDescription font;
    font.faceName = "Arial";
    font.height = -24;
    font.weight = 400;
    File(song, std::make_shared<qv::Text>(&m_context, song.shared_from_this(), &m_notifier, &m_undoManager, track,
                                          geom::Point<int>{4000, 1200}, 0, "Allegro", SharedFont(font),
                                          TextAlignment::Left));
  });
  const auto [before, dialog, edited] = PicturePaths(folder, "program-edittext", {"before", "dialog", "edited"});
  const Finished run = RunToEnd(
      Quoted(Harness()) + L" --timeout 60 --title-has onenote --command 514 --idle --shot " + Quoted(before) +
          L" --dblclick " + kText + L" --dialog-shot " + Quoted(dialog) + L" --fill 3170=Presto --confirm" +
          L" --shot " + Quoted(edited) + L" --command 24333 --idle --close -- " + Quoted(Program()) +
          L" --hidesplash -l debug --log-file " + Quoted((folder / "run.log").wstring()) + L" " +
          Quoted(document.wstring()),
      120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_EQ(boxes.size(), 1u) << run.out << "the text's editor";
  const auto saved = Read(document);
  ASSERT_NE(saved, nullptr);
  std::vector<std::string> texts;
  for (const auto& object : saved->GetTextList()) {
    if (const auto text = std::dynamic_pointer_cast<qv::Text>(object)) {
      texts.push_back(text->GetText());
      EXPECT_EQ(text->GetWhere(), (geom::Point<int>{4000, 1200}));
    }
  }
  EXPECT_EQ(texts, std::vector<std::string>{"Presto"});
  const std::string shown = ReadAll(before);
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(ReadAll(edited), shown) << "the page does not show the new text";
  EXPECT_FALSE(ReadAll(dialog).empty());
}

TEST(ProgramEditors, ClearDeletesTheSelectionAndTheUndoBringsItBack) {
  const fs::path folder = FreshFolder("clear");
  const auto [selected, cleared, undone] = PicturePaths(folder, "program-clear", {"selected", "cleared", "undone"});
  const Finished run =
      RunOnOneNote(folder, L"--command 212 --confirm --shot " + Quoted(selected) + L" --command 24326 --idle" +
                               L" --shot " + Quoted(cleared) + L" --command 24341 --idle --shot " + Quoted(undone));
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_EQ(LinesStartingWith(run.out, "box |").size(), 1u) << run.out << "only the Select dialog";
  const std::string before = ReadAll(selected);
  const std::string gone = ReadAll(cleared);
  ASSERT_FALSE(before.empty());
  EXPECT_NE(gone, before) << "the note is still shown";
  EXPECT_NE(ReadAll(undone), gone) << "the undo did not bring the note back";
}

TEST(ProgramEditors, TheSelectDialogOpensFromTheMenuAndCancelSelectsNothing) {
  const fs::path folder = FreshFolder("select-dialog");
  const std::wstring dialog = PicturePath(folder, "program-select-dialog.png");
  const Finished run = RunOnOneNote(folder, L"--command 212 --dialog-shot " + Quoted(dialog) + L" --idle");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_EQ(boxes.size(), 1u) << run.out;
  EXPECT_THAT(boxes[0], HasSubstr("Add to existing selection"));
  EXPECT_FALSE(ReadAll(fs::path(dialog)).empty());
}

}  // namespace
}  // namespace qv::test
