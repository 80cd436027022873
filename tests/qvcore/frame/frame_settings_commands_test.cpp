// The Settings menu's device commands: each opens its dialog filled from the
// settings, stores the dialog's choices on OK and nothing on Cancel, and
// says so instead when the system offers nothing to choose.

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "tests/qvcore/dlg/settings_dialog_templates.h"
#include "tests/qvcore/panes/scoped_midi_devices.h"
#include "tests/support/fake_click_players.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/test_score_object.h"

namespace qv::test {
namespace frame_settings_test {
namespace {

// Writes out the whole configuration, so comparing two results detects a change to any saved key
// and not just to the ones a test names.
std::string Saved(const IConfig& config) {
  std::ostringstream out;
  config.Save(out);
  return out.str();
}

constexpr const char* kTitle = "Quillotone Solivane 5";
// The mapper's device number -1 as the unsigned flags store it: 2^32 - 1.
constexpr std::uint32_t kMapper = 4294967295u;
// The mapper is the third entry, so its list index 2 differs from its device number, while for the
// two ports index and number agree.
const std::vector<MidiDeviceEntry> kOutputs{{0, "Port A"}, {1, "FM Synth"}, {-1, "Mapper"}};
const std::vector<MidiDeviceEntry> kInputs{{0, "Keys In"}, {1, "Pads In"}};

// Opens a frame window over fake MIDI devices and a fake context. A test sets flags or
// configuration, uses Run to script the dialog and send the command, and then reads the same flags
// and configuration again. The players the devices hand out write to log and make no sound. The
// resource strings are replaced for the fixture's lifetime and put back in the destructor.
class FrameSettingsCommandsTest : public ::testing::Test {
 protected:
  FrameSettingsCommandsTest() {
    m_previousLoader = SetResourceStringLoader([](int id) -> std::string {
      // Only the strings the tests compare get a text; other ids load as empty.
      switch (id) {
        case 24:
          return "No valid MIDI devices found";
        case 432:
          return "No valid MIDI output devices found";
        case 453:
          return kTitle;
        default:
          return {};
      }
    });
    context.notifier = &env.notifier;
    context.undoManager = &env.undoManager;
    context.song = env.song;
    DefineSettingsDialogTemplates(dialogs);
    devices.SetLists(kOutputs, kInputs);
    devices.SetPlayers({[this](std::int32_t device) { return std::make_unique<FakeNotePlayer>(log, device); },
                        [this] { return std::make_unique<FakeMetronomePlayer>(log); }});
    frame = new QVFrameWindow(&context, {}, &factory);
    factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
  }
  ~FrameSettingsCommandsTest() override { SetResourceStringLoader(std::move(m_previousLoader)); }

  // Queues the user's actions before sending the command, since the dialog is run from within
  // OnCommand.
  void Run(int command, int templateId, FakeDialogs::Script user) {
    dialogs.Then(templateId, std::move(user));
    frame->OnCommand(command);
  }

  ControlFlags& Flags() { return *context.controlFlags; }
  // The device numbers of play, pass-through, metronome, note player and
  // record, the switches of all output and echo, and the metronome mode.
  std::vector<std::uint32_t> Devices() {
    return {Flags().playerDevice,     Flags().passThroughDevice, Flags().metronomeDevice, Flags().notePlayerDevice,
            Flags().recorderDevice,   Flags().allMidiOutput,     Flags().passThrough,
            static_cast<std::uint32_t>(Flags().metronomeMode)};
  }

  ScopedMidiDevices devices;
  // Declared before context, which points to its notifier and undo manager, so it is destroyed
  // later.
  TestSongEnvironment env;
  FakeContext context;
  FakeWindowFactory factory;
  FakeDialogs dialogs{factory};
  ClickPlayerLog log;
  QVFrameWindow* frame = nullptr;  // owned by its peer

 private:
  ResourceStringLoader m_previousLoader;
};

TEST_F(FrameSettingsCommandsTest, WithoutDevicesToChooseTheCommandsSaySoAndOpenNoDialog) {
  struct Case {
    const char* name;
    std::vector<MidiDeviceEntry> outputs, inputs;
    int command;
    const char* message;  // none: the dialog opens
  };
  // Passed as the outputs of three cases: for the device dialog the mapper does not count, but for
  // the metronome any listed output is enough.
  const std::vector<MidiDeviceEntry> mapper{{-1, "Mapper"}};
  const Case cases[] = {
      // The mapper is listed on every system; alone it is no device.
      {"mapper alone", mapper, {}, cmd::kMidiDevices, "No valid MIDI devices found"},
      {"nothing", {}, {}, cmd::kMidiDevices, "No valid MIDI devices found"},
      {"an input alone", mapper, kInputs, cmd::kMidiDevices, nullptr},
      {"no outputs", {}, kInputs, cmd::kMetronome, "No valid MIDI output devices found"},
      {"the mapper plays the metronome", mapper, {}, cmd::kMetronome, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices.SetLists(c.outputs, c.inputs);
    // Forgets the dialogs of earlier cases, so the count below belongs to this one.
    dialogs.opened.clear();
    ScriptedMessageBox box{kAnswerOk};
    frame->OnCommand(c.command);
    if (c.message != nullptr) {
      EXPECT_EQ(box.Calls(), (std::vector<ScriptedMessageBox::Call>{{frame, c.message, kTitle, 0, 2}}));
      EXPECT_TRUE(dialogs.opened.empty());
    } else {
      EXPECT_TRUE(box.Calls().empty());
      EXPECT_EQ(dialogs.opened.size(), 1u);
    }
  }
}

TEST_F(FrameSettingsCommandsTest, MidiDevicesShowsTheCurrentChoicesAndStoresNewOnesOnOkOnly) {
  // The values differ from what choose picks for every control it touches, so each choice shows up
  // as a change. The mode is 6, with the bits 4 and 2 set.
  Flags().playerDevice = 1;
  Flags().passThroughDevice = 0;
  Flags().metronomeDevice = kMapper;
  Flags().notePlayerDevice = 0;
  Flags().recorderDevice = 1;
  Flags().allMidiOutput = false;
  Flags().passThrough = true;
  Flags().metronomeMode = 4 | 2;
  const std::vector<std::uint32_t> before = Devices();
  // Picks the mapper for play, pass-through and metronome, the second output for the note player
  // and the first input for recording, then flips three check boxes. Both runs share it, so only
  // Cancel or OK makes the difference.
  const auto choose = [](FakeDialogPeer& p) {
    for (const int box : {3730, 3734, 3737}) p.ChooseItem(box, 2);
    p.ChooseItem(3741, 1);
    p.ChooseItem(3742, 0);
    for (const int check : {3735, 3738, 3739}) p.Click(check);
  };
  Run(cmd::kMidiDevices, 4030, [&](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3730).combo, (ComboItems{{"Port A", "FM Synth", "Mapper"}, 1}));
    EXPECT_EQ(p.Control(3737).combo.selected, 2);
    EXPECT_EQ(p.Control(3742).combo, (ComboItems{{"Keys In", "Pads In"}, 1}));
    // Read as one string: all output off, echo on, mode bit 1 off, mode bit 2 on.
    EXPECT_EQ(std::to_string(p.Control(3731).check) + std::to_string(p.Control(3735).check) +
                  std::to_string(p.Control(3738).check) + std::to_string(p.Control(3739).check),
              "0101");
    choose(p);
    p.PressCancel();
  });
  EXPECT_EQ(Devices(), before);

  Run(cmd::kMidiDevices, 4030, [&](FakeDialogPeer& p) {
    choose(p);
    p.PressOk();
  });
  // The flipped boxes turn echo off and exchange the mode bits 2 and 1, so 6 becomes 5; bit 4 has
  // no part in the clicks and must survive. The mapper is stored as its device number, not as
  // index 2.
  EXPECT_EQ(Devices(), (std::vector<std::uint32_t>{kMapper, kMapper, kMapper, 1, 0, 0, 0, 4 | 1}));
}

TEST_F(FrameSettingsCommandsTest, MetronomeShowsTheSettingsInTheUsersNumberingAndWritesThemBackOnOkOnly) {
  // Only four keys are set; the remaining fields show the defaults for keys that are not there.
  context.config->SetInt("Metronome.DownPitch", 76);
  context.config->SetInt("Metronome.DownChannel", 9);
  context.config->SetInt("Metronome.UpPatch", 5);
  context.config->SetInt("Metronome.CountIn", 2);
  // Channels are shown one higher than stored and patches unchanged, so a mix-up of the two
  // switches would be visible.
  Flags().oneBasedChannels = true;
  Flags().oneBasedPatches = false;
  Flags().metronomeDevice = 1;
  Flags().metronomeMode = 4 | 1;
  const std::string stored = Saved(*context.config);
  // The "3" is the up channel in the user's numbering, to be stored as 2. The second box is the
  // count-in, the list choice is the mapper and the click sets mode bit 2.
  const auto edit = [](FakeDialogPeer& p) {
    p.Type(3772, "3");
    p.Type(3786, "1");
    p.ChooseItem(3744, 2);
    p.Click(3762);
  };
  Run(cmd::kMetronome, 4034, [&](FakeDialogPeer& p) {
    std::string fields;
    for (const int id : {3764, 3765, 3766, 3767, 3768, 3769, 3770, 3771, 3772, 3773, 3786}) {
      fields += p.Control(id).text + " ";
    }
    // Down beat first: pitch 76, velocity 110, duration 20, channel 9 shown as 10, patch 0. The up
    // beat follows in the same order with channel 0 shown as 1 and patch 5, and the count-in of 2
    // comes last.
    EXPECT_EQ(fields, "76 110 20 10 0 72 75 12 1 5 2 ");
    EXPECT_EQ(p.Control(3744).combo, (ComboItems{{"Port A", "FM Synth", "Mapper"}, 1}));
    EXPECT_EQ(p.Control(3763).check, 1);
    EXPECT_EQ(p.Control(3762).check, 0);
    edit(p);
    p.PressCancel();
  });
  EXPECT_EQ(Saved(*context.config), stored);
  EXPECT_EQ(Flags().metronomeDevice, 1u);
  EXPECT_EQ(Flags().metronomeMode, 4 | 1);

  Run(cmd::kMetronome, 4034, [&](FakeDialogPeer& p) {
    edit(p);
    p.PressOk();
  });
  // OK writes all the fields, including those that only showed a default. The channels come back
  // zero-based: 10 as 9 and 3 as 2.
  const std::vector<std::pair<const char*, int>> written{
      {"Metronome.CountIn", 1},      {"Metronome.DownPitch", 76}, {"Metronome.DownVelocity", 110},
      {"Metronome.DownDuration", 20}, {"Metronome.DownChannel", 9}, {"Metronome.DownPatch", 0},
      {"Metronome.UpPitch", 72},      {"Metronome.UpVelocity", 75}, {"Metronome.UpDuration", 12},
      {"Metronome.UpChannel", 2},     {"Metronome.UpPatch", 5}};
  for (const auto& [key, value] : written) {
    // The fallback of -1 tells a key that was never written from one that holds 0.
    EXPECT_EQ(context.config->GetInt(key, -1), value) << key;
  }
  EXPECT_EQ(Flags().metronomeDevice, kMapper);
  // The click adds bit 2 to the earlier 4 | 1, giving 7.
  EXPECT_EQ(Flags().metronomeMode, 4 | 2 | 1);
}

TEST_F(FrameSettingsCommandsTest, TheClickTrackAccentsTheBarsOfTheSongsFirstTimeSignature) {
  // Starts the clicks from the metronome dialog and returns the last word of the first log entry,
  // or an empty text when nothing was logged. The log is cleared first, so each call sees its own
  // run only.
  const auto clickTrack = [this] {
    log.clicks.clear();
    Run(cmd::kMetronome, 4034, [](FakeDialogPeer& p) { p.Click(3777); });
    return log.clicks.empty() ? std::string() : log.clicks.front().substr(log.clicks.front().rfind(' ') + 1);
  };
  EXPECT_EQ(clickTrack(), "4");
  // A time signature after the start does not count.
  env.song->AddToList(std::make_shared<TimeSig>(&context, env.song, &env.notifier, &env.undoManager, 960, 6, 8, false));
  EXPECT_EQ(clickTrack(), "4");
  // At tick 0 this one governs the start of the song, so the accent moves from every 4 to every 3
  // beats although the 6/8 was added earlier.
  env.song->AddToList(std::make_shared<TimeSig>(&context, env.song, &env.notifier, &env.undoManager, 0, 3, 4, false));
  EXPECT_EQ(clickTrack(), "3");
  // Closing stopped the clicks.
  EXPECT_EQ(log.clicks.back(), "stop");
}

TEST_F(FrameSettingsCommandsTest, MidiFilePreferencesReadAndWriteTheStaveBitsAndThePatchTextFilter) {
  const auto patchTexts = [this] { return context.GetFilters()[FilterKind::Default].Has(kFilterPatchTexts); };
  // The loop below counts on the filter being on at the start, because it tracks the box by
  // flipping a bool.
  ASSERT_TRUE(patchTexts());
  // Unset: a stave per track, staves left alone.
  Run(cmd::kMidiFilePreferences, 4040, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3200).check, 1);
    EXPECT_EQ(p.Control(3201).check, 1);
    EXPECT_EQ(p.Control(3205).check, 1);
    p.Click(3201);
    p.Click(3203);
    p.PressCancel();
  });
  // The fallback comes back, so Cancel left the key unset and did not write the defaults that were
  // shown.
  EXPECT_EQ(context.config->GetInt("MidiFile.FixStaves", -1), -1);
  EXPECT_TRUE(patchTexts());

  struct Case {
    int mode;
    bool multiple;
    int stored;
  };
  // The stored number is a set of bits: 1 for a stave per track, 2 for mode 3203, 4 for mode 3204
  // and none for 3205. So 3203 with several staves gives 2 + 1 = 3, and 3205 without them gives 0.
  const Case cases[] = {{3203, true, 3}, {3204, true, 5}, {3205, true, 1},
                        {3203, false, 2}, {3204, false, 4}, {3205, false, 0}};
  bool fromText = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each OK run clicks the patch text box once, so the expected state alternates, beginning with
    // off.
    fromText = !fromText;
    Run(cmd::kMidiFilePreferences, 4040, [&c](FakeDialogPeer& p) {
      // The box keeps the state of the run before, so it is clicked only when that differs from
      // the case; here that happens once, at the fourth case.
      if ((p.Control(3200).check == 1) != c.multiple) p.Click(3200);
      p.Click(c.mode);
      p.Click(3201);
      p.PressOk();
    });
    EXPECT_EQ(context.config->GetInt("MidiFile.FixStaves", -1), c.stored);
    EXPECT_EQ(patchTexts(), fromText);
    // The next run shows what was stored.
    Run(cmd::kMidiFilePreferences, 4040, [&c](FakeDialogPeer& p) {
      EXPECT_EQ(p.Control(3200).check, c.multiple ? 1 : 0);
      EXPECT_EQ(p.Control(c.mode).check, 1);
      // Cancel keeps this look at the stored values from changing them before the next case.
      p.PressCancel();
    });
  }
}

}  // namespace
}  // namespace frame_settings_test
}  // namespace qv::test
