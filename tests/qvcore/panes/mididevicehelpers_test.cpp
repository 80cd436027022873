// The default MIDI device choices and the start-up configuration of the
// default devices, on device lists of the test's own.

#include "qvcore/panes/mididevicehelpers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/undo/undomanager.h"
#include "qvcore/frame/qvframewindow.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_message_box.h"

namespace qv {
namespace {

using test::ScriptedMessageBox;

// The mapper has number -1 and appears only among the outputs.
const std::vector<MidiDeviceEntry> kListedOutputs{{0, "Port A"}, {1, "FM Synth"}, {-1, "Mapper"}};
const std::vector<MidiDeviceEntry> kListedInputs{{0, "Keys In"}, {1, "Pads In"}};

// One output number serves all four output roles; the input number goes to recording alone. The
// two flags say whether a device exists at all, apart from the numbers.
MidiDeviceSelection DefaultDevices(bool hasOutput, std::int32_t output, bool hasInput, std::int32_t input) {
  MidiDeviceSelection selection;
  selection.playDevice = selection.passThroughDevice = selection.metronomeDevice = selection.notePlayerDevice = output;
  selection.recordDevice = input;
  selection.hasOutputDevice = hasOutput;
  selection.hasInputDevice = hasInput;
  return selection;
}

// The five device numbers of the control flags: play, pass-through,
// metronome, note player, record.
using FiveDevices = std::vector<std::uint32_t>;

// The order here must match the FiveDevices lists in the tests, which are compared by position.
FiveDevices DevicesOf(const ControlFlags& flags) {
  return {flags.playerDevice, flags.passThroughDevice, flags.metronomeDevice, flags.notePlayerDevice,
          flags.recorderDevice};
}

// The string loader and the device lists are shared by the whole program. The fixture replaces
// both, and its destructor puts the earlier ones back so that later tests are not affected.
class MidiDeviceHelpersTest : public ::testing::Test {
 protected:
  MidiDeviceHelpersTest() {
    m_previousLoader = SetResourceStringLoader(
        [](int id) -> std::string { return id == 453 ? "Quillotone Solivane 5" : std::string(); });
    m_context.resourceInterface = &m_resources;
    // Every test starts with output 1, "FM Synth", and input 0, "Keys In", unless it installs
    // lists of its own.
    Install(DefaultDevices(true, 1, true, 0), kListedOutputs, kListedInputs);
  }
  ~MidiDeviceHelpersTest() override {
    InstallMidiDeviceLists(std::move(m_previousLists));
    SetResourceStringLoader(std::move(m_previousLoader));
  }

  // May be called many times in one test. The lists capture their values by copy, so they stay
  // good after the arguments are gone.
  void Install(const MidiDeviceSelection& selection, std::vector<MidiDeviceEntry> outputs,
               std::vector<MidiDeviceEntry> inputs) {
    MidiDeviceLists lists;
    lists.defaultSelection = [selection] { return selection; };
    lists.outputs = [outputs] { return outputs; };
    lists.inputs = [inputs] { return inputs; };
    MidiDeviceLists previous = InstallMidiDeviceLists(std::move(lists));
    // Only the first call gets back the lists from before the test. Later calls get the test's
    // own, and keeping those would make the destructor install them for good.
    if (!m_installed) {
      m_previousLists = std::move(previous);
      m_installed = true;
    }
  }

  // Messages of the configuration: no owner, the program's title, OK, no
  // icon.
  static ScriptedMessageBox::Call Message(const std::string& text) {
    return {nullptr, text, "Quillotone Solivane 5", 0, 0};
  }

  ResourceStringLoader m_previousLoader;
  MidiDeviceLists m_previousLists;
  bool m_installed = false;
  // Declared before the context, which points to it, and so destroyed after it.
  ResourceInterface m_resources;
  test::FakeContext m_context;
};

TEST_F(MidiDeviceHelpersTest, TheDeviceListsAreLoggedOneDeviceALineWithTheDriversNamesEscaped) {
  // A line break in a device name would split its log line in two. The expected text has a
  // backslash and an n in its place.
  Install(DefaultDevices(true, 0, true, 0), {{0, "Port\nA"}, {-1, "Mapper"}}, {{0, "Keys In"}});
  test::LogCapture log;
  LogMidiDevices();
  std::vector<std::string> lines;
  for (const test::LogRecord& record : log.Records()) {
    EXPECT_EQ(record.level, spdlog::level::info);
    lines.push_back(record.message);
  }
  // Outputs come before inputs, each in list order, and the mapper is logged like any other output
  // with its number -1.
  EXPECT_EQ(lines, (std::vector<std::string>{"MIDI output device 0: Port\\nA", "MIDI output device -1: Mapper",
                                             "MIDI input device 0: Keys In"}));
}

TEST_F(MidiDeviceHelpersTest, AMixOfMapperAndDirectOutputsGoesOnOnlyWhenTheUserSaysYes) {
  // This loader takes the place of the fixture's, so it must give the title 453 again besides the
  // question 435.
  const ResourceStringLoader loader = SetResourceStringLoader([](int id) -> std::string {
    return id == 453 ? "Quillotone Solivane 5" : id == 435 ? "Some output devices are set to MIDI Mapper" : "";
  });
  // The answers are used up in order, one for each call below. Only Yes lets the caller go on; No
  // and Cancel both count as a refusal.
  ScriptedMessageBox box({test::kAnswerYes, test::kAnswerNo, test::kAnswerCancel});
  EXPECT_TRUE(MidiManager::ConfirmMixedMapperDevices(m_context));
  EXPECT_FALSE(MidiManager::ConfirmMixedMapperDevices(m_context));
  EXPECT_FALSE(MidiManager::ConfirmMixedMapperDevices(m_context));
  const ScriptedMessageBox::Call question{nullptr, "Some output devices are set to MIDI Mapper",
                                          "Quillotone Solivane 5", 2, 2};
  // The same question is asked three times, so an earlier answer, even Yes, is not remembered.
  EXPECT_EQ(box.Calls(), std::vector<ScriptedMessageBox::Call>(3, question));
  SetResourceStringLoader(loader);
}

TEST_F(MidiDeviceHelpersTest, ConfiguringOutThenInSetsAllFiveDevicesAndNamesEachInAMessage) {
  ScriptedMessageBox box({test::kAnswerOk, test::kAnswerOk});
  ControlFlags& flags = m_context.GetControlFlags();
  // Neither list has a device 7, so a role that was left out would still show 7 afterwards.
  flags.playerDevice = flags.passThroughDevice = flags.metronomeDevice = flags.notePlayerDevice = 7;
  flags.recorderDevice = 7;

  ConfigureMidiOutDevice(m_context);
  ConfigureMidiInDevice(m_context);

  // Output 1 fills the first four places and input 0 the last.
  EXPECT_EQ(DevicesOf(flags), (FiveDevices{1, 1, 1, 1, 0}));
  EXPECT_EQ(box.Calls(), (std::vector<ScriptedMessageBox::Call>{
                             Message("MIDI out device set to FM Synth (device no 1)."),
                             Message("MIDI in device set to Keys In (device no 0)."),
                         }));
  // The snapshot hands the numbers on to the settings store.
  flags.doNotSaveConfig = false;
  flags.Save();
  // The fallback 99 is neither of the numbers expected, so a key that was not written cannot pass
  // for a saved one, not even for the record device 0.
  EXPECT_EQ(m_context.config->GetUInt("Play.Device", 99), 1u);
  EXPECT_EQ(m_context.config->GetUInt("PassThrough.Device", 99), 1u);
  EXPECT_EQ(m_context.config->GetUInt("Metronome.Device", 99), 1u);
  EXPECT_EQ(m_context.config->GetUInt("NotePlayer.Device", 99), 1u);
  EXPECT_EQ(m_context.config->GetUInt("Record.Device", 99), 0u);
}

TEST_F(MidiDeviceHelpersTest, EachSideIsConfiguredAloneAndSaysWhatItDid) {
  // One set-up and its expected result. Each case configures one side, and the devices of the
  // other side must keep their 7.
  struct Case {
    const char* label;
    MidiDeviceSelection selection;
    std::vector<MidiDeviceEntry> outputs;
    std::vector<MidiDeviceEntry> inputs;
    bool output;  // which side is configured
    std::string message;
    FiveDevices devices;  // from 7 everywhere
  };
  // A default that is missing from its list, or listed without a name, is still set, and the
  // message gives the number alone: output 3 becomes "device no 3". When there is no device on
  // that side the message says so and all five numbers stay at 7, although the selection carries a
  // 0.
  const Case cases[] = {
      {"named output",
       DefaultDevices(true, 1, true, 1),
       kListedOutputs,
       kListedInputs,
       true,
       "MIDI out device set to FM Synth (device no 1).",
       {1, 1, 1, 1, 7}},
      {"named input",
       DefaultDevices(true, 1, true, 1),
       kListedOutputs,
       kListedInputs,
       false,
       "MIDI in device set to Pads In (device no 1).",
       {7, 7, 7, 7, 1}},
      {"output missing from its list",
       DefaultDevices(true, 3, true, 0),
       kListedOutputs,
       kListedInputs,
       true,
       "MIDI out device set to device no 3.",
       {3, 3, 3, 3, 7}},
      {"input missing from its list",
       DefaultDevices(true, 1, true, 0),
       kListedOutputs,
       {},
       false,
       "MIDI in device set to device no 0.",
       {7, 7, 7, 7, 0}},
      {"device without a name",
       DefaultDevices(true, 0, true, 0),
       {{0, ""}, {-1, "Mapper"}},
       kListedInputs,
       true,
       "MIDI out device set to device no 0.",
       {0, 0, 0, 0, 7}},
      {"no output device",
       DefaultDevices(false, 0, true, 0),
       {{-1, "Mapper"}},
       kListedInputs,
       true,
       "No MIDI output devices were found. You may need to reconfigure your system",
       {7, 7, 7, 7, 7}},
      {"no input device",
       DefaultDevices(true, 1, false, 0),
       kListedOutputs,
       {},
       false,
       "No MIDI input devices were found. You may need to reconfigure your system",
       {7, 7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    Install(c.selection, c.outputs, c.inputs);
    ControlFlags& flags = m_context.GetControlFlags();
    // The cases share one context, so the numbers set by the case before must be wiped.
    flags.playerDevice = flags.passThroughDevice = flags.metronomeDevice = flags.notePlayerDevice = 7;
    flags.recorderDevice = 7;
    // A new box for each case holds exactly one answer and starts with no calls, so the comparison
    // below also proves that one message was shown.
    ScriptedMessageBox box({test::kAnswerOk});
    if (c.output) {
      ConfigureMidiOutDevice(m_context);
    } else {
      ConfigureMidiInDevice(m_context);
    }
    EXPECT_EQ(box.Calls(), std::vector<ScriptedMessageBox::Call>{Message(c.message)}) << c.label;
    EXPECT_EQ(DevicesOf(flags), c.devices) << c.label;
  }
}

TEST_F(MidiDeviceHelpersTest, TheDefaultChoicesCarryTheListedNameOrTheNumberAlone) {
  // The flag at the end of each choice tells whether the side has a device; the name may be empty
  // either way. A missing default 5 gives {5, ""} with true, while no device gives {0, ""} with
  // false.
  struct Case {
    const char* label;
    MidiDeviceSelection selection;
    std::vector<MidiDeviceEntry> outputs;
    std::vector<MidiDeviceEntry> inputs;
    MidiDeviceChoice in;
    MidiDeviceChoice out;
  };
  const Case cases[] = {
      {"both listed",
       DefaultDevices(true, 1, true, 1),
       kListedOutputs,
       kListedInputs,
       {{1, "Pads In"}, true},
       {{1, "FM Synth"}, true}},
      {"no input device",
       DefaultDevices(true, 0, false, 0),
       kListedOutputs,
       {},
       {{0, ""}, false},
       {{0, "Port A"}, true}},
      {"no output device",
       DefaultDevices(false, 0, true, 0),
       {{-1, "Mapper"}},
       kListedInputs,
       {{0, "Keys In"}, true},
       {{0, ""}, false}},
      {"defaults missing from the lists",
       DefaultDevices(true, 5, true, 4),
       kListedOutputs,
       kListedInputs,
       {{4, ""}, true},
       {{5, ""}, true}},
  };
  for (const Case& c : cases) {
    Install(c.selection, c.outputs, c.inputs);
    EXPECT_EQ(DefaultMidiInSelection(), c.in) << c.label;
    EXPECT_EQ(DefaultMidiOutSelection(), c.out) << c.label;
  }
  // Nothing installed: a system without devices.
  InstallMidiDeviceLists({});
  // With no list functions installed, the answers equal a default-made choice.
  EXPECT_EQ(DefaultMidiInSelection(), MidiDeviceChoice{});
  EXPECT_EQ(DefaultMidiOutSelection(), MidiDeviceChoice{});
  ScriptedMessageBox box({test::kAnswerOk});
  // Configuring must also cope with the missing functions, and still tells the user with one
  // message.
  ConfigureMidiOutDevice(m_context);
  EXPECT_EQ(box.Calls().size(), 1u);
}

TEST_F(MidiDeviceHelpersTest, TheFrameConfiguresTheDevicesAtStartOnlyWhenTheSettingAsks) {
  for (const bool asked : {false, true}) {
    // A new context for each pass, so that the numbers set when asked cannot be left over from
    // another pass.
    test::FakeContext context;
    Notifier notifier;
    UndoManager undo([](IUndoManager*) { return nullptr; });
    context.notifier = &notifier;
    context.undoManager = &undo;
    context.resourceInterface = &m_resources;
    // Differs from the title in the string table on purpose of the comparison: the expected
    // messages carry the text of string 453, not this one.
    context.applicationTitle = "Quillotone Solivane 5 - test";
    if (asked) {
      context.config->SetBool("configure.mididevices", true);
    }
    // Must exist before the frame is created, because the configuration shows its messages during
    // that call.
    ScriptedMessageBox box({test::kAnswerOk, test::kAnswerOk});
    // Declared after the context, notifier and undo manager, so it is destroyed before them.
    test::FakeWindowFactory factory;
    factory.CreateTopLevelWindow(*new QVFrameWindow(&context, {}, &factory), {0, 0, 800, 600});

    const std::vector<ScriptedMessageBox::Call> expected =
        asked ? std::vector<ScriptedMessageBox::Call>{Message("MIDI out device set to FM Synth (device no 1)."),
                                                      Message("MIDI in device set to Keys In (device no 0).")}
              : std::vector<ScriptedMessageBox::Call>{};
    EXPECT_EQ(box.Calls(), expected) << asked;
    // Without the setting, the numbers keep the 0 of a new context. When asked, output 1 fills
    // four places and only the recorder has 0.
    const FiveDevices devices = asked ? FiveDevices{1, 1, 1, 1, 0} : FiveDevices{0, 0, 0, 0, 0};
    EXPECT_EQ(DevicesOf(context.GetControlFlags()), devices) << asked;
  }
}

}  // namespace
}  // namespace qv
