// The MIDI device lists and the default devices, on devices of the test's
// own through the winmm function table, and on the system's real winmm.

#include "qvwin32/mididevices.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qvwin32/winmm_midi_functions.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_winmm.h"

namespace qv::win {
namespace {

using FakeMidiDevice = test::ScriptedMidiDevice;
using FakeWinmm = test::ScriptedWinmm;

TEST(MidiDeviceListsTest, DevicesComeInNumberOrderWithTheirNameBytesAndTheMapperLast) {
  // 32 bytes without an end mark: only the first 31 are the name.
  const std::string full(32, 'x');
  // Bytes of the system's code page pass unconverted.
  const std::string ansi = "Synth \xE9t\xE9";
  FakeWinmm winmm({{"Port A"}, {ansi}, {full}}, {{"Keys In"}, {""}}, "Microsoft MIDI Mapper");

  const std::vector<MidiDeviceEntry> outputs = GetMidiOutputDevices();
  EXPECT_EQ(outputs, (std::vector<MidiDeviceEntry>{
                         {0, "Port A"}, {1, ansi}, {2, std::string(31, 'x')}, {-1, "Microsoft MIDI Mapper"}}));
  EXPECT_EQ(GetMidiInputDevices(), (std::vector<MidiDeviceEntry>{{0, "Keys In"}, {1, ""}}));
}

TEST(MidiDeviceListsTest, WithoutDevicesOnlyTheMapperIsListedAndBothSidesAreReportedMissing) {
  FakeWinmm winmm({}, {});
  test::LogCapture log;
  EXPECT_EQ(GetMidiOutputDevices(), (std::vector<MidiDeviceEntry>{{-1, "Mapper"}}));
  EXPECT_TRUE(GetMidiInputDevices().empty());

  const MidiDeviceSelection selection = GetDefaultMidiDeviceSelection();
  EXPECT_FALSE(selection.hasOutputDevice);
  EXPECT_FALSE(selection.hasInputDevice);
  EXPECT_EQ(selection.playDevice, 0);
  EXPECT_EQ(selection.recordDevice, 0);
  EXPECT_TRUE(log.Contains(spdlog::level::warn,
                           "no MIDI output devices were found; playback has nowhere to go until one is connected"));
  EXPECT_TRUE(
      log.Contains(spdlog::level::warn,
                   "no MIDI input devices were found; recording has nothing to listen to until one is connected"));
}

TEST(MidiDeviceListsTest, TheDefaultOutputIsTheFirstDeviceOfTheMostWantedTechnology) {
  struct Case {
    std::vector<WORD> technologies;
    std::int32_t expected;
  };
  const Case cases[] = {
      {{MOD_MIDIPORT, MOD_SYNTH, MOD_FMSYNTH}, 2},  // FM before a port, whatever the numbers
      {{MOD_SQSYNTH, MOD_SYNTH, MOD_SYNTH}, 1},     // the first of the wanted one
      {{MOD_MAPPER, MOD_MIDIPORT}, 1},              // the mapper only when nothing else
      {{MOD_SQSYNTH, MOD_MIDIPORT}, 0},
      {{MOD_WAVETABLE, MOD_MAPPER}, 1},
      {{MOD_WAVETABLE, MOD_SWSYNTH}, 0},  // none of the five: device 0
      {{MOD_SWSYNTH}, 0},
  };
  for (const Case& c : cases) {
    std::vector<FakeMidiDevice> outputs;
    for (const WORD technology : c.technologies) {
      outputs.push_back({"Out " + std::to_string(outputs.size()), technology});
    }
    FakeWinmm winmm(outputs, {{"In 0"}, {"In 1"}});
    test::LogCapture log;
    const MidiDeviceSelection selection = GetDefaultMidiDeviceSelection();
    const std::string label = ::testing::PrintToString(c.technologies);
    EXPECT_TRUE(selection.hasOutputDevice) << label;
    EXPECT_EQ(selection.playDevice, c.expected) << label;
    EXPECT_EQ(selection.passThroughDevice, c.expected) << label;
    EXPECT_EQ(selection.metronomeDevice, c.expected) << label;
    EXPECT_EQ(selection.notePlayerDevice, c.expected) << label;
    EXPECT_TRUE(selection.hasInputDevice) << label;
    EXPECT_EQ(selection.recordDevice, 0) << label;
    const std::string number = std::to_string(c.expected);
    EXPECT_TRUE(
        log.Contains(spdlog::level::info, "default MIDI out device is Out " + number + " (device no. " + number + ")"))
        << label;
    EXPECT_TRUE(log.Contains(spdlog::level::info, "default MIDI in device is In 0 (device no. 0)")) << label;
  }
}

TEST(MidiDeviceListsTest, OneSideWithoutDevicesLeavesTheOtherChosen) {
  {
    FakeWinmm winmm({{"Out", MOD_SYNTH}}, {});
    const MidiDeviceSelection selection = GetDefaultMidiDeviceSelection();
    EXPECT_TRUE(selection.hasOutputDevice);
    EXPECT_FALSE(selection.hasInputDevice);
  }
  FakeWinmm winmm({}, {{"In"}});
  const MidiDeviceSelection selection = GetDefaultMidiDeviceSelection();
  EXPECT_FALSE(selection.hasOutputDevice);
  EXPECT_TRUE(selection.hasInputDevice);
}

TEST(MidiDeviceListsTest, PatchCachingIsSupportedWhenTheDeviceSaysSo) {
  FakeWinmm winmm({{"Plain"}, {"Caching", MOD_SYNTH, MIDICAPS_CACHE | MIDICAPS_VOLUME}, {"Volume", MOD_SYNTH,
                                                                                        MIDICAPS_VOLUME}});
  EXPECT_FALSE(DeviceSupportsPatchCaching(0));
  EXPECT_TRUE(DeviceSupportsPatchCaching(1));
  EXPECT_FALSE(DeviceSupportsPatchCaching(2));
  EXPECT_FALSE(DeviceSupportsPatchCaching(7));  // no such device
  winmm.Fail("midiOutGetDevCapsA", MMSYSERR_NODRIVER);
  EXPECT_FALSE(DeviceSupportsPatchCaching(1));
}

// The system's own winmm (no MIDI device under Wine here, some on a real
// machine): the lists follow its counts and the mapper closes the outputs.
TEST(MidiDeviceListsTest, TheSystemsDevicesAreListedAndChosenFromThroughWinmm) {
  const UINT outputCount = ::midiOutGetNumDevs();
  const UINT inputCount = ::midiInGetNumDevs();
  const std::vector<MidiDeviceEntry> outputs = GetMidiOutputDevices();
  ASSERT_EQ(outputs.size(), outputCount + 1u);
  EXPECT_EQ(outputs.back().id, -1);
  EXPECT_EQ(GetMidiInputDevices().size(), inputCount);

  test::LogCapture log;
  const MidiDeviceSelection selection = GetDefaultMidiDeviceSelection();
  EXPECT_EQ(selection.hasOutputDevice, outputCount > 0);
  EXPECT_EQ(selection.hasInputDevice, inputCount > 0);
  if (outputCount == 0) {
    EXPECT_EQ(selection.playDevice, 0);
    EXPECT_TRUE(log.Contains(spdlog::level::warn, "no MIDI output devices were found"));
  }
  if (inputCount == 0) {
    EXPECT_TRUE(log.Contains(spdlog::level::warn, "no MIDI input devices were found"));
  }
}

// The start-up's warm-up has the system's winmm load its drivers on a
// thread of its own: the lists asked meanwhile, here through the test's
// devices, answer as ever, none of their calls comes from the warm-up, and
// the system's lists afterwards are those the system reports.
TEST(MidiDeviceListsTest, TheDriverWarmUpLoadsTheSystemsDriversAndLeavesTheListsAsTheyWere) {
  std::vector<MidiDeviceEntry> during;
  int countsAsked = 0;
  {
    FakeWinmm winmm({{"Port A"}}, {{"Keys In"}});
    const MidiDriverWarmUp warmUp;
    during = GetMidiOutputDevices();
    EXPECT_EQ(GetMidiInputDevices(), (std::vector<MidiDeviceEntry>{{0, "Keys In"}}));
    countsAsked = winmm.Count("midiOutGetNumDevs");
  }
  EXPECT_EQ(during, (std::vector<MidiDeviceEntry>{{0, "Port A"}, {-1, "Mapper"}}));
  EXPECT_EQ(countsAsked, 2) << "once for each device and once to end the list: none from the warm-up";

  const MidiDriverWarmUp warmUp;
  const std::vector<MidiDeviceEntry> outputs = GetMidiOutputDevices();
  ASSERT_EQ(outputs.size(), ::midiOutGetNumDevs() + 1u);
  EXPECT_EQ(outputs.back().id, -1);
  EXPECT_EQ(GetMidiInputDevices().size(), ::midiInGetNumDevs());
}

}  // namespace
}  // namespace qv::win
