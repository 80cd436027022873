// The editing tools in the real program: the note palette's crotchet makes
// the note tool current with a crotchet to place, a click on the page adds
// it at the tick and pitch under the pointer, as the saved song shows, and
// the undo takes it away again.

#include <windows.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/text.h"
#include "tests/qvsolivane/program_run.h"
#include "tests/support/run_paths.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A click in the empty rest of the bar, on the treble stave's middle line
// (B4, step 41): the tick it lands on, as the log and the saved song tell.
constexpr wchar_t kClick[] = L"400,275";
constexpr char kPlacedAt[] = " at tick 480 pitch 41 on stave Upper";
constexpr char kSavedNote[] = "480 41 240";
// On the treble stave that Add Stave puts on a new song's page: its middle
// line, the room for lyrics under it, and empty paper above it.
constexpr wchar_t kNewSongStave[] = L"400,209";
constexpr wchar_t kNewSongLyric[] = L"400,255";
constexpr wchar_t kNewSongText[] = L"400,150";
// The room for lyrics under the document's stave, below kClick.
constexpr wchar_t kLyricUnderClick[] = L"400,321";

// The note palette shown at the work window's top left; MIDI devices left
// alone.
void WriteToolSettings(const fs::path& settings) {
  std::ofstream(settings) << "[configure]\nmididevices = false\n"
                             "[Layout.NotePalette]\nVisible = true\nx = 10\ny = 10\n";
}

class ProgramTools : public ProgramDocumentFixture {};

// One crotchet, middle C, at the start of the bar. The program saves once
// the note is placed and again after the undo: the first of these is then
// the document's backup, and the second closes the run without a question.
TEST_F(ProgramTools, TheNoteToolAddsACrotchetWhereThePageIsClickedAndTheUndoTakesItAway) {
  const fs::path folder = FreshFolder("tools-note");
  const fs::path settings = folder / "settings.toml";
  WriteToolSettings(settings);
  const fs::path document = WriteDocument(folder, {35});
  const auto [before, placed, undone] = PicturePaths(folder, "program-tools-note", {"before", "placed", "undone"});
  // The crotchet is the fourth button of the palette's first column.
  const Finished run = RunOnDocument(
      settings, document,
      L"--idle --command 514 --idle --click-child Notes:18,109 --idle --shot " + Quoted(before) +
          L" --click PageWindow:" + kClick + L" --idle --shot " + Quoted(placed) +
          L" --command 24333 --idle --command 24341 --idle --shot " + Quoted(undone) +
          L" --command 24333 --idle");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::string log = ReadAll(folder / "run.log");
  const std::string added = "added Note id ";
  const std::size_t at = log.find(added);
  ASSERT_NE(at, std::string::npos) << "no note was added";
  const std::string id = log.substr(at + added.size(), log.find(' ', at + added.size()) - at - added.size());
  EXPECT_THAT(log.substr(at, 80), HasSubstr(kPlacedAt));
  // The saved song holds the new crotchet there beside the first note.
  const auto saved = Read(folder / "onenote.~duz");
  ASSERT_NE(saved, nullptr);
  std::vector<std::string> notes;
  for (const auto& note : All<Note>(saved->GetNoteList())) {
    notes.push_back(std::to_string(note->GetTick()) + " " + std::to_string(note->GetPitch()) + " " +
                    std::to_string(note->GetDuration()));
  }
  EXPECT_EQ(notes, (std::vector<std::string>{"0 35 240", kSavedNote}));
  // The undo takes that note off the page.
  const std::size_t undo = log.find("command 24341", at);
  ASSERT_NE(undo, std::string::npos);
  const std::string cleared = "ClearObjectFromDisplay] with id " + id;
  const std::size_t gone = log.find(cleared, undo);
  ASSERT_NE(gone, std::string::npos) << id;
  EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(log[gone + cleared.size()]))) << id;
  const auto restored = Read(document);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(All<Note>(restored->GetNoteList()).size(), 1u) << "the undone song was saved";
  const std::string first = ReadAll(before);
  const std::string withNote = ReadAll(placed);
  ASSERT_FALSE(first.empty());
  EXPECT_FALSE(withNote == first) << "the click drew no note";
  EXPECT_FALSE(ReadAll(undone) == withNote) << "the undo left the note on the page";
}

// The program starts on a new song, which holds no track: after Add Stave
// the note, lyric and text tools each say that there is none to write into,
// and the song stays empty rather than holding objects no file could keep.
// The undo of the stave at the end lets the program close without asking.
TEST_F(ProgramTools, OnANewSongTheToolsSayThereIsNoTrackAndAddNothing) {
  const fs::path folder = FreshFolder("tools-new-song");
  const fs::path settings = folder / "settings.toml";
  WriteToolSettings(settings);
  const auto [staved, tried] = PicturePaths(folder, "program-tools-new-song", {"stave", "tried"});
  const Finished run = RunToEnd(
      Quoted(Harness()) + L" --timeout 60 --idle --command 33010 --idle --command 514 --idle --shot " + Quoted(staved) +
                    L" --click-child Notes:18,109 --idle --click PageWindow:" + kNewSongStave +
                    L" --idle --command 660 --idle --click PageWindow:" + kNewSongLyric +
                    L" --idle --type la --idle --command 365 --idle --click PageWindow:" +
                    kNewSongText + L" --idle --type Largo --idle --shot " + Quoted(tried) +
                    L" --command 24341 --idle --close -- " + Quoted(Program()) + L" --hidesplash -l debug --config " +
                    Quoted(settings.wstring()) + L" --log-file " + Quoted((folder / "run.log").wstring()),
      120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  std::size_t told = 0;
  for (const std::string& box : LinesStartingWith(run.out, "box |")) {
    if (box.find("The song has no track to hold it: choose Score > Add Track, then try again.") != std::string::npos) {
      ++told;
    }
  }
  EXPECT_EQ(told, 3u) << run.out;
  const std::string log = ReadAll(folder / "run.log");
  EXPECT_EQ(log.find("added Note"), std::string::npos);
  EXPECT_EQ(log.find("placed Lyric"), std::string::npos);
  EXPECT_EQ(log.find("added Text"), std::string::npos);
}

// A syllable typed under the stave and not entered, then File > Exit: the
// typed text is entered as Enter would, so the question about unsaved
// changes comes, and its Yes saves the song with the syllable in it.
TEST_F(ProgramTools, ExitingWhileASyllableIsTypedAsksToSaveItAndTheSaveHoldsIt) {
  const fs::path folder = FreshFolder("tools-typed-exit");
  const fs::path settings = folder / "settings.toml";
  WriteToolSettings(settings);
  const fs::path document = WriteDocument(folder, {35});
  const auto [typed] = PicturePaths(folder, "program-tools-typed-exit", {"typed"});
  const Finished run = RunOnDocument(settings, document,
                                     L"--idle --command 514 --idle --command 660 --idle --click "
                                     L"PageWindow:" + std::wstring(kLyricUnderClick) +
                                         L" --idle --type la --idle --shot " + Quoted(typed) +
                                         L" --command 24343 --confirm");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_EQ(boxes.size(), 1u) << run.out;
  EXPECT_THAT(boxes[0], HasSubstr("has been changed. Save file now ?"));
  const auto saved = Read(document);
  ASSERT_NE(saved, nullptr);
  std::vector<std::string> syllables;
  for (const auto& [key, object] : saved->GetNoteList()) {
    if (const auto lyric = std::dynamic_pointer_cast<Lyric>(object)) syllables.push_back(lyric->GetText());
  }
  EXPECT_EQ(syllables, std::vector<std::string>{"la"});
  EXPECT_FALSE(ReadAll(typed).empty());
}

// The MIDI Events palette's system-exclusive button, then a click in the
// bar: the event's editor opens, and the bytes typed and OK place it; the
// saved song holds it and opens again without a complaint. A message of no
// byte is refused in the editor and nothing is placed.
TEST_F(ProgramTools, TheSystemExclusiveButtonPlacesTheEventItsEditorConfirmsAndItIsReadBack) {
  const fs::path folder = FreshFolder("tools-sysex");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n"
                             "[Layout.MidiEventPalette]\nVisible = true\nx = 10\ny = 10\n";
  const fs::path document = WriteDocument(folder, {35});
  const auto [placed] = PicturePaths(folder, "program-tools-sysex", {"placed"});
  // The button is the fourth of the palette's one column.
  const std::wstring place = L"--idle --command 514 --idle --click-child Midi:18,109 --idle --click PageWindow:" +
                             std::wstring(kClick);
  const auto events = [this](const fs::path& file) {
    std::vector<std::string> found;
    const auto saved = Read(file);
    if (saved == nullptr) return found;
    for (const auto& [key, object] : saved->GetNoteList()) {
      if (const auto sysex = std::dynamic_pointer_cast<SysEx>(object)) {
        std::string bytes = std::to_string(sysex->GetTick());
        for (const std::uint8_t byte : sysex->GetData()) bytes += " " + std::to_string(byte);
        found.push_back(bytes);
      }
    }
    return found;
  };
  const Finished typed = RunOnDocument(settings, document,
                                       place + L" --fill \"3210=41 10 42\" --confirm --shot " + Quoted(placed) +
                                           L" --command 24333 --idle");
  ASSERT_FALSE(typed.timedOut) << typed.out << typed.err;
  EXPECT_EQ(HarnessValue(typed.out, "exit-code"), "0") << typed.out << typed.err;
  EXPECT_THAT(LinesStartingWith(typed.out, "box |"), ::testing::ElementsAre(HasSubstr("Checksum"))) << typed.out;
  EXPECT_EQ(events(document), std::vector<std::string>{"480 65 16 66"});
  EXPECT_FALSE(ReadAll(placed).empty());

  const Finished empty = RunOnDocument(settings, document, place + L" --key return --box \"The message holds no byte\" --idle --command 24333 --idle");
  ASSERT_FALSE(empty.timedOut) << empty.out << empty.err;
  EXPECT_EQ(HarnessValue(empty.out, "exit-code"), "0") << empty.out << empty.err;
  EXPECT_THAT(empty.out, HasSubstr("The message holds no byte")) << empty.out;
  EXPECT_EQ(events(document), std::vector<std::string>{"480 65 16 66"}) << "nothing more was placed";
  EXPECT_EQ(ReadAll(folder / "run.log").find("zero length sysex"), std::string::npos);
}

// Lyric and Staff Text switched while typing: what was typed is entered as
// what it was typed as, a syllable as a lyric and a staff text as staff
// text, and the saved song holds both so.
TEST_F(ProgramTools, SwitchingBetweenLyricAndStaffTextEntersWhatWasTypedAsItWasTyped) {
  const fs::path folder = FreshFolder("tools-text-modes");
  const fs::path settings = folder / "settings.toml";
  WriteToolSettings(settings);
  const fs::path document = WriteDocument(folder, {35});
  const auto [typed] = PicturePaths(folder, "program-tools-text-modes", {"typed"});
  const Finished run = RunOnDocument(
      settings, document,
      L"--idle --command 514 --idle --command 660 --idle --click PageWindow:" + std::wstring(kLyricUnderClick) +
          L" --idle --type la --idle --command 32834 --idle --click PageWindow:500,321 --idle --type rit."
          L" --idle --command 660 --idle --shot " + Quoted(typed) + L" --command 24333 --idle");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_TRUE(LinesStartingWith(run.out, "box |").empty()) << run.out;
  const auto saved = Read(document);
  ASSERT_NE(saved, nullptr);
  std::vector<std::string> texts;
  for (const auto& [key, object] : saved->GetNoteList()) {
    if (const auto lyric = std::dynamic_pointer_cast<Lyric>(object)) {
      texts.push_back(lyric->GetText() + (lyric->GetKind() == LyricKind::Text ? " staff text" : " lyric"));
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"la lyric", "rit. staff text"}));
  EXPECT_FALSE(ReadAll(typed).empty());
}

// Text typed beyond the ANSI code page, as the keyboard delivers it (one
// WM_CHAR a UTF-16 unit, a character beyond the basic plane as its two
// halves): a syllable in Cyrillic, a staff text of a Chinese character and
// the G clef, a page text half in Cyrillic, and a song title typed into the
// Information dialog's field. The song the program saves holds each whole,
// and so do its JSON and MIDI exports, each named in the Save As dialog.
TEST_F(ProgramTools, TextTypedBeyondTheAnsiCodePageIsKeptWhole) {
  const fs::path folder = FreshFolder("tools-unicode");
  const fs::path settings = folder / "settings.toml";
  WriteToolSettings(settings);
  const fs::path document = WriteDocument(folder, {35});
  const auto [typed, dialog, savePng] = PicturePaths(folder, "program-tools-unicode", {"typed", "dialog", "save"});
  const std::wstring sing = L"\u041F\u043E\u0439";
  const std::wstring song = L"\u6B4C\U0001D11E";
  const std::wstring gently = L"\u041D\u0435\u0436\u043D\u043E dolce";
  const std::wstring title = L"\u041F\u0435\u0441\u043D\u044F \u6B4C";
  // Save As into the document's folder, where its dialog opens: the name is
  // typed before the proposed one, which Delete then takes away, and the
  // dialog's Save is pressed.
  const auto exportAs = [shot = savePng](const std::wstring& name) {
    std::wstring steps = L" --command 24334 --dialog-shot " + Quoted(shot) + L" --type " + name;
    for (int i = 0; i < 24; ++i) steps += L" --key delete";
    return steps + L" --confirm";
  };
  const Finished run = RunOnDocument(
      settings, document,
      L"--idle --command 514 --idle --command 660 --idle --click PageWindow:" + std::wstring(kLyricUnderClick) +
          L" --idle --type " + sing + L" --idle --key return --idle --command 32834 --idle --click PageWindow:500,321" +
          L" --idle --type " + song + L" --idle --command 660 --idle --command 365 --idle --click PageWindow:330,187" +
          L" --idle --type " + Quoted(gently) + L" --idle --key return --idle --shot " + Quoted(typed) +
          L" --command 517 --dialog-shot " + Quoted(dialog) + L" --type " + Quoted(title) +
          L" --confirm --command 24333 --idle" + exportAs(L"export.qvjson") + exportAs(L"export.mid"));
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const auto utf8 = [](const std::wstring& text) {
    const std::u8string bytes = fs::path(text).u8string();
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_THAT(LinesStartingWith(run.out, "box |"),
              ::testing::ElementsAre(HasSubstr("Song Title"), HasSubstr("File name:"), HasSubstr("File name:")))
      << run.out;
  const auto saved = Read(document);
  ASSERT_NE(saved, nullptr);
  std::vector<std::string> texts;
  for (const auto& [key, object] : saved->GetNoteList()) {
    if (const auto lyric = std::dynamic_pointer_cast<Lyric>(object)) {
      texts.push_back(lyric->GetText() + (lyric->GetKind() == LyricKind::Text ? " staff text" : " lyric"));
    }
  }
  for (const auto& object : saved->GetTextList()) {
    if (const auto text = std::dynamic_pointer_cast<qv::Text>(object)) texts.push_back(text->GetText() + " text");
  }
  EXPECT_EQ(texts, (std::vector<std::string>{utf8(sing) + " lyric", utf8(song) + " staff text", utf8(gently) + " text"}));
  EXPECT_EQ(m_context.GetSongTitle(), utf8(title));
  EXPECT_FALSE(ReadAll(typed).empty());
  const std::string json = ReadAll(folder / "export.qvjson");
  const std::string midi = ReadAll(folder / "export.mid");
  // The MIDI file holds the lyrics and the title, not the page's texts.
  for (const std::wstring& text : {sing, song, gently, title}) {
    EXPECT_THAT(json, HasSubstr(utf8(text)));
    if (text != gently) {
      EXPECT_THAT(midi, HasSubstr(utf8(text)));
    }
  }
}

// Paste into the start-up document, which has no stave and no track, and
// into it with a stave added: both say there is no track to hold what was
// copied and open no undo step, so the undo then takes the stave away and
// the program closes without asking to save.
TEST_F(ProgramTools, PasteIntoASongWithoutATrackSaysSoAndOpensNoStep) {
  const fs::path folder = FreshFolder("tools-paste-no-track");
  const fs::path settings = folder / "settings.toml";
  WriteToolSettings(settings);
  const fs::path document = WriteDocument(folder, {35});
  const Finished copied = RunOnDocument(settings, document, L"--idle --command 210 --idle --command 24323 --idle");
  ASSERT_FALSE(copied.timedOut) << copied.out << copied.err;
  ASSERT_EQ(HarnessValue(copied.out, "exit-code"), "0") << copied.out << copied.err;
  const Finished run = RunToEnd(
      Quoted(Harness()) + L" --timeout 60 --idle --command 24324 --idle --command 33010 --idle --command 24324" +
          L" --idle --command 24341 --idle --close -- " + Quoted(Program()) + L" --hidesplash -l debug --config " +
          Quoted(settings.wstring()) + L" --log-file " + Quoted((folder / "paste.log").wstring()),
      120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_EQ(boxes.size(), 2u) << run.out;
  for (const std::string& box : boxes) {
    EXPECT_THAT(box, HasSubstr("The song has no track to hold it: choose Score > Add Track, then try again."));
  }
  EXPECT_EQ(ReadAll(folder / "paste.log").find("paste:"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
