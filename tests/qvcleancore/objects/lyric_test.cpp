/*
 * Checks how a lyric finds its place among the other lyrics and notes of the song, and how it is
 * measured, copied and undone. Line numbers, neighbours and extender ends are worked out from what
 * the song holds, so each test first fills the song and then queries the lyrics. The TextsTest
 * base supplies the song, track, stave, text measurer and recorder, and AddNote adds the notes
 * that extenders run to.
 */
#include "qvcleancore/objects/lyric.h"

#include <gtest/gtest.h>

#include "tests/qvcleancore/objects/texts_fixture.h"
#include "tests/support/log_capture.h"

namespace qv {
namespace {

class LyricTest : public test::TextsTest {
 protected:
  // A note of m_track and m_stave (tied from the left when asked).
  void AddNote(Tick tick, bool tiedFromLeft = false) {
    test::TestScoreObject::Placement placement;
    placement.tick = tick;
    placement.pitch = 35;
    placement.track = m_track;
    placement.stave = m_stave;
    auto note = m_env.MakeObject(placement);
    // The tie must be in place before the extender is asked for, since a note tied from the left
    // continues an earlier one and is not counted as a start.
    if (tiedFromLeft) {
      note->SetTieLeft(m_env.MakeObject(0));
    }
    m_env.song->AddToList(note);
  }
};

TEST_F(LyricTest, TheClassConstantsAreThoseOfALyricSyllable) {
  const auto lyric = AddLyric(0, 10);
  EXPECT_EQ(lyric->GetClassId(), 290);
  EXPECT_EQ(lyric->GetObjectType(), ObjectType::Lyric);
  EXPECT_EQ(lyric->GetListType(), ListType::NoteList);
  EXPECT_EQ(lyric->GetTypeName(), "Lyric");
  EXPECT_EQ(lyric->GetCategory(), 2);
  EXPECT_EQ(lyric->GetEditFields(), (std::vector<int>{1, 10, 15}));
  EXPECT_EQ(lyric->GetDisplayObjectType(), DisplayObjectType::Lyric);
  EXPECT_FALSE(lyric->IsText());
  EXPECT_FALSE(lyric->IsTieable());
}

TEST_F(LyricTest, LineNumbersCountTheHigherLinesOfTheSameStave) {
  const auto lower = m_env.AddStave("Lower");
  const auto a = AddLyric(0, 10);
  const auto b = AddLyric(480, 10);
  const auto c = AddLyric(0, 6);
  const auto d = AddLyric(960, 3);
  AddLyric(0, 12, "x", Syllabic::Single, false, LyricKind::Lyric, 0, lower);
  AddLyric(0, 14, "staff", Syllabic::Single, false, LyricKind::Text);
  EXPECT_EQ(a->GetLineNumber(), 1);
  EXPECT_EQ(b->GetLineNumber(), 1);
  EXPECT_EQ(c->GetLineNumber(), 2);
  EXPECT_EQ(d->GetLineNumber(), 3);
}

TEST_F(LyricTest, NeighboursAreTheNearestSyllablesOfTheLine) {
  const auto first = AddLyric(0, 10, "a");
  const auto second = AddLyric(480, 10, "b");
  const auto third = AddLyric(960, 10, "c");
  AddLyric(480, 6, "other line");
  EXPECT_EQ(second->GetPreviousSyllable(), first);
  EXPECT_EQ(second->GetNextSyllable(), third);
  EXPECT_EQ(first->GetPreviousSyllable(), nullptr);
  EXPECT_EQ(third->GetNextSyllable(), nullptr);
  // The given tick is itself included: the previous syllable at 480 lies before 481, but still
  // counts when asked since 480.
  EXPECT_TRUE(third->IsFirstSince(481));
  EXPECT_FALSE(third->IsFirstSince(480));
  EXPECT_TRUE(first->IsFirstOnLine());
  EXPECT_FALSE(second->IsFirstOnLine());
  EXPECT_FALSE(third->IsFirstOnLine());
}

// A neighbour must lie at a strictly different tick, so the twins at 480 do not see each other.
// Staff texts are skipped by syllables and have no neighbours themselves, although they share
// pitch 10; their line number falls back to 1.
TEST_F(LyricTest, StaffTextsAndSyllablesAtTheSameTickAreNoNeighbours) {
  const auto first = AddLyric(0, 10, "a");
  const auto staffText = AddLyric(240, 10, "staff", Syllabic::Single, false, LyricKind::Text);
  const auto twinA = AddLyric(480, 10, "b1");
  const auto twinB = AddLyric(480, 10, "b2");
  EXPECT_EQ(first->GetNextSyllable(), twinA) << "the first met in list order";
  EXPECT_EQ(twinA->GetNextSyllable(), nullptr);
  EXPECT_EQ(twinB->GetPreviousSyllable(), first);
  EXPECT_EQ(staffText->GetNextSyllable(), nullptr);
  EXPECT_FALSE(staffText->IsFirstOnLine());
  EXPECT_EQ(staffText->GetLineNumber(), 1);
}

// With a count of 2 the tied note at 240 is passed over, 480 is the first start and 720 the
// second. There is no end when the notes run out, when the count is 0, or when the extend flag is
// off, even with a valid count.
TEST_F(LyricTest, TheExtenderEndsAtTheNthFollowingNoteStartThatIsNoTieEnd) {
  AddNote(240, true);
  AddNote(480);
  AddNote(720);
  const auto lyric = AddLyric(0, 10, "a", Syllabic::Single, true, LyricKind::Lyric, 2);
  EXPECT_EQ(lyric->GetExtenderEnd(), std::optional<Tick>(720));
  lyric->SetExtendCount(3);
  EXPECT_EQ(lyric->GetExtenderEnd(), std::nullopt);
  lyric->SetExtendCount(0);
  EXPECT_EQ(lyric->GetExtenderEnd(), std::nullopt);
  lyric->SetExtendCount(1);
  lyric->SetExtend(false);
  EXPECT_EQ(lyric->GetExtenderEnd(), std::nullopt);
}

TEST_F(LyricTest, ALyricWhoseStaveHasGoneHasNoLine) {
  const auto lower = m_env.AddStave("Lower");
  AddLyric(0, 10, "a", Syllabic::Single, false, LyricKind::Lyric, 0, lower);
  // The orphan shares pitch 10 with an earlier lyric on the lower stave. A missing stave must not
  // match that one, so no previous syllable is found.
  auto orphan = std::make_shared<Lyric>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                        nullptr, 480, 10, 0, "b", SharedFont(m_font), TextAlignment::Left,
                                        Syllabic::Single, false, LyricKind::Lyric, 0);
  EXPECT_FALSE(orphan->IsFirstOnLine());
  EXPECT_EQ(orphan->GetLineNumber(), 1);
  EXPECT_EQ(orphan->GetPreviousSyllable(), nullptr);
}

TEST_F(LyricTest, TheExtentsGrowTheTextRectangleByALineGap) {
  m_measurer.SetTextSize("abc", {25, 24});
  m_measurer.SetDescent(4);
  const auto lyric = AddLyric(0, 10, "abc");
  lyric->SetXAdjust(-10);
  // The left edge is the x adjustment and the right edge -10 + 25 = 15. The bottom is the descent,
  // 4, and the top 4 - 24 = -20. The extents then add 8 on each side.
  ASSERT_EQ(lyric->GetTextRect(), (geom::Rect<int>{-10, -20, 15, 4}));
  EXPECT_EQ(lyric->GetExtents(), (geom::Rect<int>{-18, -28, 23, 12}));
}

TEST_F(LyricTest, UndoMovesTheLyricBackToItsTrackAndVerse) {
  const auto lyric = AddLyric(480, 10, "la", Syllabic::Begin, true, LyricKind::Lyric, 4);
  const auto bass = m_env.AddTrack("Bass");
  m_env.song->StartNewOperation("Edit", 1);
  lyric->SetTrack(bass);
  lyric->SetPitch(6);
  lyric->SetText("lo");
  lyric->SetKind(LyricKind::Text);
  m_recorder.Clear();
  m_env.song->Undo();
  EXPECT_EQ(lyric->GetTrack(), m_track);
  EXPECT_EQ(lyric->GetPitch(), 10);
  EXPECT_EQ(lyric->GetText(), "la");
  EXPECT_EQ(lyric->GetSyllabic(), Syllabic::Begin);
  EXPECT_TRUE(lyric->GetExtend());
  EXPECT_EQ(lyric->GetExtendCount(), 4);
  EXPECT_EQ(lyric->GetKind(), LyricKind::Lyric);
  EXPECT_EQ(m_env.song->CountObjects(m_track), 1u);
  // Track and pitch were both changed, so undo has to file the lyric again and not merely reset
  // its fields.
  ASSERT_EQ(m_env.song->GetNoteList().count(lyric->hashValue()), 1u) << "filed under its restored key";

  m_env.song->StartNewOperation("Text only", 1);
  lyric->SetText("li");
  m_recorder.Clear();
  m_env.song->Undo();
  for (const auto& action : m_recorder.Actions()) {
    EXPECT_EQ(action.type, ActionType::Change) << "a text change is undone in place";
  }
}

TEST_F(LyricTest, CopyFromAnotherClassThrowsBeforeChangingAnything) {
  const auto lyric = AddLyric(480, 10);
  const auto other = m_env.MakeObject(960, 3);
  const PropertyMap before = lyric->GetProperties();
  // The cast passes the object as its base type, so the mismatch only shows at run time. The type
  // check has to come before the first assignment, or a failed copy would leave the lyric half
  // changed.
  EXPECT_THROW(lyric->CopyFrom(static_cast<const IPersistable&>(*other)), std::bad_cast);
  EXPECT_EQ(lyric->GetProperties(), before);
}

}  // namespace
}  // namespace qv
