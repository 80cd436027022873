/*
 * Answers questions about names, accidental counts, tonics and order for the fifteen key values.
 * Much of it rests on the signed count from SharpsInKeySig, which the tonic lookups shift by 7 and
 * reduce to a table index. An invalid key raises no error: it carries a huge positive count
 * through the same arithmetic. All data is constant, so calls may come in any order.
 */
#include "qvcleancore/values/key_sig_names.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace qv {
namespace {

struct KeyNames {
  std::string_view longName;
  std::string_view majorName;
  std::string_view minorName;
};

// Index 0 is KeySigType 1.
constexpr std::array<KeyNames, 15> kKeyNames = {{
    {"C flat Major/A flat Minor", "CFlat Major", "AFlat Minor"},
    {"G flat Major/E flat Minor", "GFlat Major", "EFlat Minor"},
    {"D flat Major/B flat Minor", "DFlat Major", "BFlat Minor"},
    {"A flat Major/F Minor", "AFlat Major", "F Minor"},
    {"E flat Major/C Minor", "EFlat Major", "C Minor"},
    {"B flat Major/G Minor", "BFlat Major", "G Minor"},
    {"F Major/D Minor", "F Major", "D Minor"},
    {"C Major/A Minor", "C Major", "A Minor"},
    {"G Major/E Minor", "G Major", "E Minor"},
    {"D Major/B Minor", "D Major", "B Minor"},
    {"A Major/F# Minor", "A Major", "FSharp Minor"},
    {"E Major/C# Minor", "E Major", "CSharp Minor"},
    {"B Major/G# Minor", "B Major", "GSharp Minor"},
    {"F# Major/D# Minor", "FSharp Major", "DSharp Minor"},
    {"C# Major/A# Minor", "CSharp Major", "ASharp Minor"},
}};

// Being positive, this marker makes IsSharpKeySig true for an invalid key.
constexpr int kNoSharpsCount = std::numeric_limits<int>::max();

// Indexed by (sharps count + 7) modulo 12 and modulo 7: the enharmonic keys
// at either end of the circle of fifths share their entries.
constexpr std::array<int, 12> kTonicPitchClass = {11, 6, 1, 8, 3, 10, 5, 0, 7, 2, 9, 4};
// Each further sharp moves the tonic up a fifth, which is four letters on modulo 7: C 0, G 4, D 1,
// A 5 and so on.
constexpr std::array<int, 7> kTonicLetter = {0, 4, 1, 5, 2, 6, 3};

constexpr std::array<KeySigType, 15> kSharpsFirst = {
    KeySigType{8}, KeySigType{9}, KeySigType{10}, KeySigType{11}, KeySigType{12},
    KeySigType{13}, KeySigType{14}, KeySigType{15}, KeySigType{7}, KeySigType{6},
    KeySigType{5}, KeySigType{4}, KeySigType{3}, KeySigType{2}, KeySigType{1},
};

constexpr std::array<KeySigType, 15> kAll = {
    KeySigType{1},  KeySigType{2},  KeySigType{3},  KeySigType{4},  KeySigType{5},
    KeySigType{6},  KeySigType{7},  KeySigType{8},  KeySigType{9},  KeySigType{10},
    KeySigType{11}, KeySigType{12}, KeySigType{13}, KeySigType{14}, KeySigType{15},
};

// Both tables are indexed by pitch class and hold key values, with 0 where that side has no key.
// Pitch class 6 is G flat (2) here and F sharp (14) in the sharp table; C major (8) stands in
// both.
constexpr std::array<int, 12> kFlatSideMajor = {8, 3, 0, 5, 0, 7, 2, 0, 4, 0, 6, 1};
constexpr std::array<int, 12> kSharpSideMajor = {8, 15, 10, 0, 12, 0, 14, 9, 0, 11, 0, 13};

bool IsValid(KeySigType type) {
  const auto value = static_cast<std::int32_t>(type);
  return value >= 1 && value <= 15;
}

// Call only after IsValid: a value of 0 would wrap to a huge index.
std::size_t RowOf(KeySigType type) { return static_cast<std::size_t>(static_cast<std::int32_t>(type) - 1); }

// The count is 2147483647 for an invalid key; widened so that + 7 cannot overflow.
std::int64_t CountPlusSeven(KeySigType type) { return std::int64_t{SharpsInKeySig(type)} + 7; }

}  // namespace

std::string KeySigTypeName(KeySigType type) {
  return IsValid(type) ? std::string(kKeyNames[RowOf(type)].longName) : std::string("Invalid");
}

KeySigType KeySigTypeFromName(const std::string& name) {
  // The outer loop picks the column through a member pointer, so one kind of name is tried for all
  // fifteen keys before the next kind.
  for (auto field : {&KeyNames::longName, &KeyNames::majorName, &KeyNames::minorName}) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
      if (kKeyNames[i].*field == name) {
        return KeySigType{static_cast<std::int32_t>(i + 1)};
      }
    }
  }
  // Lets the text that KeySigTypeName gives for an invalid key read back as Invalid instead of
  // falling to C major.
  if (name == "Invalid") {
    return KeySigType::Invalid;
  }
  return KeySigType::CMajor;
}

int SharpsInKeySig(KeySigType type) {
  return IsValid(type) ? static_cast<std::int32_t>(type) - 8 : kNoSharpsCount;
}

int KeySigSharpsCount(KeySigType type) { return SharpsInKeySig(type); }

bool IsSharpKeySig(KeySigType type) { return SharpsInKeySig(type) >= 0; }

KeySigType KeySigTypeFromSharps(int count) {
  // Widening before the addition prevents overflow near the int limit. A count of 2 gives index 9
  // and so D major; 8 gives 15 % 15 = 0, C flat major.
  const auto index = static_cast<std::uint64_t>(std::int64_t{count} + 7) % kAll.size();
  return kAll[index];
}

int TonicPitchClass(KeySigType type) {
  // An invalid key still lands inside the table: (2147483647 + 7) % 12 is 2, giving pitch class 1.
  return kTonicPitchClass[static_cast<std::size_t>(CountPlusSeven(type) % 12)];
}

int TonicLetter(KeySigType type) { return kTonicLetter[static_cast<std::size_t>(CountPlusSeven(type) % 7)]; }

int ScaleDegreeOffset(KeySigType type, int letter) {
  // For D major the tonic letter is 1, so letter C gives (0 - 1 + 7) % 7 = 6, the seventh degree.
  // Letters below -6 can leave a negative remainder, which the next line lifts into 0 to 6.
  const std::int64_t offset = (std::int64_t{letter} - TonicLetter(type) + 7) % 7;
  return static_cast<int>(offset < 0 ? offset + 7 : offset);
}

int TonicAccidental(KeySigType type) {
  const auto value = static_cast<std::int32_t>(type);
  if (value >= 1 && value <= 6) {
    return -1;
  }
  // F major (7) belongs here although it has a flat in its signature, because its tonic carries no
  // accidental.
  if (value >= 7 && value <= 13) {
    return 0;
  }
  return 1;
}

const std::array<KeySigType, 15>& KeySigTypesSharpsFirst() { return kSharpsFirst; }

const std::array<KeySigType, 15>& AllKeySigTypes() { return kAll; }

KeySigType NextKeySigType(KeySigType type) {
  const auto value = static_cast<std::int32_t>(type);
  // Key 15 goes back to 1, so repeated calls cycle through the valid keys and never give Invalid.
  return value >= 1 && value <= 14 ? KeySigType{value + 1} : KeySigType{1};
}

KeySigType MajorKeyForTonic(int pitchClass, Accidental side) {
  // A negative pitch class would index before the table: count it down from C.
  const int remainder = pitchClass % 12;
  // Pitch class -1 becomes 11, which is C flat (1) on the flat side and B (13) on the sharp side.
  const auto index = static_cast<std::size_t>(remainder < 0 ? remainder + 12 : remainder);
  if (side == Accidental::Flat) {
    return KeySigType{kFlatSideMajor[index]};
  }
  if (side == Accidental::Sharp) {
    return KeySigType{kSharpSideMajor[index]};
  }
  return KeySigType::Invalid;
}

}  // namespace qv
