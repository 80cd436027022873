/*
 * Checks how clefs and key signatures are looked up by tick and stave in one shared list of the
 * song, and how their space, display box and middle C offset are derived from what is found. Tests
 * that need objects file them through the fixture's helpers and then hand List() to the functions
 * of KeySigUtils. Clef lookups are made both by stave pointer and by filter, because the two forms
 * report a failure differently. Tests that drop the song do so at their end, since List() and the
 * helpers reach through it.
 */
#include "qvcleancore/song/keysigutils.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tests/support/log_capture.h"
#include "tests/support/test_score_object.h"

namespace qv::bl {
namespace {

class KeySigUtilsTest : public ::testing::Test {
 protected:
  KeySigUtilsTest() {
    m_upper = m_env.AddStave("Upper");
    m_lower = m_env.AddStave("Lower");
  }

  // Clefs go into the same list as the key signatures, so List() shows both kinds mixed and the
  // lookups have to tell them apart.
  std::shared_ptr<Clef> AddClef(const std::shared_ptr<Stave>& stave, Tick tick, ClefType type) {
    auto clef =
        std::make_shared<Clef>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, stave, tick, type, 100);
    m_env.song->AddToList(clef, 0);
    return clef;
  }

  std::shared_ptr<KeySig> AddKeySig(const std::shared_ptr<Stave>& stave, Tick tick, KeySigType type) {
    auto keySig = std::make_shared<KeySig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, stave, tick,
                                           KeySigDetails(type, KeySigMode::Major), 0);
    m_env.song->AddToList(keySig, 0);
    return keySig;
  }

  // The filter holds its own copy of the shared pointer, so it stays usable after the caller's
  // argument has gone. It compares the stave itself, not its name.
  static KeySigUtils::Filter OnStave(const std::shared_ptr<Stave>& stave) {
    return [stave](const IMusicObjectBase* object) { return object->GetStave() == stave; };
  }

  // Reaches through the song, so it must not be called once a test has reset m_env.song.
  const ObjectList& List() const { return m_env.song->GetKeySigList(); }

  // Declared before the stave handles, so these are released first, while the environment that
  // made them still exists.
  test::TestSongEnvironment m_env;
  std::shared_ptr<Stave> m_upper;
  std::shared_ptr<Stave> m_lower;
};

// Two clefs share tick 960, which makes the direction matter: looking back from 960 gives the
// later one, tenor, while looking forward from 1 gives the earlier one, alto. The bass clef on the
// lower stave must not answer for the upper.
TEST_F(KeySigUtilsTest, TheClefInForceIsTheLastOfTheStaveAtOrBeforeTheTick) {
  const auto treble = AddClef(m_upper, 0, ClefType::Treble);
  AddClef(m_lower, 0, ClefType::Bass);
  const auto alto = AddClef(m_upper, 960, ClefType::Alto);
  const auto tenor = AddClef(m_upper, 960, ClefType::Tenor);
  AddClef(m_upper, 1920, ClefType::Drum);

  EXPECT_EQ(KeySigUtils::ClefForTick(List(), 959, m_upper.get()).value(), treble);
  EXPECT_EQ(KeySigUtils::ClefForTick(List(), 960, m_upper.get()).value(), tenor) << "the later of two at one tick";
  EXPECT_EQ(KeySigUtils::ClefForTick(List(), 1000, OnStave(m_upper)).value(), tenor);
  // Tick -1 is taken as tick 0 and so finds the clef there; the log text in the next test shows
  // the changed value.
  EXPECT_EQ(KeySigUtils::ClefForTick(List(), -1, m_upper.get()).value(), treble);
  EXPECT_EQ(KeySigUtils::FindClefAtOrAfter(List(), 1, OnStave(m_upper)), alto);
  EXPECT_EQ(KeySigUtils::FindClefAtOrAfter(List(), 1921, OnStave(m_upper)), nullptr);
  // Looking forward from 961 passes over both clefs at 960 and gives the tick and the space of the
  // one at 1920. Looking back from 1000 gives a space of 1 as well, so two clefs at one tick do
  // not add up.
  EXPECT_EQ(KeySigUtils::GetSizeOfNextClefForTick(List(), 961, OnStave(m_upper)), (TickAndSpace{1920, 1}));
  EXPECT_EQ(KeySigUtils::GetSizeOfClefForTick(List(), 1000, OnStave(m_upper)).value(), (TickAndSpace{960, 1}));
}

TEST_F(KeySigUtilsTest, TheStaveWalkStopsAtTheFirstClefBeyondTheTickAndLogsWhatItExamined) {
  AddClef(m_upper, 0, ClefType::Treble);
  AddClef(m_lower, 0, ClefType::Bass);
  AddClef(m_upper, 960, ClefType::Alto);
  AddClef(m_upper, 1920, ClefType::Tenor);
  test::LogCapture log;
  ASSERT_TRUE(KeySigUtils::ClefForTick(List(), 480, m_upper.get()));
  // The list runs treble 0, bass 0, alto 960, tenor 1920. For tick 480 the walk has to look at
  // alto to learn that it lies beyond, and stops there, so three of the four are examined. The
  // bass clef of the other stave is part of that count.
  EXPECT_TRUE(log.Contains(spdlog::level::debug, "ClefForTick tick 480 listSize 4 examined 3"));
  ASSERT_TRUE(KeySigUtils::ClefForTick(List(), -1, m_upper.get()));
  EXPECT_TRUE(log.Contains(spdlog::level::debug, "ClefForTick tick 0 listSize 4 examined 3"));
}

// The reason depends on the state of the list, so the order of the AddClef calls matters: first no
// clefs, then none at tick 0, then a clef at 0 with a tick before it.
TEST_F(KeySigUtilsTest, AMissingClefIsAnErrorThatSaysWhy) {
  const auto empty = KeySigUtils::ClefForTick(List(), 960, m_upper.get());
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().Message(),
            "Expected to find clef for tick 960 in KeySigUtils::ClefForTick, but clefs is empty");
  EXPECT_EQ(empty.error().Code(), 0);
  AddClef(m_upper, 480, ClefType::Bass);
  // Tick 960 fails just as tick 0 does, although the clef at 480 comes before it: without a clef
  // at tick 0 the lookup gives up whatever the tick.
  for (const Tick tick : {0, 960}) {
    const auto late = KeySigUtils::ClefForTick(List(), tick, m_upper.get());
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().Message(),
              fmt::format("Expected to find clef for tick {} in KeySigUtils::ClefForTick, but first clefs is not at "
                          "tick 0",
                          tick));
  }
  AddClef(m_lower, 0, ClefType::Bass);
  // Unlike -1, a tick of -5 is not turned into 0. The clef at 0 therefore lies after it, and the
  // message keeps the -5.
  const auto negative = KeySigUtils::ClefForTick(List(), -5, m_lower.get());
  ASSERT_FALSE(negative);
  EXPECT_EQ(negative.error().Message(),
            "Expected to find clef for tick -5 in KeySigUtils::ClefForTick, but found none at or before it");
  // The filter form gives the same opening words without a reason, and sizing a clef through it
  // passes that message on unchanged.
  const auto filtered = KeySigUtils::ClefForTick(List(), 100, OnStave(m_upper));
  ASSERT_FALSE(filtered);
  EXPECT_EQ(filtered.error().Message(), "Expected to find clef for tick 100 in KeySigUtils::ClefForTick");
  EXPECT_EQ(filtered.error().Code(), 0);
  EXPECT_EQ(KeySigUtils::GetSizeOfClefForTick(List(), 100, OnStave(m_upper)).error().Message(),
            filtered.error().Message());
}

TEST_F(KeySigUtilsTest, OnlyRealClefsAndKeySignaturesAnswerTheLookups) {
  const auto treble = AddClef(m_upper, 0, ClefType::Treble);
  const auto dMajor = AddKeySig(m_upper, 0, KeySigType::DMajor);
  // Other objects filed beside them that name themselves a clef or a key
  // signature, on the same stave.
  for (const ObjectType type : {ObjectType::Clef, ObjectType::KeySig}) {
    // These carry the type value of a clef or a key signature but are not of those classes. At
    // tick 960 they lie later than the real objects at 0, so a lookup that went by the type value
    // would prefer them.
    test::TestScoreObject::Placement placement;
    placement.tick = 960;
    placement.pitch = -1;
    placement.type = type;
    placement.listType = ListType::KeySigList;
    placement.stave = m_upper;
    m_env.song->AddToList(m_env.MakeObject(placement), 0);
  }
  ASSERT_EQ(List().size(), 4u);

  test::LogCapture log;
  EXPECT_EQ(KeySigUtils::ClefForTick(List(), 960, m_upper.get()).value(), treble);
  // Nothing lies beyond 960, so the walk covers the whole list; the two test objects are examined
  // but do not become the answer.
  EXPECT_TRUE(log.Contains(spdlog::level::debug, "ClefForTick tick 960 listSize 4 examined 4"));
  EXPECT_EQ(KeySigUtils::ClefForTick(List(), 960, OnStave(m_upper)).value(), treble);
  EXPECT_EQ(KeySigUtils::FindClefAtOrAfter(List(), 1, OnStave(m_upper)), nullptr);
  EXPECT_EQ(KeySigUtils::KeySigForTick(List(), 960, m_upper.get()), dMajor);
  EXPECT_EQ(KeySigUtils::FindKeySigAtOrAfter(List(), 1, {}), nullptr);
  EXPECT_TRUE(KeySigUtils::KeySigsAtTick(List(), 960).empty());
  // Two sharps at tick 0, the space of D major alone.
  EXPECT_EQ(KeySigUtils::GetSizeOfKeySigForTick(List(), 960, true, {}).value(), (TickAndSpace{0, 2}));
}

TEST_F(KeySigUtilsTest, TheKeyInForceBelongsToTheStave) {
  const auto dMajor = AddKeySig(m_upper, 480, KeySigType::DMajor);
  const auto fMajor = AddKeySig(m_lower, 960, KeySigType::FMajor);
  // Before the first key signature of a stave the answer is a null pointer, not an error as it is
  // for clefs.
  EXPECT_EQ(KeySigUtils::KeySigForTick(List(), 479, m_upper.get()), nullptr);
  EXPECT_EQ(KeySigUtils::KeySigForTick(List(), 2000, m_upper.get()), dMajor);
  // Without a filter the stave plays no part, so the later F major of the lower stave is found
  // from tick 2000.
  EXPECT_EQ(KeySigUtils::FindKeySigAtOrBefore(List(), 2000), fMajor);
  EXPECT_EQ(KeySigUtils::FindKeySigAtOrBefore(List(), 2000, OnStave(m_upper)), dMajor);
  EXPECT_EQ(KeySigUtils::FindKeySigAtOrAfter(List(), 481, {}), fMajor);
  EXPECT_EQ(KeySigUtils::KeySigsAtTick(List(), 960), std::vector<std::shared_ptr<KeySig>>{fMajor});
  EXPECT_TRUE(KeySigUtils::KeySigsAtTick(List(), 960, OnStave(m_upper)).empty());
}

TEST_F(KeySigUtilsTest, AKeySignatureTakesTheSpaceOfItsAccidentalsAndThoseItCancels) {
  AddKeySig(m_upper, 0, KeySigType::AFlatMajor);
  AddKeySig(m_upper, 960, KeySigType::DMajor);
  AddKeySig(m_lower, 0, KeySigType::CMajor);
  const auto upper = OnStave(m_upper);
  // D major has two sharps and cancels the four flats of A flat major before it, so the space is 2
  // + 4 = 6. With the flag false the cancelled flats are left out and 2 remains.
  EXPECT_EQ(KeySigUtils::GetSizeOfKeySigForTick(List(), 1000, true, upper).value(), (TickAndSpace{960, 6}));
  EXPECT_EQ(KeySigUtils::GetSizeOfKeySigForTick(List(), 1000, false, upper).value(), (TickAndSpace{960, 2}));
  // C major has no accidentals but still takes a space of 1.
  EXPECT_EQ(KeySigUtils::GetSizeOfKeySigForTick(List(), 10, false, OnStave(m_lower)).value(), (TickAndSpace{0, 1}));
  EXPECT_EQ(KeySigUtils::GetSizeOfNextKeySigForTick(List(), 1, true, upper), (TickAndSpace{960, 6}));
  EXPECT_EQ(KeySigUtils::GetSizeOfNextKeySigForTick(List(), 961, true, upper), std::nullopt);

  // Both staves at tick 0: the widest wins.
  EXPECT_EQ(KeySigUtils::GetSizeOfKeySigForTick(List(), 0, false, {}).value(), (TickAndSpace{0, 4}));
}

TEST_F(KeySigUtilsTest, AmongEquallyWideKeySignaturesTheFirstInTheListWins) {
  const auto first = AddKeySig(m_upper, 0, KeySigType::DMajor);
  AddKeySig(m_lower, 0, KeySigType::BFlatMajor);
  // The caller supplies the lookup. This one ignores the tick it is asked for and returns the key
  // signature at 0, so the sizing starts from a known object.
  const KeySigUtils::KeySigLookup lookup = [&first](Tick) -> Expected<std::shared_ptr<KeySig>> { return first; };
  int asked = 0;
  const KeySigUtils::Filter counting = [&asked](const IMusicObjectBase*) {
    ++asked;
    return true;
  };
  EXPECT_EQ(KeySigUtils::GetSizeOfKeySig(List(), 0, false, counting, lookup).value(), (TickAndSpace{0, 2}));
  // Two sharps and two flats are equally wide. The list has two key signatures and the filter is
  // asked twice in total, so asking it again for the same object would break this.
  EXPECT_EQ(asked, 2);
}

TEST_F(KeySigUtilsTest, SizingFailsWithTheSizingsOwnMessages) {
  const auto missing = KeySigUtils::GetSizeOfKeySigForTick(List(), 480, false, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Message(),
            "Expected to find keySig for tick 480 in KeySigUtils::GetSizeOfKeySig, but found none");
  EXPECT_EQ(missing.error().Code(), Error::kGeneralCode);
  EXPECT_EQ(missing.error().Detail(), Error::kGeneralDetail);

  const auto keySig = AddKeySig(m_upper, 0, KeySigType::DMajor);
  const KeySigUtils::KeySigLookup lookup = [&keySig](Tick) -> Expected<std::shared_ptr<KeySig>> { return keySig; };
  // Here the lookup succeeds but the filter turns down what it is shown. That is a different
  // failure from finding no key signature, and its message names the requested tick 20, not the
  // key signature's own 0.
  const auto refused = KeySigUtils::GetSizeOfKeySig(
      List(), 20, false, [](const IMusicObjectBase*) { return false; }, lookup);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Message(), "expected keysig to get size of at tick 20");
}

// Neither 30 nor 31 is a known key. Both count as seven accidentals, so the second one together
// with what it cancels takes 7 + 7 = 14.
TEST_F(KeySigUtilsTest, AnInvalidKeyTypeTakesTheSpaceOfSevenAccidentals) {
  AddKeySig(m_upper, 0, KeySigType{30});
  AddKeySig(m_upper, 960, KeySigType{31});
  EXPECT_EQ(KeySigUtils::GetSizeOfKeySigForTick(List(), 960, true, OnStave(m_upper)).value(), (TickAndSpace{960, 14}));
}

TEST_F(KeySigUtilsTest, TheDisplayBoxGrowsByTheCancelledAccidentals) {
  AddKeySig(m_upper, 0, KeySigType::BFlatMajor);
  const auto three = AddKeySig(m_upper, 960, KeySigType::AMajor);
  // A major has three sharps, and at a gap of 10 the box has 35 as its third value. Cancelling the
  // two flats of B flat major adds two gaps, 35 + 20 = 55, and leaves the other three values
  // alone.
  EXPECT_EQ(KeySigUtils::GetDisplayExtents(*three, false, 10), (geom::Rect<int>{-5, -40, 35, 40}));
  // An odd gap shows how halves become whole numbers: half of 9 gives -4 in the first value.
  EXPECT_EQ(KeySigUtils::GetDisplayExtents(*three, false, 9), (geom::Rect<int>{-4, -36, 32, 36}));
  EXPECT_EQ(KeySigUtils::GetDisplayExtents(*three, true, 10), (geom::Rect<int>{-5, -40, 55, 40}));
  EXPECT_EQ(KeySigUtils::GetDisplayExtents(*three), KeySig::ExtentsForLineGap(0, 3));

  // Counting cancelled accidentals needs the song in order to find the earlier key signature. Once
  // it has gone the result is an empty box and a logged error.
  m_env.song.reset();
  test::LogCapture log;
  EXPECT_EQ(KeySigUtils::GetDisplayExtents(*three, true, 10), (geom::Rect<int>{}));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempting to lock song"));
}

// No clef is filed here, so the clef type passed in decides the offset. A tick of -1 gives the
// stave's default of 6 instead, and so does a song that has gone, then with an error in the log.
TEST_F(KeySigUtilsTest, MiddleCFollowsTheClefWhileTheSongLives) {
  EXPECT_EQ(KeySigUtils::MidCOffset(*m_upper, ClefType::Bass, 0), -6);
  EXPECT_EQ(KeySigUtils::MidCOffset(*m_upper, ClefType::Tenor, 480), -2);
  EXPECT_EQ(KeySigUtils::MidCOffset(*m_upper, ClefType::Bass, -1), 6);
  EXPECT_EQ(KeySigUtils::DefaultMidCOffset(*m_upper), 6);
  m_env.song.reset();
  test::LogCapture log;
  EXPECT_EQ(KeySigUtils::MidCOffset(*m_upper, ClefType::Bass, 0), 6);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempting to lock song"));
}

}  // namespace
}  // namespace qv::bl
