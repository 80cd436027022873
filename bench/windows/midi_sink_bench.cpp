// Times the event sinks of playback: the device sink's cost per short
// message and per 1 KB system-exclusive block, on a device that does nothing
// (the sink's own cost) and on the tests' scripted winmm table (which records
// every call), and the trace sink writing 100,000 lines against the same
// bytes written the same way by a plain stream (the disk's speed). A timed
// command, not a test:
//
//   cmake/wine-run.sh build/windows-release/bench/windows/qvwin32_midi_bench.exe [runs]
//
// Prints the median and shortest time of each over the runs.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "qvwin32/midi/mididevicemanager.h"
#include "qvwin32/midi/midieventplayer.h"
#include "qvwin32/midi/software_midi_out.h"
#include "qvwin32/winmm_midi_functions.h"
#include "tests/support/scripted_winmm.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kShortMessages = 1000000;
constexpr int kScriptedShortMessages = 100000;
constexpr int kBlocks = 10000;
constexpr int kTraceLines = 100000;

// A device that takes every call and does nothing.
qv::win::WinmmMidiDeviceFunctions SilentDevice() {
  return qv::win::WithSoftwareMidiOutput(qv::win::RealWinmmMidiDeviceFunctions());
}

// Nanoseconds of each run of the body, divided by the count.
std::vector<double> Time(int runs, int count, const std::function<void()>& body) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    body();
    times.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / count);
  }
  std::sort(times.begin(), times.end());
  return times;
}

void Print(const char* what, const std::vector<double>& times, const char* unit, double scale) {
  std::printf("  %-52s median %10.3f %s  min %10.3f %s\n", what, times[times.size() / 2] / scale, unit,
              times.front() / scale, unit);
}

void SendShortMessages(qv::play::IMidiEventPlayer& sink, HMIDIOUT out, int count) {
  for (int i = 0; i < count; ++i) {
    sink.SendShortMessage(i, out, 0x403C90u | static_cast<std::uint32_t>(i & 0x0F), "");
  }
}

void SendBlocks(qv::play::IMidiEventPlayer& sink, HMIDIOUT out, const std::vector<std::uint8_t>& block, int count) {
  for (int i = 0; i < count; ++i) {
    MIDIHDR* header = sink.PrepareLongMessage(out, block.data(), static_cast<std::uint32_t>(block.size()));
    sink.SendLongMessage(i, out, header);
    sink.UnprepareLongMessage(out, header);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<std::uint8_t> block(1024, 0x11);
  block.front() = 0xF0;
  block.back() = 0xF7;
  std::printf("MIDI event sinks, %d runs\n", runs);

  {
    const auto previous = qv::win::SetWinmmMidiDeviceFunctions(SilentDevice());
    {
      auto out = qv::play::MidiDeviceManager::OpenOutputDevice(0);
      auto sink = qv::play::MakeWindowsMidiEventPlayer({});
      Print("device sink, short message, silent device",
            Time(runs, kShortMessages, [&] { SendShortMessages(*sink, out->Get(), kShortMessages); }), "us", 1000.0);
      Print("device sink, 1 KB block prepared+sent+unprepared, silent",
            Time(runs, kBlocks, [&] { SendBlocks(*sink, out->Get(), block, kBlocks); }), "us", 1000.0);
    }
    qv::win::SetWinmmMidiDeviceFunctions(previous);
  }
  {
    qv::test::ScriptedWinmm winmm({{"Synth", MOD_SYNTH}});
    auto out = qv::play::MidiDeviceManager::OpenOutputDevice(0);
    auto sink = qv::play::MakeWindowsMidiEventPlayer({});
    Print("device sink, short message, scripted table", Time(runs, kScriptedShortMessages, [&] {
            SendShortMessages(*sink, out->Get(), kScriptedShortMessages);
            winmm.ClearCalls();
          }),
          "us", 1000.0);
    Print("device sink, 1 KB block, scripted table", Time(runs, kBlocks, [&] {
            SendBlocks(*sink, out->Get(), block, kBlocks);
            winmm.ClearCalls();
          }),
          "us", 1000.0);
  }

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv-midi-bench";
  std::filesystem::create_directories(folder);
  std::string written;
  Print("trace sink, 100,000 lines", Time(runs, kTraceLines, [&] {
          auto sink = qv::play::MakeFileMidiEventPlayer({}, folder / "trace.txt");
          SendShortMessages(*sink, nullptr, kTraceLines);
        }),
        "us/line", 1000.0);
  {
    std::ifstream in(folder / "trace.txt", std::ios::binary);
    written.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < written.size();) {
    const std::size_t end = written.find('\n', at) + 1;
    lines.push_back(written.substr(at, end - at));
    at = end;
  }
  Print("plain stream, the same lines, flushed each", Time(runs, kTraceLines, [&] {
          std::ofstream out(folder / "plain.txt", std::ios::binary | std::ios::trunc);
          for (const std::string& line : lines) {
            out.write(line.data(), static_cast<std::streamsize>(line.size()));
            out.flush();
          }
        }),
        "us/line", 1000.0);
  Print("plain stream, the same bytes at once", Time(runs, kTraceLines, [&] {
          std::ofstream out(folder / "plain.txt", std::ios::binary | std::ios::trunc);
          out.write(written.data(), static_cast<std::streamsize>(written.size()));
        }),
        "us/line", 1000.0);
  std::printf("  trace: %zu bytes in %zu lines\n", written.size(), lines.size());
  std::filesystem::remove_all(folder);
  return 0;
}
