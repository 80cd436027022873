#include "qvcleancore/song/tuplet_math.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

#include "qvcleancore/objects/itieable.h"
#include "qvcleancore/objects/musicobjectbase.h"

namespace qv {
namespace {

const MusicObjectBase* ScoreObject(const std::shared_ptr<ITieable>& object) {
  return dynamic_cast<const MusicObjectBase*>(object.get());
}

// Half away from zero; NaN gives 0 and values past the 32-bit range stop at
// its ends, so no conversion is undefined.
std::int32_t RoundToInt32(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  const double rounded = std::round(value);
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(rounded);
}

// 32-bit arithmetic that wraps instead of overflowing.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
std::int32_t WrapDiv(std::int32_t a, std::int32_t b) {
  if (b == -1) {
    return WrapSub(0, a);  // INT_MIN / -1 wraps to INT_MIN
  }
  return a / b;
}

}  // namespace

unsigned TupletNoteCount(int step, const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& last) {
  const MusicObjectBase* from = ScoreObject(first);
  const MusicObjectBase* to = ScoreObject(last);
  if (from == nullptr || to == nullptr || step == 0) {
    return 0;
  }
  return static_cast<unsigned>(WrapAdd(WrapDiv(WrapSub(to->GetTick(), from->GetTick()), step), 1));
}

unsigned ScaledTupletLength(int a, int b, const std::shared_ptr<ITieable>& object) {
  const MusicObjectBase* music = ScoreObject(object);
  if (music == nullptr) {
    return static_cast<unsigned>(WrapSub(b, 1));
  }
  if (a == 0) {
    return 0;
  }
  const double scaled = (static_cast<double>(music->GetPlayDurationTickOffset()) + a) * b / a;
  const std::int32_t rounded = RoundToInt32(scaled);
  return static_cast<unsigned>(rounded == b ? WrapSub(b, 1) : rounded);
}

int ScaleDelta(int a, int b, int c) {
  if (a == 0 || b == 0 || c == 0) {
    return 0;
  }
  return WrapDiv(WrapMul(WrapSub(b, a), c), a);
}

namespace {

// The distance from the tuplet's start that ScaledTieOffset gives a note
// `d` ticks from it.
double TupletDistance(int a, int b, double d) { return d + RoundToInt32(b * d / a - d); }

// How round a distance is: notes stand on a grid of note values, which
// share many small factors with the ticks of a bar.
std::int64_t Roundness(std::int64_t d) {
  constexpr std::int64_t kBarFactors = std::int64_t{4096} * 27 * 25 * 7;
  return std::gcd(d < 0 ? -d : d, kBarFactors);
}

}  // namespace

int ScaledTickOffset(int a, int b, int start, int tick) {
  if (a == 0 || b == 0) {
    return 0;
  }
  const std::int32_t product = WrapMul(WrapSub(tick, start), a);
  std::int32_t moved = RoundToInt32(static_cast<double>(product) / b);
  // Putting a tuplet's notes in place rounded their distances, and a
  // ratio below 1 sends two neighbouring distances to one: of the distances
  // that the tuplet would have sent here, the one on the roundest grid is
  // taken back, so removing the bracket undoes putting it in place.
  const double distance = static_cast<double>(tick) - start;
  const double exact = distance * a / b;
  if (std::abs(exact) < 1e9 && std::abs(static_cast<double>(a) / b) < 16.0) {
    std::int64_t best = moved;
    bool found = false;
    for (auto c = static_cast<std::int64_t>(std::floor(exact)) - 16; c <= static_cast<std::int64_t>(std::ceil(exact)) + 16;
         ++c) {
      if (TupletDistance(a, b, static_cast<double>(c)) != distance) {
        continue;
      }
      if (!found || Roundness(c) > Roundness(best) || (Roundness(c) == Roundness(best) && c == moved)) {
        best = c;
        found = true;
      }
    }
    moved = static_cast<std::int32_t>(best);
  }
  return WrapSub(WrapAdd(start, moved), tick);
}

int ScaledTieOffset(int a, int b, int start, const std::shared_ptr<ITieable>& object) {
  const MusicObjectBase* music = ScoreObject(object);
  if (music == nullptr || a == 0) {
    return 0;
  }
  const double d = static_cast<double>(music->GetTick()) - start;
  return RoundToInt32(b * d / a - d);
}

}  // namespace qv
