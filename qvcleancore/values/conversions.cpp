/*
 * Converts between names, stored codes, MIDI bytes and spelled pitches, mostly by table lookup or
 * bit arithmetic, and works out the system-exclusive checksum. The functions share only constant
 * tables, so no call depends on an earlier one. A stored code outside its table or switch falls to
 * a default value rather than raising an error. The checksum takes the longest path: the text is
 * split into views, each token is read as a 32-bit hexadecimal number, and the low bytes are
 * summed.
 */
#include "qvcleancore/values/conversions.h"

#include <cstddef>
#include <vector>

#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/textobject.h"

namespace qv {
namespace {

constexpr std::array<int, 8> kTimeSigCodeNumerators = {4, 3, 2, 4, 3, 2, 0, 0};
constexpr std::array<int, 8> kTimeSigCodeDenominators = {4, 4, 4, 8, 8, 8, 0, 0};

constexpr std::array<HeadType, 11> kHeadTypes = {
    HeadType::Normal, HeadType::Drum,   HeadType::Diamond,      HeadType::Triangle,
    HeadType::Slash,  HeadType::Cross,  HeadType::CircleX,      HeadType::Square,
    HeadType::TriangleDown, HeadType::Moon, HeadType::Plus};

// Codes 6 and 7 lie inside the tables and read a stored 0, so a caller cannot tell them from a
// code outside the range.
int TableEntry(const std::array<int, 8>& table, int code) {
  if (code < 0 || static_cast<std::size_t>(code) >= table.size()) {
    return 0;
  }
  return table[static_cast<std::size_t>(code)];
}

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The unsigned 32-bit base-16 conversion of the C library, done here so that
// the result does not depend on the width of unsigned long.
std::uint32_t ReadHex32(std::string_view token) {
  std::size_t pos = 0;
  while (pos < token.size() && IsCSpace(token[pos])) {
    ++pos;
  }
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
    negative = token[pos] == '-';
    ++pos;
  }
  // "0x" counts as a prefix only when a digit follows; "0xg" reads as 0.
  if (pos + 2 < token.size() && token[pos] == '0' && (token[pos + 1] == 'x' || token[pos + 1] == 'X') &&
      HexDigitValue(token[pos + 2]) >= 0) {
    pos += 2;
  }
  std::uint64_t value = 0;
  bool overflow = false;
  for (; pos < token.size(); ++pos) {
    const int digit = HexDigitValue(token[pos]);
    if (digit < 0) {
      break;
    }
    value = value * 16 + static_cast<std::uint64_t>(digit);
    // Holding the value at the limit after each digit keeps the next value * 16 + 15 far inside 64
    // bits, so a token of any length can be read to its end.
    if (value > 0xFFFFFFFFull) {
      overflow = true;
      value = 0xFFFFFFFFull;
    }
  }
  // Tested before the sign is applied: "-100000000" gives 0xFFFFFFFF, not a negated value.
  if (overflow) {
    return 0xFFFFFFFFu;
  }
  const auto result = static_cast<std::uint32_t>(value);
  // Unsigned negation wraps, so "-1" becomes 0xFFFFFFFF and adds 0xFF to a checksum.
  return negative ? static_cast<std::uint32_t>(0u - result) : result;
}

// The tokens are views into text and must not outlive its characters.
std::vector<std::string_view> SplitTokens(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  // A separator at the very end leaves start equal to text.size(); that last round finds no
  // separator, adds no token and leaves the loop.
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of(separators, start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start) {
      tokens.push_back(text.substr(start, stop - start));
    }
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  return tokens;
}

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

TextAlignment TextAlignmentFromName(std::string_view name) {
  if (name == "Centred") {
    return TextAlignment::Centred;
  }
  if (name == "Right") {
    return TextAlignment::Right;
  }
  return TextAlignment::Left;
}

int TextAlignmentToFileCode(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Centred:
      return 6;
    case TextAlignment::Right:
      return 2;
    default:
      return 0;
  }
}

TextAlignment TextAlignmentFromFileCode(int code) {
  switch (code) {
    case 6:
      return TextAlignment::Centred;
    case 2:
      return TextAlignment::Right;
    default:
      return TextAlignment::Left;
  }
}

int TimeSigCodeNumerator(int code) { return TableEntry(kTimeSigCodeNumerators, code); }

int TimeSigCodeDenominator(int code) { return TableEntry(kTimeSigCodeDenominators, code); }

MidiTimeSigBytes TimeSigToMidi(int numerator, int denominator) {
  // Going through unsigned makes the mask well defined for a negative denominator, and 256 becomes
  // 0, which needs no halving.
  unsigned remaining = static_cast<unsigned>(denominator) & 0xFFu;
  std::uint8_t halvings = 0;
  // Counts how far the value can be halved, dropping remainders: 12 goes 6, 3, 1 and gives 3, the
  // same as 8.
  while (remaining > 1) {
    remaining >>= 1;
    ++halvings;
  }
  return MidiTimeSigBytes{static_cast<std::uint8_t>(static_cast<unsigned>(numerator) & 0xFFu), halvings};
}

int LowByte(int nn, int /*dd*/) { return static_cast<int>(static_cast<unsigned>(nn) & 0xFFu); }

int PowerOfTwo(int /*nn*/, int dd) {
  // The limits keep the shift valid and the result within a byte; the largest is 1 << 7 = 128.
  if (dd < 0 || dd >= 8) {
    return 0;
  }
  return 1 << dd;
}

int PitchFromStep(KeySigType key, int octave, int step, Accidental accidental) {
  const KeySigDetails details(key, KeySigMode::Major);
  // Octave and step merge into one running count of sevens: octave 5, step 2 is step 37, which
  // StepFromPitch takes apart again as 37 / 7 = 5 and 37 % 7 = 2.
  return details.GetMidiPitch(SpelledPitch{octave * 7 + step, accidental});
}

StepInOctave StepFromPitch(KeySigType key, int midiPitch) {
  const KeySigDetails details(key, KeySigMode::Major);
  const SpelledPitch spelled = details.GetNotePitch(midiPitch);
  // Both operators truncate toward zero, so a spelled step of -10 gives octave -1 and step -3, and
  // octave * 7 + step still returns -10.
  return StepInOctave{spelled.accidental, spelled.step % 7, spelled.step / 7};
}

int SysExChecksum(std::string_view text, std::string_view separators, int startIndex) {
  const auto tokens = SplitTokens(text, separators);
  // The index counts tokens after empty pieces have been dropped, so doubled separators do not
  // shift it. The sign is tested before the cast to an unsigned type.
  if (startIndex < 0 || static_cast<std::size_t>(startIndex) >= tokens.size()) {
    return 0;
  }
  std::uint8_t sum = 0;
  for (std::size_t i = static_cast<std::size_t>(startIndex); i < tokens.size(); ++i) {
    // The cast keeps only the low byte, so a token "1F0" adds 0xF0.
    sum = static_cast<std::uint8_t>(sum + ReadHex32(tokens[i]));
  }
  // Sum and checksum together make a multiple of 128. For "40 00 7F", split at blanks, the sum is
  // 0xBF = 191 and the result 65, as 191 + 65 = 256.
  return static_cast<int>((0u - sum) & 0x7Fu);
}

const std::array<HeadType, 11>& AllNoteHeadTypes() { return kHeadTypes; }

}  // namespace qv
