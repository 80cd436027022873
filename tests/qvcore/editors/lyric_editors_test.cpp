// The lyric editor (one syllable, or its whole line) and the editor of all
// selected lyrics at once with "[multiple]" where they differ.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcore/dlg/lyricdlg.h"
#include "qvcore/dlg/selectedlyricsdlg.h"
#include "qvcore/editors/selected_lyrics_editor.h"
#include "tests/qvcore/editors/object_editor_fixture.h"
#include "tests/support/recording_subscriber.h"

namespace qv::test {
namespace {

using Peer = FakeDialogPeer;
using L = dlg::LyricDlg;

class LyricEditorsTest : public ObjectEditorFixture {};

TEST_F(LyricEditorsTest, TheDialogShowsTheSyllableAndEnablesTheNoteCountWithMelismaOnly) {
  auto lyric = MakeLyric(bar, "glo", 25, Syllabic::Begin);
  Edit(*lyric, L::kTemplateId, [](Peer& p) {
    EXPECT_EQ(p.Control(L::kText).text, "glo");
    // The box shows the line position, which is the stored pitch less 35: 25 - 35 = -10.
    EXPECT_EQ(p.Control(L::kYPosition).text, "-10");
    EXPECT_EQ(p.Control(L::kXOffset).text, "0.00");
    EXPECT_EQ(p.Control(L::kUnit).text, "mm");
    // rfind with position 0 tests for the prefix alone, so the verse number after it is left open.
    EXPECT_EQ(p.Control(L::kVerse).text.rfind("Verse ", 0), 0u);
    // A syllable that begins a word is followed by another one, and so the hyphen is ticked.
    EXPECT_EQ(p.Control(L::kHyphen).check, 1);
    EXPECT_EQ(Selected(p, L::kStave), "Piano");
    EXPECT_FALSE(p.Control(L::kMelismaNotes).enabled);
    p.Click(L::kMelisma);
    EXPECT_TRUE(p.Control(L::kMelismaNotes).enabled);
    p.Type(L::kYPosition, "101");
    p.PressOk();
    EXPECT_FALSE(p.ended) << "a line position beyond 100 is refused";
    // The refused OK left the dialog open, so the script has to end it itself.
    p.PressCancel();
  });
}

TEST_F(LyricEditorsTest, EachFieldOfOneSyllable) {
  auto lyric = MakeLyric(bar, "glo", 20, Syllabic::End);
  struct Case {
    const char* name;
    std::function<void(Peer&)> change;
    std::function<void()> check;
  };
  // The rows work on one lyric in turn. A line position of -100 is stored as -100 + 35 = -65. The
  // offset 1.99 is cut to 1 for a single syllable, unlike the whole line below, which rounds it to
  // 2. The hyphen row needs the syllable to be still an End one, which the rows before it don't
  // touch.
  const Case cases[] = {
      {"text", [](Peer& p) { p.Type(L::kText, "ri"); }, [&] { EXPECT_EQ(lyric->GetText(), "ri"); }},
      {"line position", [](Peer& p) { p.Type(L::kYPosition, "-100"); }, [&] { EXPECT_EQ(lyric->GetPitch(), -65); }},
      {"offset truncated", [](Peer& p) { p.Type(L::kXOffset, "1.99"); }, [&] { EXPECT_EQ(lyric->GetXAdjust(), 1); }},
      {"stave", [](Peer& p) { Choose(p, L::kStave, "Lower"); }, [&] { EXPECT_EQ(lyric->GetStave(), lower); }},
      {"track", [](Peer& p) { Choose(p, L::kTrack, "Bass"); }, [&] { EXPECT_EQ(lyric->GetTrack(), bass); }},
      {"centre", [](Peer& p) { p.Click(3159); }, [&] { EXPECT_EQ(lyric->GetAlignment(), TextAlignment::Centred); }},
      {"hyphen on an end syllable begins a word", [](Peer& p) { p.Click(L::kHyphen); },
       [&] { EXPECT_EQ(lyric->GetSyllabic(), Syllabic::Begin); }},
      {"melisma over three notes",
       [](Peer& p) {
         // Melisma is ticked first, because the note count box is disabled without it.
         p.Click(L::kMelisma);
         p.Type(L::kMelismaNotes, "3");
       },
       [&] {
         EXPECT_TRUE(lyric->GetExtend());
         EXPECT_EQ(lyric->GetExtendCount(), 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditUndoRedo(*lyric, L::kTemplateId, c.change, "Edit Lyric", c.check);
  }
}

TEST_F(LyricEditorsTest, TheWholeLineTakesPlacementAndEmptyingRemovesIt) {
  auto first = MakeLyric(0, "a", 20);
  auto second = MakeLyric(960, "b", 20);
  // It shares its time with the second lyric but has pitch 21 instead of 20, which puts it on
  // another line.
  auto other = MakeLyric(960, "c", 21);
  EditUndoRedo(*first, L::kTemplateId, [](Peer& p) {
    p.Click(L::kEntireLine);
    p.Type(L::kXOffset, "1.99");
    p.Click(3160);
  }, "Edit Lyric", [&] {
    for (const auto& lyric : {first, second}) {
      EXPECT_EQ(lyric->GetXAdjust(), 2) << "rounded for the line";
      EXPECT_EQ(lyric->GetAlignment(), TextAlignment::Right);
    }
    EXPECT_EQ(second->GetText(), "b") << "each keeps its text";
    EXPECT_EQ(other->GetAlignment(), TextAlignment::Left) << "another line is left alone";
  });
  // Subscribed after the first edit, so the placement changes above aren't among the actions it
  // hears.
  RecordingSubscriber heard(env.notifier);
  EditUndoRedo(*first, L::kTemplateId, [](Peer& p) {
    p.Click(L::kEntireLine);
    p.Type(L::kText, "");
  }, "Edit Lyric", [&] {
    int removed = 0;
    for (const auto& action : heard.Actions()) removed += action.type == ActionType::Remove ? 1 : 0;
    EXPECT_EQ(removed, 2);
  });
}

class SelectedLyricsEditorTest : public ObjectEditorFixture {
 protected:
  bool EditSelection(FakeDialogs::Script user) {
    dialogs.Then(dlg::SelectedLyricsDlg::kTemplateId, std::move(user));
    // Complaints from the editor arrive through the callback and are collected in reported, so a
    // test can read them without a message box.
    dlg::SelectedLyricsEditor editor(&context, env.song, &env.notifier,
                                     [this](const std::string& text) { reported.push_back(text); }, &factory);
    return editor.Edit(*env.song->GetSelectList());
  }
  void Select(const std::shared_ptr<const ISelectable>& object) { env.song->GetSelectList()->AddObject(object); }

  std::vector<std::string> reported;
};

TEST_F(SelectedLyricsEditorTest, DifferingValuesShowMultipleAndStayUnlessSet) {
  using D = dlg::SelectedLyricsDlg;
  auto a = MakeLyric(0, "la", 20);
  auto b = MakeLyric(960, "la", 20);
  auto c = MakeLyric(1920, "lo", 20);
  // From here on, c differs from the others in text, stave, alignment and font. The track stays
  // common to the three, which is why its box can show "Piano" instead of "[multiple]".
  c->SetStave(lower);
  c->SetAlignment(TextAlignment::Centred);
  c->SetFont(Font("Times", 14));
  for (const auto& lyric : {a, b, c}) Select(lyric);
  // Starts a separate undo step, so that the undo at the end takes back the edit and not the setup
  // of the lyrics.
  env.song->StartNewOperation("Before", 1);
  const auto before = DumpSong(*env.song);
  EXPECT_TRUE(EditSelection([](Peer& p) {
    EXPECT_EQ(p.Control(D::kText).text, "[multiple]");
    EXPECT_EQ(Selected(p, D::kStave), "[multiple]");
    EXPECT_EQ(Selected(p, D::kTrack), "Piano");
    EXPECT_EQ(p.Control(3162).check, 1) << "Leave alone";
    EXPECT_EQ(p.Control(D::kMultipleFonts).check, 1);
    EXPECT_FALSE(p.Control(D::kChooseFont).enabled);
    // Unticking Multiple without choosing a font leaves a placeholder in the dialog, which OK must
    // not write to the lyrics.
    p.Click(D::kMultipleFonts);
    EXPECT_TRUE(p.Control(D::kChooseFont).enabled);
    p.PressOk();
  }));
  EXPECT_EQ(DumpSong(*env.song), before) << "the placeholder font and every [multiple] leave the lyrics alone";
  EXPECT_EQ(UndoName(), "Edit Selected Lyrics");

  EXPECT_TRUE(EditSelection([](Peer& p) {
    p.Type(D::kText, "ah");
    Choose(p, D::kStave, "Lower");
    p.Type(D::kYPosition, "+3");
    p.Click(3159);
    p.PressOk();
  }));
  for (const auto& lyric : {a, b, c}) {
    EXPECT_EQ(lyric->GetText(), "ah");
    EXPECT_EQ(lyric->GetStave(), lower);
    // 3 + 35 = 38 for each of them. Taken as an offset, "+3" would have moved pitch 20 to 23.
    EXPECT_EQ(lyric->GetPitch(), 38) << "an absolute line position";
    EXPECT_EQ(lyric->GetAlignment(), TextAlignment::Centred);
  }
  EXPECT_EQ(c->GetFont().Get()->faceName, "Times") << "fonts stay while Multiple is ticked";
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(SelectedLyricsEditorTest, ASelectionWithoutLyricsIsReportedAndOpensNothing) {
  Select(AddNote(0));
  // No script is needed, because the editor has to give up before it opens a dialog. The selection
  // isn't empty: it holds a note, but no lyric.
  EXPECT_FALSE(EditSelection(nullptr));
  EXPECT_EQ(reported, std::vector<std::string>{"no lyrics are selected"});
  EXPECT_TRUE(dialogs.opened.empty());
}

TEST_F(SelectedLyricsEditorTest, LyricsOnALockedTrackAreRefused) {
  auto a = MakeLyric(0, "la", 20);
  Select(a);
  track->SetEditable(false);
  EXPECT_FALSE(EditSelection(nullptr));
  // Unlocked again before the checks, so that a failing ASSERT can't leave the track locked.
  track->SetEditable(true);
  // The ASSERT guards the access to the first report below.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("\"Piano\" is locked"), std::string::npos);
  EXPECT_TRUE(dialogs.opened.empty());
}

}  // namespace
}  // namespace qv::test
