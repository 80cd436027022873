/*
 * Checks the song's lyric operations: snapping lyrics to notes, splitting a text into syllables,
 * aligning, finding and editing. The tests place notes and lyrics through the fixture, call one
 * operation on the song, then read back ticks, texts and pitches. Where an operation changes
 * something, several tests dump the song first and expect a single undo to restore that dump.
 * Where nothing is to be changed, the undo count must stay as it was, so that the user gets no
 * empty undo step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/dialogdata/selected_lyrics_args.h"
#include "tests/qvcleancore/song/selection_ops_fixture.h"
#include "tests/support/recording_subscriber.h"

namespace qv {
namespace {

// A lyric's pitch is the line it is written on, so 20 keeps these lyrics apart from those placed
// at other pitches.
constexpr NotePitch kLine = 20;

class SongLyricsTest : public test::SelectionOpsFixture {
 protected:
  // The lyrics of the line on the upper stave, in tick order.
  std::vector<std::shared_ptr<Lyric>> LineLyrics() const {
    std::vector<std::shared_ptr<Lyric>> lyrics;
    for (const auto& [key, object] : m_env.song->GetNoteList()) {
      // Notes share this list with the lyrics, so the cast is what filters them out.
      if (auto lyric = std::dynamic_pointer_cast<Lyric>(object);
          lyric && lyric->GetStave() == m_stave && lyric->GetPitch() == kLine) {
        lyrics.push_back(lyric);
      }
    }
    // Sorting by tick frees the tests from the list's own order; being stable, it keeps list order
    // for lyrics at the same tick.
    std::stable_sort(lyrics.begin(), lyrics.end(),
                     [](const auto& a, const auto& b) { return a->GetTick() < b->GetTick(); });
    return lyrics;
  }
  // Each note lasts 240 ticks, so starts 240 apart leave no gap between notes.
  void AddQuavers(std::initializer_list<Tick> ticks) {
    for (const Tick tick : ticks) {
      AddNote(tick, 35, 240);
    }
  }
};

TEST_F(SongLyricsTest, SnappingPutsEachLyricOnTheNoteSoundingAtItsTickAndNeverTwoOnOneNote) {
  const auto first = AddNote(0, 35, 480);
  const auto held = AddNote(480, 35, 240);
  TieNotes(first, held);
  AddNote(720, 35, 240);
  const auto a = AddLyric(500, kLine, "one");
  const auto b = AddLyric(600, kLine, "two");
  const auto c = AddLyric(650, kLine, "three");
  const auto otherLine = AddLyric(500, kLine + 1, "other");
  const auto before = Dump();

  // The result counts moved lyrics, not lyrics looked at: three stand on the line, but the one at
  // 650 stays, giving 2.
  EXPECT_EQ(TheSong().SnapLyricsToNotes(m_stave, kLine), 2);

  EXPECT_EQ(UndoName(), "Snap Lyrics to Notes");
  EXPECT_EQ(a->GetTick(), 0) << "the tied note still sounds at 500";
  EXPECT_EQ(b->GetTick(), 720) << "the note at 0 is taken: the next start";
  EXPECT_EQ(c->GetTick(), 650) << "no note after 720: stays";
  EXPECT_EQ(otherLine->GetTick(), 500);
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongLyricsTest, ALyricHalfWayBetweenTwoNotesSnapsToTheEarlierAndNothingToSnapStartsNothing) {
  // The notes cover 0 to 240 and 480 to 720, so tick 240 lies in a gap, 240 away from both starts.
  AddQuavers({0, 480});
  const auto lyric = AddLyric(240, kLine, "la");
  EXPECT_EQ(TheSong().SnapLyricsToNotes(m_stave, kLine), 1);
  EXPECT_EQ(lyric->GetTick(), 0);

  const auto steps = UndoCount();
  // The lyric already sits on its note at 0, so a repeated snap must return 0 and open no
  // operation.
  EXPECT_EQ(TheSong().SnapLyricsToNotes(m_stave, kLine), 0);
  EXPECT_EQ(TheSong().SnapLyricsToNotes(m_lower, kLine), 0) << "no notes on the stave";
  EXPECT_EQ(UndoCount(), steps);
}

TEST_F(SongLyricsTest, SplittingMakesOneSyllablePerFreeNoteAndAnnouncesTheSourceGoneOnce) {
  AddQuavers({0, 240, 480, 720});
  const auto source = AddLyric(0, kLine, "Hal- le- lu- jah");
  const auto before = Dump();
  // Subscribed after the setup, so the recorder sees the split's actions and not those of adding
  // the notes and the source lyric.
  test::RecordingSubscriber recorder(m_env.notifier);

  // Blanks separate the syllables, and a trailing hyphen says that the word goes on. "Hal-"
  // therefore begins, "le-" and "lu-" are middles and "jah" ends the word, with the hyphens gone
  // from the stored texts.
  EXPECT_EQ(TheSong().SplitLyricText(m_stave, kLine), 4);

  EXPECT_EQ(UndoName(), "Split Lyric Text");
  EXPECT_FALSE(TheSong().IsInList(source));
  const auto lyrics = LineLyrics();
  ASSERT_EQ(lyrics.size(), 4u);
  const struct {
    Tick tick;
    const char* text;
    Syllabic syllabic;
  } expected[] = {{0, "Hal", Syllabic::Begin},
                  {240, "le", Syllabic::Middle},
                  {480, "lu", Syllabic::Middle},
                  {720, "jah", Syllabic::End}};
  for (std::size_t i = 0; i < lyrics.size(); ++i) {
    EXPECT_EQ(lyrics[i]->GetTick(), expected[i].tick) << i;
    EXPECT_EQ(lyrics[i]->GetText(), expected[i].text) << i;
    EXPECT_EQ(lyrics[i]->GetSyllabic(), expected[i].syllabic) << i;
  }
  // Matching by address is reliable because the test still holds the source, so no new lyric can
  // reuse its memory.
  std::size_t removals = 0;
  for (const auto& action : recorder.Actions()) {
    removals += action.type == ActionType::Remove && action.object == source.get() ? 1 : 0;
  }
  EXPECT_EQ(removals, 1u);

  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongLyricsTest, SplittingStopsAtTheNextLyricAndJoinsTheRestIntoTheLastSyllable) {
  AddQuavers({0, 240, 480, 720});
  AddLyric(0, kLine, "Hal- le- lu- jah");
  AddLyric(480, kLine, "A");

  // The lyric at 480 leaves free notes at 0 and 240 only. The first takes "Hal", and the second
  // takes the remaining three pieces, joined by blanks without their hyphens.
  EXPECT_EQ(TheSong().SplitLyricText(m_stave, kLine), 2);

  const auto lyrics = LineLyrics();
  ASSERT_EQ(lyrics.size(), 3u);
  EXPECT_EQ(lyrics[0]->GetText(), "Hal");
  EXPECT_EQ(lyrics[1]->GetText(), "le lu jah");
  EXPECT_EQ(lyrics[1]->GetTick(), 240);
  EXPECT_EQ(lyrics[2]->GetText(), "A");
}

TEST_F(SongLyricsTest, ExtendersStayWithTheirSyllableAndASingleWordIsNotSplit) {
  AddQuavers({0, 240});
  const auto alone = AddLyric(0, kLine, "love_", Syllabic::Single, false, LyricKind::Lyric, m_lower);
  // Two free notes are on offer, so the result of 0 below comes from the text being one word and
  // not from a lack of notes.
  AddNoteOn(m_lower, 0, 35, 240);
  AddNoteOn(m_lower, 240, 35, 240);
  const auto steps = UndoCount();
  EXPECT_EQ(TheSong().SplitLyricText(m_lower, kLine), 0);
  EXPECT_EQ(UndoCount(), steps);
  EXPECT_EQ(alone->GetText(), "love_");

  // A blank without a hyphen separates whole words, so both parts are Single. The underscore
  // leaves the text and becomes the extend flag of "love" alone.
  AddLyric(0, kLine, "my love_");
  EXPECT_EQ(TheSong().SplitLyricText(m_stave, kLine), 2);
  const auto lyrics = LineLyrics();
  ASSERT_EQ(lyrics.size(), 2u);
  EXPECT_EQ(lyrics[0]->GetText(), "my");
  EXPECT_EQ(lyrics[0]->GetSyllabic(), Syllabic::Single);
  EXPECT_FALSE(lyrics[0]->GetExtend());
  EXPECT_EQ(lyrics[1]->GetText(), "love");
  EXPECT_EQ(lyrics[1]->GetSyllabic(), Syllabic::Single);
  EXPECT_TRUE(lyrics[1]->GetExtend());
}

TEST_F(SongLyricsTest, AligningALineChangesOnlyWhatDiffersAndReadsTheEarliestLyric) {
  // The later lyric is created first, so creation order cannot pass for tick order.
  const auto late = AddLyric(480, kLine, "b");
  const auto early = AddLyric(0, kLine, "a");
  EXPECT_EQ(TheSong().GetLyricAlignment(m_stave, kLine), 0);
  // An empty line gives no value, which callers must keep apart from 0, a real alignment.
  EXPECT_EQ(TheSong().GetLyricAlignment(m_stave, kLine + 5), std::nullopt);

  early->SetAlignment(TextAlignment::Centred);
  EXPECT_EQ(TheSong().GetLyricAlignment(m_stave, kLine), 1);
  const auto before = Dump();
  // The early lyric is centred already, so the late one is the single change counted.
  EXPECT_EQ(TheSong().SetLyricAlignment(m_stave, kLine, 1), 1);
  EXPECT_EQ(UndoName(), "Align Lyrics");
  EXPECT_EQ(late->GetAlignment(), TextAlignment::Centred);

  const auto steps = UndoCount();
  EXPECT_EQ(TheSong().SetLyricAlignment(m_stave, kLine, 1), 0);
  EXPECT_EQ(UndoCount(), steps) << "all centred already: no undo step";
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongLyricsTest, AligningAllLyricsMovesEveryLyricToTheLineOfTheEarliest) {
  const auto a = AddLyric(480, 30, "a");
  const auto b = AddLyric(0, 25, "b", Syllabic::Single, false, LyricKind::Lyric, m_lower);
  const auto text = AddLyric(960, 40, "text", Syllabic::Single, false, LyricKind::Text);
  const auto before = Dump();

  TheSong().AlignAllLyrics();

  EXPECT_EQ(UndoName(), "Align Lyrics");
  EXPECT_EQ(a->GetPitch(), 25);
  EXPECT_EQ(b->GetPitch(), 25);
  EXPECT_EQ(text->GetPitch(), 25);
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongLyricsTest, LinesAndLyricsAreFoundByStaveAndLine) {
  AddLyric(0, 40, "x");
  const auto thirty = AddLyric(480, 30, "y");
  AddLyric(0, 36, "text", Syllabic::Single, false, LyricKind::Text);
  EXPECT_EQ(TheSong().NearestLyricLine(m_stave.get(), 35, 5), 40) << "equally near: the first in the list";
  EXPECT_EQ(TheSong().NearestLyricLine(m_stave.get(), 32, 5), 30);
  EXPECT_EQ(TheSong().NearestLyricLine(m_stave.get(), 35, 4), std::nullopt) << "texts do not count";
  EXPECT_EQ(TheSong().NearestLyricLine(m_lower.get(), 35, 5), std::nullopt);

  // The last argument picks among lyrics at the same place, counted from zero; with one match, 1
  // finds none.
  EXPECT_EQ(TheSong().FindLyric(m_stave, 30, 480, 0), thirty);
  EXPECT_EQ(TheSong().FindLyric(m_stave, 30, 480, 1), nullptr);
  EXPECT_EQ(TheSong().FindLyric(m_lower, 30, 480, 0), nullptr);
}

TEST_F(SongLyricsTest, EditingSelectedLyricsAppliesTheGivenFieldsOnly) {
  // This factor scales the offset: 1.5 units become an adjustment of 15.
  m_context.activeUnitsToQvUnits = 10.0;
  const auto lyric = AddLyric(0, kLine, "old");
  const auto unselected = AddLyric(480, kLine, "keep");
  Select(lyric);
  // Unlike the snap, split and align tests, this one opens the operation itself before the call.
  TheSong().StartNewOperation("Edit Selected Lyrics", 1);

  dlg::SelectedLyricsArgs args;
  args.staveName = "Lower";
  args.alignment = 2;
  args.text = "new";
  args.yPosition = -5;
  args.xOffset = 1.5;
  TheSong().EditLyrics(args);

  EXPECT_EQ(lyric->GetStave(), m_lower);
  EXPECT_EQ(lyric->GetAlignment(), TextAlignment::Right);
  EXPECT_EQ(lyric->GetText(), "new");
  EXPECT_EQ(lyric->GetPitch(), 30);
  EXPECT_EQ(lyric->GetXAdjust(), 15);
  // The arguments name no track, so the lyric keeps its own even though its stave changes.
  EXPECT_EQ(lyric->GetTrack(), m_track);
  EXPECT_EQ(unselected->GetText(), "keep");
}

}  // namespace
}  // namespace qv
