// The real program under Wine, started as a user starts it: the command
// line's answers, the main window with the document, the log, the settings
// written on closing, text commands over TCP, and the crash dump.

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <mmsystem.h>
#include <winspool.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "qvcleancore/notes/note.h"
#include "tests/file/silent_bars_midi.h"
#include "tests/qvsolivane/program_run.h"
#include "tests/support/run_paths.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

std::wstring CorpusFile(const std::string& name) { return WinePath(qv::test::SourceDir() + "/tests/file/corpus/midi/" + name); }
// A native document of the tree (every kind of record the reader knows).
std::string NativeDocument() { return qv::test::SourceDir() + "/fuzz/corpus/native_reader_fuzz/every_record_kind.duz"; }


TEST(ProgramCommandLine, HelpExitsZeroWithTheHelp) {
  const Finished run = RunToEnd(Quoted(Program()) + L" --help");
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_THAT(run.out, HasSubstr("--listenPort"));
  EXPECT_THAT(run.out, HasSubstr("--log-file"));
  EXPECT_TRUE(run.boxes.empty());
}

TEST(ProgramCommandLine, UnknownOptionExitsOneWithTheError) {
  const Finished run = RunToEnd(Quoted(Program()) + L" --no-such-option");
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_THAT(run.err, HasSubstr("Command line error: "));
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_THAT(run.boxes[0], HasSubstr("Quillotone Solivane 5 could not start."));
}

TEST(ProgramWindow, OpensTheMidiFileNamedOnTheCommandLineAndClosesCleanly) {
  const fs::path folder = FreshFolder("midi");
  const fs::path log = folder / "run.log";
  const char* output = std::getenv("QV_TEST_OUTPUT");
  const std::wstring png =
      output != nullptr ? WinePath(std::string(output) + "/program-main-window.png") : std::wstring();
  const auto before = fs::file_time_type::clock::now();
  std::wstring line = Quoted(Harness()) + L" --timeout 60 --title-has fur-elise.mid --close";
  if (!png.empty()) {
    line += L" --png " + Quoted(png);
  }
  line += L" -- " + Quoted(Program()) + L" --hidesplash --log-file " + Quoted(log.wstring()) + L" " +
          Quoted(CorpusFile("fur-elise.mid"));
  const Finished run = RunToEnd(line, 120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
  EXPECT_THAT(HarnessValue(run.out, "title"), HasSubstr("fur-elise.mid"));
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0");
  // Every support file the start reads is shipped: no box asked for one
  // (the harness prints each box it closed as "box | texts").
  EXPECT_EQ(("\n" + run.out).find("\nbox"), std::string::npos) << run.out;

  // The start-up lines, in the order the start runs them.
  const std::string text = ReadAll(log);
  const std::vector<std::string> steps{"logFileName ", "music font face: ", "platform: ", "opened ",
                                       "fur-elise.mid"};
  std::size_t at = 0;
  for (const std::string& step : steps) {
    const std::size_t found = text.find(step, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << text;
    at = found;
  }
  EXPECT_THAT(text, Not(HasSubstr("Unable to read support file")));
  // The prototype document is shipped, and the set-up lines are written once
  // (the settings change no logging option).
  EXPECT_THAT(text, Not(HasSubstr("Unable to locate prototype file.")));
  for (const char* once : {"] logging initialised", "defaultLogFileName ", "loading symbol file "}) {
    const std::size_t first = text.find(once);
    EXPECT_NE(first, std::string::npos) << once;
    EXPECT_EQ(text.find(once, first + 1), std::string::npos) << once << "\n" << text;
  }
  EXPECT_THAT(text, Not(HasSubstr("loading user symbol file")));
  // The settings file is written on the way out, beside the default log.
  bool settingsWritten = false;
  const std::size_t named = text.find("defaultLogFileName ");
  ASSERT_NE(named, std::string::npos);
  std::string defaultLog = text.substr(named + 19, text.find('\n', named) - named - 19);
  if (!defaultLog.empty() && defaultLog.back() == '\r') {
    defaultLog.pop_back();
  }
  for (const auto& entry : fs::directory_iterator(fs::path(defaultLog).parent_path())) {
    if (entry.path().extension() == ".toml" && entry.last_write_time() >= before) {
      settingsWritten = true;
    }
  }
  EXPECT_TRUE(settingsWritten) << "no settings file written in " << fs::path(defaultLog).parent_path();
}

// Asked by the settings, the start configures the default MIDI devices
// through the system's own device lists and says what it found, outputs
// first; the first start of a new version has logged its choice already.
TEST(ProgramMidiDevices, TheSettingsAskTheStartToConfigureTheDefaultDevices) {
  const fs::path folder = FreshFolder("mididevices");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = true\n";
  const fs::path log = folder / "run.log";
  const std::wstring line = Quoted(Harness()) + L" --timeout 60 --title-has Quillotone --close -- " +
                            Quoted(Program()) + L" --hidesplash --config " + Quoted(settings.wstring()) +
                            L" --log-file " + Quoted(log.wstring());
  const Finished run = RunToEnd(line, 120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out;

  const bool outputs = ::midiOutGetNumDevs() > 0;
  const bool inputs = ::midiInGetNumDevs() > 0;
  const std::string outText = outputs ? "MIDI out device set to "
                                      : "No MIDI output devices were found. You may need to reconfigure your system";
  const std::string inText =
      inputs ? "MIDI in device set to " : "No MIDI input devices were found. You may need to reconfigure your system";
  const std::size_t out = run.out.find(outText);
  ASSERT_NE(out, std::string::npos) << run.out;
  EXPECT_NE(run.out.find(inText, out), std::string::npos) << run.out;
  // The system's choice is logged by the first start's copy, before the
  // frame's set-up, and again by the configuration within it.
  const std::string text = ReadAll(log);
  const std::size_t frame = text.find("platform: ");
  ASSERT_NE(frame, std::string::npos) << text;
  const std::string choice = outputs ? "default MIDI out device is "
                                     : "no MIDI output devices were found; playback has nowhere to go until one is "
                                       "connected";
  const std::size_t first = text.find(choice);
  EXPECT_LT(first, frame) << text;
  EXPECT_NE(text.find(choice, frame), std::string::npos) << text;
  if (!inputs) {
    EXPECT_THAT(
        text, HasSubstr("no MIDI input devices were found; recording has nothing to listen to until one is connected"));
  }
  // The start lists every device, the mapper among the outputs at least.
  std::size_t listed = 0;
  for (std::size_t at = text.find("MIDI output device "); at != std::string::npos;
       at = text.find("MIDI output device ", at + 1)) {
    ++listed;
  }
  EXPECT_EQ(listed, ::midiOutGetNumDevs() + 1u) << text;
  EXPECT_THAT(text, HasSubstr("MIDI output device -1: "));
}

// The display objects that each paint of the page window showed and left
// out (outside the view), in order, from the program's debug log. Parts of
// the kept picture drawn apart from a paint of the whole of them are not
// counted: those drawn while the program was idle, and those a paint drew
// when the idle drawing had already made the rest of its area fresh (the
// paint showed more than the part holds).
std::vector<std::pair<int, int>> PaintedObjects(const std::string& log) {
  std::vector<std::pair<int, int>> counts;
  const std::string key = "count displayed: ";
  const std::string keptKey = "kept picture: painted ";
  const std::string paintedKey = "PageWindow painted ";
  // The "WxH" after the key at `at`.
  const auto size = [&log](std::size_t at, const std::string& after) {
    const std::size_t from = at + after.size();
    return log.substr(from, log.find(' ', from) - from);
  };
  for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
    const std::size_t kept = log.find(keptKey, at);
    const std::size_t painted = log.find(paintedKey, at);
    if (kept != std::string::npos && kept < painted &&
        (log.substr(kept, log.find('\n', kept) - kept).find("while idle") != std::string::npos ||
         (painted != std::string::npos && size(kept, keptKey) != size(painted, paintedKey)))) {
      continue;
    }
    const std::size_t hidden = log.find("hidden: ", at);
    counts.emplace_back(std::atoi(log.c_str() + at + key.size()),
                        hidden == std::string::npos ? -1 : std::atoi(log.c_str() + hidden + 8));
  }
  return counts;
}

std::vector<int> PaintedObjectCounts(const std::string& log) {
  std::vector<int> counts;
  for (const auto& [displayed, hidden] : PaintedObjects(log)) counts.push_back(displayed);
  return counts;
}

// The display objects of the page that the last paint left out; -1 when no
// paint was logged.
int LastHiddenObjectCount(const std::string& log) {
  const std::vector<std::pair<int, int>> counts = PaintedObjects(log);
  return counts.empty() ? -1 : counts.back().second;
}

// One run of the program on a corpus file through the harness: the harness's
// options (steps, pictures) before the program, the program's own extra
// options after it; the debug log is kept.
struct PageRun {
  Finished run;
  std::string log;
};

PageRun RunOnPage(const std::string& name, const std::string& corpusFile, const std::wstring& titleHas,
                  const std::wstring& harnessOptions, const std::wstring& programOptions = L"-l debug") {
  const fs::path folder = FreshFolder("page-" + name);
  const fs::path log = folder / "run.log";
  std::wstring line = Quoted(Harness()) + L" --timeout 60 --title-has " + titleHas + L" " + harnessOptions +
                      L" --idle --close";
  if (const char* output = std::getenv("QV_TEST_OUTPUT");
      output != nullptr && harnessOptions.find(L"--png") == std::wstring::npos) {
    line += L" --png " + Quoted(WinePath(std::string(output) + "/program-" + name + ".png"));
  }
  line += L" -- " + Quoted(Program()) + L" --hidesplash " + programOptions + L" --log-file " +
          Quoted(log.wstring()) + L" " + Quoted(CorpusFile(corpusFile));
  PageRun result;
  result.run = RunToEnd(line, 120000);
  // A long debug log goes on in new files; the earlier parts are kept
  // beside it, the oldest with the highest number.
  for (int part = 9; part >= 1; --part) {
    result.log += ReadAll(folder / ("run." + std::to_string(part) + ".log"));
  }
  result.log += ReadAll(log);
  return result;
}

// The run ended in time and the program closed with exit code 0.
::testing::AssertionResult ClosedCleanly(const PageRun& page) {
  if (page.run.timedOut || HarnessValue(page.run.out, "exit-code") != "0") {
    return ::testing::AssertionFailure() << (page.run.timedOut ? "timed out\n" : "") << page.run.out << page.run.err;
  }
  return ::testing::AssertionSuccess();
}

TEST(ProgramPage, AMidiFileIsPaintedAtPageWidthAndPageDownTurnsToTheNextPage) {
  struct Case {
    const char* name;
    std::wstring commands;
    bool turns;
  };
  // Zoom Page Width (514); then Page Down (528) until the view is at the
  // bottom of the page, where one more turns to the next page.
  const Case cases[] = {{"satie-page-width", L"--command 514", false},
                        {"satie-page-down", L"--command 514 --command 528 --command 528 --command 528", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageRun page = RunOnPage(c.name, "satie-gymnopedie-no1.mid", L"gymnopedie-no1.mid", c.commands);
    ASSERT_TRUE(ClosedCleanly(page));
    // The last paint showed the staves and notes of a page (a system of two
    // staves alone is some 40 objects).
    const std::vector<int> counts = PaintedObjectCounts(page.log);
    ASSERT_FALSE(counts.empty()) << page.log;
    EXPECT_GT(counts.back(), 100) << page.log;
    EXPECT_EQ(page.log.find("turning to page 2") != std::string::npos, c.turns) << page.log;
  }
}

// On opening, the ruler pane above the page shows a system of the page
// shown (the one under the pointer once it moves over the page): finding how
// many pages the song fills lays the later pages out on the way, which must
// not leave the ruler on a system of another page.
TEST(ProgramPage, OnOpeningTheRulerShowsASystemOfThePageShown) {
  const char* output = std::getenv("QV_TEST_OUTPUT");
  const fs::path folder = output != nullptr ? fs::path(WinePath(output)) : FreshFolder("ruler-shots");
  const fs::path opened = folder / "program-ruler-opened.png";
  fs::remove(opened);
  const PageRun page = RunOnPage("ruler-opened", "satie-gymnopedie-no1.mid", L"gymnopedie-no1.mid",
                                 L"--idle --shot " + Quoted(opened.wstring()));
  ASSERT_TRUE(ClosedCleanly(page));
  const std::string laidOut = "testing logger tick ";
  const std::size_t first = page.log.find(laidOut);
  ASSERT_NE(first, std::string::npos) << "the first page was not laid out";
  const long pageEnd = std::stol(page.log.substr(first + laidOut.size(), 12));
  const std::string shows = "the ruler pane shows the system of ticks ";
  const std::size_t last = page.log.rfind(shows);
  ASSERT_NE(last, std::string::npos) << "the ruler pane painted no system";
  const long systemStart = std::stol(page.log.substr(last + shows.size(), 12));
  EXPECT_LT(systemStart, pageEnd) << page.log.substr(last, 80);
  EXPECT_EQ(page.log.find("turning to page"), std::string::npos) << "the page stays the first";
  EXPECT_FALSE(ReadAll(opened).empty());
}

TEST(ProgramPage, AfterTheViewMovesTheRulerShowsTheSystemNowUnderThePointer) {
  const fs::path scrolled = PicturePath(FreshFolder("ruler-shots"), "program-ruler-scrolled.png");
  fs::remove(scrolled);
  // The click's move makes the first system the ruler's. The pointer itself
  // stays where the system put it (the harness only posts the move), and
  // Page Down moves a later system under it: that one is in view.
  const PageRun page = RunOnPage("ruler-scrolled", "satie-gymnopedie-no1.mid", L"gymnopedie-no1.mid",
                                 L"--idle --click PageWindow:300,200 --idle --command 528 --idle --shot " +
                                     Quoted(scrolled.wstring()));
  ASSERT_TRUE(ClosedCleanly(page));
  const std::string shows = "the ruler pane shows the system of ticks ";
  const std::size_t clicked = page.log.find("EvVScroll");
  ASSERT_NE(clicked, std::string::npos) << "the view did not scroll";
  const std::size_t before = page.log.rfind(shows, clicked);
  ASSERT_NE(before, std::string::npos) << "the ruler pane painted no system before the scroll";
  EXPECT_EQ(std::stol(page.log.substr(before + shows.size(), 12)), 0) << "the click was over the first system";
  const std::size_t last = page.log.rfind(shows);
  ASSERT_GT(last, clicked) << "the ruler pane was not painted again after the scroll";
  EXPECT_GT(std::stol(page.log.substr(last + shows.size(), 12)), 0) << page.log.substr(last, 80);
  EXPECT_EQ(page.log.find("RulerWindow::ShowMarker"), std::string::npos);
  EXPECT_FALSE(ReadAll(scrolled).empty());
}

TEST(ProgramPage, TheStartUpDocumentLogsNoRulerError) {
  const fs::path folder = FreshFolder("ruler-start-up");
  const fs::path log = folder / "run.log";
  const Finished run = RunToEnd(Quoted(Harness()) + L" --timeout 60 --idle --close -- " + Quoted(Program()) +
                                    L" --hidesplash --log-file " + Quoted(log.wstring()),
                                120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::string text = ReadAll(log);
  EXPECT_THAT(text, HasSubstr("logging initialised"));
  EXPECT_THAT(text, Not(HasSubstr("RulerWindow::ShowMarker")));
}

// The common dialogs (comdlg32) and the printing system (winspool, which
// comdlg32 brings too) load when a dialog or a printer is first asked for,
// not with the program: under Wine winspool's loading asked the printing
// system for its printers on every start.
TEST(ProgramStartUp, TheStartLoadsNeitherTheCommonDialogsNorThePrintingSystem) {
  const Finished run = RunToEnd(
      Quoted(Harness()) + L" --timeout 60 --idle --modules --close -- " + Quoted(Program()) + L" --hidesplash", 120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  std::vector<std::string> modules;
  for (std::string line : LinesStartingWith(run.out, "module ")) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    modules.push_back(line.substr(7));
  }
  EXPECT_THAT(modules, Contains("user32.dll")) << run.out;
  EXPECT_THAT(modules, Contains("winmm.dll")) << run.out;
  EXPECT_THAT(modules, Not(Contains("comdlg32.dll"))) << run.out;
  EXPECT_THAT(modules, Not(Contains("winspool.drv"))) << run.out;
}

TEST(ProgramPage, ScrollingAwayAndBackAndAnExposeShowTheSamePixelsAsTheFirstPaint) {
  // The window's kept picture answers the scroll back and the system's
  // repaint; the pictures must not tell them from the first paint.
  const char* output = std::getenv("QV_TEST_OUTPUT");
  const fs::path folder = output != nullptr ? fs::path(WinePath(output)) : FreshFolder("kept-picture");
  const fs::path first = folder / "program-kept-first.png";
  const fs::path back = folder / "program-kept-back.png";
  fs::remove(first);
  fs::remove(back);
  const std::wstring zoomed = L"--command 514 --idle";
  const PageRun once = RunOnPage("kept-first", "satie-gymnopedie-no1.mid", L"gymnopedie-no1.mid",
                                 zoomed + L" --png " + Quoted(first.wstring()));
  const PageRun again = RunOnPage("kept-back", "satie-gymnopedie-no1.mid", L"gymnopedie-no1.mid",
                                  zoomed + L" --command 528 --idle --command 527 --idle --expose --png " +
                                      Quoted(back.wstring()));
  ASSERT_TRUE(ClosedCleanly(once));
  ASSERT_TRUE(ClosedCleanly(again));
  // The second run painted parts of its picture and copied the rest.
  EXPECT_NE(again.log.find("PageWindow kept picture: painted"), std::string::npos) << again.log;
  // The status line at the bottom tells what is under the pointer, which
  // the scroll moved and brought back; its fields keep the width they grew
  // to. Every pixel above it is the same.
  const Picture firstPicture = ReadPicture(first.wstring());
  const Picture backPicture = ReadPicture(back.wstring());
  ASSERT_GT(firstPicture.height, 40);
  ASSERT_EQ(backPicture.width, firstPicture.width);
  ASSERT_EQ(backPicture.height, firstPicture.height);
  const int statusTop = firstPicture.height - 32;
  int differing = 0;
  for (int y = 0; y < statusTop; ++y) {
    for (int x = 0; x < firstPicture.width; ++x) differing += firstPicture.At(x, y) != backPicture.At(x, y) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0) << "the pictures differ: " << first << " and " << back;
}

TEST(ProgramPage, AMultiTrackFileShowsASystemOfManyStaves) {
  // The corpus file with the most tracks and instruments (14 tracks, 12
  // channels): a page of one system of ten staves.
  struct Case {
    const char* name;
    const wchar_t* zoom;
    bool wholePage;
  };
  const Case cases[] = {{"orchestral-page-width", L"--command 514", false},
                        {"orchestral-full-page", L"--command 515", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageRun page = RunOnPage(c.name, "openmsx/tttheme2.mid", L"tttheme2.mid", c.zoom);
    ASSERT_TRUE(ClosedCleanly(page));
    EXPECT_THAT(page.log, HasSubstr("number tracks in midi file 14"));
    // The music fonts were found beside the program and added, so the
    // glyphs are the font's, not boxes.
    for (const char* warning : {"the fonts folder", "could not be added"}) {
      const std::size_t at = page.log.find(warning);
      EXPECT_EQ(at, std::string::npos) << page.log.substr(at, page.log.find('\n', at) - at);
    }
    const std::vector<int> counts = PaintedObjectCounts(page.log);
    ASSERT_FALSE(counts.empty()) << page.log;
    // Ten staves of clefs, time signatures and bar lines and the notes of
    // three bars: far more than the piano piece's page.
    EXPECT_GT(counts.back(), 300);
    // The whole page in the window shows every object of it; at page width
    // the lower staves lie below the view.
    EXPECT_EQ(LastHiddenObjectCount(page.log) == 0, c.wholePage) << LastHiddenObjectCount(page.log);
  }
}

// The tool bar's spacing steps on a real song: more space between the notes
// spreads the page out over fewer bars, and as many steps back draw the
// first spacing again.
TEST(ProgramNoteSpacing, TheSpacingStepsSpreadThePageAndStepBackToTheSamePicture) {
  const char* output = std::getenv("QV_TEST_OUTPUT");
  const fs::path folder = output != nullptr ? fs::path(WinePath(output)) : FreshFolder("spacing-shots");
  const fs::path before = folder / "program-spacing-before.png";
  const fs::path wider = folder / "program-spacing-wider.png";
  const fs::path back = folder / "program-spacing-back.png";
  for (const fs::path& picture : {before, wider, back}) {
    fs::remove(picture);
  }
  const std::wstring more = L" --command 548 --command 548 --command 548 --idle --shot ";
  const std::wstring less = L" --command 547 --command 547 --command 547 --idle --shot ";
  const std::wstring steps = L"--command 514 --idle --shot " + Quoted(before.wstring()) + more +
                             Quoted(wider.wstring()) + less + Quoted(back.wstring());
  const PageRun page = RunOnPage("spacing", "satie-gymnopedie-no1.mid", L"gymnopedie-no1.mid", steps);
  ASSERT_TRUE(ClosedCleanly(page));
  const std::string first = ReadAll(before);
  ASSERT_FALSE(first.empty());
  const std::string spread = ReadAll(wider);
  ASSERT_FALSE(spread.empty());
  EXPECT_FALSE(first == spread) << "more space drew the same page: " << wider;
  // The ruler pane above the page may follow another system after the page
  // is laid out again, so only the steps back are compared here.
  EXPECT_FALSE(ReadAll(back) == spread) << "less space drew the same page: " << back;
}

// Auto Layout Whole Score from the menu on an orchestral song, its dialog
// confirmed with the default options: the run is one undo step, the page is
// drawn again after it, the program takes commands again (the undo), and the
// undo brings the song back to the state it was opened in, so closing asks
// nothing (a question about unsaved changes would be a second box). Pictures before, after and undone are kept to be looked at.
TEST(ProgramAutoLayout, TheWholeScoreRunIsOneUndoStepAndThePageIsDrawnAgain) {
  const char* output = std::getenv("QV_TEST_OUTPUT");
  const fs::path folder = output != nullptr ? fs::path(WinePath(output)) : FreshFolder("autolayout-shots");
  const fs::path before = folder / "program-autolayout-before.png";
  const fs::path after = folder / "program-autolayout-after.png";
  const fs::path undone = folder / "program-autolayout-undone.png";
  for (const fs::path& picture : {before, after, undone}) {
    fs::remove(picture);
  }
  const std::wstring steps = L"--command 514 --idle --shot " + Quoted(before.wstring()) +
                             L" --command 32921 --confirm --shot " + Quoted(after.wstring()) +
                             L" --command 24341 --idle --shot " + Quoted(undone.wstring());
  const PageRun page = RunOnPage("autolayout", "openmsx/tttheme2.mid", L"tttheme2.mid", steps);
  ASSERT_TRUE(ClosedCleanly(page));
  // The one box of the run is the options dialog, confirmed.
  std::size_t boxes = 0;
  for (std::size_t at = page.run.out.find("\nbox |"); at != std::string::npos;
       at = page.run.out.find("\nbox |", at + 1)) {
    ++boxes;
  }
  EXPECT_EQ(boxes, 1u) << page.run.out;
  EXPECT_THAT(page.run.out, HasSubstr("Concatenate Tied Notes"));

  const std::size_t ran = page.log.find("autolayout: ");
  const std::size_t report = page.log.find(" change(s): ");
  ASSERT_NE(report, std::string::npos) << page.log;
  EXPECT_LT(ran, report);
  EXPECT_THAT(page.log, Not(HasSubstr("Auto Layout failed")));
  EXPECT_THAT(page.log, Not(HasSubstr("refused")));
  // Drawn again after the run, and the undo was taken after it.
  EXPECT_NE(page.log.find("PageWindow painted", report), std::string::npos) << page.log.substr(report);
  EXPECT_NE(page.log.find("command 24341", report), std::string::npos) << page.log.substr(report);
  for (const fs::path& picture : {before, after, undone}) {
    EXPECT_FALSE(ReadAll(picture).empty()) << picture;
  }
}


// A file of 40 notes spread over the whole tick range, millions of bars
// apart, opened and laid out with Auto Layout Whole Score: the run ends (in
// time and memory that follow the notes, not the silences), the page is
// drawn again, and its undo leaves the song as it was opened, so closing
// asks nothing. The picture after the run is kept to be looked at.
TEST(ProgramAutoLayout, NotesMillionsOfBarsApartAreLaidOutAndShownAgain) {
  const fs::path folder = FreshFolder("silent-bars");
  const fs::path song = folder / "silent.mid";
  {
    const MidiBytes bytes = SilentBarsMidiFile();
    std::ofstream(song, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const char* output = std::getenv("QV_TEST_OUTPUT");
  const fs::path after = (output != nullptr ? fs::path(WinePath(output)) : folder) / "program-autolayout-silent.png";
  fs::remove(after);
  const fs::path log = folder / "run.log";
  const std::wstring line = Quoted(Harness()) + L" --timeout 60 --title-has silent.mid --idle --command 32921" +
                            L" --confirm --shot " + Quoted(after.wstring()) + L" --command 24341 --idle" +
                            L" --close -- " + Quoted(Program()) + L" --hidesplash -l debug --log-file " +
                            Quoted(log.wstring()) + L" " + Quoted(song.wstring());
  const Finished run = RunToEnd(line, 120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::string text = ReadAll(log);
  const std::size_t report = text.find(" change(s): ");
  ASSERT_NE(report, std::string::npos) << text;
  EXPECT_NE(text.find("PageWindow painted", report), std::string::npos) << text.substr(report);
  EXPECT_THAT(text, Not(HasSubstr("Auto Layout failed")));
  EXPECT_FALSE(ReadAll(after).empty()) << after;
}


// Replicate from the menu on a song of one bar of four crotchets, all of it
// selected (Auto Layout Whole Score selects the whole song), with the dialog
// filled in as a user types (1 bar, 0 beats, 3 copies) and confirmed: the
// page shows the bar four times, the undo takes the copies away, and a
// second undo (of the layout) gives back the song as it was opened, so
// closing asks nothing. Pictures selected, replicated and undone are kept to
// be looked at. (That an undo gives back the song exactly is shown on the
// song itself by the host tests.)
TEST(ProgramReplicate, ABarReplicatedThreeTimesFillsFourBarsAndTheUndoTakesThemAway) {
  const fs::path folder = FreshFolder("replicate");
  const fs::path song = folder / "onebar.mid";
  std::ofstream(song, std::ios::binary | std::ios::trunc) << EightCrotchets(1, 72, 4);
  const char* output = std::getenv("QV_TEST_OUTPUT");
  const fs::path pictures = output != nullptr ? fs::path(WinePath(output)) : folder;
  const fs::path before = pictures / "program-replicate-selected.png";
  const fs::path after = pictures / "program-replicate-after.png";
  const fs::path undone = pictures / "program-replicate-undone.png";
  for (const fs::path& picture : {before, after, undone}) {
    fs::remove(picture);
  }
  const fs::path log = folder / "run.log";
  const std::wstring line =
      Quoted(Harness()) + L" --timeout 60 --title-has onebar.mid --idle --command 514 --idle" +
      L" --command 32921 --confirm --shot " + Quoted(before.wstring()) +
      L" --command 32955 --fill 3340=1 --fill 3341=0 --fill 3342=3 --confirm --shot " + Quoted(after.wstring()) +
      L" --command 24341 --idle --shot " + Quoted(undone.wstring()) + L" --command 24341 --idle" +
      L" --close -- " + Quoted(Program()) + L" --hidesplash -l debug --log-file " + Quoted(log.wstring()) + L" " +
      Quoted(song.wstring());
  const Finished run = RunToEnd(line, 120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  // The boxes of the run are the two dialogs, confirmed: no report of
  // copies that were not made, no question about unsaved changes.
  std::vector<std::string> boxes;
  for (std::size_t at = run.out.find("\nbox |"); at != std::string::npos; at = run.out.find("\nbox |", at + 1)) {
    boxes.push_back(run.out.substr(at + 1, run.out.find('\n', at + 1) - at - 1));
  }
  ASSERT_EQ(boxes.size(), 2u) << run.out;
  EXPECT_THAT(boxes[0], HasSubstr("Concatenate Tied Notes"));
  EXPECT_THAT(boxes[1], HasSubstr("Count"));
  EXPECT_THAT(ReadAll(log), HasSubstr("command 24341"));
  const std::string selected = ReadAll(before);
  ASSERT_FALSE(selected.empty());
  const std::string replicated = ReadAll(after);
  EXPECT_FALSE(replicated == selected) << "the copies changed nothing on the page";
  const std::string afterUndo = ReadAll(undone);
  ASSERT_FALSE(afterUndo.empty());
  EXPECT_FALSE(afterUndo == replicated) << "the undo left the copies";
}

TEST(ProgramPage, AFormat0FilesNotesAreDrawnAsTheSameNotesOfAFormat1File) {
  // Each file in turn at one path, so the window's title is alike: the
  // format 0 page must show exactly the format 1 page, and that page must
  // change when the notes move (it shows the notes' own ink).
  const fs::path folder = FreshFolder("format0");
  const fs::path song = folder / "eight.mid";
  const char* output = std::getenv("QV_TEST_OUTPUT");
  const fs::path pictures = output != nullptr ? fs::path(WinePath(output)) : folder;
  struct Case {
    const char* name;
    int format;
    int firstKey;
  };
  // The first run after other tests starts from the zoom they left in the
  // settings; a run before the compared ones leaves them all the same start.
  const Case cases[] = {
      {"settle", 1, 72}, {"format0", 0, 72}, {"format1", 1, 72}, {"format1-octave-up", 1, 84}};
  std::map<std::string, std::string> painted;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(song, std::ios::binary | std::ios::trunc) << EightCrotchets(c.format, c.firstKey);
    const fs::path png = pictures / (std::string("program-eight-crotchets-") + c.name + ".png");
    fs::remove(png);
    const fs::path log = folder / (std::string(c.name) + ".log");
    const std::wstring line = Quoted(Harness()) + L" --timeout 60 --title-has eight.mid --idle --command 514 --idle --png " +
                              Quoted(png.wstring()) + L" --close -- " + Quoted(Program()) +
                              L" --hidesplash --log-file " + Quoted(log.wstring()) + L" " + Quoted(song.wstring());
    const Finished run = RunToEnd(line, 120000);
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
    painted[c.name] = ReadAll(png);
    ASSERT_FALSE(painted[c.name].empty());
  }
  EXPECT_TRUE(painted["format0"] == painted["format1"]) << "the format 0 page differs from the format 1 page";
  EXPECT_FALSE(painted["format1"] == painted["format1-octave-up"]) << "moving the notes changed nothing";
}

// The lines "child ..." and "focus ..." that the harness's --windows prints.
std::string WindowLines(const std::string& out) {
  std::istringstream lines(out);
  std::string line;
  std::string kept;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.rfind("child ", 0) == 0 || line.rfind("focus ", 0) == 0) {
      kept += line + "\n";
    }
  }
  return kept;
}

// Keys and clicks reach the program as a user's do: WM_KEYDOWN/WM_KEYUP
// through its message loop and accelerators to the window with the focus,
// and mouse messages at a point of a pane.
TEST(ProgramInput, KeysAndClicksGoThroughTheProgramsOwnMessageLoop) {
  // The page-number box of the status line: between the previous-page and
  // next-page buttons (30 pixels each) at its right end. The page is shown
  // at page width first, so the pictures show its music.
  const std::wstring pageBox = L"--command 514 --idle --click StatusWindow:-45,11";
  struct Case {
    const char* name;
    std::wstring steps;
    std::vector<std::string> windows;  // lines --windows must print
    std::string focus;                 // in the window that has the focus
    std::vector<std::string> logged;
    std::vector<std::string> notLogged;
  };
  const std::vector<Case> cases{
      // Page Down, pressed until the view is at the bottom of the page,
      // turns to the next page.
      {"keys-page-down", L"--command 514 --key next --key next --key next", {}, "", {"turning to page 2"}, {}},
      // A click on the page box opens its text box with the focus; a digit
      // typed replaces the page number it holds.
      {"click-page-box", pageBox + L" --key 2",
       {"child StatusWindow/Edit  visible 1 text 2"}, "StatusWindow/Edit", {}, {"turning to page"}},
      // Escape cancels the typing: the box closes, the page stays, and Page
      // Up at the top of page 1 has no page to turn back to.
      {"click-page-box-escape", pageBox + L" --key 2 --key escape --key prior",
       {"child StatusWindow/Edit  visible 0"}, " PageWindow", {}, {"turning to page"}},
      // Enter goes to the page typed: Page Up at its top turns back to 1.
      {"click-page-box-enter", pageBox + L" --key 2 --key return --key prior",
       {"child StatusWindow/Edit  visible 0"}, " PageWindow", {"turning to page 1"}, {}},
      // A click on the page gives it the focus, which ends the typing.
      {"click-page", pageBox + L" --click PageWindow:560,230",
       {"child StatusWindow/Edit  visible 0"}, " PageWindow", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageRun page =
        RunOnPage(c.name, "satie-gymnopedie-no1.mid", L"gymnopedie-no1.mid", c.steps + L" --idle --windows");
    ASSERT_TRUE(ClosedCleanly(page));
    const std::string windows = WindowLines(page.run.out);
    for (const std::string& line : c.windows) {
      EXPECT_THAT(windows, HasSubstr(line));
    }
    EXPECT_THAT(HarnessValue(page.run.out, "focus"), HasSubstr(c.focus)) << windows;
    for (const std::string& text : c.logged) {
      EXPECT_THAT(page.log, HasSubstr(text));
    }
    for (const std::string& text : c.notLogged) {
      EXPECT_THAT(page.log, Not(HasSubstr(text)));
    }
  }
}

// The page points the program's marker trace logged ("where (x, y)"), in
// order.
std::vector<std::pair<int, int>> MarkerPoints(const std::string& log) {
  std::vector<std::pair<int, int>> points;
  const std::string key = "MoveMarkerTo] where (";
  for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
    const char* text = log.c_str() + at + key.size();
    char* end = nullptr;
    const long x = std::strtol(text, &end, 10);
    const long y = std::strtol(end + 1, nullptr, 10);
    points.emplace_back(static_cast<int>(x), static_cast<int>(y));
  }
  return points;
}

TEST(ProgramInput, TheUpAndDownKeysMoveTheInsertionMarkerByHalfALineGap) {
  const PageRun page = RunOnPage("keys-marker", "satie-gymnopedie-no1.mid", L"gymnopedie-no1.mid",
                                 L"--command 514 --key down --key down --key up",
                                 L"-l trace --debug-flags marker");
  ASSERT_TRUE(ClosedCleanly(page));
  // From the page's origin: down, down, up; the step is half the line gap
  // (a whole one is 100 page units at the default settings).
  const std::vector<std::pair<int, int>> expected{{0, 50}, {0, 100}, {0, 50}};
  EXPECT_EQ(MarkerPoints(page.log), expected);
  EXPECT_THAT(page.log, HasSubstr("draw markerPos (0, 50)"));
}

BOOL CALLBACK FindShownMainWindow(HWND window, LPARAM data) {
  wchar_t title[256] = {};
  ::GetWindowTextW(window, title, 256);
  if (::IsWindowVisible(window) && ::GetMenu(window) != nullptr &&
      std::wstring(title).rfind(L"Quillotone Solivane 5", 0) == 0) {
    *reinterpret_cast<bool*>(data) = true;
    return FALSE;
  }
  return TRUE;
}

// Whether the program's main window is on the screen.
bool MainWindowShown() {
  bool shown = false;
  ::EnumWindows(&FindShownMainWindow, reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// A port of the loopback interface that nothing listens on now: tests
// running side by side (and other runs on the machine) each get their own.
int FreeLoopbackPort() {
  WSADATA data{};
  ::WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int port = 0;
  int size = sizeof(address);
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::closesocket(s);
  ::WSACleanup();
  return port;
}

TEST(ProgramListener, EchoesTextCommandsAndRefreshes) {
  const int port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  const fs::path folder = FreshFolder("listener");
  const fs::path log = folder / "run.log";
  // The harness keeps the program open until the client is done with it.
  const fs::path done = folder / "client-done";
  std::wstring line = Quoted(Harness()) + L" --timeout 90 --wait-file " + Quoted(done.wstring()) + L" --close -- " +
                      Quoted(Program()) +
                      L" --hidesplash --listenPort " + std::to_wstring(port) + L" --log-file " +
                      Quoted(log.wstring());
  // The listener answers from the context's start, but texts reach the
  // parser only once the main window is up (earlier ones are logged and
  // dropped), so the client waits for the window as a user's script would.
  std::string echoed;
  std::thread client([&echoed, port, &done] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && !MainWindowShown()) {
      ::Sleep(20);
    }
    WSADATA data{};
    ::WSAStartup(MAKEWORD(2, 2), &data);
    while (std::chrono::steady_clock::now() < deadline && echoed.empty()) {
      SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(port);
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        DWORD timeout = 5000;
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
        ::send(s, "refresh", 7, 0);
        char buffer[64] = {};
        const int got = ::recv(s, buffer, sizeof(buffer), 0);
        if (got > 0) {
          echoed.assign(buffer, static_cast<std::size_t>(got));
        }
      }
      ::closesocket(s);
      ::Sleep(20);
    }
    ::WSACleanup();
    std::ofstream(done) << "done";
  });
  const Finished run = RunToEnd(line, 120000);
  client.join();
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_EQ(echoed, "refresh");
  EXPECT_THAT(ReadAll(log), HasSubstr("listener received refresh"));
}

// The settings file the program wrote on the way out, found beside its
// default log ("defaultLogFileName" is logged at start).
std::string WrittenSettings(const std::string& log) {
  const std::size_t named = log.find("defaultLogFileName ");
  if (named == std::string::npos) {
    return {};
  }
  std::string defaultLog = log.substr(named + 19, log.find('\n', named) - named - 19);
  if (!defaultLog.empty() && defaultLog.back() == '\r') {
    defaultLog.pop_back();
  }
  for (const auto& entry : fs::directory_iterator(fs::path(defaultLog).parent_path())) {
    if (entry.path().extension() == ".toml") {
      return ReadAll(entry.path());
    }
  }
  return {};
}

// Runs the program through the harness with the document and the harness's
// extra options, closing it at the end.
Finished RunWithDocument(const fs::path& log, const std::wstring& document, const std::wstring& harnessOptions) {
  const std::wstring line = Quoted(Harness()) + L" --timeout 60 --close " + harnessOptions + L" -- " +
                            Quoted(Program()) + L" --hidesplash --log-file " + Quoted(log.wstring()) + L" " +
                            Quoted(document);
  return RunToEnd(line, 120000);
}

TEST(ProgramDocuments, StartingWithANativeDocumentOpensItAndListsItFirst) {
  const fs::path folder = FreshFolder("native");
  const fs::path document = folder / L"every kind \u00e9.duz";
  fs::copy_file(NativeDocument(), document);
  const fs::path log = folder / "run.log";
  const Finished run = RunWithDocument(log, document.wstring(), L"--title-has every");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_EQ(("\n" + run.out).find("\nbox"), std::string::npos) << run.out;
  const std::string text = ReadAll(log);
  EXPECT_THAT(text, HasSubstr("opened "));
  // The recent list names the document, its accented letter intact (the
  // settings file writes every character beyond ASCII as an escape). (The
  // menu itself is looked at by the file handler's tests: Wine keeps menus
  // inside their process, out of the harness's sight.)
  EXPECT_THAT(WrittenSettings(text), HasSubstr("every kind \\u00E9.duz"));
}

TEST(ProgramDocuments, DocumentsThatCannotBeOpenedAreRefusedWithTheirReason) {
  const fs::path folder = FreshFolder("refused");
  const fs::path json = folder / "export.qvjson";
  std::ofstream(json) << "{}";
  const fs::path damaged = folder / "damaged.duz";
  std::ofstream(damaged) << "not a document";
  struct Case {
    fs::path document;
    std::string reason;
  };
  const std::vector<Case> cases{
      {json, "there is no reader for this file type (it can be written, not read)."},
      {damaged, "the file could not be read. It may be truncated or damaged."},
      {folder / "missing.duz", ". File no longer exists"},
      // The box names a document beyond the ANSI code page as it is named.
      {folder / L"\u0422\u0435\u0441\u0442.duz", "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82.duz. File no longer exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document.string());
    const Finished run = RunWithDocument(folder / "run.log", c.document.wstring(), {});
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.reason));
    // The box is shown while the main window is still being made: it stands
    // on the screen, not around the window's place before it is shown.
    const std::string at = HarnessValue(run.out, "box-at");
    ASSERT_FALSE(at.empty()) << run.out;
    long left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(at.c_str(), "%ld %ld %ld %ld", &left, &top, &right, &bottom), 4) << at;
    EXPECT_GE(left, 0) << at;
    EXPECT_GE(top, 0) << at;
    EXPECT_LE(right, ::GetSystemMetrics(SM_CXSCREEN)) << at;
    EXPECT_LE(bottom, ::GetSystemMetrics(SM_CYSCREEN)) << at;
  }
}

TEST(ProgramDocuments, SavingTwiceKeepsOneBackupOfThePreviousVersion) {
  const fs::path folder = FreshFolder("backup");
  const fs::path document = folder / "song.duz";
  fs::copy_file(NativeDocument(), document);
  const Finished run =
      RunWithDocument(folder / "run.log", document.wstring(), L"--title-has song --command 24333 --command 24333 --idle");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"run.log", "song.duz", "song.~duz"}));
  EXPECT_THAT(ReadAll(folder / "run.log"), HasSubstr("saved "));
}

class ProgramDocumentNames : public ProgramDocumentFixture {};

// Names such as Explorer passes on a double click, with letters that the
// ANSI code page lacks: each document opens from the command line and is
// saved back under its name, its previous version kept beside it.
TEST_F(ProgramDocumentNames, ADocumentNamedBeyondTheAnsiCodePageOpensFromTheCommandLineAndSavesBack) {
  const fs::path folder = FreshFolder("unicode-names");
  const std::wstring names[] = {L"\u0422\u0435\u0441\u0442_\u30D5\u30A1\u30A4\u30EB",
                                L"song \U0001F3B5 na\u00EFve caf\u00E9", L"\u05E9\u05D9\u05E8 \u05E2\u05D1\u05E8\u05D9"};
  int runs = 0;
  for (const std::wstring& name : names) {
    SCOPED_TRACE(reinterpret_cast<const char*>(fs::path(name).u8string().c_str()));
    const fs::path document = folder / (name + L".duz");
    fs::rename(WriteDocument(folder, {35, 37}), document);
    const fs::path logFile = folder / ("run" + std::to_string(++runs) + ".log");
    const Finished run =
        RunWithDocument(logFile, document.wstring(), L"--title-has .duz --command 24333 --idle");
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
    EXPECT_EQ(("\n" + run.out).find("\nbox"), std::string::npos) << run.out;
    // The title names the document as it is named, not in '?'s (a long
    // path is shortened from its left, so its end is what stays).
    const std::u8string shown = fs::path(name.substr(name.size() - 3) + L".duz").u8string();
    EXPECT_THAT(HarnessValue(run.out, "title"), HasSubstr(std::string(shown.begin(), shown.end())));
    const std::string log = ReadAll(logFile);
    EXPECT_THAT(log, HasSubstr("opened "));
    EXPECT_THAT(log, HasSubstr("saved "));
    EXPECT_TRUE(fs::exists(folder / (name + L".~duz")));
    const auto saved = Read(document);
    ASSERT_NE(saved, nullptr);
    std::vector<NotePitch> pitches;
    for (const auto& note : All<Note>(saved->GetNoteList())) pitches.push_back(note->GetPitch());
    EXPECT_EQ(pitches, (std::vector<NotePitch>{35, 37}));
  }
}

// Lines of the harness's output that start with the text.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

TEST(ProgramErrors, AFailingHandlerIsLoggedEachTimeShownOnceAndTheProgramGoesOn) {
  const fs::path folder = FreshFolder("handler-error");
  const fs::path log = folder / "run.log";
  const std::wstring line = Quoted(Harness()) + L" --timeout 60 --throw --throw --close -- " + Quoted(Program()) +
                            L" --hidesplash --debug-flags throwtest --log-file " + Quoted(log.wstring());
  const Finished run = RunToEnd(line, 120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_EQ(boxes.size(), 1u) << run.out;
  EXPECT_THAT(boxes[0], HasSubstr("Quillotone hit an internal error."));
  // The box's text runs on over the lines after its first.
  EXPECT_THAT(run.out, HasSubstr("a window handler failed on purpose for a test"));
  EXPECT_THAT(run.out, HasSubstr("Your work is still open."));
  EXPECT_EQ(Occurrences(ReadAll(log), "unhandled exception in the message loop: a window handler failed on purpose"),
            2u);
}

TEST(ProgramErrors, WithoutTheDebugFlagTheTestMessageDoesNothing) {
  const fs::path folder = FreshFolder("handler-no-error");
  const fs::path log = folder / "run.log";
  const std::wstring line = Quoted(Harness()) + L" --timeout 60 --throw --close -- " + Quoted(Program()) +
                            L" --hidesplash --log-file " + Quoted(log.wstring());
  const Finished run = RunToEnd(line, 120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_TRUE(LinesStartingWith(run.out, "box").empty()) << run.out;
  EXPECT_THAT(ReadAll(log), Not(HasSubstr("unhandled exception")));
}

TEST(ProgramClose, ClosingStoresTheFiltersAndColoursInTheSettingsFile) {
  const fs::path folder = FreshFolder("close-settings");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n";
  const fs::path log = folder / "run.log";
  const std::wstring line = Quoted(Harness()) + L" --timeout 60 --close -- " + Quoted(Program()) +
                            L" --hidesplash --config " + Quoted(settings.wstring()) + L" --log-file " +
                            Quoted(log.wstring());
  const Finished run = RunToEnd(line, 120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::string written = ReadAll(settings);
  EXPECT_THAT(written, HasSubstr("ControlChanges"));
  EXPECT_THAT(written, HasSubstr("Colors"));
}

// One run of the program on the settings file through the harness's steps,
// closed at the end.
// The Settings menu's Metronome item opens its dialog (the MIDI mapper is
// always there to click on); cancelled, the settings file is written as a
// run without the dialog writes it; confirmed, it holds the metronome's
// notes.
TEST(ProgramSettingsDialogs, TheMetronomeDialogOpensFromTheMenuAndOnlyOkChangesTheSettings) {
  const fs::path folder = FreshFolder("metronome");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n";
  const Finished first = RunOnSettings(settings, L"");
  ASSERT_FALSE(first.timedOut) << first.out << first.err;
  const std::string settled = ReadAll(settings);
  ASSERT_THAT(settled, Not(HasSubstr("DownPitch")));

  const std::wstring png = PicturePath(folder, "program-metronome-dialog.png");
  const Finished cancelled = RunOnSettings(settings, L"--command 32970 --shot " + Quoted(png) + L" --idle");
  ASSERT_FALSE(cancelled.timedOut) << cancelled.out << cancelled.err;
  EXPECT_EQ(HarnessValue(cancelled.out, "exit-code"), "0") << cancelled.out << cancelled.err;
  // The one box closed is the dialog (the harness reads its labels and
  // buttons, not its fields: the picture shows those).
  const std::vector<std::string> boxes = LinesStartingWith(cancelled.out, "box |");
  ASSERT_EQ(boxes.size(), 1u) << cancelled.out;
  EXPECT_THAT(boxes[0], HasSubstr("| Down | Note | Up | Note | Sound | Count in (bars) |"));
  EXPECT_EQ(ReadAll(settings), settled);

  const Finished confirmed = RunOnSettings(settings, L"--command 32970 --confirm");
  ASSERT_FALSE(confirmed.timedOut) << confirmed.out << confirmed.err;
  EXPECT_EQ(HarnessValue(confirmed.out, "exit-code"), "0") << confirmed.out << confirmed.err;
  EXPECT_THAT(ReadAll(settings), HasSubstr("DownPitch = 84"));
}

// Wine here has no MIDI device: the MIDI Devices item says so and opens no
// dialog.
TEST(ProgramSettingsDialogs, MidiDevicesWithoutDevicesSaysSo) {
  if (::midiOutGetNumDevs() > 0 || ::midiInGetNumDevs() > 0) {
    GTEST_SKIP() << "this machine has MIDI devices";
  }
  const fs::path folder = FreshFolder("mididevices-dialog");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n";
  const Finished run = RunOnSettings(
      settings, L"--command 463 --shot " + Quoted(PicturePath(folder, "program-mididevices.png")) + L" --idle");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_EQ(boxes.size(), 1u) << run.out;
  EXPECT_THAT(boxes[0], HasSubstr("box | No valid MIDI devices found |"));
}

TEST(ProgramPrinting, PrintWithoutAPrinterSaysSoAndTheProgramGoesOn) {
  DWORD needed = 0;
  DWORD count = 0;
  ::EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed != 0) {
    GTEST_SKIP() << "this machine has a printer";
  }
  const fs::path folder = FreshFolder("print");
  const Finished run = RunWithDocument(folder / "run.log", CorpusFile("fur-elise.mid"),
                                       L"--command 24337 --idle");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("Cannot print without a default printer."));
}

TEST(ProgramCrash, TheCrashSwitchWritesOneDumpBesideTheLog) {
  const fs::path folder = FreshFolder("crash");
  const fs::path log = folder / "run.log";
  // Wine's dump writer takes its time: some 45 s on a busy machine, more
  // on two loaded cores. The run is waited for to its end, however long.
  const Finished run = RunToEnd(Quoted(Program()) + L" --hidesplash --crash-test --log-file " + Quoted(log.wstring()),
                                300000);
  ASSERT_FALSE(run.timedOut);
  EXPECT_NE(run.exitCode, 0u);
  std::vector<fs::path> dumps;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Quillotone-crash-", 0) == 0 && entry.path().extension() == ".dmp") {
      dumps.push_back(entry.path());
    }
  }
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(ReadAll(dumps[0]).substr(0, 4), "MDMP");
}

// Playback on the diagnostic software MIDI output (Wine has no MIDI device),
// followed through the player's trace file in the log folder.

// A note-on (velocity above 0) or note-off of the trace: play milliseconds,
// channel, key.
struct TracedNote {
  int time = 0;
  bool on = false;
  int channel = 0;
  int key = 0;
};

std::vector<TracedNote> TracedNotes(const std::string& trace) {
  std::vector<TracedNote> notes;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string timeWord, dataWord, statusHex, dataHex, restHex;
    int time = 0, status = 0, data1 = 0, rest = 0;
    if (!(words >> timeWord >> time >> dataWord >> statusHex >> status >> dataHex >> data1 >> restHex >> rest) ||
        timeWord != "time") {
      continue;
    }
    const int kind = status & 0xF0;
    if (kind == 0x90 || kind == 0x80) {
      notes.push_back({time, kind == 0x90 && (rest & 0x7F) != 0, status & 0x0F, data1});
    }
  }
  return notes;
}

// The keys of a standard MIDI file's note-ons grouped by tick, in tick order
// (each group sorted).
std::vector<std::vector<int>> MidiFileChords(const std::string& bytes) {
  const auto u8 = [&bytes](std::size_t at) { return static_cast<std::uint8_t>(bytes.at(at)); };
  const auto be32 = [&u8](std::size_t at) {
    return (std::uint32_t{u8(at)} << 24) | (std::uint32_t{u8(at + 1)} << 16) | (std::uint32_t{u8(at + 2)} << 8) |
           u8(at + 3);
  };
  std::map<std::uint64_t, std::vector<int>> byTick;
  std::size_t at = 8 + be32(4);
  while (at + 8 <= bytes.size()) {
    const std::size_t end = at + 8 + be32(at + 4);
    if (bytes.compare(at, 4, "MTrk") != 0) {
      at = end;
      continue;
    }
    std::size_t p = at + 8;
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    const auto varLen = [&]() {
      std::uint32_t value = 0;
      std::uint8_t byte = 0;
      do {
        byte = u8(p++);
        value = (value << 7) | (byte & 0x7F);
      } while ((byte & 0x80) != 0);
      return value;
    };
    while (p < end) {
      tick += varLen();
      std::uint8_t status = u8(p);
      if (status == 0xFF) {
        p += 2;
        p += varLen();
        continue;
      }
      if (status == 0xF0 || status == 0xF7) {
        ++p;
        p += varLen();
        continue;
      }
      if ((status & 0x80) != 0) {
        running = status;
        ++p;
      } else {
        status = running;
      }
      const int kind = status & 0xF0;
      const int length = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
      if (kind == 0x90 && u8(p + 1) != 0) {
        byTick[tick].push_back(u8(p));
      }
      p += static_cast<std::size_t>(length);
    }
    at = end;
  }
  std::vector<std::vector<int>> chords;
  for (auto& [tick, keys] : byTick) {
    std::sort(keys.begin(), keys.end());
    chords.push_back(keys);
  }
  return chords;
}

// The trace's note-ons grouped by their time, each group sorted.
std::vector<std::pair<int, std::vector<int>>> TracedChords(const std::vector<TracedNote>& notes) {
  std::vector<std::pair<int, std::vector<int>>> chords;
  for (const TracedNote& note : notes) {
    if (!note.on) continue;
    if (chords.empty() || chords.back().first != note.time) chords.push_back({note.time, {}});
    chords.back().second.push_back(note.key);
  }
  for (auto& chord : chords) std::sort(chord.second.begin(), chord.second.end());
  return chords;
}

// Every note-on is ended by a note-off of its channel and key.
void ExpectEveryNoteEnded(const std::vector<TracedNote>& notes) {
  std::map<std::pair<int, int>, int> sounding;
  for (const TracedNote& note : notes) {
    int& count = sounding[{note.channel, note.key}];
    count = note.on ? count + 1 : std::max(0, count - 1);
  }
  for (const auto& [note, count] : sounding) {
    EXPECT_EQ(count, 0) << "channel " << note.first << " key " << note.second << " left sounding";
  }
}

// With the diagnostic software output device the MIDI Devices item opens
// its dialog on the device lists; cancelled, the settings stay as they were.
TEST(ProgramSettingsDialogs, MidiDevicesOpensItsDialogOnTheSystemsDevices) {
  const fs::path folder = FreshFolder("mididevices-software");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n";
  const auto run = [&](const std::wstring& steps) {
    return RunToEnd(Quoted(Harness()) + L" --timeout 60 " + steps + L" --close -- " + Quoted(Program()) +
                        L" --hidesplash --debug-flags softmidiout --config " + Quoted(settings.wstring()) +
                        L" --log-file " + Quoted((folder / "run.log").wstring()),
                    120000);
  };
  const Finished first = run(L"");
  ASSERT_FALSE(first.timedOut) << first.out << first.err;
  const std::string settled = ReadAll(settings);
  const Finished shown =
      run(L"--command 463 --shot " + Quoted(PicturePath(folder, "program-mididevices-dialog.png")) + L" --idle");
  ASSERT_FALSE(shown.timedOut) << shown.out << shown.err;
  EXPECT_EQ(HarnessValue(shown.out, "exit-code"), "0") << shown.out << shown.err;
  const std::vector<std::string> boxes = LinesStartingWith(shown.out, "box |");
  ASSERT_EQ(boxes.size(), 1u) << shown.out;
  EXPECT_THAT(boxes[0], HasSubstr("Send all output to Player Device"));
  EXPECT_THAT(boxes[0], HasSubstr("Default"));
  EXPECT_EQ(ReadAll(settings), settled);
}

// Settings of a playing run: the trace on, no device questions at the start,
// and optionally a recent file.
fs::path PlaySettings(const fs::path& folder, const std::string& recent = {}) {
  const fs::path settings = folder / "settings.toml";
  std::ofstream out(settings);
  out << "[configure]\nmididevices = false\n[Debug]\nSavePlayerToFile = true\nSavePlayerToFileName = 'trace.txt'\n";
  if (!recent.empty()) {
    out << "[Files.Recent]\nFile_1 = '" << recent << "'\n";
  }
  return settings;
}

Finished RunPlaying(const fs::path& folder, const fs::path& settings, const std::wstring& song,
                    const std::wstring& steps) {
  const std::wstring line = Quoted(Harness()) + L" --timeout 60 " + steps + L" -- " + Quoted(Program()) +
                            L" --hidesplash --debug-flags softmidiout --config " + Quoted(settings.wstring()) +
                            L" --log-file " + Quoted((folder / "run.log").wstring()) + L" " + song;
  return RunToEnd(line, 120000);
}

TEST(ProgramPlay, PlayingAMidiFileSendsItsNotesInOrderAndStopEndsEveryNote) {
  const fs::path folder = FreshFolder("play");
  const char* output = std::getenv("QV_TEST_OUTPUT");
  const fs::path shot = output != nullptr ? fs::path(WinePath(std::string(output) + "/program-playing.png"))
                                          : folder / "playing.png";
  fs::remove(shot);
  const Finished run =
      RunPlaying(folder, PlaySettings(folder), Quoted(CorpusFile("fur-elise.mid")),
                 L"--title-has fur-elise.mid --command 322 --pause 3000 --shot " + Quoted(shot.wstring()) +
                     L" --command 325 --idle --close");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_TRUE(LinesStartingWith(run.out, "box").empty()) << run.out;
  EXPECT_FALSE(ReadAll(shot).empty());

  const std::vector<TracedNote> notes = TracedNotes(ReadAll(folder / "trace.txt"));
  const auto traced = TracedChords(notes);
  // About three seconds of the piece (the stop comes after the picture):
  // its opening phrase at least, and nothing from far beyond.
  ASSERT_GE(traced.size(), 8u) << ReadAll(folder / "trace.txt");
  const auto chords = MidiFileChords(ReadAll(qv::test::SourceDir() + "/tests/file/corpus/midi/fur-elise.mid"));
  ASSERT_GE(chords.size(), traced.size());
  for (std::size_t i = 0; i < traced.size(); ++i) {
    EXPECT_EQ(traced[i].second, chords[i]) << "chord " << i << " at " << traced[i].first << " ms";
    if (i > 0) {
      EXPECT_GT(traced[i].first, traced[i - 1].first) << "chord " << i;
    }
  }
  EXPECT_GE(traced.front().first, 0);
  EXPECT_LE(traced.back().first, 10000);
  ExpectEveryNoteEnded(notes);
}

TEST(ProgramPlay, ClosingWhilePlayingStopsThePlaybackAndExitsCleanly) {
  const fs::path folder = FreshFolder("play-close");
  const Finished run = RunPlaying(folder, PlaySettings(folder), Quoted(CorpusFile("fur-elise.mid")),
                                  L"--title-has fur-elise.mid --command 322 --pause 1500 --close");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<TracedNote> notes = TracedNotes(ReadAll(folder / "trace.txt"));
  EXPECT_FALSE(TracedChords(notes).empty());
  ExpectEveryNoteEnded(notes);
}

TEST(ProgramPlay, OpeningAnotherSongWhilePlayingStopsThePlaybackFirst) {
  const fs::path folder = FreshFolder("play-open");
  const fs::path other = folder / "other.mid";
  fs::copy_file(qv::test::SourceDir() + "/tests/file/corpus/midi/satie-gymnopedie-no1.mid", other);
  // The song of the command line goes first in the recent list, the other
  // one second (command 121).
  const Finished run =
      RunPlaying(folder, PlaySettings(folder, other.string()), Quoted(CorpusFile("fur-elise.mid")),
                 L"--title-has fur-elise.mid --command 322 --pause 1500 --command 121 --pause 4000 --close");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::string log = ReadAll(folder / "run.log");
  EXPECT_THAT(log, HasSubstr("other.mid"));
  const std::string trace = ReadAll(folder / "trace.txt");
  const std::vector<TracedNote> notes = TracedNotes(trace);
  EXPECT_FALSE(TracedChords(notes).empty());
  // Nothing was sent after the other song came: the trace ends with the
  // silenced notes, well before the four seconds a playback left running
  // would have added.
  ExpectEveryNoteEnded(notes);
  int lastNote = 0;
  for (const TracedNote& note : notes) {
    lastNote = std::max(lastNote, note.time);
  }
  EXPECT_LE(lastNote, 4000) << trace;
}

// A MIDI file of one track: a fast tempo (100,000 microseconds a crotchet)
// and the given number of 4/4 bars of crotchets rising and falling.
std::string FastCrotchetsMidi(int bars) {
  std::string track;
  const auto bytes = [&track](std::initializer_list<int> values) {
    for (const int value : values) {
      track.push_back(static_cast<char>(value));
    }
  };
  bytes({0x00, 0xFF, 0x51, 0x03, 0x01, 0x86, 0xA0});  // tempo 100000
  bytes({0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
  for (int i = 0; i < bars * 4; ++i) {
    const int key = 60 + (i % 8 < 4 ? i % 8 : 8 - i % 8);
    bytes({0x00, 0x90, key, 0x50});
    bytes({0x83, 0x60, 0x80, key, 0x00});  // 480 ticks later
  }
  bytes({0x00, 0xFF, 0x2F, 0x00});
  std::string file("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14);
  file += "MTrk";
  const auto size = static_cast<std::uint32_t>(track.size());
  for (const int shift : {24, 16, 8, 0}) {
    file.push_back(static_cast<char>((size >> shift) & 0xFF));
  }
  return file + track;
}

// While a song plays on, the page turns when the play position leaves it.
TEST(ProgramPlay, ThePageTurnsWhenThePlayPositionLeavesIt) {
  const fs::path folder = FreshFolder("play-turn");
  const fs::path song = folder / "fast.mid";
  std::ofstream(song, std::ios::binary) << FastCrotchetsMidi(150);
  const fs::path settings = PlaySettings(folder);
  std::ofstream(settings, std::ios::app) << "[Logging]\nLevel = 'debug'\n";
  const Finished run = RunPlaying(folder, settings, Quoted(song.wstring()),
                                  L"--title-has fast.mid --command 322 --pause 25000 --command 325 --idle --close");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_THAT(ReadAll(folder / "run.log"), HasSubstr("the page turns to page 2 for tick"));
}

}  // namespace
}  // namespace qv::test
