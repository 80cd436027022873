/*
 * Converts between ticks, page x, staves, pitches and page y for one system. Time lookups bisect
 * the mark list, which is kept sorted by x and expects ticks to rise with it; stave and pitch
 * lookups start from the system's top and add multiples of the line gap. Marks go in through
 * AddRuleMark, may then be cut by RemoveMarksAfterBar and stretched by ScaleMarksToX, and the
 * start and end ticks must be set before the edge lookups mean anything. Line gap, song and layout
 * are asked of the context at each call, so results follow their present values.
 */
#include "qvcore/layout/ruler.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/layout_math.h"

namespace qv {

namespace ruler_detail {

// The two query types match no stored mark, so GetXOfTick has to interpolate for them instead of
// searching for an equal type.
bool IsAnyType(RuleMarkType type) { return type == RuleMarkType::AnyLeft || type == RuleMarkType::AnyRight; }

// What a stave query answers for a stave it cannot use (outside the ruler,
// or none at all, which gives an empty name).
std::string StaveNotInRulerText(const Stave* stave) {
  return fmt::format("Stave {} not included in test set", stave != nullptr ? stave->GetStaveName() : "");
}

}  // namespace ruler_detail

using layout_math::RoundToInt;
using layout_math::TruncToInt;

// Context and notifier are held as plain pointers and the end staves as weak ones, so a ruler
// keeps none of them alive. Each use of an end stave has to lock it and cope with null.
Ruler::Ruler(const IQVCoreContext* context, INotifier* notifier, int top, int bottom,
             const std::shared_ptr<Stave>& firstStave, const std::shared_ptr<Stave>& lastStave)
    : m_context(context),
      m_notifier(notifier),
      m_firstStave(firstStave),
      m_lastStave(lastStave),
      m_top(top),
      m_bottom(bottom) {}

// Without a context the gap is 0, which puts every pitch of a stave at one y;
// GetPitchFromYPosOnStave tests for this before it divides.
int Ruler::LineGap() const { return m_context != nullptr ? m_context->GetLineGap() : 0; }

Layout* Ruler::RulerLayout() const { return m_context != nullptr ? m_context->GetLayout() : nullptr; }

// A gone end stave still yields a range here, with 0 in its place, whereas ContainsStave then
// refuses every stave.
std::pair<int, int> Ruler::StaveNumberRange() const {
  const std::shared_ptr<Stave> first = m_firstStave.lock();
  const std::shared_ptr<Stave> last = m_lastStave.lock();
  return {first ? first->GetStaveNumber() : 0, last ? last->GetStaveNumber() : 0};
}

Expected<int> Ruler::GetXOfTick(Tick tick, RuleMarkType type, Snap /*snap*/) const {
  if (!ruler_detail::IsAnyType(type)) {
    // Needs the exact tick. Since the list is sorted by x, the first match is also the leftmost.
    const auto found = std::find_if(m_list.begin(), m_list.end(),
                                    [&](const RuleMark& mark) { return mark.tick == tick && mark.type == type; });
    if (found == m_list.end()) {
      return Fail(Error("could not find ruleMark"));
    }
    return found->x;
  }
  // Ticks rise along the list, so both neighbours are found by bisection.
  const auto after = std::lower_bound(m_list.begin(), m_list.end(), tick,
                                      [](const RuleMark& mark, Tick value) { return mark.tick < value; });
  // The first bisection finds the first mark at or after the tick, this one the first mark beyond
  // it. On an exact hit the pair taken below is therefore the first and last mark of that tick,
  // otherwise its two neighbours.
  const auto upper = std::upper_bound(m_list.begin(), m_list.end(), tick,
                                      [](Tick value, const RuleMark& mark) { return value < mark.tick; });
  RuleMark before;
  RuleMark next;
  // For a tick outside the marks both stay default-constructed, hence invalid, and the checks
  // below turn that into the error.
  if (upper != m_list.begin() && after != m_list.end()) {
    before = *(upper - 1);
    next = *after;
  }
  const RuleMark& high = before.x > next.x ? before : next;
  const RuleMark& low = before.x > next.x ? next : before;
  if (!low.IsValid()) {
    return Fail(Error("lowRuleMark not valid"));
  }
  if (!high.IsValid()) {
    return Fail(Error("highRuleMark not valid"));
  }
  // A tick with a single mark is found from both sides as the same mark.
  if (low == high) {
    return low.x;
  }
  // Several marks share a tick where a clef, a signature or a pad takes up width while no time
  // passes.
  if (low.tick == high.tick) {
    return type == RuleMarkType::AnyLeft ? low.x : high.x;
  }
  if (tick == low.tick) {
    return low.x;
  }
  if (tick == high.tick) {
    return high.x;
  }
  const std::int32_t dt = tick - low.tick;
  const std::int32_t span = high.tick - low.tick;
  const std::int32_t dx = high.x - low.x;
  // With marks at x 100, tick 0 and x 200, tick 480, tick 120 gives 100 + 120 / 480 * 100 = 125.
  return low.x + TruncToInt(static_cast<double>(dt) / static_cast<double>(span) * static_cast<double>(dx));
}

Tick Ruler::GetTickOfX(int x, Snap snap) const {
  if (m_list.empty()) {
    return -1;
  }
  const auto next = std::lower_bound(m_list.begin(), m_list.end(), x,
                                     [](const RuleMark& mark, int value) { return mark.x < value; });
  if (next == m_list.end()) {
    return m_list.back().tick - 1;
  }
  if (next == m_list.begin()) {
    return next->tick;
  }
  const RuleMark& prev = *(next - 1);
  Tick t = 0;
  if (snap == Snap::On) {
    const Layout* layout = m_context != nullptr ? m_context->GetLayout() : nullptr;
    const Tick currentEnd = layout != nullptr ? layout->GetCurrentRulerEndTick() : -1;
    // The mark at the end tick of the layout's current ruler is not snapped to; the mark before it
    // is taken even when it is farther away.
    t = next->tick == currentEnd ? prev.tick : next->tick;
    if (x - prev.x < next->x - x) {
      t = prev.tick;
    }
  } else {
    const double fraction = next->x == prev.x ? 0.0
                                              : static_cast<double>(x - prev.x) / static_cast<double>(next->x - prev.x);
    // With marks at x 100, tick 0 and x 200, tick 480, x 125 gives tick 120.
    t = prev.tick + TruncToInt(static_cast<double>(next->tick - prev.tick) * fraction);
  }
  // The end tick is also where the following system starts, so a position in this one has to stay
  // below it.
  return t == m_endTick ? t - 1 : t;
}

Expected<RuleMark> Ruler::GetRuleMarkOfX(int x, const std::vector<RuleMarkType>& types) const {
  if (m_list.empty()) {
    return Fail(Error("m_list expected to have values"));
  }
  // Filtering keeps the order by x, so the copy can be bisected like the list itself.
  std::vector<RuleMark> filteredMarks;
  for (const RuleMark& mark : m_list) {
    if (std::find(types.begin(), types.end(), mark.type) != types.end()) {
      filteredMarks.push_back(mark);
    }
  }
  if (filteredMarks.empty()) {
    return Fail(Error("filteredMarks expected to have values"));
  }
  const auto next = std::lower_bound(filteredMarks.begin(), filteredMarks.end(), x,
                                     [](const RuleMark& mark, int value) { return mark.x < value; });
  if (next == filteredMarks.end()) {
    return filteredMarks.back();
  }
  if (next == filteredMarks.begin()) {
    return *next;
  }
  const RuleMark& prev = *(next - 1);
  // The strict comparison sends a tie to the later mark: between 100 and 200, x 150 gives the mark
  // at 200.
  return x - prev.x < next->x - x ? prev : *next;
}

int Ruler::XOfTickOrZero(Tick tick) const {
  const Expected<int> x = GetXOfTick(tick, RuleMarkType::AnyLeft, Snap::On);
  if (!x) {
    QV_LOG_ERROR("{}", ErrorText(x.error()));
    return 0;
  }
  return *x;
}

int Ruler::GetLeftXPos() const { return XOfTickOrZero(m_startTick); }

int Ruler::GetRightXPos() const { return XOfTickOrZero(m_endTick); }

bool Ruler::ContainsStave(const std::shared_ptr<const Stave>& stave) const {
  if (stave == nullptr) {
    return false;
  }
  const std::shared_ptr<Stave> first = m_firstStave.lock();
  const std::shared_ptr<Stave> last = m_lastStave.lock();
  if (first == nullptr || last == nullptr) {
    return false;
  }
  // Both end staves belong to the range, so a ruler of one stave has the same stave at both ends.
  const int number = stave->GetStaveNumber();
  return first->GetStaveNumber() <= number && number <= last->GetStaveNumber();
}

std::optional<std::pair<int, int>> Ruler::GetStaveYRange(graphics::OutputDeviceType device,
                                                         const std::shared_ptr<const Stave>& stave) const {
  if (!ContainsStave(stave)) {
    return std::nullopt;
  }
  const int gap = LineGap();
  int top = m_top + stave->GetScreenOffset();
  // The stave's own lines span 4 gaps. With gap 50 and 4 spaces above and below, the band is 50 *
  // 12 = 600 high.
  int bottom = top + gap * (stave->GetSpaceAbove() + stave->GetSpaceBelow() + 4);
  if (const Layout* layout = m_context->GetLayout(); layout != nullptr) {
    // Taking in the neighbour's space can make the bands of adjacent staves overlap, so IsYOnStave
    // may hold for two staves at one y.
    if (const std::shared_ptr<Stave> prev = layout->GetPreviousStaveInRuler(device, stave)) {
      top -= prev->GetSpaceBelow() * gap;
    }
    if (const std::shared_ptr<Stave> next = layout->GetNextStaveInRuler(device, stave)) {
      bottom += next->GetSpaceAbove() * gap;
    }
  }
  return std::make_pair(top, bottom);
}

bool Ruler::IsYOnStave(graphics::OutputDeviceType device, const std::shared_ptr<const Stave>& stave, int y) const {
  const auto range = GetStaveYRange(device, stave);
  return range.has_value() && range->first <= y && y <= range->second;
}

std::shared_ptr<Stave> Ruler::GetStaveAtY(int y) const {
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song == nullptr) {
    return nullptr;
  }
  const auto [first, last] = StaveNumberRange();
  return NearestStaveByBandMiddle(song->GetStaves(), m_top, LineGap(), y, first, last);
}

// Needs no ruler, only plain numbers, and every entry of the vector must be non-null.
std::shared_ptr<Stave> NearestStaveByBandMiddle(const StaveVector& staves, int rulerTop, int gap, int y, int first,
                                                int last) {
  std::shared_ptr<Stave> best;
  long long bestDistance = 0;
  for (const std::shared_ptr<Stave>& stave : staves) {
    const int number = stave->GetStaveNumber();
    if (number < first || number > last) {
      continue;
    }
    // Computed in long long so large offsets cannot overflow int. With top 1000, offset 0, gap 50
    // and 4 spaces above and below, the middle is 1000 + 50 * 12 / 2 = 1300.
    const long long middle = static_cast<long long>(rulerTop) + stave->GetScreenOffset() +
                             static_cast<long long>(gap) * (stave->GetSpaceAbove() + stave->GetSpaceBelow() + 4) / 2;
    const long long distance = std::llabs(static_cast<long long>(y) - middle);
    if (best == nullptr || distance < bestDistance) {
      best = stave;
      bestDistance = distance;
    }
  }
  return best;
}

// One pitch step is half a gap, and a higher pitch has a smaller y. With gap 50, 4 spaces above,
// no screen offset and a middle C offset of 0, pitch 35 lies at 50 * 6 = 300 and pitch 37 at 250.
Expected<int> Ruler::GetYOffsetFromPitchOnStave(const std::shared_ptr<const Stave>& stave, NotePitch pitch,
                                                Tick tick) const {
  if (!ContainsStave(stave)) {
    return Fail(Error(ruler_detail::StaveNotInRulerText(stave.get())));
  }
  const std::shared_ptr<ISong> song = stave->GetSong().lock();
  if (song == nullptr) {
    return Fail(Error("attempting to lock song"));
  }
  Expected<std::shared_ptr<Clef>> clef = ClefInForce(RulerLayout(), *song, tick, *stave);
  if (!clef) {
    return Fail(std::move(clef.error()));
  }
  const int gap = LineGap();
  const int m = bl::KeySigUtils::MidCOffset(*stave, (*clef)->GetClef(), tick);
  const int base = RoundToInt(gap * m * 0.5) + stave->GetScreenOffset() + gap * (stave->GetSpaceAbove() + 2);
  return RoundToInt(gap * (35 - pitch) * 0.5 + base);
}

int Ruler::GetYFromPitchOnStave(const std::shared_ptr<const Stave>& stave, NotePitch pitch, Tick tick) const {
  if (!ContainsStave(stave)) {
    return -1;
  }
  const Expected<int> offset = GetYOffsetFromPitchOnStave(stave, pitch, tick);
  return offset ? m_top + *offset : -1;
}

// Uses the stave's default offset in place of a clef lookup, so neither song nor tick is needed.
int Ruler::GetYOffsetFromDefaultClefPitchOnStave(const std::shared_ptr<const Stave>& stave, int pitch) const {
  if (!ContainsStave(stave)) {
    return -1;
  }
  const int gap = LineGap();
  const int d = bl::KeySigUtils::DefaultMidCOffset(*stave);
  return RoundToInt(gap * (35 - pitch) * 0.5 +
                    (stave->GetScreenOffset() + gap * (stave->GetSpaceAbove() + 2) + RoundToInt(gap * d * 0.5)));
}

int Ruler::GetYFromDefaultClefPitchOnStave(const std::shared_ptr<const Stave>& stave, int pitch) const {
  const int offset = GetYOffsetFromDefaultClefPitchOnStave(stave, pitch);
  return offset == -1 ? -1 : m_top + offset;
}

// Inverts GetYOffsetFromPitchOnStave with everything taken at tick 0; rounding picks the nearest
// half gap.
Expected<NotePitch> Ruler::GetPitchFromYPosOnStave(const std::shared_ptr<const Stave>& stave, int y) const {
  if (stave == nullptr) {
    return Fail(Error(ruler_detail::StaveNotInRulerText(nullptr)));
  }
  const std::shared_ptr<ISong> song = stave->GetSong().lock();
  if (song == nullptr) {
    return Fail(Error("attempting to lock song"));
  }
  Expected<std::shared_ptr<Clef>> clef = ClefInForce(RulerLayout(), *song, 0, *stave);
  if (!clef) {
    return Fail(std::move(clef.error()));
  }
  const int gap = LineGap();
  if (gap == 0) {
    // A zero line gap gives every y the middle line's pitch.
    return 35;
  }
  const int m = bl::KeySigUtils::MidCOffset(*stave, (*clef)->GetClef(), 0);
  // Distance from the y of pitch 35 up to the given y, positive above it.
  const int v =
      RoundToInt(gap * m * 0.5) + m_top + stave->GetScreenOffset() + gap * (stave->GetSpaceAbove() + 2) - y;
  // With gap 50, a y lying 50 above pitch 35 gives 2 * 50 / 50 + 35 = 37.
  return std::max(5, RoundToInt(2.0 * v / gap + 35));
}

// Goes by way of page y, so the result shares the rounding and the lower limit of
// GetPitchFromYPosOnStave.
Expected<NotePitch> Ruler::GetPitchFromPitchPosOnStave(const std::shared_ptr<const Stave>& stave, Tick tick,
                                                       NotePitch pitch) const {
  return GetPitchFromYPosOnStave(stave, GetYFromPitchOnStave(stave, pitch, tick));
}

// Sorts by x alone. Ticks must rise in the same order, since GetXOfTick and RemoveMarksAfterBar
// bisect by tick.
void Ruler::AddRuleMark(const RuleMark& mark) {
  const auto at = std::upper_bound(m_list.begin(), m_list.end(), mark.x,
                                   [](int value, const RuleMark& existing) { return value < existing.x; });
  m_list.insert(at, mark);
}

void Ruler::RemoveMarksAfterBar(Tick tick) {
  const auto from = std::lower_bound(m_list.begin(), m_list.end(), tick,
                                     [](const RuleMark& mark, Tick value) { return mark.tick < value; });
  // Marks at the same tick but left of the bar, such as a pad, stay; those right of it go, even at
  // the same tick.
  const auto bar =
      std::find_if(from, m_list.end(), [](const RuleMark& mark) { return mark.type == RuleMarkType::Bar; });
  if (bar != m_list.end()) {
    m_list.erase(bar + 1, m_list.end());
  }
}

void Ruler::ScaleMarksToX(int x) {
  // Marks that all share one x have no width to stretch, and the ratio would divide by zero.
  if (m_list.empty() || m_list.back().x == m_list.front().x) {
    return;
  }
  const int firstX = m_list.front().x;
  const float ratio = static_cast<float>(x - firstX) / static_cast<float>(m_list.back().x - firstX);
  for (RuleMark& mark : m_list) {
    // Measured from the first mark, which therefore stays put. With marks from 100 to 300 and x
    // 500 the ratio is 2, and a mark at 150 moves to 200.
    mark.x = firstX + TruncToInt(static_cast<double>(mark.x - firstX) * static_cast<double>(ratio));
  }
}

std::string RulerText(const Ruler& ruler) {
  return fmt::format("(tick {}, {} y {}, {})", ruler.GetStartTick(), ruler.GetEndTick(), ruler.GetTop(),
                     ruler.GetBottom());
}

}  // namespace qv
