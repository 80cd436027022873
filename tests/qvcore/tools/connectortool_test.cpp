/*
 * Drives the tie, slur, beam and tuplet tools with mouse presses, moves and releases over
 * displayed notes, and checks the connectors, the questions asked and the undo steps. Make builds
 * a tool whose warnings go through Warn to ConnectorFrame, which records them and answers as the
 * test has set it. Refusals by the tool itself arrive in a message box instead, which
 * ScriptedMessageBox catches. Tests compare song dumps taken before and after a drag. They open a
 * step named "Before" first, so finding that name on top afterwards shows that a refused drag left
 * no step behind.
 */
#include "qvcore/tools/connectortool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/frame/iqvbasewindow.h"
#include "qvcore/tools/musictoolfactory.h"
#include "qvcore/tools/tiebeamchecks.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/support/scripted_message_box.h"

namespace qv::test {
namespace {

// A main window that answers the warnings as scripted and records the
// editors asked for (the tuplet's dialog).
class ConnectorFrame final : public IWindow, public IQVBaseWindow {
 public:
  void Paint(graphics::IRenderer& /*renderer*/, const Rect& /*updateRect*/) override {}
  // Plays the user's part. The two callbacks are used only for questions that can be switched off,
  // so for other messages they may be empty.
  bool ShowWarning(const std::string& message, CanDisableWarning kind, std::function<bool()> stillWanted,
                   std::function<void(bool)> store) override {
    // A question that was switched off counts as answered with yes and is not recorded, so an
    // empty warnings list means that nothing was shown.
    if (kind == kCanDisable && !stillWanted()) return true;
    warnings.push_back(message);
    // Stands for the ticked box: the setting is turned off whatever the answer is.
    if (kind == kCanDisable && stopAsking) store(false);
    return answer;
  }
  int EditObject(IMusicObjectBase& object, DisplayObjectType /*part*/) override {
    // Only a tuplet is recorded, with the number it would show. The result is the scripted one for
    // any object.
    if (auto* tuplet = dynamic_cast<Triplet*>(&object)) proposed.push_back(tuplet->GetNumberToShow());
    return editAnswer;
  }
  std::vector<std::string> warnings;
  std::vector<int> proposed;
  bool answer = true;
  bool stopAsking = false;
  // 2 means that the dialog was applied. The tuplet test uses 1 for a dialog that was left without
  // applying.
  int editAnswer = 2;
};

// Sets up four displayed notes, a frame window that answers questions, and a replacement for the
// global string loader, which the destructor puts back.
class ConnectorToolTest : public DisplayListPageFixture {
 protected:
  ConnectorToolTest()
      : m_previousLoader(SetResourceStringLoader([](int id) -> std::string {
          // Ids that are not listed give an empty text, so a test that depends on another string
          // needs it added here.
          switch (id) {
            case 244: return "Can't tie from that object.";
            case 245: return "Can't tie to that object.";
            case 246: return "Tie Notes";
            case 274: return "Triplet Notes";
            case 287: return "Beam Notes";
            case 385: return "Beam Selected Notes";
            case 386: return "Tie Selected Notes";
            case 387: return "Slur Selected Notes";
            case 453: return "Quillotone Solivane 5";
            default: return {};
          }
        })) {
    context.snap = Snap::Off;
    auto madeFrame = std::make_unique<ConnectorFrame>();
    // The raw pointer is kept before release gives up ownership, since the tests set answers and
    // read warnings through it.
    frame = madeFrame.get();
    factory.CreateTopLevelWindow(*madeFrame.release(), {0, 0, 400, 300});
    context.SetFrameWindow(frame);
    // Four notes of 480 ticks follow each other without a gap, from 0 to 1920. a and b share pitch
    // 41, c and d share 43, so joining a to b or c to d raises no question while b to c differs in
    // pitch.
    a = AddNote(0, 41, 480);
    b = AddNote(480, 41, 480);
    c = AddNote(960, 43, 480);
    d = AddNote(1440, 43, 480);
    Show({a, b, c, d});
    env.song->StartNewOperation("Before", 1);
  }
  ~ConnectorToolTest() override {
    // The frame is taken out of the context and the earlier loader restored before the members go,
    // so that neither outlasts this test.
    context.SetFrameWindow(nullptr);
    SetResourceStringLoader(std::move(m_previousLoader));
  }

  void Show(const std::vector<std::shared_ptr<Note>>& notes) {
    for (const auto& n : notes) list.AddObjectToDisplay(n->GetId());
    list.SetRelayout(false);
  }
  std::shared_ptr<ConnectorTool> Make(MusicToolType type) {
    // The cast checks that the factory made a connector tool for this type. The expectation
    // records a failure if it did not.
    auto tool = std::dynamic_pointer_cast<ConnectorTool>(CreateMusicTool(type, &context, &env.notifier, Warn()));
    EXPECT_TRUE(tool);
    return tool;
  }
  ToolWarningCallback Warn() {
    // The frame is asked when the warning comes and not when the tool is made, so a test can
    // change the answers between two drags of the same tool.
    return [this](const std::string& text, IQVBaseWindow::CanDisableWarning kind, std::function<bool()> still,
                  std::function<void(bool)> store) { return frame->ShowWarning(text, kind, still, store); };
  }
  geom::Point<int> At(const std::shared_ptr<Note>& note) {
    for (const DisplayablePtr& shown : list.GetObjects()) {
      // Both the object and the part are compared, because one music object can be shown by
      // display objects of other types too.
      if (shown->GetMusicObject() == note && shown->GetType() == DisplayObjectType::Note) return shown->GetPosition();
    }
    ADD_FAILURE() << "note not shown";
    return {};
  }
  // A full gesture: press, a move to the halfway point, a move to the end and the release there.
  // Whether it becomes a join or a rubber band depends on what lies under the start.
  void Drag(ConnectorTool& tool, geom::Point<int> from, geom::Point<int> to) {
    tool.LButtonDown(immediate, from, MouseModifier::None);
    tool.MouseMove(immediate, {(from.x + to.x) / 2, (from.y + to.y) / 2}, MouseModifier::None);
    tool.MouseMove(immediate, to, MouseModifier::None);
    tool.LButtonUp(immediate, to, MouseModifier::None);
  }
  std::string UndoName() { return env.undoManager.GetUndo()->UndoName(); }
  ConnectorFrame* frame = nullptr;
  std::shared_ptr<Note> a, b, c, d;

 private:
  ResourceStringLoader m_previousLoader;
};

TEST_F(ConnectorToolTest, ADragJoinsTwoNotesInTimeOrderAsOneUndoStepInvertedOrNot) {
  struct Case {
    MusicToolType type;
    bool backwards;
    const char* undoName;
  };
  // The plain types are dragged from b to a and the inverted ones from a to b, so both directions
  // and both forms are covered with six drags.
  for (const Case& t : {Case{MusicToolType::Tie, true, "Tie Notes"}, Case{MusicToolType::InvertedTie, false, "Tie Notes"},
                        Case{MusicToolType::Slur, true, "Slur Selected Notes"},
                        Case{MusicToolType::InvertedSlur, false, "Slur Selected Notes"},
                        Case{MusicToolType::Beam, true, "Beam Notes"},
                        Case{MusicToolType::InvertedBeam, false, "Beam Notes"}}) {
    SCOPED_TRACE(static_cast<int>(t.type));
    const auto tool = Make(t.type);
    const auto before = DumpSong(*env.song);
    if (t.backwards) {
      Drag(*tool, At(b), At(a));
    } else {
      Drag(*tool, At(a), At(b));
    }
    EXPECT_TRUE(frame->warnings.empty());
    EXPECT_EQ(UndoName(), t.undoName);
    // The link is read from a in every case, also when the drag started on b, because the
    // connector has to run in time order.
    const ITieable::Link made = t.type == MusicToolType::Tie || t.type == MusicToolType::InvertedTie ? a->GetTieRight()
                                : t.type == MusicToolType::Slur || t.type == MusicToolType::InvertedSlur
                                    ? a->GetSlurRight()
                                    : a->GetBeam();
    ASSERT_TRUE(made) << "the earlier note starts the connector";
    const bool inverted = tool->IsInverted() == 1;
    if (t.type == MusicToolType::Tie || t.type == MusicToolType::InvertedTie) {
      // A tie bows away from an up stem (orientation 0); inverted it bows towards it.
      EXPECT_EQ(made->GetOrientation(), inverted ? 1 : 0);
      // The cast brings both sides to the same pointer type for the comparison. The tie must end
      // on b even when b was pressed first.
      EXPECT_EQ(std::dynamic_pointer_cast<TieImpl>(made)->GetTieTo(), std::static_pointer_cast<ITieable>(b));
    }
    ExpectUndoThenRedo(*env.song, before);
    // ExpectUndoThenRedo leaves the step redone, so it is undone once more. Otherwise a would
    // still carry this connector when the next type is tried.
    env.song->Undo();
    EXPECT_EQ(DumpSong(*env.song), before);
  }
}

TEST_F(ConnectorToolTest, TieQuestionsAskUnlessSwitchedOffAndARefusalLeavesNoUndoStep) {
  const auto tool = Make(MusicToolType::Tie);
  const auto before = DumpSong(*env.song);
  // b and c differ in pitch: the question is asked, Cancel makes nothing.
  frame->answer = false;
  Drag(*tool, At(b), At(c));
  ASSERT_EQ(frame->warnings.size(), 1u);
  EXPECT_EQ(frame->warnings[0], TieWarningText(TieWarning::PitchesDiffer));
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_EQ(UndoName(), "Before") << "no empty step";
  // OK with the box ticked ties them and stops the question for good.
  frame->answer = true;
  frame->stopAsking = true;
  // The same drag as before, now answered with yes. The ticked box makes the frame call the store
  // callback, and the setting is then read with a fallback of true so that a missing key would
  // fail.
  Drag(*tool, At(b), At(c));
  EXPECT_TRUE(b->GetTieRight());
  EXPECT_FALSE(context.config->GetBool("Warnings.TieDifferentPitchNotes", true));
  frame->warnings.clear();
  frame->answer = false;
  Drag(*tool, At(c), At(d));
  EXPECT_TRUE(frame->warnings.empty());
  EXPECT_TRUE(c->GetTieRight()) << "asked no more, the answer is yes";
}

TEST_F(ConnectorToolTest, APressOrReleaseThatCannotCarryTheConnectorIsRefusedWithAMessage) {
  const auto tool = Make(MusicToolType::Tie);
  // b is now tied on both sides and c on its left only, so b cannot start a tie while c still can.
  TieNotes(a, b);
  TieNotes(b, c);
  list.SetRelayout(false);
  const auto before = DumpSong(*env.song);
  ScriptedMessageBox box({kAnswerOk});
  Drag(*tool, At(b), At(d));
  // The refusal comes as a message box with the application's name as caption and not through the
  // frame's warning.
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, "Can't tie from that object.");
  EXPECT_EQ(box.Calls()[0].caption, "Quillotone Solivane 5");
  EXPECT_EQ(DumpSong(*env.song), before);
  // A note tied on one side only is taken.
  frame->answer = true;
  Drag(*tool, At(c), At(d));
  EXPECT_TRUE(c->GetTieRight());
}

TEST_F(ConnectorToolTest, ANoteOnALockedTrackTakesNoConnectorAndTheUserHearsWhy) {
  const std::shared_ptr<Track> other = env.AddTrack("Other");
  // The note is created directly because it has to lie on the other track. It shares the stave and
  // pitch of d and starts at 1920, where d ends, so the track is what stands in the way.
  auto e = Note::Create(&context, env.song, &env.notifier, &env.undoManager, other, stave, 1920, 43, 480, 100,
                        Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                        ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
  env.song->AddToList(e);
  Show({e});
  // The track is locked only after its note has been added and shown.
  other->SetEditable(false);
  env.song->StartNewOperation("Before", 1);
  const auto before = DumpSong(*env.song);
  for (const MusicToolType type : {MusicToolType::Tie, MusicToolType::Slur, MusicToolType::Beam}) {
    SCOPED_TRACE(static_cast<int>(type));
    // Released on the locked note, then pressed on it.
    ScriptedMessageBox box({kAnswerOk, kAnswerOk});
    Drag(*Make(type), At(d), At(e));
    Drag(*Make(type), At(e), At(d));
    ASSERT_EQ(box.Calls().size(), 2u);
    EXPECT_EQ(box.Calls()[1].text, box.Calls()[0].text);
    EXPECT_EQ(box.Calls()[0].text, "The track \"Other\" is locked: unlock it to change what it holds.");
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(UndoName(), "Before");
  }
  // Across tracks on an editable track the model refuses and says so.
  other->SetEditable(true);
  // A new dump is taken because the track's editable state has changed since the first one.
  const auto unlocked = DumpSong(*env.song);
  Drag(*Make(MusicToolType::Tie), At(d), At(e));
  ASSERT_EQ(frame->warnings.size(), 1u);
  // With the lock gone the drag reaches the model, whose refusal goes through the frame and not
  // through a message box.
  EXPECT_EQ(frame->warnings[0], "All objects must be on the same track.");
  EXPECT_EQ(DumpSong(*env.song), unlocked);
  EXPECT_EQ(UndoName(), "Before");
}

TEST_F(ConnectorToolTest, ARubberBandAppliesTheConnectorToTheSelection) {
  const auto before = DumpSong(*env.song);
  // Around a and b only, starting on empty paper far above the notes.
  const geom::Point<int> pa = At(a);
  const geom::Point<int> pb = At(b);
  const geom::Point<int> pc = At(c);
  const geom::Point<int> pd = At(d);
  // The band starts and ends eight gaps above and below a, so the press hits empty paper and the
  // gesture selects instead of picking up a note.
  const int top = pa.y - 8 * kGap;
  const int bottom = pa.y + 8 * kGap;
  struct Case {
    MusicToolType type;
    const char* undoName;
    // A pointer to the getter lets each row say which link its tool has to set on a.
    ITieable::Link (ITieable::*made)() const;
  };
  for (const Case& k : {Case{MusicToolType::Tie, "Tie Selected Notes", &ITieable::GetTieRight},
                        Case{MusicToolType::Slur, "Slur Selected Notes", &ITieable::GetSlurRight},
                        Case{MusicToolType::Beam, "Beam Selected Notes", &ITieable::GetBeam}}) {
    SCOPED_TRACE(k.undoName);
    // The right edge is halfway between b and c, which takes in b and leaves c out.
    Drag(*Make(k.type), {pa.x - 20, top}, {(pb.x + pc.x) / 2, bottom});
    EXPECT_EQ(UndoName(), k.undoName);
    EXPECT_TRUE(((*a).*k.made)());
    EXPECT_TRUE(frame->warnings.empty());
    ExpectUndoThenRedo(*env.song, before);
    // The redone step is taken back so that the next tool starts from the same song.
    env.song->Undo();
  }
  // A band whose every pair is refused leaves no step behind.
  frame->answer = false;
  // This band runs from halfway between a and b to halfway between c and d. It holds just b and c,
  // whose pitches differ, and the question is answered with no.
  Drag(*Make(MusicToolType::Tie), {(pa.x + pb.x) / 2, top}, {(pc.x + pd.x) / 2, bottom});
  EXPECT_FALSE(frame->warnings.empty());
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_EQ(UndoName(), "Before");
}

TEST_F(ConnectorToolTest, NotesThatAreNotConsecutiveAreTiedOnlyWhenTheUserAgreesOrSwitchedTheQuestionOff) {
  // e lasts from 2400 to 2880 and f starts at 3360. That leaves gaps from c to e and from e to f,
  // while c, e and f share pitch 43, so only the distance is in question.
  const auto e = AddNote(2400, 43, 480);
  const auto f = AddNote(3360, 43, 480);
  Show({e, f});
  // A new step after the notes have been added, so that "Before" is again the latest name.
  env.song->StartNewOperation("Before", 1);
  const auto tool = Make(MusicToolType::Tie);
  const auto before = DumpSong(*env.song);
  // c ends at 1440 and d lies between: the question is asked, No makes nothing.
  frame->answer = false;
  Drag(*tool, At(c), At(e));
  EXPECT_EQ(frame->warnings, std::vector<std::string>{"Notes are not consecutive. Tie anyway?"});
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_EQ(UndoName(), "Before");
  // Yes with the box ticked ties them and stops the question for good.
  frame->answer = true;
  frame->stopAsking = true;
  Drag(*tool, At(c), At(e));
  EXPECT_TRUE(c->GetTieRight());
  EXPECT_FALSE(context.config->GetBool("Warnings.TieUnconsecutiveNotes", true));
  frame->warnings.clear();
  // A question would now be answered with no. As e ends 480 ticks before f starts, the tie can
  // only be made if the setting suppresses the question and counts as yes.
  frame->answer = false;
  Drag(*tool, At(e), At(f));
  EXPECT_TRUE(frame->warnings.empty());
  EXPECT_TRUE(e->GetTieRight()) << "asked no more, the answer is yes";
}

TEST_F(ConnectorToolTest, ARefusedJoinSaysWhyAndLeavesNeitherAChangeNorAnEmptyUndoStep) {
  // e is on a second stave of the same track.
  const std::shared_ptr<Stave> other = AddStave("Lower");
  // Same track, pitch and following start as d, with only the stave different, so the stave must
  // be the reason for the refusal.
  auto e = Note::Create(&context, env.song, &env.notifier, &env.undoManager, track, other, 1920, 43, 480, 100,
                        Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                        ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
  env.song->AddToList(e);
  const geom::Point<int> pd = At(d);
  // The note is given its own rectangle to the right of d, from 200 to 240 across and 20 up and
  // down. The point pe below, at 220 across, is its centre.
  Place(e, DisplayObjectType::Note, {pd.x + 200, pd.y - 20, pd.x + 240, pd.y + 20});
  list.SetRelayout(false);
  const geom::Point<int> pe{pd.x + 220, pd.y};
  // a already starts a slur (to b).
  frame->answer = true;
  Drag(*Make(MusicToolType::Slur), At(a), At(b));
  ASSERT_TRUE(a->GetSlurRight());
  // Opened after the slur, whose own step would otherwise be the latest and hide whether a refused
  // drag added one.
  env.song->StartNewOperation("Before", 1);
  const auto before = DumpSong(*env.song);
  struct Case {
    MusicToolType type;
    geom::Point<int> from, to;
    const char* text;
  };
  // The first row fails because a already starts a slur. The others cross the two staves, and the
  // slur does so backwards from e to d.
  for (const Case& k : {Case{MusicToolType::Slur, At(a), At(c), "Right note already tied."},
                        Case{MusicToolType::Tie, At(d), pe, "All objects must be on the same stave."},
                        Case{MusicToolType::Slur, pe, At(d), "All objects must be on the same stave."},
                        Case{MusicToolType::Beam, At(d), pe, "All objects must be on the same stave."}}) {
    SCOPED_TRACE(static_cast<int>(k.type));
    frame->warnings.clear();
    Drag(*Make(k.type), k.from, k.to);
    // Exactly one message for each refusal, so the reason must not be reported twice.
    EXPECT_EQ(frame->warnings, std::vector<std::string>{k.text});
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(UndoName(), "Before");
  }
}

TEST_F(ConnectorToolTest, TheTupletToolProposesTheNoteCountAndBracketsOnlyWhenTheDialogIsApplied) {
  const auto tool = Make(MusicToolType::Tuplet);
  const auto before = DumpSong(*env.song);
  // The dialog is left without applying: the number is still proposed, but neither the song nor
  // the undo list may change.
  frame->editAnswer = 1;
  const geom::Point<int> pa = At(a);
  const geom::Point<int> pd = At(d);
  Drag(*tool, {pa.x - 20, pa.y - 8 * kGap}, {pd.x + 20, pa.y + 8 * kGap});
  EXPECT_EQ(frame->proposed, std::vector<int>{4}) << "(1440 - 0) / 480 + 1";
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_EQ(UndoName(), "Before");
  frame->editAnswer = 2;
  // This time the drag goes from note to note and not around them. a to c gives (960 - 0) / 480 +
  // 1 = 3, and the applied dialog makes the bracket.
  Drag(*tool, At(a), At(c));
  EXPECT_EQ(frame->proposed.back(), 3);
  EXPECT_TRUE(a->GetTripletRight());
  EXPECT_EQ(UndoName(), "Triplet Notes");
  ExpectUndoThenRedo(*env.song, before);
}

TEST(TieBeamChecksTest, FindingsBecomeMessagesOrQuestionsWithTheirSettings) {
  struct Asked {
    std::string text;
    IQVBaseWindow::CanDisableWarning kind;
  };
  std::vector<Asked> asked;
  // Records the text and kind and answers yes each time. The two setting callbacks are ignored,
  // which lets the handlers below be made with a null first argument.
  const ToolWarningCallback warn = [&asked](const std::string& text, IQVBaseWindow::CanDisableWarning kind,
                                            std::function<bool()>, std::function<void(bool)>) {
    asked.push_back({text, kind});
    return true;
  };
  const auto tie = MakeTieWarningHandler(nullptr, warn);
  for (int v = 0; v <= 7; ++v) {
    // Findings 4 to 6 are questions that can be switched off and have a settings key. The rest are
    // plain messages.
    const bool question = v >= 4 && v <= 6;
    // The callback says yes every time, yet only the questions return true: a plain message
    // refuses the tie whatever comes back.
    EXPECT_EQ(tie(static_cast<TieWarning>(v)), question) << v;
    EXPECT_EQ(asked.back().kind, question ? IQVBaseWindow::kCanDisable : IQVBaseWindow::kCannotDisable);
    EXPECT_EQ(TieWarningSettingKey(static_cast<TieWarning>(v)).empty(), !question);
  }
  // Each finding added one entry in order, so index 5 is the text of finding 5.
  EXPECT_EQ(asked[5].text,
            "Notes have same position on scale, but different pitch. The second note will play as a tied note and its "
            "pitch ignored. Tie anyway?");
  asked.clear();
  EXPECT_FALSE(tie(static_cast<TieWarning>(8)));
  EXPECT_TRUE(asked.empty()) << "an unknown finding refuses silently";
  const auto beam = MakeBeamWarningHandler(nullptr, warn);
  // Unlike the tie handler, the beam handler has a general message for a value it does not know,
  // and it still refuses.
  EXPECT_FALSE(beam(static_cast<BeamWarning>(9)));
  EXPECT_EQ(asked.back().text, "Those notes cannot be beamed.");
}

}  // namespace
}  // namespace qv::test
