/*
 * Checks the end of song mark against JumpImpl, the base class it shares with other jump marks.
 * OtherMark is a minimal second subclass that shows which answers come from the base and which
 * from EndOfSong. The tests cover display types and property counts, the independence of the
 * options, and copying in both directions between the two classes.
 */
#include "qvcleancore/objects/endofsong.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

// Another kind of jump mark, as a double bar is one.
class OtherMark final : public JumpImpl {
 public:
  OtherMark(const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager, Tick tick)
      : JumpImpl(nullptr, song, notifier, undoManager, tick, ObjectType::DoubleLine) {}
  int GetClassId() const override { return 276; }
  std::string GetTypeName() const override { return "DoubleBar"; }
  std::string GetDisplayName() const override { return "Double Bar"; }
  // Copies through this class's own copy constructor, so the copy keeps the type OtherMark.
  std::shared_ptr<IUndoable> Clone() const override { return std::make_shared<OtherMark>(*this); }
};

class EndOfSongTest : public ::testing::Test {
 protected:
  std::shared_ptr<EndOfSong> Add(Tick tick) {
    auto mark = std::make_shared<EndOfSong>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, tick);
    m_env.song->AddToList(mark);
    return mark;
  }

  test::TestSongEnvironment m_env;
  test::RecordingSubscriber m_recorder{m_env.notifier};
};

TEST_F(EndOfSongTest, AMarkIsDrawnWithItsOwnTypesAndHasNoExtents) {
  const auto mark = Add(480);
  EXPECT_EQ(mark->GetDisplayType(), DisplayObjectType::EndOfSong);
  EXPECT_EQ(mark->GetExtraDisplayType(), DisplayObjectType::EndOfSongExtra);
  EXPECT_EQ(mark->GetDisplayObjectType(), mark->GetDisplayType());
  EXPECT_EQ(mark->GetExtents(), (geom::Rect<int>{}));
  EXPECT_EQ(mark->hashValue(), 96299u);
  // Four more entries than the 18 of the plain mark below, which matches the four options: treat
  // as part, treat as end, ignore and justify.
  EXPECT_EQ(mark->GetProperties().size(), 22u);
  const std::shared_ptr<MusicObjectBase> self = mark->GetSharedThis();
  EXPECT_EQ(self.get(), mark.get());

  const auto other = std::make_shared<OtherMark>(m_env.song, &m_env.notifier, &m_env.undoManager, 0);
  EXPECT_EQ(other->GetDisplayObjectType(), DisplayObjectType::Jump);
  EXPECT_EQ(other->GetExtraDisplayType(), DisplayObjectType::JumpExtra);
  EXPECT_EQ(other->GetCategory(), 0);
  EXPECT_FALSE(other->OccupiesSpace());
  EXPECT_EQ(other->GetProperties().size(), 18u);
}

// A new mark has treat as end and justify switched on. Treat as part and treat as end may both be
// on at once, so code that reads them must not take one to exclude the other.
TEST_F(EndOfSongTest, TheOptionsAreIndependent) {
  const auto mark = Add(0);
  mark->SetTreatAsPart(true);
  mark->SetJustify(false);
  EXPECT_TRUE(mark->GetTreatAsPart());
  EXPECT_TRUE(mark->GetTreatAsEnd()) << "setting one option clears no other";
  EXPECT_FALSE(mark->GetIgnore());
  EXPECT_FALSE(mark->GetJustify());
  const PropertyMap properties = mark->GetProperties();
  EXPECT_EQ(properties.at("treatAsPart"), "1");
  EXPECT_EQ(properties.at("justify"), "0");
  EXPECT_EQ(properties.at("objectType"), "EndMark");
}

TEST_F(EndOfSongTest, AnotherKindOfMarkIsRefusedWholeButTakesAnEndMarksBaseFields) {
  const auto mark = Add(960);
  mark->SetJustify(false);
  const auto other = std::make_shared<OtherMark>(m_env.song, &m_env.notifier, &m_env.undoManager, 480);
  const PropertyMap before = mark->GetProperties();
  m_recorder.Clear();
  // The argument is passed as the base interface, so its class is only found out at run time. The
  // check has to come before the first assignment, or a refused copy would leave the mark half
  // changed.
  EXPECT_THROW(mark->CopyFrom(static_cast<const IPersistable&>(*other)), std::bad_cast);
  EXPECT_EQ(mark->GetProperties(), before) << "nothing copied";
  EXPECT_TRUE(m_recorder.Actions().empty()) << "nothing published";

  // This direction works because OtherMark inherits the copy of JumpImpl, which needs only the
  // base fields. Afterwards both marks carry the same id, and this one reports EndMark although
  // its class id is still the constant 276.
  other->CopyFrom(static_cast<const IPersistable&>(*mark));
  EXPECT_EQ(other->GetTick(), 960);
  EXPECT_EQ(other->GetObjectType(), ObjectType::EndMark) << "every base field, the object type included";
  EXPECT_EQ(other->GetId(), mark->GetId());
}

}  // namespace
}  // namespace qv
