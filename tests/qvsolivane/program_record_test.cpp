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

// A MIDI file of one 4/4 track at 120 crotchets a minute whose only note
// (a C below middle C) is in the fifth bar: the first bars are free for
// the take, and the song plays along while it is recorded.
std::string SongWithALateNote() {
  const std::string track("\x00\xFF\x51\x03\x07\xA1\x20"  // tempo 500000
                          "\x00\xFF\x58\x04\x04\x02\x18\x08"
                          "\xBC\x00\x90\x30\x50"  // 7680 ticks: note-on
                          "\x83\x60\x80\x30\x00"  // 480 later: note-off
                          "\x00\xFF\x2F\x00",
                          29);
  std::string file("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14);
  file += "MTrk";
  for (const int shift : {24, 16, 8, 0}) file.push_back(static_cast<char>((track.size() >> shift) & 0xFF));
  return file + track;
}

// Record (command 323) in a song takes two bars of the phrase, Stop
// (325) ends the take and the page shows the notes; Undo (24341) takes the
// whole take away again, so the program closes without asking to save.
TEST(ProgramRecord, TwoBarsPlayedIntoTheInputAreRecordedAndShownOnThePage) {
  const fs::path folder = FreshFolder("record");
  const fs::path song = folder / "late.mid";
  std::ofstream(song, std::ios::binary) << SongWithALateNote();
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n[Defaults]\nTempo = 120\n[Metronome]\nMode = 0\n"
                             "[Logging]\nLevel = 'debug'\n";
  const std::wstring shot = PicturePath(folder, "program-recorded.png");
  const std::wstring undone = PicturePath(folder, "program-record-undone.png");
  const std::wstring line =
      Quoted(Harness()) + L" --timeout 90 --title-has late.mid --idle --command 323 --pause 6000 --command 325 --idle --shot " +
      Quoted(shot) + L" --command 24341 --idle --shot " + Quoted(undone) + L" --close -- " + Quoted(Program()) +
      L" --hidesplash --debug-flags softmidiout,softmidiin --config " + Quoted(settings.wstring()) + L" --log-file " +
      Quoted((folder / "run.log").wstring()) + L" " + Quoted(song.wstring());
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
