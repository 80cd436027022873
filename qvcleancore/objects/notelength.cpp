/*
 * Converts between tick durations and written note values, and works out the steps of the ruler.
 * Two tables keyed by length are built from the plain lengths; a lookup scales ticks to the same
 * unit and takes the nearest key. RulerDivision combines the crotchet duration with these lengths,
 * and products and sums that could leave the int range are formed in 64 bits before being
 * narrowed.
 */
#include "qvcleancore/objects/notelength.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace qv {
namespace {

constexpr int kTypeCount = 8;

// The 32-bit value of a wider result.
int WrapLengthTo32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

NoteLength::LengthTable BuildTable(int maxDots) {
  NoteLength::LengthTable table;
  for (int type = 0; type < kTypeCount; ++type) {
    // The shortest plain length is 4, so halves and quarters are exact: type 3 gives 32, 48 and
    // 56. No two keys coincide, so an assignment never replaces an earlier entry.
    const int plain = NoteLength::GetLengthOfType(type);
    table[plain] = NoteLengthEntry{0, NoteType{type}};
    if (maxDots >= 1) {
      table[plain + plain / 2] = NoteLengthEntry{1, NoteType{type}};
    }
    if (maxDots >= 2) {
      table[plain + plain / 2 + plain / 4] = NoteLengthEntry{2, NoteType{type}};
    }
  }
  return table;
}

const NoteLength::LengthTable& SingleDotTable() {
  static const NoteLength::LengthTable table = BuildTable(1);
  return table;
}

const NoteLength::LengthTable& DoubleDotTable() {
  static const NoteLength::LengthTable table = BuildTable(2);
  return table;
}

// The entry nearest to the length: a tie goes to the longer one. The table
// must not be empty.
NoteLength::LengthTable::const_iterator Nearest(const NoteLength::LengthTable& table, std::int64_t length) {
  // Held to the int range before the cast, because a large tick count over a tiny crotchet exceeds
  // it and would wrap to an unrelated key.
  auto upper = table.lower_bound(static_cast<int>(
      std::clamp<std::int64_t>(length, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
  if (upper == table.end()) {
    return std::prev(table.end());
  }
  // The first entry has no predecessor, so std::prev below must not be reached for it.
  if (upper->first == length || upper == table.begin()) {
    return upper;
  }
  const auto lower = std::prev(upper);
  // The strict comparison sends ties upwards: 10 lies 2 from both 8 and 12 and gives 12.
  return length - lower->first < upper->first - length ? lower : upper;
}

}  // namespace

// The range test comes before the shift, since a negative shift count is undefined.
int NoteLength::GetLengthOfType(int type) { return type >= 0 && type < kTypeCount ? 4 << type : 0; }

const NoteLength::LengthTable& NoteLength::GetSingleDotLengthTable() { return SingleDotTable(); }

const NoteLength::LengthTable& NoteLength::GetDottedLengthTable() { return DoubleDotTable(); }

NoteLengthEntry NoteLength::LookupNoteType(const LengthTable& table, int crotchetDuration, int ticks) {
  if (table.empty()) {
    return NoteLengthEntry{};
  }
  if (crotchetDuration <= 0) {
    return table.begin()->second;
  }
  // With a crotchet of 480, 240 ticks scale to 32, which is type 3 without dots.
  return Nearest(table, std::int64_t{ticks} * 64 / crotchetDuration)->second;
}

int NoteLength::SnapLength(const LengthTable& table, int length) {
  return table.empty() ? length : Nearest(table, length)->first;
}

std::vector<int> NoteLength::GetNoteTypesLongestFirst() { return {7, 6, 5, 4, 3, 2, 1, 0}; }

int RulerDivision::GetTicksOfType(int type, int /*dots*/) const {
  // Multiplying before dividing keeps the fraction: a crotchet of 100 and type 3 give 100 * 32 /
  // 64 = 50.
  return WrapLengthTo32(std::int64_t{m_crotchetDuration} * NoteLength::GetLengthOfType(type) / 64);
}

int RulerDivision::GetDivisionTicks(int beatLength, int division) const {
  if (division == 0) {
    return m_crotchetDuration;
  }
  if (std::int64_t{beatLength} % division == 0) {
    return division;
  }
  // Only the type of the entry is used. With crotchet and beat at 480, a division of 200 scales to
  // 26, ties up to 28 (type 2, two dots) and returns 120.
  const NoteLengthEntry entry = NoteLength::LookupNoteType(DoubleDotTable(), m_crotchetDuration, division);
  return GetTicksOfType(static_cast<int>(entry.type), 0);
}

int RulerDivision::NextDivisionTick(int tick, int /*other*/, int beatLength, int division) const {
  std::int64_t remainder = 0;
  if (division != 0) {
    remainder = std::int64_t{beatLength} % division;
    if (remainder == 0) {
      remainder = std::min(beatLength, division);
    }
  }
  const double scaled = std::round(static_cast<double>(remainder) * m_divisionFactor);
  std::int64_t step = 0;
  // Converting NaN, an infinity or an out-of-range double to an integer is undefined, hence this
  // test and the clamp.
  if (std::isfinite(scaled)) {
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int>::max());
    step = static_cast<std::int64_t>(std::clamp(scaled, -kLimit, kLimit));
  }
  step = std::max<std::int64_t>(step, GetSmallestDivision(m_crotchetDuration));
  // Applied after the minimum, so triplets can go below it: a crotchet of 480 has a minimum of 60,
  // which becomes 40.
  if (m_useTriplets) {
    step = 2 * step / 3;
  }
  // The ruler is built by stepping until the system is full: a step of 0
  // (a tiny crotchet) would never get there.
  step = std::max<std::int64_t>(step, 1);
  return static_cast<int>(std::min<std::int64_t>(std::int64_t{tick} + step, std::numeric_limits<int>::max()));
}

int RulerDivision::GetSmallestDivision(int crotchetDuration) { return crotchetDuration / 8; }

}  // namespace qv
