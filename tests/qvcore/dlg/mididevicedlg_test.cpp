// The MIDI Devices dialog: which output boxes "Send all output to Player
// Device" greys, what "Default" selects and says, and when OK asks about
// outputs split between the MIDI mapper and devices of their own.

#include "qvcore/dlg/mididevicedlg.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcore/dlg/dialog_control.h"
#include "tests/qvcore/dlg/settings_dialog_templates.h"
#include "tests/qvcore/panes/scoped_midi_devices.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"
#include "tests/support/scripted_message_box.h"

namespace qv::midi_device_dlg_test {
namespace {

using dlg::MidiDeviceDlg;
using test::FakeDialogPeer;
using test::ScriptedMessageBox;

constexpr const char* kTitle = "Quillotone Solivane 5";
constexpr const char* kMixedQuestion = "Some outputs are on the mapper. Continue ?";
// The mapper is named in the system's language.
const std::vector<MidiDeviceEntry> kOutputs{{0, "Port A"}, {1, "FM Synth"}, {-1, "MIDI-Zuordnung"}};
const std::vector<MidiDeviceEntry> kInputs{{0, "Keys In"}, {1, "Pads In"}};
// These constants are rows in the combo boxes, not device numbers. The mapper sits in row 2
// although its device number is -1, and kNone, also -1, stands for a box with nothing selected, so
// the two kinds of number must not be mixed.
constexpr int kPortA = 0;
constexpr int kSynth = 1;
constexpr int kMapper = 2;
constexpr int kNone = -1;
// No default device of that side.
constexpr int kNoDevice = -100;

// The rows follow the order of kOutputs, so that a row picked in a box leads to the device number
// at the same index. Change both lists together.
ComboItems Outputs(int selected) { return {{"Port A", "FM Synth", "MIDI-Zuordnung"}, selected}; }
ComboItems Inputs(int selected) { return {{"Keys In", "Pads In"}, selected}; }

class MidiDeviceDlgTest : public ::testing::Test {
 protected:
  // Texts other than 453 and 435 come back empty. The loader that was installed before is kept, so
  // the destructor can put it back and later tests don't see these strings.
  MidiDeviceDlgTest() {
    m_previousLoader = SetResourceStringLoader([](int id) -> std::string {
      return id == 453 ? kTitle : id == 435 ? kMixedQuestion : std::string();
    });
    context.resourceInterface = &resources;
    test::DefineSettingsDialogTemplates(dialogs);
  }
  ~MidiDeviceDlgTest() override { SetResourceStringLoader(std::move(m_previousLoader)); }

  // The system's device lists, with these default device numbers.
  void InstallDefaults(int output, int input) {
    MidiDeviceSelection selection;
    // The four outputs share one default, which lets a test compare the four boxes with a single
    // expected row.
    selection.playDevice = selection.passThroughDevice = selection.metronomeDevice = selection.notePlayerDevice =
        output;
    selection.recordDevice = input;
    // The flags carry the absence of a default. The device field itself still holds -100 in that
    // case, and no list entry has that number.
    selection.hasOutputDevice = output != kNoDevice;
    selection.hasInputDevice = input != kNoDevice;
    devices.SetLists(kOutputs, kInputs, selection);
  }

  // Runs the dialog on the record; the user plays the script.
  int Run(dlg::MidiDeviceArgs& args, test::FakeDialogs::Script script) {
    // The script is queued before the dialog runs, because RunModal doesn't return until the
    // dialog is finished.
    dialogs.Then(MidiDeviceDlg::kTemplateId, std::move(script));
    MidiDeviceDlg dialog(&args, context, kOutputs, kInputs);
    return dlg::RunModal(&factory, dialog, nullptr, MidiDeviceDlg::kTemplateId);
  }

  test::ScopedMidiDevices devices;
  ResourceInterface resources;
  test::FakeContext context;
  test::FakeWindowFactory factory;
  // Declared after factory because its initializer uses factory. Members are built in declaration
  // order, so swapping the two would hand over an object that doesn't exist yet.
  test::FakeDialogs dialogs{factory};

 private:
  ResourceStringLoader m_previousLoader;
};

// The note player stays on Port A throughout. The first table row below has the player and the
// metronome on the mapper and still expects no question, so the note player's box doesn't count
// towards a mix.
dlg::MidiDeviceArgs Record(int player, int passThrough, int metronome) {
  dlg::MidiDeviceArgs args;
  args.playerDevices = Outputs(player);
  args.passThroughDevices = Outputs(passThrough);
  args.metronomeDevices = Outputs(metronome);
  args.notePlayerDevices = Outputs(kPortA);
  args.recorderDevices = Inputs(0);
  return args;
}

// The mapper's entry has a German name, so a check for an English word would miss it; what marks
// it is the number -1. For example, with the player in row 2 (device -1) and the metronome in row
// 0 (device 0), metronome on, the two kinds are mixed and OK asks.
TEST_F(MidiDeviceDlgTest, OkAsksOnlyWhenTheOutputsInUseMixTheMapperWithDevicesKnownByNumberNotName) {
  struct Case {
    const char* name;
    dlg::MidiDeviceArgs args;
    // The pass-through box counts while echo is on, and the metronome box while either of its two
    // switches is on. With sendAll set, the player's box alone decides, so the last row expects no
    // question despite its three different outputs.
    bool sendAll, echo, onRecord, onPlay;
    std::vector<int> answers;  // the questions asked, answered so
    int result;
  };
  const Case cases[] = {
      // The pass-through on a device is not in use while echo is off.
      {"player and metronome on the mapper", Record(kMapper, kPortA, kMapper), false, false, false, true, {}, 0},
      {"metronome on a device, yes", Record(kMapper, kMapper, kPortA), false, false, false, true,
       {test::kAnswerYes}, 0},
      {"metronome on a device, no", Record(kMapper, kMapper, kPortA), false, false, true, false,
       {test::kAnswerNo}, 1},
      {"echo uses the pass-through", Record(kSynth, kMapper, kSynth), false, true, false, false,
       {test::kAnswerYes}, 0},
      {"metronome off", Record(kMapper, kMapper, kPortA), false, false, false, false, {}, 0},
      // Nothing chosen is no mapper.
      {"metronome box empty", Record(kMapper, kMapper, kNone), false, false, true, false, {test::kAnswerYes}, 0},
      {"all to the player", Record(kMapper, kPortA, kSynth), true, true, true, true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new box for each case, so that the calls counted below belong to this run.
    ScriptedMessageBox box;
    for (const int answer : c.answers) box.QueueAnswer(answer);
    dlg::MidiDeviceArgs args = c.args;
    args.sendAllToPlayer = c.sendAll;
    args.echoWhileRecording = c.echo;
    args.metronomeOnRecord = c.onRecord;
    args.metronomeOnPlay = c.onPlay;
    // The dialog works on args through a pointer and may write to it, so the comparison needs a
    // copy taken before the run.
    const dlg::MidiDeviceArgs filled = args;
    EXPECT_EQ(Run(args, [](FakeDialogPeer& p) { p.PressOk(); }), c.result);
    // This must be an ASSERT: leaving the test on a wrong count protects the access to the first
    // call below, which exists just when an answer was queued.
    ASSERT_EQ(box.Calls().size(), c.answers.size());
    if (!c.answers.empty()) {
      EXPECT_EQ(box.Calls()[0], (ScriptedMessageBox::Call{nullptr, kMixedQuestion, kTitle, 2, 2}));
    }
    // A refusal leaves the dialog open, its choices as they were.
    const test::FakeDialogRun& run = dialogs.runs.back();
    EXPECT_EQ(run.controls.at(MidiDeviceDlg::kMetronome).combo, filled.metronomeDevices);
    EXPECT_EQ(run.controls.at(MidiDeviceDlg::kPlayer).combo, filled.playerDevices);
  }
}

TEST_F(MidiDeviceDlgTest, SendingAllOutputToThePlayerGreysTheOtherOutputBoxesFromTheStart) {
  dlg::MidiDeviceArgs args = Record(kSynth, kPortA, kPortA);
  args.sendAllToPlayer = true;
  // Builds one digit per combo box, 1 for enabled. The first four ids are the output boxes with
  // the player's in front, so "10001" means that pass-through, metronome and note player are grey
  // while the first and last boxes stay usable.
  const auto enabled = [](FakeDialogPeer& p) {
    std::string states;
    for (const int id : {3730, 3734, 3737, 3741, 3742}) states += p.Control(id).enabled ? "1" : "0";
    return states;
  };
  std::vector<std::string> seen;
  Run(args, [&](FakeDialogPeer& p) {
    seen.push_back(enabled(p));
    p.Click(MidiDeviceDlg::kSendAllToPlayer);
    seen.push_back(enabled(p));
    p.Click(MidiDeviceDlg::kSendAllToPlayer);
    seen.push_back(enabled(p));
    // The option starts ticked, so three clicks leave it off. OK then has to write false over the
    // true that the record came in with.
    p.Click(MidiDeviceDlg::kSendAllToPlayer);
    p.PressOk();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"10001", "11111", "10001"}));
  EXPECT_FALSE(args.sendAllToPlayer);
}

TEST_F(MidiDeviceDlgTest, DefaultSelectsTheSystemsDefaultDevicesAndSaysWhichSideHasNone) {
  const std::string noInput = "No MIDI input devices were found. You may need to reconfigure your system";
  const std::string noOutput = "No MIDI output devices were found. You may need to reconfigure your system";
  const std::string none = "No MIDI devices were found. You may need to reconfigure your system";
  struct Case {
    // These two are device numbers, while the expected values further down are box rows. Output -1
    // is therefore expected as row 2, and output 1 as row 1.
    int output, input;
    std::vector<std::string> messages;
    int outputsSelected, inputSelected;
  };
  // Both sides missing gives one combined message instead of two. A side without a default ends in
  // row 0, which is also where Record put it, while the other side still moves to its default.
  const Case cases[] = {
      {kNoDevice, kNoDevice, {none}, kPortA, 0},
      {1, kNoDevice, {noInput}, kSynth, 0},
      {kNoDevice, 1, {noOutput}, kPortA, 1},
      {-1, 1, {}, kMapper, 1},
      {1, 1, {}, kSynth, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.output) + " " + std::to_string(c.input));
    InstallDefaults(c.output, c.input);
    dlg::MidiDeviceArgs args = Record(kPortA, kPortA, kPortA);
    Run(args, [](FakeDialogPeer& p) {
      p.Click(MidiDeviceDlg::kDefault);
      p.PressCancel();
    });
    // The run record outlives the dialog, so messages and selections can be read after Cancel has
    // closed it.
    const test::FakeDialogRun& run = dialogs.runs.back();
    EXPECT_EQ(run.messages, c.messages);
    for (const int box : {3730, 3734, 3737, 3741}) {
      EXPECT_EQ(run.controls.at(box).combo.selected, c.outputsSelected) << box;
    }
    EXPECT_EQ(run.controls.at(MidiDeviceDlg::kRecorder).combo.selected, c.inputSelected);
  }
  // The messages carry the program's title.
  InstallDefaults(kNoDevice, kNoDevice);
  dlg::MidiDeviceArgs args = Record(kMapper, kMapper, kMapper);
  Run(args, [](FakeDialogPeer& p) {
    p.Click(MidiDeviceDlg::kDefault);
    // Checked inside the script, where the peer that holds the captions is at hand.
    EXPECT_EQ(p.captions, std::vector<std::string>{kTitle});
  });
}

}  // namespace
}  // namespace qv::midi_device_dlg_test
