/*
 * Checks the arithmetic of key signatures: turning written pitches into MIDI numbers and back,
 * moving keys by intervals, and transposing notes. Key types run from 1 to 15 by fifths with C
 * major at 8, so type minus 8 is the number of sharps, or of flats when negative. A written pitch
 * is a step, seven to the octave with middle C at 35, plus an accidental, where None leaves the
 * choice to the key. The later tests combine these parts, as a transposed note needs its old key,
 * the interval and the new key.
 */
#include "qvcleancore/objects/keydetails.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace qv {
namespace {

// Takes numbers outside 1 to 15 too, which the tests use to reach the fallback to C major.
KeySigDetails Key(int type) { return KeySigDetails(KeySigType{type}, KeySigMode::Major); }

// The step gives octave and letter, and then either the key or the written accidental shifts the
// sound. Step 38 is 5 * 7 + 3, an F at 60 + 5 = 65; G major sharpens it to 66. Steps below 0 need
// division that rounds down: -1 is the B of octave -1, so -12 + 11 = -1, whereas truncation would
// put it in octave 0.
TEST(KeySigDetailsPitch, WrittenPitchesSoundAsTheKeyOrTheirOwnAccidentalSays) {
  const struct {
    int key;
    SpelledPitch pitch;
    int midi;
  } cases[] = {
      {8, {35, Accidental::None}, 60},
      {8, {36, Accidental::None}, 62},
      {8, {37, Accidental::None}, 64},
      {8, {38, Accidental::None}, 65},
      {8, {39, Accidental::None}, 67},
      {8, {40, Accidental::None}, 69},
      {8, {41, Accidental::None}, 71},
      {1, {35, Accidental::None}, 59},
      {1, {38, Accidental::None}, 64},
      {15, {41, Accidental::None}, 72},
      {8, {0, Accidental::None}, 0},
      {1, {0, Accidental::None}, -1},
      {9, {38, Accidental::None}, 66},
      {3, {40, Accidental::None}, 68},
      {5, {35, Accidental::DoubleFlat}, 58},
      {12, {37, Accidental::DoubleSharp}, 66},
      // A type outside 1 to 15 reads C major instead of a row that is not there.
      {0, {38, Accidental::None}, 65},
      {99, {35, Accidental::None}, 60},
      // A step below 0 counts its octave downwards.
      {8, {-1, Accidental::None}, -1},
      {8, {-7, Accidental::None}, -12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Key(c.key).GetMidiPitch(c.pitch), c.midi) << "key " << c.key << " step " << c.pitch.step;
  }
  // An explicit accidental sounds the same in every key; code 0 as Natural.
  for (int type = 1; type <= 15; ++type) {
    // F is sharp in some of these keys and flat in one, yet a written natural gives 65 in each.
    // The written accidental replaces that of the key and is not added to it.
    EXPECT_EQ(Key(type).GetMidiPitch({38, Accidental::Natural}), 65) << type;
    EXPECT_EQ(Key(type).GetMidiPitch({41, Accidental::Sharp}), 72) << type;
    EXPECT_EQ(Key(type).GetMidiPitch({35, Accidental{0}}), 60) << type;
  }
}

TEST(KeySigDetailsPitch, EveryKeySpellsEveryMidiNoteSoThatItConvertsBack) {
  for (int type = 1; type <= 15; ++type) {
    // Only the round trip is fixed here, not the spelling chosen. The spelled step must also stay
    // at 0 or above, since -1 is the step of an object without a pitch.
    for (int midi = 1; midi <= 127; ++midi) {
      const SpelledPitch spelled = Key(type).GetNotePitch(midi);
      EXPECT_EQ(Key(type).GetMidiPitch(spelled), midi) << "key " << type << " midi " << midi;
      EXPECT_GE(spelled.step, 0);
    }
  }
  // Both modes share the signature.
  EXPECT_EQ(KeySigDetails(KeySigType::DMajor, KeySigMode::Minor).GetNotePitch(61), Key(10).GetNotePitch(61));
}

// A note that belongs to the key is written with None: 61 is C sharp, which D major already
// contains, while C major has to write the sharp and F major prefers D flat. A note that cancels
// the key gets a natural, as 65 does in G major. In C sharp major 60 is B sharp and so falls on
// step 34, below middle C.
TEST(KeySigDetailsPitch, TheKeyChoosesTheSpelling) {
  const struct {
    int key;
    int midi;
    SpelledPitch spelled;
  } cases[] = {
      {8, 61, {35, Accidental::Sharp}}, {7, 61, {36, Accidental::Flat}},    {10, 61, {35, Accidental::None}},
      {11, 61, {35, Accidental::None}}, {2, 59, {35, Accidental::None}},    {1, 59, {35, Accidental::None}},
      {15, 60, {34, Accidental::None}}, {9, 65, {38, Accidental::Natural}}, {3, 60, {35, Accidental::None}},
      {8, 0, {0, Accidental::None}},    {0, 61, {35, Accidental::Sharp}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Key(c.key).GetNotePitch(c.midi), c.spelled) << "key " << c.key << " midi " << c.midi;
  }
  // Re-spelled in this key: E flat moved by nothing is D sharp in C major.
  EXPECT_EQ(Key(8).TransposeNotePitch({30, Accidental::Flat}, 0), (SpelledPitch{29, Accidental::Sharp}));
  // Seven semitones up from 60 is 67, the G on step 39, which C major writes without an
  // accidental.
  EXPECT_EQ(Key(8).TransposeNotePitch({35, Accidental::None}, 7), (SpelledPitch{39, Accidental::None}));
  // ShiftSteps moves along the stave only: 35 - 3 = 32, with the flat kept and no new spelling.
  EXPECT_EQ(Key(8).ShiftSteps({35, Accidental::Flat}, -3), (SpelledPitch{32, Accidental::Flat}));
  // No overflow at the ends of the range.
  Key(8).TransposeNotePitch({std::numeric_limits<int>::max(), Accidental::DoubleSharp},
                            std::numeric_limits<int>::max());
  Key(8).GetNotePitch(std::numeric_limits<int>::min());
}

// The interval is counted in semitones from C, and the accidental picks between names for the same
// sound. Three semitones with Flat is E flat major, type 5; with Sharp it would be D sharp major,
// which has no type and gives Invalid.
TEST(KeySigDetailsTransposition, KeysMoveByIntervalsAndTheTwoKeyIntervalIsFolded) {
  EXPECT_EQ(KeySigDetails(3, Accidental::Flat, KeySigMode::Minor), KeySigDetails(KeySigType{5}, KeySigMode::Minor));
  EXPECT_EQ(KeySigDetails(3, Accidental::Sharp, KeySigMode::Major).GetType(), KeySigType::Invalid);
  EXPECT_EQ(KeySigDetails(-1, Accidental::Sharp, KeySigMode::Major).GetType(), KeySigType::BMajor);
  EXPECT_EQ(KeySigDetails(24, Accidental::Sharp, KeySigMode::Major).GetType(), KeySigType::CMajor);
  // Beyond the table the interval is read an octave at a time back into it.
  EXPECT_EQ(KeySigDetails(26, Accidental::Sharp, KeySigMode::Major).GetType(), KeySigType::DMajor);
  EXPECT_EQ(KeySigDetails(-13, Accidental::Natural, KeySigMode::Major).GetType(), KeySigType::CFlatMajor);
  // The smallest int has no positive counterpart, so the folding must not negate it. Its remainder
  // by 12 is -8, which is 4 semitones above C and therefore E major.
  EXPECT_EQ(KeySigDetails(std::numeric_limits<int>::min(), Accidental::Sharp, KeySigMode::Major).GetType(),
            KeySigType::EMajor);

  const struct {
    int from;
    int to;
    int semitones;
  } deltas[] = {{8, 14, 6}, {14, 8, -6}, {9, 15, -6}, {1, 15, 2}, {8, 8, 0}, {8, 9, -5}, {9, 8, 5}, {8, 7, 5}};
  // The result is the difference of the two tonics, brought into the range -6 to 6. C to G is 7
  // and folds to -5, while G to C sharp is 1 - 7 = -6 and stays as it is. Both 6 and -6 can occur,
  // so the sign of a tritone depends on the direction.
  for (const auto& d : deltas) {
    EXPECT_EQ(DeltaKeySig(KeySigType{d.from}, KeySigType{d.to}).semitones, d.semitones) << d.from << "->" << d.to;
  }

  // Minor keys are stored under the major key with the same signature: F minor has the four flats
  // of A flat major. Two semitones up is G minor with the two flats of B flat major. The mode of
  // the key is kept, although the interval was built with Major.
  const KeySigDetails fMinor(KeySigType::AFlatMajor, KeySigMode::Minor);
  const KeySigDetails moved = fMinor.TransposedBy(DeltaKeySig(2, KeySigMode::Major, false));
  EXPECT_EQ(moved, KeySigDetails(KeySigType::BFlatMajor, KeySigMode::Minor));
  EXPECT_EQ(fMinor.GetType(), KeySigType::AFlatMajor) << "the original stays";
  EXPECT_TRUE(KeySigDetails::IsMinorMode(KeySigMode::Minor));
  // Any mode other than Minor counts as not minor, and likewise a MIDI byte other than 1 is read
  // as major.
  EXPECT_FALSE(KeySigDetails::IsMinorMode(KeySigMode{7}));
  EXPECT_EQ(KeySigDetails::ModeFromMidiByte(1), KeySigMode::Minor);
  EXPECT_EQ(KeySigDetails::ModeFromMidiByte(0), KeySigMode::Major);
  EXPECT_EQ(KeySigDetails::ModeFromMidiByte(255), KeySigMode::Major);
}

// The table lists the accidentals by scale degree, while the function asks for a letter from 0 for
// C to 6 for B, so the loop converts one into the other.
TEST(TransposeUtils, TheKeyGivesEachDegreeItsAccidental) {
  using A = Accidental;
  const struct {
    int key;
    A degrees[7];
  } cases[] = {
      {9, {A::None, A::None, A::None, A::None, A::None, A::None, A::Sharp}},
      {3, {A::Flat, A::Flat, A::None, A::Flat, A::Flat, A::Flat, A::None}},
  };
  for (const auto& c : cases) {
    const int tonic = TransposeUtils::StepsBetween(KeySigType::CMajor, KeySigType{c.key});
    for (int degree = 0; degree < 7; ++degree) {
      // The tonic can be negative, and % keeps the sign, so 7 is added before the second
      // remainder. For G major the tonic is -3: degree 0 gives letter 4, the G, and degree 6 gives
      // letter 3, the F that carries the sharp.
      const int letter = ((tonic + degree) % 7 + 7) % 7;
      EXPECT_EQ(TransposeUtils::KeyAccidentalOfDegree(KeySigType{c.key}, letter), c.degrees[degree])
          << "key " << c.key << " degree " << degree;
    }
  }
  EXPECT_EQ(TransposeUtils::KeyAccidentalOfDegree(KeySigType::CSharpMajor, 6), Accidental::Sharp);
  EXPECT_EQ(TransposeUtils::KeyAccidentalOfDegree(KeySigType::CFlatMajor, 3), Accidental::Flat);
  // An unknown key answers with code 0, which differs from the None that a known key gives for an
  // unaltered letter.
  EXPECT_EQ(TransposeUtils::KeyAccidentalOfDegree(KeySigType::Invalid, 3), Accidental{0});
  EXPECT_EQ(TransposeUtils::KeyAccidentalOfDegree(KeySigType{16}, 3), Accidental{0});
  // The nearer direction is used: C to G is three steps down rather than four up, and C to F three
  // steps up.
  EXPECT_EQ(TransposeUtils::StepsBetween(KeySigType::CMajor, KeySigType::GMajor), -3);
  EXPECT_EQ(TransposeUtils::StepsBetween(KeySigType::CMajor, KeySigType::FMajor), 3);
  EXPECT_EQ(TransposeUtils::StepsBetween(KeySigType::BMajor, KeySigType::CMajor), 1);
}

// The step moves by the distance between the tonics, one from C to D, and the accidental changes
// by the difference between the two keys at that degree. B has no accidental in C major, but C is
// sharp in D major, so B flat is raised by one and becomes C natural. None passes through
// unchanged because the new key supplies the accidental.
TEST(TransposeUtils, ANoteMovedFromCToDKeepsItsDegree) {
  const struct {
    SpelledPitch from;
    SpelledPitch to;
  } cases[] = {
      {{38, Accidental::Sharp}, {39, Accidental::Sharp}},   // F sharp to G sharp
      {{41, Accidental::Flat}, {42, Accidental::Natural}},  // B flat to C natural (C is sharp in D)
      {{37, Accidental::None}, {38, Accidental::None}},     // the key decides
      {{38, Accidental::Natural}, {39, Accidental::Natural}},
      {{41, Accidental::DoubleSharp}, {42, Accidental{0}}},  // nothing above a double sharp
      {{35, Accidental{0}}, {36, Accidental{0}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TransposeUtils::TransposeDiatonic(KeySigType::CMajor, KeySigType::DMajor, c.from), c.to)
        << c.from.step << "/" << static_cast<int>(c.from.accidental);
  }
  // To the same key nothing changes; with None the accidental never does.
  for (int type = 1; type <= 15; ++type) {
    const SpelledPitch pitch{40, Accidental::Flat};
    EXPECT_EQ(TransposeUtils::TransposeDiatonic(KeySigType{type}, KeySigType{type}, pitch), pitch);
    EXPECT_EQ(
        TransposeUtils::TransposeDiatonic(KeySigType{type}, KeySigType::EMajor, {40, Accidental::None}).accidental,
        Accidental::None);
  }
}

TEST(TransposeUtils, EachObjectFollowsTheRuleOfItsTransposition) {
  int asked = 0;
  // Stands for the song's key signatures, C major before tick 960 and F major from there on, and
  // counts how often it is asked.
  const TransposeUtils::KeyAt keyAt = [&asked](Tick tick) {
    ++asked;
    return tick < 960 ? KeySigDetails() : KeySigDetails(KeySigType::FMajor, KeySigMode::Major);
  };
  // The arguments are the interval, whether sharps are preferred, whether the key moves too, the
  // kind of transposition, and the note with its tick.
  const auto move = [&keyAt](int semitones, bool sharps, bool keys, TransposeType type, Tick tick, SpelledPitch p) {
    return TransposeUtils::TransposeNotePitch(DeltaKeySig(semitones, KeySigMode::Major, sharps), keys, type, tick,
                                              p.step, p.accidental, keyAt);
  };
  const SpelledPitch middleC{35, Accidental::None};
  const SpelledPitch fSharp{38, Accidental::Sharp};
  // The key moves with the notes: each keeps its degree, in the octave the
  // interval reaches.
  EXPECT_EQ(move(2, true, true, TransposeType::Chromatic, 0, fSharp), (SpelledPitch{39, Accidental::Sharp}));
  EXPECT_EQ(move(7, true, true, TransposeType::Chromatic, 0, middleC), (SpelledPitch{39, Accidental::None}));
  EXPECT_EQ(move(-5, true, true, TransposeType::Chromatic, 0, middleC), (SpelledPitch{32, Accidental::None}));
  // Fourteen semitones are an octave and a whole tone, so the step rises by 7 + 1, from 35 to 43.
  EXPECT_EQ(move(14, true, true, TransposeType::Chromatic, 0, middleC), (SpelledPitch{43, Accidental::None}));
  EXPECT_EQ(move(-12, true, true, TransposeType::Chromatic, 0, middleC), (SpelledPitch{28, Accidental::None}));
  // The same six semitones lead to G flat major or F sharp major. Without the preference for
  // sharps C lands on G, step 39, and with it on F, step 38. Neither needs a written accidental,
  // since the new key supplies it.
  EXPECT_EQ(move(6, false, true, TransposeType::Chromatic, 0, middleC), (SpelledPitch{39, Accidental::None}));
  EXPECT_EQ(move(6, true, true, TransposeType::Chromatic, 0, middleC), (SpelledPitch{38, Accidental::None}));
  EXPECT_EQ(move(-1, true, true, TransposeType::Chromatic, 960, middleC), (SpelledPitch{34, Accidental::None}))
      << "F major down a semitone is E major: C becomes B";
  // The key stays: the note moves by the semitones and is spelled in the key
  // in force at its tick.
  EXPECT_EQ(move(1, true, false, TransposeType::Chromatic, 0, middleC), (SpelledPitch{35, Accidental::Sharp}));
  EXPECT_EQ(move(1, true, false, TransposeType::Chromatic, 960, middleC), (SpelledPitch{36, Accidental::Flat}));
  // Scalar: steps along the stave, the accidental kept.
  EXPECT_EQ(move(2, true, true, TransposeType::Scalar, 0, fSharp), (SpelledPitch{40, Accidental::Sharp}));

  // Objects without a sounding pitch are left alone and ask for no key.
  asked = 0;
  // Step -1 marks an object without a pitch. It must come back unchanged, because moving it would
  // turn it into a real step.
  EXPECT_EQ(move(5, true, true, TransposeType::Chromatic, 0, {-1, Accidental::None}),
            (SpelledPitch{-1, Accidental::None}));
  EXPECT_EQ(move(5, true, false, TransposeType::Chromatic, 0, {-1, Accidental::Sharp}),
            (SpelledPitch{-1, Accidental::Sharp}));
  EXPECT_EQ(move(5, true, true, TransposeType{7}, 0, middleC), middleC);
  // The calls with step -1 and the one with the unknown type 7 return before the key is looked up.
  EXPECT_EQ(asked, 0);
  // A key the table does not know is moved nowhere and read as C major.
  const TransposeUtils::KeyAt odd = [](Tick) { return KeySigDetails(KeySigType{40}, KeySigMode::Major); };
  EXPECT_EQ(TransposeUtils::TransposeNotePitch(DeltaKeySig(2, KeySigMode::Major, true), false, TransposeType::Chromatic,
                                               0, 35, Accidental::None, odd),
            (SpelledPitch{36, Accidental::None}));
}

// The step decides first, so step -1 with a double sharp still comes before step 0, whatever the
// accidentals are. Equal values are not less than each other, which ordered containers rely on.
TEST(SpelledPitch, OrdersByStepThenByAccidentalCode) {
  const SpelledPitch cSharp{35, Accidental::Sharp};
  EXPECT_TRUE((SpelledPitch{35, Accidental::Flat}) < cSharp);
  EXPECT_TRUE(cSharp < (SpelledPitch{36, Accidental::None}));
  EXPECT_FALSE(cSharp < cSharp);
  EXPECT_TRUE((SpelledPitch{-1, Accidental::DoubleSharp}) < (SpelledPitch{0, Accidental{0}}));
  // The second C sharp is recognised as a duplicate through the ordering alone, so three of the
  // four entries remain, with the lowest step in front.
  const std::set<SpelledPitch> distinct = {cSharp, {35, Accidental::Flat}, cSharp, {34, Accidental::None}};
  ASSERT_EQ(distinct.size(), 3u);
  EXPECT_EQ(distinct.begin()->step, 34);
}

}  // namespace
}  // namespace qv
