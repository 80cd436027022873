/*
 * Checks small conversions between the program's values and the codes of files and MIDI:
 * alignment, time signatures, pitches and their spelling, SysEx checksums and flag words. Most are
 * tables of input and expected result that include codes out of range, because such input must end
 * in a fixed fallback. Where a conversion has an inverse, the tests also show what is lost on the
 * way back.
 */
#include "qvcleancore/values/conversions.h"

#include <string>

#include <gtest/gtest.h>

#include "qvcleancore/objects/textobject.h"
#include "qvcleancore/values/object_flags.h"

namespace qv {
namespace {

TEST(ConversionsTest, TextAlignmentNamesAndStoredCodes) {
  EXPECT_EQ(TextAlignmentFromName("Left"), TextAlignment::Left);
  EXPECT_EQ(TextAlignmentFromName("Centred"), TextAlignment::Centred);
  EXPECT_EQ(TextAlignmentFromName("Right"), TextAlignment::Right);
  EXPECT_EQ(TextAlignmentFromName("centred"), TextAlignment::Left);
  EXPECT_EQ(TextAlignmentFromName(""), TextAlignment::Left);

  const struct {
    int value;
    // Centred is stored as 6, Right as 2, and any other value here as 0; reading sends unknown
    // codes to Left in the same way.
    int fileCode;
  } toFile[] = {{0, 0}, {1, 6}, {2, 2}, {3, 0}, {-1, 0}};
  for (const auto& c : toFile) {
    EXPECT_EQ(TextAlignmentToFileCode(TextAlignment{c.value}), c.fileCode) << c.value;
  }
  const struct {
    int fileCode;
    TextAlignment alignment;
  } fromFile[] = {{6, TextAlignment::Centred}, {2, TextAlignment::Right}, {0, TextAlignment::Left},
                  {1, TextAlignment::Left},    {24, TextAlignment::Left}};
  for (const auto& c : fromFile) {
    EXPECT_EQ(TextAlignmentFromFileCode(c.fileCode), c.alignment) << c.fileCode;
  }
}

TEST(ConversionsTest, TimeSignatureCodesOfTheOlderRecords) {
  // Codes 0 to 2 are quarters and 3 to 5 eighths, with the numerator running 4, 3, 2 in both
  // groups. Other codes give 0 over 0, which a caller has to check before dividing.
  const struct {
    int code;
    int numerator;
    int denominator;
  } cases[] = {{0, 4, 4}, {1, 3, 4}, {2, 2, 4}, {3, 4, 8}, {4, 3, 8}, {5, 2, 8},
               {6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {-1, 0, 0}, {255, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(TimeSigCodeNumerator(c.code), c.numerator);
    EXPECT_EQ(TimeSigCodeDenominator(c.code), c.denominator);
  }
}

TEST(ConversionsTest, MidiTimeSignatureBytesBothWays) {
  // The second byte is the exponent of the denominator, rounded down: 8 gives 3, 6 gives 2, and
  // both 1 and 0 give 0. Only low bytes count: 300 becomes 44, and 0x104 is cut to 4 before the
  // exponent is taken, which gives 2.
  const struct {
    int numerator;
    int denominator;
    MidiTimeSigBytes bytes;
  } cases[] = {{6, 8, {6, 3}},  {3, 4, {3, 2}},   {5, 6, {5, 2}},   {4, 1, {4, 0}},
               {4, 0, {4, 0}},  {2, 2, {2, 1}},   {300, 4, {44, 2}}, {7, 0x104, {7, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator);
    EXPECT_EQ(TimeSigToMidi(c.numerator, c.denominator), c.bytes);
  }
  // Both helpers take the two values but use one each: LowByte the first, PowerOfTwo the second.
  // Exponents outside 0 to 7 give 0.
  EXPECT_EQ(LowByte(6, 3), 6);
  EXPECT_EQ(LowByte(0x1FF, 3), 0xFF);
  EXPECT_EQ(PowerOfTwo(6, 3), 8);
  EXPECT_EQ(PowerOfTwo(6, 0), 1);
  EXPECT_EQ(PowerOfTwo(6, 7), 128);
  EXPECT_EQ(PowerOfTwo(6, 8), 0);
  EXPECT_EQ(PowerOfTwo(6, -1), 0);
}

TEST(ConversionsTest, PitchesInAKeyMatchTheirSpelling) {
  // A pitch is octave * 12 plus the semitones of the step, then the key or the accidental. Step 3
  // in octave 5 is 60 + 5 = 65; G major raises it to 66, and an explicit natural overrides the
  // key.
  EXPECT_EQ(PitchFromStep(KeySigType::CMajor, 5, 0, Accidental::None), 60);
  EXPECT_EQ(PitchFromStep(KeySigType::GMajor, 5, 3, Accidental::None), 66) << "F sharp in G major";
  EXPECT_EQ(PitchFromStep(KeySigType::GMajor, 5, 3, Accidental::Natural), 65);
  EXPECT_EQ(PitchFromStep(KeySigType::CMajor, 4, 6, Accidental::Flat), 58);
  EXPECT_EQ(StepFromPitch(KeySigType::GMajor, 66), (StepInOctave{Accidental::None, 3, 5}));
  EXPECT_EQ(StepFromPitch(KeySigType::CMajor, 60), (StepInOctave{Accidental::None, 0, 5}));

  // Goes over 15 keys and 128 pitches to show that a spelling always leads back to its pitch. The
  // ASSERT ends the test at the first mismatch instead of reporting up to 1920 of them.
  for (int key = 1; key <= 15; ++key) {
    for (int midi = 0; midi < 128; ++midi) {
      const auto spelled = StepFromPitch(KeySigType{key}, midi);
      ASSERT_EQ(PitchFromStep(KeySigType{key}, spelled.octave, spelled.step, spelled.accidental), midi)
          << "key " << key << " pitch " << midi;
    }
  }
}

// The checksum is what brings the low seven bits of the sum to 0x80. From index 4, 40 + 00 + 7F +
// 00 is 0xBF, whose low seven bits are 0x3F, and 0x80 - 0x3F = 0x41. A sum of 0 gives 0, not 0x80,
// and so does a start index that is negative or past the last byte. Runs of separators count as
// one.
TEST(ConversionsTest, SysExChecksumOfTheBytesFromTheStartIndex) {
  const struct {
    std::string text;
    int start;
    int checksum;
  } cases[] = {
      {"41 10 42 12 40 00 7F 00", 4, 0x41},
      {"41 10 42 12 40 00 7F 00", 0, 0x1C},
      {"41,10", 1, 0x70},
      {"41,10", 2, 0},
      {"41,10", -1, 0},
      {"", 0, 0},
      {" 41,  10 ", 1, 0x70},
      {"41;10:20\t30", 3, 0x50},
      {"0x10 zz 10", 0, 0x60},  // "zz" has no digits: 0
      {"-1", 0, 0x01},          // the unsigned conversion wraps: 0xFFFFFFFF
      {"123456789", 0, 0x01},   // beyond 32 bits: 0xFFFFFFFF
      {"1G", 0, 0x7F},          // stops at G
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.text << "' from " << c.start);
    EXPECT_EQ(SysExChecksum(c.text, kSysExSeparators, c.start), c.checksum);
  }
}

TEST(ConversionsTest, HeadTypesCycleFromNormalToPlus) {
  const auto& heads = AllNoteHeadTypes();
  for (std::size_t i = 0; i < heads.size(); ++i) {
    // The list follows the enum values, which start at 1, so the index is one lower.
    EXPECT_EQ(heads[i], HeadType{static_cast<int>(i) + 1});
  }
}

TEST(ObjectFlagsTest, ObjectFlagWordsCarryTheAccidentalAndTheHiddenAndLockedBits) {
  // Each accidental from 2 to 8 has a bit of its own, 0x1000 marks a hidden object and 0x2000 a
  // locked one: a hidden 6 is 0x100 + 0x1000 = 0x1100. Values 0, 1 and 9 set no accidental bit.
  const struct {
    int accidental;
    bool visible;
    bool editable;
    std::uint16_t flags;
  } cases[] = {
      {3, true, true, 0x10},    {1, false, false, 0x3000}, {2, true, true, 0x20},  {4, true, false, 0x2040},
      {5, true, true, 0x200},   {6, false, true, 0x1100},  {7, true, true, 0x800}, {8, true, true, 0x400},
      {0, true, true, 0},       {9, true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accidental);
    EXPECT_EQ(ObjectAttributesToFileFlags({Accidental{c.accidental}, c.visible, false, c.editable}), c.flags);
  }

  // When several accidental bits are set the highest wins: 0x840 reads as 7, not 4. A word without
  // any reads as 1, so a 0 that was written comes back as 1.
  const struct {
    std::uint16_t flags;
    int accidental;
    bool visible;
    bool editable;
  } back[] = {
      {0x30, 2, true, true},  // 0x20 is read after 0x10
      {0x0, 1, true, true},     {0x1000, 1, false, true}, {0x2000, 1, true, false}, {0x840, 7, true, true},
      {0x300, 5, true, true},   {0x8, 1, true, true},
  };
  for (const auto& c : back) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(ObjectAttributesFromFileFlags(c.flags), (ObjectAttributes{Accidental{c.accidental}, c.visible, true,
                                                                         c.editable}));
  }
}

TEST(ObjectFlagsTest, TrackFlagWordsCarryTheThreeFlags) {
  // The accidental has no place in the track word, so Sharp is lost and reading gives None. The
  // editable flag is 0x4, the difference between 0x9 and 0xD; bit 0x2 has no effect when read.
  EXPECT_EQ(ObjectAttributesToTrackFlags({Accidental::Sharp, true, true, false}), 0x9u);
  EXPECT_EQ(ObjectAttributesToTrackFlags({Accidental::None, true, true, true}), 0xDu);
  EXPECT_EQ(ObjectAttributesToTrackFlags({Accidental::None, false, false, false}), 0x0u);
  EXPECT_EQ(ObjectAttributesFromTrackFlags(0x9), (ObjectAttributes{Accidental::None, true, true, false}));
  EXPECT_EQ(ObjectAttributesFromTrackFlags(0x6), (ObjectAttributes{Accidental::None, false, false, true}));
}

}  // namespace
}  // namespace qv
