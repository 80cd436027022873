/*
 * Checks guitar tabs: a chord name with two display flags, placed on a track and a stave. The
 * fixture takes its song environment, track, stave and change counting from TextsTest and adds
 * tabs at tick 480 and pitch 40. The tests go from construction and box size to the setters, then
 * to undo across tracks, and end with two failures, a copy from a wrong class and a restore
 * without a song.
 */
#include "qvcleancore/objects/guitartab.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "tests/qvcleancore/objects/texts_fixture.h"
#include "tests/support/log_capture.h"

namespace qv {
namespace {

class GuitarTabTest : public test::TextsTest {
 protected:
  std::shared_ptr<GuitarTab> Add(const std::string& name, bool showName, bool showMatrix) {
    auto tab = std::make_shared<GuitarTab>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                           m_stave, 480, 40, name, showName, showMatrix, ObjectType::GuitarTab);
    m_env.song->AddToList(tab);
    return tab;
  }
};

// The short constructor takes neither track nor stave and leaves tick and pitch at 0. The tab is
// never added to the song, so its key is only computed here: 200 * 0 + 300 + 0 = 300.
TEST_F(GuitarTabTest, APaletteTabStandsAtTheStartWithNameAndMatrixShown) {
  const auto tab = std::make_shared<GuitarTab>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, "C",
                                               ObjectType::GuitarTab);
  EXPECT_EQ(tab->GetTick(), 0);
  EXPECT_EQ(tab->GetPitch(), 0);
  EXPECT_TRUE(tab->GetShowName());
  EXPECT_TRUE(tab->GetShowMatrix());
  EXPECT_EQ(tab->hashValue(), 300u);
  EXPECT_EQ(tab->GetTrack(), nullptr);
  EXPECT_EQ(tab->GetListType(), ListType::NoteList);
  EXPECT_EQ(tab->GetClassId(), 334);
  EXPECT_EQ(tab->GetDisplayName(), "Guitar Tab");
  EXPECT_EQ(tab->GetCategory(), 2);
  EXPECT_EQ(tab->GetDisplayObjectType(), DisplayObjectType::GuitarTab);
  EXPECT_FALSE(tab->OccupiesSpace());
  EXPECT_FALSE(tab->IsTieable());
  EXPECT_EQ(tab->GetTieLeft(), nullptr);
}

TEST_F(GuitarTabTest, ThePropertyListAddsNameAndFlagsToTheCommonEntries) {
  const auto tab = Add("Am", true, false);
  const PropertyMap properties = tab->GetProperties();
  // The 18 common entries plus tabName, showName and showMatrix.
  EXPECT_EQ(properties.size(), 21u);
  EXPECT_EQ(properties.at("tabName"), "Am");
  EXPECT_EQ(properties.at("showName"), "1");
  EXPECT_EQ(properties.at("showMatrix"), "0");
  EXPECT_EQ(properties.at("objectType"), "GuitarTab");
  EXPECT_EQ(properties.at("track"), "Piano");
  EXPECT_EQ(properties.at("stave"), "Upper");
}

TEST_F(GuitarTabTest, TheBoxIsThreeLineGapsWideAndFiveTall) {
  // The edges are left, top, right and bottom. For a gap of 8 the box is 24 wide and 40 tall, with
  // a quarter of the height above the origin. For a gap of 10 that quarter is 50 / 4 = 12 after
  // truncation, and the bottom edge at 50 - 12 = 38 keeps the full height.
  EXPECT_EQ(GuitarTab::ExtentsForLineGap(8), (geom::Rect<int>{-12, -10, 12, 30}));
  EXPECT_EQ(GuitarTab::ExtentsForLineGap(10), (geom::Rect<int>{-15, -12, 15, 38})) << "divisions truncate";
  m_context.lineGap = 10;
  EXPECT_EQ(Add("C", true, true)->GetExtents(), GuitarTab::ExtentsForLineGap(10));
}

TEST_F(GuitarTabTest, SettersTakeOneCopyPerOperationAndUndoGivesTheOldValuesBack) {
  const auto tab = Add("Am", true, true);
  using Case = SetterCase<GuitarTab>;
  // Each case first sets the value the tab already has, then a different one, then a third where
  // there is one, and ends with the reader for the result. The flags pass nullptr because a bool
  // has no third value. The first setter must match what Add stored above, or it would count as a
  // change.
  ExpectChangeProtocol<GuitarTab>(
      *tab, {
                Case{"TabName", [](auto& t) { t.SetTabName("Am"); }, [](auto& t) { t.SetTabName("Em"); },
                     [](auto& t) { t.SetTabName("Unknown chord"); }, [](const auto& t) { return t.GetTabName(); }},
                Case{"ShowName", [](auto& t) { t.SetShowName(true); }, [](auto& t) { t.SetShowName(false); }, nullptr,
                     [](const auto& t) { return std::to_string(t.GetShowName()); }},
                Case{"ShowMatrix", [](auto& t) { t.SetShowMatrix(true); }, [](auto& t) { t.SetShowMatrix(false); }, nullptr,
                     [](const auto& t) { return std::to_string(t.GetShowMatrix()); }},
            });
}

// The song counts objects by track, so undo has to move the tab back to the old track's count as
// well as restore its pointer. A restore of the pointer alone would still leave one object counted
// under Bass.
TEST_F(GuitarTabTest, UndoingATrackChangeFilesTheTabUnderItsOldTrackAgain) {
  const auto tab = Add("Am", true, true);
  const auto bass = m_env.AddTrack("Bass");
  m_env.song->StartNewOperation("Move", 1);
  tab->SetTrack(bass);
  tab->SetShowName(false);
  EXPECT_EQ(m_env.song->CountObjects(bass), 1u);
  m_recorder.Clear();
  m_env.song->Undo();
  EXPECT_EQ(tab->GetTrack(), m_track);
  EXPECT_TRUE(tab->GetShowName());
  EXPECT_EQ(m_env.song->CountObjects(m_track), 1u);
  EXPECT_EQ(m_env.song->CountObjects(bass), 0u);
  EXPECT_TRUE(m_env.song->IsInList(tab));
}

// The properties are compared as a whole, so a single field written before the type check would
// show up here.
TEST_F(GuitarTabTest, CopyFromAnotherClassThrowsBeforeChangingAnything) {
  const auto tab = Add("Am", true, false);
  const auto other = m_env.MakeObject(960, 3);
  const PropertyMap before = tab->GetProperties();
  EXPECT_THROW(tab->CopyFrom(static_cast<const IPersistable&>(*other)), std::bad_cast);
  EXPECT_EQ(tab->GetProperties(), before);
  EXPECT_EQ(ChangesOf(tab.get()), 0u);
}

TEST_F(GuitarTabTest, ARestoreAfterTheSongHasGoneChangesNothing) {
  auto tab = Add("Am", true, true);
  // Taken while the name is still Am. If the restore below went ahead, the name would return to
  // Am, so finding Em proves that it stopped early.
  const auto copy = tab->Clone();
  tab->SetTabName("Em");
  // The tab is taken out of the list while there is still a song to do it; the local pointer keeps
  // the tab itself alive.
  m_env.song->DetachFromList(tab, ShouldDelete::Delete);
  m_env.song.reset();
  test::LogCapture log;
  tab->RestoreUndoData(copy);
  EXPECT_EQ(tab->GetTabName(), "Em");
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unable to lock song."));
  tab->SetShowName(false);
  EXPECT_FALSE(tab->GetShowName()) << "the change goes on without an undo copy";
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempting to lock song"));
}

}  // namespace
}  // namespace qv
