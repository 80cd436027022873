// The Metronome Configuration dialog on players of the test's own: the
// ready-made sounds, the reading of the note fields, the single-note
// previews on a worker thread (one at a time, ended when the dialog goes)
// and the click track.

#include "qvcore/dlg/metronomedlg.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcore/dlg/dialog_control.h"
#include "tests/qvcore/dlg/settings_dialog_templates.h"
#include "tests/qvcore/panes/scoped_midi_devices.h"
#include "tests/support/fake_click_players.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"
#include "tests/support/scripted_message_box.h"

namespace qv::metronome_dlg_test {
namespace {

using dlg::MetronomeDlg;
using test::FakeDialogPeer;
using test::ScriptedMessageBox;

constexpr const char* kTitle = "Quillotone Solivane 5";
constexpr const char* kNotNumbers =
    "Enter a number in every field before playing.\n\nThe note previews and the click track take their values "
    "from the fields above them.";
// The names stand in the same order as in the args of the fixture. The last device has the number
// -1, so a device number cannot be taken for its position in the list.
const std::vector<MidiDeviceEntry> kDevices{{0, "Port A"}, {1, "FM Synth"}, {-1, "Mapper"}};
using Log = test::ClickPlayerLog;

// Opens the dialog on a record, args, that it reads and writes through a pointer, with fake
// players that report to log what they were asked to play.
class MetronomeDlgTest : public ::testing::Test {
 protected:
  MetronomeDlgTest() {
    // Only string 453, the title of the message box, has a text; other ids give an empty string.
    m_previousLoader = SetResourceStringLoader([](int id) -> std::string { return id == 453 ? kTitle : ""; });
    context.resourceInterface = &resources;
    // 480 ticks a crotchet at 120 to the minute: 480 ticks last 500 ms.
    context.crotchetDuration = 480;
    context.controlFlags->defaultTempo = 120;
    // Stored numbering; the preview on the device chosen in the dialog.
    context.controlFlags->oneBasedChannels = false;
    context.controlFlags->oneBasedPatches = false;
    context.controlFlags->allMidiOutput = false;
    test::DefineSettingsDialogTemplates(dialogs);
    // The factories capture this and hand log to the players. A note player is made for a device
    // number, the metronome player without one.
    devices.SetPlayers({[this](std::int32_t device) { return std::make_unique<test::FakeNotePlayer>(log, device); },
                        [this] { return std::make_unique<test::FakeMetronomePlayer>(log); }});
    // The piano's clicks, on the synthesizer.
    args = {false, false, 84, 110, 480, 0, 0, 72, 75, 240, 0, 0, 1, {"Port A", "FM Synth", "Mapper"}, 1};
  }
  ~MetronomeDlgTest() override { SetResourceStringLoader(std::move(m_previousLoader)); }

  // Runs the dialog on the record; the user plays the script.
  int Run(test::FakeDialogs::Script script, std::uint8_t beatsPerBar = 4) {
    dialogs.Then(MetronomeDlg::kTemplateId, std::move(script));
    // The dialog is local, so it is destroyed before Run returns. Checks made after Run therefore
    // see what its destructor did to a preview still sounding.
    MetronomeDlg dialog(&args, context, beatsPerBar, kDevices);
    return dlg::RunModal(&factory, dialog, nullptr, MetronomeDlg::kTemplateId);
  }

  // The ten note fields, 3764 on.
  static std::string Fields(FakeDialogPeer& p) {
    std::string text;
    // Joins the fields with commas: five for the down beat, then five for the up beat. The fourth
    // of the first group, 3767, is its channel, and the third of the second group, 3771, is its
    // duration.
    for (int id = 3764; id <= 3773; ++id) text += p.Control(id).text + (id < 3773 ? "," : "");
    return text;
  }

  // Declared before devices, whose factories use it, so that it is destroyed after them.
  Log log;
  test::ScopedMidiDevices devices;
  ResourceInterface resources;
  test::FakeContext context;
  test::FakeWindowFactory factory;
  test::FakeDialogs dialogs{factory};
  dlg::MetronomeArgs args;

 private:
  ResourceStringLoader m_previousLoader;
};

TEST_F(MetronomeDlgTest, ASoundFillsTheFieldsInTheUsersNumberingAndReopeningShowsItAgain) {
  context.controlFlags->oneBasedChannels = true;
  context.controlFlags->oneBasedPatches = true;
  args.downPatch = args.upPatch = args.downChannel = args.upChannel = 1;  // stored 0
  args.downDuration = 20;
  args.upDuration = 12;
  std::vector<std::string> seen;
  Run([&](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(MetronomeDlg::kSound).combo,
              (ComboItems{{"Piano", "Wood block", "Side stick", "Custom"}, 0}));
    // Choosing the wood block fills in pitch, duration, channel and patch but leaves the 110 and
    // 75 in the second field of either note.
    p.ChooseItem(MetronomeDlg::kSound, 1);
    seen.push_back(Fields(p));
    p.ChooseItem(MetronomeDlg::kSound, 3);  // "Custom" keeps the fields
    seen.push_back(Fields(p));
    p.ChooseItem(MetronomeDlg::kSound, 1);
    p.Type(3764, "60");  // typing leaves the sound chosen
    seen.push_back(std::to_string(p.Control(MetronomeDlg::kSound).combo.selected));
    // Restores the pitch of the wood block, so that the record stored on OK matches that sound
    // when the dialog opens again.
    p.Type(3764, "76");
    p.PressOk();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"76,110,10,10,1,77,75,8,10,1", "76,110,10,10,1,77,75,8,10,1", "1"}));
  // The record keeps the user's numbering: the channel stays 10 and is not turned into 9.
  EXPECT_EQ(args.downChannel, 10);
  EXPECT_EQ(args.upPatch, 1);

  Run([&](FakeDialogPeer& p) { seen.push_back(std::to_string(p.Control(MetronomeDlg::kSound).combo.selected)); });
  // No ready-made sound has this up-beat pitch with the other values, so the dialog must open on
  // "Custom", item 3.
  args.upPitch = 78;
  Run([&](FakeDialogPeer& p) { seen.push_back(std::to_string(p.Control(MetronomeDlg::kSound).combo.selected)); });
  EXPECT_EQ(std::vector<std::string>(seen.begin() + 3, seen.end()), (std::vector<std::string>{"1", "3"}));
}

// Reading skips leading spaces, takes a sign and digits and stops at the first other character.
// With channels counted from one, "  +12abc" reads as 12 and is stored as 11, and "-5" as -6. Text
// without digits, or a number beyond the int range, makes the whole result empty.
TEST_F(MetronomeDlgTest, TheNoteFieldsAreReadAsStoredNumbersOrNotAtAll) {
  context.controlFlags->oneBasedChannels = true;
  struct Case {
    const char* text;
    std::optional<int> channel;  // the stored down-beat channel
  };
  const Case cases[] = {
      {"10", 9},         {"  +12abc", 11},  {"-5", -6},          {"2147483647", 2147483646},
      {"", std::nullopt}, {"abc", std::nullopt}, {"-", std::nullopt}, {"2147483648", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<dlg::ClickSettings> read;
    dialogs.Then(MetronomeDlg::kTemplateId, [&](FakeDialogPeer& p) {
      p.Type(3767, c.text);
      // Must be called from the script, while the dialog and its typed text still exist.
      read = static_cast<MetronomeDlg&>(p.dialog).ReadClickSettings();
    });
    MetronomeDlg dialog(&args, context, 4, kDevices);
    dlg::RunModal(&factory, dialog, nullptr, MetronomeDlg::kTemplateId);
    ASSERT_EQ(read.has_value(), c.channel.has_value());
    if (read) {
      EXPECT_EQ(read->downChannel, *c.channel);
      EXPECT_EQ(read->downPitch, 84);
      EXPECT_EQ(read->upDuration, 240);
    }
  }
}

TEST_F(MetronomeDlgTest, ANotePreviewPlaysOnTheChosenDeviceAndASecondWaitsUntilTheFirstHasEnded) {
  // Patches count from one here and channels do not, so patch 13 is played as 12 while channel 0
  // stays 0.
  context.controlFlags->oneBasedPatches = true;
  args.downPatch = 13;  // stored 12
  args.upPatch = 1;
  Run([&](FakeDialogPeer& p) {
    p.Click(MetronomeDlg::kDownNote);
    // The note starts on a worker thread. Without this wait the next clicks could come before it
    // sounds.
    ASSERT_TRUE(log.WaitFor([&] { return log.notes.size() == 1; }));
    // While it sounds, a second note is refused but the click track starts.
    p.Click(MetronomeDlg::kUpNote);
    p.Click(MetronomeDlg::kDownNote);
    p.Click(MetronomeDlg::kPlay);
    p.Click(MetronomeDlg::kPlay);
    // Lets the fake note finish by itself, which the log records as "released".
    log.SetRelease(true);
    ASSERT_TRUE(log.WaitFor([&] { return log.ended.size() == 1; }));
    // Once the task has let go of the player, the next note plays: on the
    // player's device when all output goes there.
    context.controlFlags->allMidiOutput = true;
    // As a signed 32-bit number this is -1, the device expected for the second note.
    context.controlFlags->playerDevice = 4294967295u;
    // Makes the next note hold again, so that it is still sounding at Cancel and ends as
    // "stopped".
    log.SetRelease(false);
    const auto until = std::chrono::steady_clock::now() + Log::kPatience;
    // The end of a note is logged before its task has let go of the player, so a click may still
    // be refused for a moment. Clicking is repeated until the note is logged or the time runs out;
    // once one click is accepted, further ones are refused, so no third note appears.
    while (log.Notes().size() < 2 && std::chrono::steady_clock::now() < until) {
      p.Click(MetronomeDlg::kUpNote);
    }
    ASSERT_TRUE(log.WaitFor([&] { return log.notes.size() == 2; }));
    p.PressCancel();
  });
  // At 500 ms for 480 ticks, the down beat of 480 lasts 500 ms and the up beat of 240 lasts 250
  // ms.
  EXPECT_EQ(log.Notes(), (std::vector<std::string>{"1: 0 12 84 110 500", "-1: 0 0 72 75 250"}));
  EXPECT_EQ(log.Ended(), (std::vector<std::string>{"released", "stopped"}));
  EXPECT_EQ(log.clicks.size(), 2u);
}

TEST_F(MetronomeDlgTest, ClosingDuringALongPreviewEndsTheNoteAtOnce) {
  args.downDuration = 100000;
  // Closes once with OK (1) and once with Cancel (2); both must cut the note short.
  for (const int close : {1, 2}) {
    SCOPED_TRACE(close);
    // Cleared so that the check after Run sees only the note of this pass.
    log.ended.clear();
    Run([&](FakeDialogPeer& p) {
      p.Click(MetronomeDlg::kDownNote);
      ASSERT_TRUE(log.WaitFor([&] { return !log.notes.empty(); }));
      p.Click(close);
    });
    // The dialog is gone: its preview task has ended, cut short.
    EXPECT_EQ(log.Ended(), std::vector<std::string>{"stopped"});
  }
  // 100000 ticks times 500 / 480 is 104166.67 ms, cut down to a whole number.
  EXPECT_EQ(log.Notes().front(), "1: 0 0 84 110 104166");
}

TEST_F(MetronomeDlgTest, TheClickTrackAccentsEachBarRunsUntilStoppedOrClosedAndGreysTheNoteButtons) {
  // Gives the text of the play button and one digit for each note button, 1 if enabled: "Stop 00"
  // means the track is running and both are greyed.
  const auto state = [](FakeDialogPeer& p) {
    return p.Control(MetronomeDlg::kPlay).text + (p.Control(MetronomeDlg::kDownNote).enabled ? " 1" : " 0") +
           (p.Control(MetronomeDlg::kUpNote).enabled ? "1" : "0");
  };
  std::vector<std::string> seen;
  Run(
      [&](FakeDialogPeer& p) {
        seen.push_back(state(p));
        p.Click(MetronomeDlg::kPlay);
        seen.push_back(state(p));
        p.Click(MetronomeDlg::kPlay);
        seen.push_back(state(p));
        p.Click(MetronomeDlg::kPlay);  // left running: closing stops it
        p.PressOk();
      },
      3);
  EXPECT_EQ(seen, (std::vector<std::string>{"Play 11", "Stop 00", "Play 11"}));
  const std::string start = "start 1: 0 0 84 110 500 / 0 0 72 75 250 every ";
  // The script stops the track once, so the second "stop" comes from closing the dialog with OK.
  EXPECT_EQ(log.clicks, (std::vector<std::string>{start + "3", "stop", start + "3", "stop"}));
  EXPECT_TRUE(log.Notes().empty());

  // No beats per bar counts as four; a start that fails shows nothing.
  log.clicks.clear();
  // A result other than 0 makes the start fail. The button must keep its "Play" text, and no
  // "stop" may follow, as nothing is running.
  log.startResult = 2;
  Run(
      [&](FakeDialogPeer& p) {
        p.Click(MetronomeDlg::kPlay);
        seen.push_back(state(p));
      },
      0);
  EXPECT_EQ(seen.back(), "Play 11");
  EXPECT_EQ(log.clicks, std::vector<std::string>{start + "4"});
}

TEST_F(MetronomeDlgTest, AFieldThatIsNoNumberStopsEveryPreviewWithAMessageButNotOk) {
  // Three answers for the three buttons clicked. OK is expected to ask nothing.
  ScriptedMessageBox box{test::kAnswerOk, test::kAnswerOk, test::kAnswerOk};
  const int result = Run([](FakeDialogPeer& p) {
    // Empties the up-beat duration. The down-beat preview is refused too, because the fields are
    // read as a whole.
    p.Type(3771, "");
    for (const int button : {MetronomeDlg::kDownNote, MetronomeDlg::kUpNote, MetronomeDlg::kPlay}) {
      p.Click(button);
    }
    p.PressOk();
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(box.Calls(), std::vector<ScriptedMessageBox::Call>(3, {nullptr, kNotNumbers, kTitle, 0, 1}));
  EXPECT_TRUE(log.Notes().empty());
  EXPECT_TRUE(log.clicks.empty());
  // The emptied field keeps its value.
  EXPECT_EQ(args.upDuration, 240);
}

}  // namespace
}  // namespace qv::metronome_dlg_test
