/*
 * Checks how the strip lays out its five buttons and three panes, turns button presses into model
 * calls, and passes status, marker and tick news on to the panes. The panes and the model are
 * fakes that append their calls to one shared log, so a test compares both what was called and in
 * which order. The fixture's constructor registers the makers of these fakes; Make then builds the
 * strip from them and empties the log. A test that needs other parts or a message recorder sets
 * them up before Make.
 */
#include "qvcore/panes/playwindow.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcore/panes/iconbutton.h"
#include "qvcore/panes/mididevicehelpers.h"
#include "tests/qvcore/panes/fake_play_model.h"
#include "tests/qvcore/panes/pane_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/recording_subscriber.h"

namespace qv {
namespace {

using test::CallLog;
using test::FakeModel;

// The message boxes shown, with their owner.
struct MessageRecorder : ResourceInterface {
  using ResourceInterface::ShowMessage;
  // Returns at once instead of waiting for a user, so a test that provokes a message runs straight
  // on.
  int ShowMessage(IWindow* owner, std::string_view text, std::string_view caption, int buttons, int icon) override {
    // Text and caption arrive as views; they are copied because the tests read them after the
    // call, when the caller's strings may be gone.
    shown.push_back({owner, std::string(text), std::string(caption), buttons, icon});
    return 0;
  }
  struct Shown {
    IWindow* owner;
    std::string text;
    std::string caption;
    int buttons;
    int icon;
  };
  std::vector<Shown> shown;
};

// One fake serves as play bar, record bar and readout. The logging methods carry no override
// because an interface need not declare them all; where the base has a virtual of the same
// signature, the method overrides it all the same.
template <typename Base>
class FakePane final : public Base {
 public:
  FakePane(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  void SetContext(IQVCoreContext*, INotifier*) override {}
  void Paint(graphics::IRenderer&, const IWindow::Rect&) override {}
  void UpdateScale() { m_log.push_back(m_name + " UpdateScale"); }
  void UpdateRange() { m_log.push_back(m_name + " UpdateRange"); }
  void Refresh() { m_log.push_back(m_name + " Refresh"); }
  // The result tells the strip whether the bar took the tick. With dragging set the call is still
  // logged but refused, and the strip then leaves the readout alone.
  bool SetPlayTick(Tick tick) {
    m_log.push_back(m_name + " SetPlayTick " + std::to_string(tick));
    return !dragging;
  }
  void ShowTick(Tick tick) { m_log.push_back(m_name + " ShowTick " + std::to_string(tick)); }
  bool dragging = false;

 private:
  CallLog& m_log;
  std::string m_name;
};

class PlayWindowTest : public test::PaneFixture {
 protected:
  PlayWindowTest() {
    // Message 432 is the one string these tests look up; other ids give an empty string. The
    // loader in place before is kept for the destructor to put back.
    m_previousLoader = SetResourceStringLoader([](int id) {
      return id == 432 ? std::string("No valid MIDI output devices found") : std::string();
    });
    PlaybackParts parts;
    // The strip owns the model; the fixture keeps a plain pointer to set its state, and the
    // callback so that a test can send messages as the model would.
    parts.makeModel = [this](IQVCoreContext*, ModelMessageCallback callback) {
      auto made = std::make_unique<FakeModel>(log);
      model = made.get();
      messages = std::move(callback);
      return made;
    };
    parts.makePlayBar = [this](PlayWindow&) {
      auto pane = std::make_unique<FakePane<IPlayBar>>(log, "bar");
      bar = pane.get();
      return pane;
    };
    parts.makeRecordWindow = [this](PlayWindow&) { return std::make_unique<FakePane<IRecordWindow>>(log, "range"); };
    parts.makeReadout = [this](PlayWindow&) {
      auto pane = std::make_unique<FakePane<IReadoutWindow>>(log, "readout");
      readout = pane.get();
      return pane;
    };
    RegisterPlaybackParts(std::move(parts));
  }
  // The registered makers capture this fixture, so they must be gone before it is, or a strip made
  // later would call into a dead object.
  ~PlayWindowTest() override {
    RegisterPlaybackParts({});
    SetResourceStringLoader(std::move(m_previousLoader));
  }

  // The rectangle runs from -1 to width + 1, so a width of 800 gives a client area of 802 by 26.
  // The log is cleared last, which keeps the calls made during setup out of the tests'
  // expectations.
  PlayWindow& Make(int width) {
    auto window = std::make_unique<PlayWindow>(&context);
    window->SetContext(&context, &env.notifier);
    play = Place(std::move(window), {-1, 28, width + 1, 54});
    log.clear();
    return *play;
  }

  CallLog log;
  FakeModel* model = nullptr;
  FakePane<IPlayBar>* bar = nullptr;
  FakePane<IReadoutWindow>* readout = nullptr;
  ModelMessageCallback messages;
  PlayWindow* play = nullptr;  // owned by its peer
  ResourceStringLoader m_previousLoader;
};

TEST_F(PlayWindowTest, PlacesButtonsAtTheLeftAndThePanesAfterThem) {
  Make(800);
  const std::vector<int> lefts{0, 35, 70, 105, 140};
  const std::vector<int> commands{327, 322, 326, 325, 323};
  for (int i = 0; i < 5; ++i) {
    // Buttons are 36 wide but start 35 apart, so neighbours overlap by one column: the first ends
    // at 36 and the second begins at 35.
    EXPECT_EQ(play->GetButton(i)->GetRect(), (geom::Rect<int>{lefts[i], 0, lefts[i] + 36, 26}));
    // The buttons have no native window of their own; the strip paints them and hands them their
    // clicks.
    EXPECT_EQ(play->GetButton(i)->GetPeer(), nullptr);
    EXPECT_EQ(play->GetButton(i)->GetCommandId(), commands[i]);
  }
  EXPECT_EQ(play->GetButton(1)->GetImageForState(1), 2186);

  play->OnSize({800, 26});
  // The panes start at 5 * 35 = 175 and the readout takes the last 70 pixels, from 800 - 70 = 730.
  // The play bar gets the top 16 rows and the record bar the 10 that remain of 26.
  EXPECT_EQ(PeerOf(*play->GetPlayBar()).windowRect, (geom::Rect<int>{175, 0, 730, 16}));
  EXPECT_EQ(PeerOf(*play->GetRecordWindow()).windowRect, (geom::Rect<int>{175, 16, 730, 26}));
  EXPECT_EQ(PeerOf(*play->GetReadout()).windowRect, (geom::Rect<int>{730, 0, 800, 28}));
  // The bar's height is read at every resize.
  context.config->SetInt("PlayerBar.ScrollBarHeight", 20);
  play->OnSize({600, 30});
  EXPECT_EQ(PeerOf(*play->GetPlayBar()).windowRect, (geom::Rect<int>{175, 0, 530, 20}));
  EXPECT_EQ(PeerOf(*play->GetRecordWindow()).windowRect, (geom::Rect<int>{175, 20, 530, 30}));
}

TEST_F(PlayWindowTest, ABarHeightThatWouldNotFitTheStripGivesTheDefaultWithAWarning) {
  Make(800);
  struct Case {
    const char* toml;
    int height;
    const char* warning;  // empty: none
  };
  // Both limits, 1 and 28, are accepted as they are; a number outside them or a value that is no
  // number falls back to 16.
  const Case cases[] = {
      {"28", 28, ""},
      {"1", 1, ""},
      {"100000", 16, "setting PlayerBar.ScrollBarHeight = 100000 is outside 1 to 28; 16 is used"},
      {"0", 16, "setting PlayerBar.ScrollBarHeight = 0 is outside 1 to 28; 16 is used"},
      {"\"\"", 16, "setting PlayerBar.ScrollBarHeight = \"\" is not a number; 16 is used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toml);
    std::istringstream in(std::string("PlayerBar.ScrollBarHeight = ") + c.toml + "\n");
    ASSERT_TRUE(context.config->Load(in).has_value());
    // Made anew for each row and before the resize, since it is the resize that reads the setting
    // and logs the warning.
    test::LogCapture captured;
    play->OnSize({800, 28});
    EXPECT_EQ(PeerOf(*play->GetPlayBar()).windowRect, (geom::Rect<int>{175, 0, 730, c.height}));
    if (*c.warning == '\0') {
      EXPECT_TRUE(captured.Find(spdlog::level::warn, "").empty());
    } else {
      EXPECT_TRUE(captured.Contains(spdlog::level::warn, c.warning));
    }
  }
}

// Empty parts leave the strip without model and panes, and every call on it must cope with that.
// The device lists then decide whether a request to play is dropped silently or answered with a
// message.
TEST_F(PlayWindowTest, WithoutPlaybackPartsTheStripOnlyHasItsButtons) {
  RegisterPlaybackParts({});
  MessageRecorder recorder;
  context.resourceInterface = &recorder;
  MidiDeviceLists synth;
  synth.outputs = [] { return std::vector<MidiDeviceEntry>{{0, "Synth"}}; };
  synth.defaultSelection = [] {
    MidiDeviceSelection selection;
    selection.hasOutputDevice = true;
    return selection;
  };
  // The lists outlive the strip and this test, so the former ones are kept and installed again at
  // the end.
  const MidiDeviceLists before = InstallMidiDeviceLists(synth);
  Make(800);
  EXPECT_EQ(play->GetModel(), nullptr);
  EXPECT_EQ(play->GetPlayBar(), nullptr);
  play->OnSize({800, 26});  // ignored without panes
  play->OnButton(322);
  play->PlayAll(-1, -1);
  EXPECT_TRUE(play->OnClose());
  EXPECT_EQ(play->GetButton(4)->GetRect(), (geom::Rect<int>{140, 0, 176, 26}));
  EXPECT_TRUE(recorder.shown.empty());

  // With no output device every way to play says so.
  InstallMidiDeviceLists({});
  play->OnButton(322);
  play->PlayAll(-1, -1);
  play->PlayStave(-1, -1);
  play->PlaySelection(-1, -1);
  play->PlayTrack(-1, -1);
  play->OnButton(325);  // Stop says nothing
  // One message for each of the five requests to play above: the play button and the four Play
  // calls.
  ASSERT_EQ(recorder.shown.size(), 5u);
  for (const auto& shown : recorder.shown) {
    EXPECT_EQ(shown.text, "No valid MIDI output devices found");
    EXPECT_EQ(shown.caption, "Quillotone Solivane 5");
    EXPECT_EQ(shown.icon, 3);
  }
  InstallMidiDeviceLists(before);
}

TEST_F(PlayWindowTest, ButtonsCallTheModelOnlyWhenItIsFree) {
  Make(800);
  context.editorValue = 7;
  model->playing = true;
  // With the model playing, neither play nor record may reach it, nor may the panes be refreshed.
  play->OnButton(322);
  play->OnButton(323);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(context.editorValue, 0);  // the record button clears it whatever the state

  model->playing = false;
  for (int command : {322, 323, 325, 326, 327, 999}) {
    play->OnButton(command);
  }
  // Record first brings the three panes up to date and then starts the model, hence the refresh
  // between PlayAll and Record. The unknown command 999 leaves no entry.
  EXPECT_EQ(log, (CallLog{"PlayAll -1 -1", "bar UpdateScale", "range UpdateRange", "readout Refresh", "Record",
                          "Stop", "TogglePause", "UpdatePlayMarkers"}));
}

TEST_F(PlayWindowTest, AReleaseOverAButtonIsItsClick) {
  Make(800);
  model->playing = false;
  // Neighbours share a column: the left one takes it.
  for (const int x : {0, 35, 36, 106, 175}) {
    play->MouseUp({x, 13}, MouseModifier::None);
  }
  play->MouseUp({50, 26}, MouseModifier::None);  // below the buttons
  // A button's right edge is exclusive, so 176 already lies outside the last one.
  play->MouseUp({176, 13}, MouseModifier::None);
  EXPECT_EQ(log, (CallLog{"UpdatePlayMarkers", "UpdatePlayMarkers", "PlayAll -1 -1", "Stop", "bar UpdateScale",
                          "range UpdateRange", "readout Refresh", "Record"}));
}

TEST_F(PlayWindowTest, AStateChangeRepaintsOnlyThatButtonAndThePaintDrawsEveryButton) {
  Make(800);
  auto& peer = PeerOf(*play);
  peer.invalidated.clear();
  model->paused = true;
  // The publication makes the strip read the model again. Only the pause button's state differs
  // from before, so its rectangle alone is invalidated.
  env.notifier.Notify(PlayerStatus::Playing);
  EXPECT_EQ(peer.invalidated, (std::vector<geom::Rect<int>>{{70, 0, 106, 26}}));

  test::RecordingRenderer renderer;
  // Gives each button a picture of its own before the paint; otherwise the drawn images could not
  // be told apart by button.
  const std::vector<graphics::Image> pictures = ShownPictures(
      renderer, {play->GetButton(0), play->GetButton(1), play->GetButton(2), play->GetButton(3), play->GetButton(4)});
  play->Paint(renderer, {0, 0, 802, 26});
  std::vector<geom::Rect<int>> order;
  for (const test::RenderCall& call : renderer.CallsOf(test::RenderOp::DrawImage)) {
    order.push_back(call.rect);
  }
  // Right to left, so a shared column shows the left button as it did when
  // each was a window.
  EXPECT_EQ(order, (std::vector<geom::Rect<int>>{
                       {140, 0, 176, 26}, {105, 0, 141, 26}, {70, 0, 106, 26}, {35, 0, 71, 26}, {0, 0, 36, 26}}));
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(DrewButton(renderer, *play->GetButton(i), pictures[static_cast<std::size_t>(i)])) << i;
  }
}

TEST_F(PlayWindowTest, ButtonStatesFollowTheModelAtEveryStatusPublication) {
  // Subscribed before Make, so that it also hears what the strip publishes while it is set up.
  test::RecordingSubscriber statuses(env.notifier);
  Make(800);
  model->playing = true;
  model->paused = true;
  // The published status contradicts the model on purpose: the buttons must show what the model
  // says, so play and pause are down although Stopped was sent.
  env.notifier.Notify(PlayerStatus::Stopped);
  EXPECT_EQ(play->GetButton(1)->GetState(), 1);
  EXPECT_EQ(play->GetButton(2)->GetState(), 1);
  EXPECT_EQ(play->GetButton(4)->GetState(), 0);
  model->playing = false;
  model->paused = false;
  model->recording = true;
  env.notifier.Notify(PlayerStatus::Playing);
  EXPECT_EQ(play->GetButton(1)->GetState(), 0);
  EXPECT_EQ(play->GetButton(2)->GetState(), 0);
  EXPECT_EQ(play->GetButton(4)->GetState(), 1);
  EXPECT_EQ(play->GetButton(0)->GetState(), 0);
  // Setup published Stopped once, before it listened.
  EXPECT_EQ(statuses.PlayerStatuses().front(), PlayerStatus::Stopped);
}

// The refresh depends on both the kind of object and the action: adding or changing a play marker
// causes it, while removing one, or adding another object at the same tick, does not.
TEST_F(PlayWindowTest, AddingOrChangingAPlayMarkerRefreshesThePanes) {
  Make(800);
  auto marker = PlayMarker::Create(&context, env.song, &env.notifier, &env.undoManager, 480, PlayMarker::kPlayFrom,
                                   ObjectType::PlayMarker);
  auto other = env.MakeObject(480);
  const CallLog refresh{"bar UpdateScale", "range UpdateRange", "readout Refresh"};
  env.notifier.Notify(ActionType::Add, marker.get());
  EXPECT_EQ(log, refresh);
  log.clear();
  env.notifier.Notify(ActionType::Change, marker.get());
  EXPECT_EQ(log, refresh);
  log.clear();
  env.notifier.Notify(ActionType::Remove, marker.get());
  env.notifier.Notify(ActionType::Add, other.get());
  EXPECT_TRUE(log.empty());
}

TEST_F(PlayWindowTest, TheReadoutFollowsClicksButNotDragsOrPlayback) {
  Make(800);
  // A false second argument keeps the tick from bar and readout alike.
  play->OnPlayTick(100, false);
  EXPECT_TRUE(log.empty());
  play->OnPlayTick(100, true);
  bar->dragging = true;
  play->OnPlayTick(200, true);
  // The bar is asked first and the readout follows only if it accepts: tick 100 reaches both, tick
  // 200 stops at the dragging bar.
  EXPECT_EQ(log, (CallLog{"bar SetPlayTick 100", "readout ShowTick 100", "bar SetPlayTick 200"}));
  log.clear();
  play->ShowTick(300);
  model->recording = true;
  // While the model records, a tick shown by a click is dropped, so 400 never reaches the readout.
  play->ShowTick(400);
  EXPECT_EQ(log, (CallLog{"readout ShowTick 300"}));
}

TEST_F(PlayWindowTest, ClosingStopsAndWaitsForThePlayerToFinish) {
  Make(800);
  model->stopsAtOnce = false;
  int pumps = 0;
  // Plays the part of the player finishing during the wait: the third pump sets the flag that
  // OnClose is waiting for. Without it the wait would not end.
  PeerOf(*play).onPump = [&](IWindow*) {
    if (++pumps == 3) {
      model->stopped = true;
    }
  };
  EXPECT_TRUE(play->OnClose());
  EXPECT_EQ(pumps, 3);
  // The flag is cleared before Stop, so that a stop taking effect at once is not wiped out again,
  // and OnPlayFinished comes after the wait.
  EXPECT_EQ(log, (CallLog{"SetStoppedFlag false", "Stop", "OnPlayFinished"}));
}

TEST_F(PlayWindowTest, ModelMessagesAreShownWithTheStripAsOwner) {
  MessageRecorder recorder;
  context.resourceInterface = &recorder;
  Make(800);
  // A message is either a string id, looked up through the loader, or the text itself; then come
  // caption, buttons and icon.
  messages(432, "Player", 0, 3);
  messages(std::string("Recording stopped"), "Recorder", 1, 0);
  ASSERT_EQ(recorder.shown.size(), 2u);
  EXPECT_EQ(recorder.shown[0].owner, play);
  EXPECT_EQ(recorder.shown[0].text, "No valid MIDI output devices found");
  EXPECT_EQ(recorder.shown[0].caption, "Player");
  EXPECT_EQ(recorder.shown[0].icon, 3);
  EXPECT_EQ(recorder.shown[1].text, "Recording stopped");
  EXPECT_EQ(recorder.shown[1].buttons, 1);
}

}  // namespace
}  // namespace qv
