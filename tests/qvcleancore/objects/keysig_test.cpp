/*
 * Pins down how key signatures are transposed, laid out on the stave, merged and undone. The first
 * tests call KeySigDetails and the static KeySig functions with plain values and need no song. The
 * KeySigTest fixture supplies a song, a notifier, an undo manager and a stave, and its Add helper
 * files a key signature in that song. Tests that count undo records keep one order: open an
 * operation, read the count, clear the recorder, change the object, then compare records and
 * published changes.
 */
#include "qvcleancore/objects/keysig.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using Steps = std::vector<int>;

// Rows run from -12 to 24 semitones, which makes 37 entries. After the semitones come a step count
// and a key for the sharp side, then the same pair for the flat side. At -1 the sides differ: the
// sharp one moves a step down to type 13, while the flat one stays on the same step with type 1.
TEST(KeySigDetails, TheTranspositionTableRepeatsItsOctaveSevenStepsFurtherOn) {
  const auto& table = KeySigDetails::GetTranspositionTable();
  ASSERT_EQ(table.size(), 37u);
  EXPECT_EQ(KeySigDetails::GetTranspositionRow(12), (TranspositionRow{12, 7, KeySigType{8}, 7, KeySigType{8}}));
  EXPECT_EQ(KeySigDetails::GetTranspositionRow(-1), (TranspositionRow{-1, -1, KeySigType{13}, 0, KeySigType{1}}));
  EXPECT_EQ(KeySigDetails::GetTranspositionRow(-12), (TranspositionRow{-12, -7, KeySigType{8}, -7, KeySigType{8}}));
  EXPECT_EQ(KeySigDetails::GetTranspositionRow(24), (TranspositionRow{24, 14, KeySigType{8}, 14, KeySigType{8}}));
  // The lookup throws past its last row instead of wrapping, yet Transpose takes 36 and more, so
  // larger intervals have to be reduced before a row is read.
  EXPECT_THROW(KeySigDetails::GetTranspositionRow(25), std::out_of_range);
}

TEST(KeySigDetails, TransposingKeepsTheSideAndFallsBackToTheOther) {
  // A key keeps to its own side where that side has a key for the result: F major up 1 gives G
  // flat, not F sharp. C major counts as sharp, so down 1 gives B, but up 3 has no sharp key and
  // falls back to E flat. The largest int leaves 7 when divided by 12, which takes G to D. Types
  // outside the fifteen come back unchanged.
  const struct {
    KeySigType from;
    int semitones;
    KeySigType to;
  } cases[] = {
      {KeySigType::CMajor, 2, KeySigType::DMajor},
      {KeySigType::CMajor, 3, KeySigType::EFlatMajor},
      {KeySigType::FMajor, 1, KeySigType::GFlatMajor},
      {KeySigType::CMajor, 12, KeySigType::CMajor},
      {KeySigType::CMajor, -12, KeySigType::CMajor},
      {KeySigType::AMajor, 36, KeySigType::AMajor},
      {KeySigType::DMajor, -2, KeySigType::CMajor},
      {KeySigType::CMajor, -1, KeySigType::BMajor},
      {KeySigType::Invalid, 2, KeySigType::Invalid},
      {KeySigType{16}, 5, KeySigType{16}},
      {KeySigType::GMajor, std::numeric_limits<int>::max(), KeySigType::DMajor},
  };
  for (const auto& c : cases) {
    // The minor mode rides along in each case to show that transposing alters the type and leaves
    // the mode alone.
    KeySigDetails key(c.from, KeySigMode::Minor);
    key.Transpose(c.semitones);
    EXPECT_EQ(key, KeySigDetails(c.to, KeySigMode::Minor)) << static_cast<int>(c.from) << " by " << c.semitones;
  }
}

// Here the last argument of the interval picks the side, not the key being transposed. From C, 6
// semitones give F sharp when it is true and G flat when it is false.
TEST(KeySigDetails, TransposingByAnIntervalTakesTheAskedSide) {
  EXPECT_EQ(KeySigDetails().TransposeBy(DeltaKeySig(6, KeySigMode::Major, true)).GetType(), KeySigType::FSharpMajor);
  EXPECT_EQ(KeySigDetails().TransposeBy(DeltaKeySig(6, KeySigMode::Major, false)).GetType(), KeySigType::GFlatMajor);
  EXPECT_EQ(KeySigDetails().TransposeBy(DeltaKeySig(1, KeySigMode::Major, true)).GetType(), KeySigType::CSharpMajor);
  EXPECT_EQ(KeySigDetails().TransposeBy(DeltaKeySig(1, KeySigMode::Major, false)).GetType(), KeySigType::DFlatMajor);
  // The flat side has no key a tone up: the sharp side's is taken.
  EXPECT_EQ(KeySigDetails().TransposeBy(DeltaKeySig(2, KeySigMode::Minor, false)),
            KeySigDetails(KeySigType::DMajor, KeySigMode::Major));
}

TEST(KeySig, AccidentalsAreLaidOutForTheClef) {
  // Steps count from the middle line, with negative values above it, so the first treble sharp, F
  // on the top line, is -4. Most rows are the treble row shifted: bass flats are two steps lower,
  // {0, -3, 1} becoming {2, -1, 3}. Tenor sharps have a pattern of their own, starting low at 2.
  // Naturals follow the order of the flats, and the unlisted clef 9 is laid out like treble. Zero
  // and negative counts give an empty row.
  const struct {
    Accidental accidental;
    int count;
    ClefType clef;
    Steps steps;
  } cases[] = {
      {Accidental::Sharp, 2, ClefType::Treble, {-4, -1}},
      {Accidental::Flat, 3, ClefType::Bass, {2, -1, 3}},
      {Accidental::Sharp, 7, ClefType::Tenor, {2, -2, 1, -3, 0, -4, -1}},
      {Accidental::Sharp, 3, ClefType::Alto, {-3, 0, -4}},
      {Accidental::Flat, 2, ClefType::Treble8vb, {0, -3}},
      {Accidental::Sharp, 2, ClefType::Bass8va, {-2, 1}},
      {Accidental::Sharp, 3, ClefType::Drum, {0, 3, -1}},
      {Accidental::Flat, 3, ClefType{9}, {0, -3, 1}},
      {Accidental::Natural, 2, ClefType::Tenor, {-1, -4}},
      {Accidental::Sharp, 0, ClefType::Treble, {}},
      {Accidental::Sharp, -3, ClefType::Treble, {}},
      // Beyond seven the row simply ends: a count never reads past it.
      {Accidental::Flat, std::numeric_limits<int>::max(), ClefType::Alto, {1, -2, 2, -1, 3, 0, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeySig::GetAccidentalSteps(c.accidental, c.count, c.clef), c.steps)
        << static_cast<int>(c.accidental) << " x" << c.count << " clef " << static_cast<int>(c.clef);
  }
}

// The new signature comes first in the arguments and the old one second. With the same accidental,
// the steps already present are skipped: 4 sharps after 2 leave the third and fourth. A different
// accidental shares nothing with the old one, so all three flats are returned. Going from 4 sharps
// down to 2 adds none.
TEST(KeySig, AChangeOfSignatureAddsOnlyTheNewAccidentals) {
  EXPECT_EQ(KeySig::GetNewAccidentalSteps(Accidental::Sharp, 4, Accidental::Sharp, 2, ClefType::Treble),
            (Steps{-5, -2}));
  EXPECT_EQ(KeySig::GetNewAccidentalSteps(Accidental::Flat, 3, Accidental::Sharp, 2, ClefType::Treble),
            (Steps{0, -3, 1}));
  EXPECT_EQ(KeySig::GetNewAccidentalSteps(Accidental::Sharp, 2, Accidental::Sharp, 4, ClefType::Treble), Steps{});
  // Nine is cut to the seven that exist before the old six are skipped, which leaves just the
  // seventh sharp at step 0.
  EXPECT_EQ(KeySig::GetNewAccidentalSteps(Accidental::Sharp, 9, Accidental::Sharp, 6, ClefType::Treble), Steps{0});
}

class KeySigTest : public ::testing::Test {
 protected:
  KeySigTest() { m_stave = m_env.AddStave("Upper"); }

  // Goes through the song's AddToList, so a second call with the same tick on this stave would
  // merge into the first object. Tests that want separate signatures must use different ticks.
  std::shared_ptr<KeySig> Add(Tick tick, KeySigType type, KeySigMode mode = KeySigMode::Major) {
    auto keySig = std::make_shared<KeySig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, m_stave, tick,
                                           KeySigDetails(type, mode), 0);
    m_env.song->AddToList(keySig);
    return keySig;
  }

  // Matches by object address, so changes published for other objects, even equal ones, are not
  // counted.
  std::size_t ChangesOf(const IPersistable* object) const {
    std::size_t changes = 0;
    for (const auto& action : m_recorder.Actions()) {
      changes += action.type == ActionType::Change && action.object == object ? 1 : 0;
    }
    return changes;
  }

  test::TestSongEnvironment m_env;
  // Must stay declared after m_env, because it is initialised from that member's notifier and
  // members are built in declaration order.
  test::RecordingSubscriber m_recorder{m_env.notifier};
  std::shared_ptr<Stave> m_stave;
};

TEST_F(KeySigTest, CMajorHasNoAccidentalsAndCountsAsSharpSide) {
  const auto keySig = Add(0, KeySigType::CMajor);
  EXPECT_EQ(keySig->GetAccidentalCount(), 0);
  EXPECT_EQ(keySig->GetAccidentalType(), Accidental::Sharp);
  // The box starts half a line gap left of the origin and reaches four gaps up and down. Its width
  // is one gap more than the accidental count: with gap 9 and 3 accidentals, 9 / 2 rounds to 4,
  // and -4 + 9 * 4 gives the right edge 32.
  EXPECT_EQ(KeySig::ExtentsForLineGap(10, keySig->GetAccidentalCount()), (geom::Rect<int>{-5, -40, 5, 40}));
  EXPECT_EQ(KeySig::ExtentsForLineGap(9, 3), (geom::Rect<int>{-4, -36, 32, 36}));
  EXPECT_EQ(Add(10, KeySigType::AFlatMajor)->GetAccidentalType(), Accidental::Flat);
  EXPECT_EQ(Add(20, KeySigType::AFlatMajor)->GetAccidentalCount(), 4);
}

TEST_F(KeySigTest, AKeyTypeOutsideTheFifteenIsKeptButDrawsAtMostSevenAccidentals) {
  const auto keySig = Add(0, KeySigType{20}, KeySigMode{5});
  const PropertyMap properties = keySig->GetProperties();
  EXPECT_EQ(properties.at("keySigType"), "Invalid");
  EXPECT_EQ(properties.at("keySigMode"), "");
  // An unknown type reports the largest int as its count, so code that loops or measures must use
  // the drawn count, which is capped at seven.
  EXPECT_EQ(keySig->GetAccidentalCount(), std::numeric_limits<int>::max());
  EXPECT_EQ(keySig->GetAccidentalType(), Accidental::Sharp);
  EXPECT_EQ(keySig->GetDrawnAccidentalCount(), 7);
  EXPECT_EQ(keySig->GetExtents(), KeySig::ExtentsForLineGap(0, 7));
  keySig->Transpose(3);
  EXPECT_EQ(keySig->GetKeySigDetails().GetType(), KeySigType{20});
}

// A repeated key must leave no trace, neither undo record nor published change. Changing only the
// mode counts as a real change and yields one of each.
TEST_F(KeySigTest, TheModeAloneIsAChangeAndTheSameKeyIsNone) {
  const auto keySig = Add(0, KeySigType::FMajor);
  EXPECT_EQ(keySig->GetProperties().at("keySigType"), "F Major/D Minor");
  EXPECT_EQ(keySig->GetProperties().at("keySigMode"), "Major");
  m_env.song->StartNewOperation("Key", 1);
  IUndo& undo = *m_env.undoManager.GetUndo();
  const auto records = undo.GetUndoCount();
  m_recorder.Clear();
  keySig->SetKeySigDetails(KeySigDetails(KeySigType::FMajor, KeySigMode::Major));
  EXPECT_EQ(undo.GetUndoCount(), records);
  EXPECT_EQ(ChangesOf(keySig.get()), 0u);
  keySig->SetKeySigDetails(KeySigDetails(KeySigType::FMajor, KeySigMode::Minor));
  EXPECT_EQ(undo.GetUndoCount(), records + 1);
  EXPECT_EQ(ChangesOf(keySig.get()), 1u);
  EXPECT_EQ(keySig->GetProperties().at("keySigMode"), "Minor");
}

TEST_F(KeySigTest, TransposingBySemitonesPublishesEvenWhenTheKeyComesBack) {
  const auto keySig = Add(0, KeySigType::CMajor);
  m_env.song->StartNewOperation("Transpose", 1);
  IUndo& undo = *m_env.undoManager.GetUndo();
  const auto records = undo.GetUndoCount();
  m_recorder.Clear();
  keySig->Transpose(0);
  EXPECT_EQ(ChangesOf(keySig.get()), 0u) << "0 semitones does nothing";
  // An octave leads back to C major, so no undo record is needed, but the change is still
  // published. Only an interval of 0 returns without publishing.
  keySig->Transpose(12);
  EXPECT_EQ(undo.GetUndoCount(), records);
  EXPECT_EQ(ChangesOf(keySig.get()), 1u);
  keySig->Transpose(3);
  EXPECT_EQ(keySig->GetKeySigDetails().GetType(), KeySigType::EFlatMajor);
  EXPECT_EQ(undo.GetUndoCount(), records + 1);
  m_env.song->Undo();
  EXPECT_EQ(keySig->GetKeySigDetails().GetType(), KeySigType::CMajor);
}

// Unlike the semitone overload, this one adds no undo record even when the key changes, so a
// caller that wants undo must save the state first. With false as the second argument the key
// stays as it is and nothing is published.
TEST_F(KeySigTest, TransposingByAnIntervalTakesNoCopyOfItsOwn) {
  const auto keySig = Add(0, KeySigType::CMajor);
  m_env.song->StartNewOperation("Transpose", 1);
  IUndo& undo = *m_env.undoManager.GetUndo();
  const auto records = undo.GetUndoCount();
  m_recorder.Clear();
  keySig->Transpose(DeltaKeySig(7, KeySigMode::Major, true), false);
  EXPECT_EQ(keySig->GetKeySigDetails().GetType(), KeySigType::CMajor);
  EXPECT_EQ(ChangesOf(keySig.get()), 0u);
  keySig->Transpose(DeltaKeySig(7, KeySigMode::Major, true), true);
  EXPECT_EQ(keySig->GetKeySigDetails().GetType(), KeySigType::GMajor);
  EXPECT_EQ(undo.GetUndoCount(), records);
  EXPECT_EQ(ChangesOf(keySig.get()), 1u);
}

TEST_F(KeySigTest, ThePitchStaysUnsetAndTheOffsetIsTheConstructors) {
  auto keySig = std::make_shared<KeySig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, m_stave, 480,
                                         KeySigDetails(), -12);
  m_env.song->AddToList(keySig);
  keySig->SetPitch(35);
  keySig->SetPitchAndAccidental(40, Accidental::Sharp);
  EXPECT_EQ(keySig->GetPitch(), -1);
  EXPECT_EQ(keySig->GetPlayTickOffset(), -12);
  // The play tick is the tick plus the offset: 480 - 12 = 468.
  EXPECT_EQ(keySig->GetPlayTick(), 468);
}

// The object already in the list survives a merge, so pointers to it stay valid. It takes over the
// incoming key and mode, while the incoming object is given the old id.
TEST_F(KeySigTest, AKeySignatureAddedAgainAtItsTickAndStaveMergesIntoTheOldOne) {
  const auto old = Add(960, KeySigType::DMajor);
  const std::uint64_t oldId = old->GetId();
  m_env.song->StartNewOperation("Merge", 1);
  auto incoming = std::make_shared<KeySig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, m_stave, 960,
                                           KeySigDetails(KeySigType::BFlatMajor, KeySigMode::Minor), 0);
  m_env.song->AddToList(incoming, 2);

  ASSERT_EQ(m_env.song->GetKeySigList().size(), 1u);
  EXPECT_EQ(m_env.song->GetKeySigList().begin()->second, old);
  EXPECT_EQ(old->GetId(), oldId);
  EXPECT_EQ(incoming->GetId(), oldId);
  EXPECT_EQ(old->GetKeySigDetails(), KeySigDetails(KeySigType::BFlatMajor, KeySigMode::Minor));

  // The song's plain add merges key signatures too; one on another stave is
  // a key signature of its own.
  m_env.song->AddToList(std::make_shared<KeySig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, m_stave, 960,
                                                 KeySigDetails(KeySigType::EMajor, KeySigMode::Major), 0));
  EXPECT_EQ(m_env.song->GetKeySigList().size(), 1u);
  EXPECT_EQ(old->GetKeySigDetails().GetType(), KeySigType::EMajor);
  m_env.song->AddToList(std::make_shared<KeySig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager,
                                                 m_env.AddStave("Lower"), 960, KeySigDetails(), 0),
                        2);
  EXPECT_EQ(m_env.song->GetKeySigList().size(), 2u);

  // Both merges on the upper stave happened in one operation, so a single undo skips B flat and E
  // and goes straight back to D major.
  m_env.song->Undo();
  EXPECT_EQ(old->GetKeySigDetails(), KeySigDetails(KeySigType::DMajor, KeySigMode::Major));
  EXPECT_EQ(old->GetId(), oldId);
}

TEST_F(KeySigTest, UndoingAMovePutsTheKeySignatureBackInItsPlace) {
  const auto keySig = Add(960, KeySigType::AMajor);
  const auto lower = m_env.AddStave("Lower");
  m_env.song->StartNewOperation("Move", 1);
  keySig->SetTick(1920);
  keySig->SetStave(lower);
  keySig->SetPlayTickOffset(5);
  keySig->SetKeySigDetails(KeySigDetails(KeySigType::EMajor, KeySigMode::Major));

  m_env.song->Undo();
  EXPECT_EQ(keySig->GetTick(), 960);
  EXPECT_EQ(keySig->GetStave(), m_stave);
  EXPECT_EQ(keySig->GetPlayTickOffset(), 0);
  EXPECT_EQ(keySig->GetKeySigDetails().GetType(), KeySigType::AMajor);
  const ObjectList& list = m_env.song->GetKeySigList();
  ASSERT_EQ(list.size(), 1u);
  // The list is keyed by hashValue, which depends on the tick. Restoring the tick without filing
  // the object again would leave it under a stale key, where lookups miss it.
  EXPECT_EQ(list.begin()->first, keySig->hashValue()) << "filed again under its old tick";
}

}  // namespace
}  // namespace qv
