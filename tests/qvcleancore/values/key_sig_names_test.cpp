/*
 * Checks the fifteen key signatures, numbered 1 to 15 from seven flats to seven sharps with C
 * major at 8. Names, sharps count, tonic, stepping and the search by tonic are all tied to that
 * numbering. Numbers outside it have fixed results, but these differ from function to function.
 */
#include "qvcleancore/values/key_sig_names.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

using qv::Accidental;
using qv::KeySigType;

KeySigType Key(int value) { return KeySigType{value}; }

TEST(KeySigNamesTest, NamesAreReadExactlyInLongMajorMinorOrder) {
  // A text that matches no name falls back to 8, C major, while the word "Invalid" gives 0. The #
  // sign is read only in the long form: "FSharp Minor" is 11, but "F# Minor" is not found and ends
  // at 8.
  const std::pair<std::string, int> cases[] = {
      {"C flat Major/A flat Minor", 1}, {"C Major/A Minor", 8}, {"C# Major/A# Minor", 15},
      {"CFlat Major", 1},               {"B Major", 13},        {"FSharp Minor", 11},
      {"AFlat Minor", 1},               {"ASharp Minor", 15},   {"Invalid", 0},
      {"F# Minor", 8},                  {"c major", 8},         {"", 8},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(qv::KeySigTypeFromName(name), Key(expected)) << name;
  }
  EXPECT_EQ(qv::KeySigTypeName(Key(0)), "Invalid");
  EXPECT_EQ(qv::KeySigTypeName(Key(1)), "C flat Major/A flat Minor");
  EXPECT_EQ(qv::KeySigTypeName(Key(11)), "A Major/F# Minor");
  EXPECT_EQ(qv::KeySigTypeName(Key(15)), "C# Major/A# Minor");
  EXPECT_EQ(qv::KeySigTypeName(Key(16)), "Invalid");
}

TEST(KeySigNamesTest, SharpsCountAndItsInverse) {
  // The count is the type minus 8. An invalid type gives the largest int, because 0 and the
  // negative numbers are real counts.
  EXPECT_EQ(qv::SharpsInKeySig(Key(1)), -7);
  EXPECT_EQ(qv::SharpsInKeySig(Key(8)), 0);
  EXPECT_EQ(qv::KeySigSharpsCount(Key(15)), 7);
  EXPECT_EQ(qv::SharpsInKeySig(Key(16)), std::numeric_limits<int>::max());
  EXPECT_EQ(qv::SharpsInKeySig(Key(0)), std::numeric_limits<int>::max());

  // C major, with no sharps at all, is on the sharp side.
  EXPECT_TRUE(qv::IsSharpKeySig(Key(8)));
  EXPECT_FALSE(qv::IsSharpKeySig(Key(7)));

  EXPECT_EQ(qv::KeySigTypeFromSharps(-7), Key(1));
  EXPECT_EQ(qv::KeySigTypeFromSharps(0), Key(8));
  EXPECT_EQ(qv::KeySigTypeFromSharps(7), Key(15));
  EXPECT_EQ(qv::KeySigTypeFromSharps(8), Key(1));  // wraps round the fifteen keys
  EXPECT_EQ(qv::KeySigTypeFromSharps(std::numeric_limits<int>::max()), Key(15));
  EXPECT_EQ(qv::KeySigTypeFromSharps(std::numeric_limits<int>::min()), Key(1));
}

TEST(KeySigNamesTest, TonicsOfTheKeys) {
  // type, pitch class, letter, tonic accidental
  const int cases[][4] = {
      {1, 11, 0, -1}, {2, 6, 4, -1}, {6, 10, 6, -1}, {7, 5, 3, 0},  {8, 0, 0, 0},
      {10, 2, 1, 0},  {13, 11, 6, 0}, {14, 6, 3, 1},  {15, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    EXPECT_EQ(qv::TonicPitchClass(Key(c[0])), c[1]);
    EXPECT_EQ(qv::TonicLetter(Key(c[0])), c[2]);
    EXPECT_EQ(qv::TonicAccidental(Key(c[0])), c[3]);
  }
  EXPECT_EQ(qv::TonicAccidental(Key(0)), 1);

  EXPECT_EQ(qv::ScaleDegreeOffset(Key(10), 1), 0);
  // Letters are counted upwards from the tonic, modulo 7: in D major, letter 1, the letter C is (0
  // - 1 + 7) % 7 = 6.
  EXPECT_EQ(qv::ScaleDegreeOffset(Key(10), 0), 6);
  EXPECT_EQ(qv::ScaleDegreeOffset(Key(9), 3), 6);
}

TEST(KeySigNamesTest, KeyListsAndStepping) {
  const auto& sharpsFirst = qv::KeySigTypesSharpsFirst();
  EXPECT_EQ(sharpsFirst.front(), Key(8));
  // The eight keys from C major up to seven sharps take indices 0 to 7, then the flat keys follow
  // from one flat to seven.
  EXPECT_EQ(sharpsFirst[7], Key(15));
  EXPECT_EQ(sharpsFirst[8], Key(7));
  EXPECT_EQ(sharpsFirst.back(), Key(1));
  const auto& all = qv::AllKeySigTypes();
  EXPECT_EQ(all.front(), Key(1));
  EXPECT_EQ(all.back(), Key(15));

  EXPECT_EQ(qv::NextKeySigType(Key(1)), Key(2));
  EXPECT_EQ(qv::NextKeySigType(Key(14)), Key(15));
  EXPECT_EQ(qv::NextKeySigType(Key(15)), Key(1));
  // The invalid key steps to the first one, so stepping from any of these values lands on a real
  // key.
  EXPECT_EQ(qv::NextKeySigType(Key(0)), Key(1));
}

TEST(KeySigNamesTest, MajorKeyOnATonicIsSpelledOnTheChosenSide) {
  // Only keys on the chosen side are searched, with C major found on the flat side too. Pitch
  // class 1 is therefore D flat, key 3, on one side and C sharp, key 15, on the other, while D has
  // no flat spelling and gives 0.
  EXPECT_EQ(qv::MajorKeyForTonic(0, Accidental::Flat), Key(8));
  EXPECT_EQ(qv::MajorKeyForTonic(1, Accidental::Flat), Key(3));
  EXPECT_EQ(qv::MajorKeyForTonic(2, Accidental::Flat), Key(0));
  EXPECT_EQ(qv::MajorKeyForTonic(11, Accidental::Flat), Key(1));
  EXPECT_EQ(qv::MajorKeyForTonic(1, Accidental::Sharp), Key(15));
  EXPECT_EQ(qv::MajorKeyForTonic(6, Accidental::Sharp), Key(14));
  EXPECT_EQ(qv::MajorKeyForTonic(10, Accidental::Sharp), Key(0));
  EXPECT_EQ(qv::MajorKeyForTonic(19, Accidental::Sharp), Key(9));  // modulo 12
  EXPECT_EQ(qv::MajorKeyForTonic(7, Accidental::Natural), Key(0));
  EXPECT_EQ(qv::MajorKeyForTonic(-1, Accidental::Sharp), Key(13));  // counted down from C: B
}

}  // namespace
