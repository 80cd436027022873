/*
 * Adds, formats and parses positions made of bar, beat and tick. Bars and beats are stored from 0,
 * and the one-based setting matters only when text is read or written; ticks count from 0 in both.
 * Parsing tries the tick-only form first and otherwise splits the text at its colons.
 */
#include "qvcleancore/values/bar_beat_tick.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "qvcleancore/values/leading_int.h"

namespace qv {
namespace {

int SaturatedSum(int a, int b) {
  // Added in 64 bits, since int overflow is undefined; INT_MAX plus 1 stays INT_MAX.
  const std::int64_t sum = std::int64_t{a} + b;
  return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// Shown numbers are widened so that a bar of INT_MAX still shows one higher.
std::int64_t Shown(int value, bool oneBased) { return oneBased ? std::int64_t{value} + 1 : value; }

bool IsBarBeatDigit(char c) { return c >= '0' && c <= '9'; }

// Digits followed by one "T" or "t"; at least one digit.
bool IsTickOnlyForm(std::string_view text) {
  // The size test comes first, so back() is never called on empty text and a lone "T" is refused.
  if (text.size() < 2 || (text.back() != 'T' && text.back() != 't')) {
    return false;
  }
  const std::string_view digits = text.substr(0, text.size() - 1);
  return std::all_of(digits.begin(), digits.end(), IsBarBeatDigit);
}

int FromOneBased(int value, int oneBasedInput) {
  const int stored = oneBasedInput == 1 ? value - 1 : value;
  // A one-based 3 is stored as 2; a 0 would become -1 and is held at 0.
  return std::max(stored, 0);
}

}  // namespace

BarBeatTick BarBeatTick::Add(const BarBeatTick& a, const BarBeatTick& b) {
  // Each part is added by itself without carrying: beat 3 plus beat 2 gives beat 5, whatever the
  // bar length. The one-based setting comes from a alone.
  return BarBeatTick(SaturatedSum(a.bar, b.bar), SaturatedSum(a.beat, b.beat), SaturatedSum(a.tick, b.tick),
                     false, a.oneBased);
}

bool BarBeatTick::IsZero() const { return bar == 0 && beat == 0 && tick == 0; }

std::string BarBeatTick::ToString() const {
  const bool shownOneBased = oneBased == 1;
  return fmt::format("{}:{}:{}", Shown(bar, shownOneBased), Shown(beat, shownOneBased), tick);
}

BarBeatTick BarBeatTick::Parse(const std::string& text, int oneBasedInput) {
  if (text.empty()) {
    return BarBeatTick();
  }
  // A sign anywhere makes the whole text relative, so "1:-2:0" is an offset too.
  const bool relative = text.find_first_of("+-") != std::string::npos;
  const std::string_view view(text);

  if (!relative && IsTickOnlyForm(view)) {
    const int ticks = ReadLeadingInt(view.substr(0, view.size() - 1), view);
    return BarBeatTick(0, 0, ticks, false, oneBasedInput);
  }

  std::vector<int> numbers;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = view.find(':', start);
    const std::string_view piece =
        view.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    // An empty piece counts as 0, so "2::5" reads as 2, 0, 5.
    numbers.push_back(piece.empty() ? 0 : ReadLeadingInt(piece, view));
    if (colon == std::string_view::npos) {
      break;
    }
    start = colon + 1;
  }
  // Pads short input, so "3" becomes 3, 0, 0; pieces after the third are kept but not used.
  numbers.resize(std::max<std::size_t>(numbers.size(), 3), 0);

  BarBeatTick result;
  result.relative = relative;
  result.oneBased = 1;
  if (relative) {
    // Offsets keep their sign and are not shifted to zero-based.
    result.bar = numbers[0];
    result.beat = numbers[1];
    result.tick = numbers[2];
  } else {
    // With one-based input, "3:2:10" is stored as bar 2, beat 1, tick 10, which ToString shows as
    // "3:2:10" again.
    result.bar = FromOneBased(numbers[0], oneBasedInput);
    result.beat = FromOneBased(numbers[1], oneBasedInput);
    result.tick = std::max(numbers[2], 0);
  }
  return result;
}

BarBeatTick BarBeatTick::Parse(std::string_view text) { return Parse(std::string(text), 1); }

}  // namespace qv
