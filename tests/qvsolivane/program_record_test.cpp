// Recording in the real program under Wine: the diagnostic software input
// device (debug flag "softmidiin") plays its phrase from a thread of its own
// once the input starts, as a driver does, and the program records it into
// the song and shows it on the page.

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qvwin32/midi/software_midi_in.h"
#include "tests/qvsolivane/program_run.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The displayed-object counts of the page's paints, from the debug log.
std::vector<int> DisplayedCounts(const std::string& log) {
  std::vector<int> counts;
  const std::string key = "count displayed: ";
  for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
    counts.push_back(std::atoi(log.c_str() + at + key.size()));
  }
  return counts;
}

// Record (command 323) in a new song takes two bars of the phrase, Stop
// (325) ends the take and the page shows the notes; Undo (24341) takes the
// whole take away again, so the program closes without asking to save.
TEST(ProgramRecord, TwoBarsPlayedIntoTheInputAreRecordedAndShownOnThePage) {
  const fs::path folder = FreshFolder("record");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n[Defaults]\nTempo = 120\n[Metronome]\nMode = 0\n"
                             "[Logging]\nLevel = 'debug'\n";
  const std::wstring shot = PicturePath(folder, "program-recorded.png");
  const std::wstring undone = PicturePath(folder, "program-record-undone.png");
  const std::wstring line =
      Quoted(Harness()) + L" --timeout 90 --pause 1000 --command 323 --pause 6000 --command 325 --pause 1500 --shot " +
      Quoted(shot) + L" --command 24341 --pause 1500 --shot " + Quoted(undone) + L" --close -- " + Quoted(Program()) +
      L" --hidesplash --debug-flags softmidiout,softmidiin --config " + Quoted(settings.wstring()) + L" --log-file " +
      Quoted((folder / "run.log").wstring());
  const Finished run = RunToEnd(line, 150000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_TRUE(LinesStartingWith(run.out, "box").empty()) << run.out;

  std::string log;
  for (int part = 9; part >= 1; --part) {
    log += ReadAll(folder / ("run." + std::to_string(part) + ".log"));
  }
  log += ReadAll(folder / "run.log");
  EXPECT_THAT(log, HasSubstr(std::string("MIDI input: ") + win::kSoftwareMidiInName));
  // Every note of the phrase went into the song, and the page drew them.
  const std::size_t notes = win::SoftwareMidiInPhrase().size() / 2;
  EXPECT_THAT(log, HasSubstr("take ends: " + std::to_string(notes) + " notes and 0 events recorded"));
  const std::vector<int> counts = DisplayedCounts(log);
  ASSERT_FALSE(counts.empty()) << log;
  int most = 0;
  for (const int count : counts) most = std::max(most, count);
  EXPECT_GE(most, counts.front() + static_cast<int>(notes)) << "the page never showed the recorded notes";
  EXPECT_LT(counts.back(), most) << "the undo left the recorded notes on the page";
}

}  // namespace
}  // namespace qv::test
