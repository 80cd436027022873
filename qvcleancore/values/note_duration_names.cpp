/*
 * Pairs a fixed list of duration names with lengths in ticks derived from one crotchet duration,
 * and finds entries by name or by length. The constructor chooses a name list and joins it by
 * index with the ratio table. After that the lookups only read the entries, scanning from the
 * shortest duration, so the first match decides.
 */
#include "qvcleancore/values/note_duration_names.h"

#include <algorithm>
#include <array>
#include <limits>

namespace qv {
namespace {

constexpr std::size_t kCount = 21;

// Position is the only link between a name and its length: both name lists and kRatios must keep
// the same order, or names get the wrong ticks.
constexpr std::array<std::string_view, kCount> kBritishNames = {
    "Hemidemisemiquaver",
    "Demisemiquaver",
    "Dotted Demisemiquaver",
    "Semiquaver",
    "Dotted Semiquaver",
    "Double-dotted Semiquaver",
    "Quaver",
    "Dotted Quaver",
    "Double-dotted Quaver",
    "Crotchet",
    "Dotted Crotchet",
    "Double-dotted Crotchet",
    "Minim",
    "Dotted Minim",
    "Double-dotted Minim",
    "Semibreve",
    "Dotted Semibreve",
    "Double-dotted Semibreve",
    "Breve",
    "Dotted Breve",
    "Double-dotted Breve",
};

constexpr std::array<std::string_view, kCount> kAmericanNames = {
    "Sixty-fourth Note",
    "Thirty-second Note",
    "Dotted Thirty-second Note",
    "Sixteenth Note",
    "Dotted Sixteenth Note",
    "Double-dotted Sixteenth Note",
    "Eighth Note",
    "Dotted Eighth Note",
    "Double-dotted Eighth Note",
    "Quarter Note",
    "Dotted Quarter Note",
    "Double-dotted Quarter Note",
    "Half Note",
    "Dotted Half Note",
    "Doubled-dotted Half Note",
    "Whole Note",
    "Dotted Whole Note",
    "Double-dotted Whole Note",
    "Double Whole Note",
    "Dotted Double Whole Note",
    "Double-dotted Double Whole Note",
};

// Each length is multiplier * crotchet / divisor, the product formed first
// and the quotient truncated toward zero.
struct Ratio {
  std::int64_t multiplier;
  std::int64_t divisor;
};

constexpr std::array<Ratio, kCount> kRatios = {{
    {1, 16}, {1, 8}, {3, 16}, {1, 4}, {3, 8}, {7, 16}, {1, 2},  {3, 4}, {7, 8}, {1, 1}, {3, 2},
    {7, 4},  {2, 1}, {3, 1},  {7, 2}, {4, 1}, {6, 1},  {7, 1},  {8, 1}, {12, 1}, {14, 1},
}};

// With a crotchet of 24, a double-dotted semiquaver is 7 * 24 / 16 = 168 / 16 = 10; dividing first
// would give only 7.
std::int32_t Length(Ratio ratio, std::int32_t crotchet) {
  // Computed in 64 bits so that a huge crotchet duration from the settings
  // cannot overflow; the result is held at the 32-bit range.
  const std::int64_t ticks = ratio.multiplier * crotchet / ratio.divisor;
  // Clamping has to come before the narrowing cast, which would otherwise turn a length that is
  // too large into an unrelated number.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(ticks, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

NoteDurationNames::NoteDurationNames(std::int32_t crotchetDuration, std::string_view language)
    : m_crotchetDuration(crotchetDuration) {
  // The reference binds to one of the two static arrays without copying it.
  const auto& names = language == "qvwusa" ? kAmericanNames : kBritishNames;
  m_entries.reserve(kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    m_entries.push_back(Entry{names[i], Length(kRatios[i], crotchetDuration)});
  }
}

bool NoteDurationNames::Contains(std::string_view name) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [name](const Entry& e) { return e.name == name; });
}

std::int32_t NoteDurationNames::GetDuration(std::string_view name) const {
  if (name.empty()) {
    return 0;
  }
  const auto it = std::find_if(m_entries.begin(), m_entries.end(), [name](const Entry& e) { return e.name == name; });
  // 0 can also be a real length: with a crotchet of 8 the shortest note is 8 / 16 = 0 ticks.
  // Contains tells an unknown name from such an entry.
  return it == m_entries.end() ? 0 : it->ticks;
}

std::string NoteDurationNames::GetName(std::int32_t ticks) const {
  // Truncation can make lengths coincide: with a crotchet of 8, the plain and the dotted
  // demisemiquaver both have 1 tick, and the plain one is returned.
  const auto it =
      std::find_if(m_entries.begin(), m_entries.end(), [ticks](const Entry& e) { return e.ticks == ticks; });
  return it == m_entries.end() ? std::string() : std::string(it->name);
}

}  // namespace qv
