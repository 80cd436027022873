/*
 * Keeps the rulers sorted by start tick and converts between ticks, pitches and page points
 * through them. Many lookups try the current ruler first and walk the list only when it does not
 * fit, while the clef-based pitch conversions read the current ruler alone, so the caller must
 * have made the right one current. Heights rest on MidY, which needs the staves' screen offsets to
 * be set already. Clef, key signature and bar questions go through one kept set of lookups,
 * replaced when it no longer serves the song.
 */
#include "qvcore/layout/layout.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcore/layout/layout_math.h"
#include "qvcore/layout/rulerlookups.h"

namespace qv {

namespace layout_detail {

constexpr const char* kCalcPosition = "CalcPosition";

// 2 * distance / gap, or 0 for a zero gap.
double HalfGaps(double distance, int gap) { return gap == 0 ? 0.0 : 2.0 * distance / gap; }

}  // namespace layout_detail

using layout_detail::HalfGaps;

// Both pointers are kept as they are and not owned. Without a context the line gap is 0 and no
// song is found; without a notifier, changes of the current ruler go unannounced.
Layout::Layout(IQVCoreContext* context, INotifier* notifier) : m_context(context), m_notifier(notifier) {}

Layout::~Layout() = default;

int Layout::LineGap() const { return m_context != nullptr ? m_context->GetLineGap() : 0; }

int Layout::MidY(int rulerTop, const Stave& stave) const {
  // The 2 is the distance in gaps from the top line to the middle one. With rulerTop 100, screen
  // offset 20, space above 3 and gap 8 the result is 100 + 20 + 5 * 8 = 160.
  return rulerTop + stave.GetScreenOffset() + (stave.GetSpaceAbove() + 2) * LineGap();
}

std::pair<int, int> Layout::CurrentStaveRange() const {
  if (m_currentRuler == nullptr) {
    return {0, 0};
  }
  const std::shared_ptr<Stave> first = m_currentRuler->GetFirstStave();
  const std::shared_ptr<Stave> last = m_currentRuler->GetLastStave();
  // A gone first stave widens the range down to 0, while a gone last stave gives a range such as 1
  // to 0, which holds no number at all.
  return {first ? first->GetStaveNumber() : 0, last ? last->GetStaveNumber() : 0};
}

void Layout::AddRuler(const std::shared_ptr<Ruler>& ruler) {
  // The list must already be sorted for this search, and inserting here keeps it so;
  // GetRulerOfTick relies on that when it takes the back ruler as the last. With starts 0, 960 and
  // 1920, a new ruler at 960 goes in at index 2.
  const auto at = std::upper_bound(m_rulers.begin(), m_rulers.end(), ruler->GetStartTick(),
                                   [](Tick start, const std::shared_ptr<Ruler>& existing) {
                                     return start < existing->GetStartTick();
                                   });
  m_rulers.insert(at, ruler);
  ++m_rulerCount;
  // Done last, so that whoever reads the layout on the notification finds the ruler listed and
  // counted.
  SetCurrentRuler(ruler);
}

void Layout::ClearRulers() {
  // Done first, so the notification goes out while the old rulers are still listed and counted.
  SetCurrentRuler(nullptr);
  m_rulerCount = 0;
  m_rulers.clear();
}

void Layout::RestoreRulerState(RulerState state) {
  m_rulers = std::move(state.rulers);
  m_rulerCount = state.count;
  // Compared with the ruler that is current now, not with the one at the time the state was taken,
  // so nothing is published when they are the same object.
  SetCurrentRuler(state.current);
}

void Layout::SetCurrentRuler(const std::shared_ptr<Ruler>& ruler) {
  // Identity decides, not content: another ruler object with the same ticks counts as a change and
  // is published.
  if (m_currentRuler.get() == ruler.get()) {
    return;
  }
  // Set before notifying, because the message carries an empty string and the new ruler has to be
  // read from the layout.
  m_currentRuler = ruler;
  if (m_notifier != nullptr) {
    m_notifier->Notify(PropertyId::CurrentRuler, std::string());
  }
}

void Layout::SetCurrentRulerForTick(Tick tick) {
  if (!HasRulers()) {
    return;
  }
  if (m_currentRuler != nullptr && m_currentRuler->GetStartTick() <= tick && tick < m_currentRuler->GetEndTick()) {
    return;
  }
  // When no ruler holds the tick the current one stays. The end tick of the last ruler still finds
  // that ruler, though the test above, with its open end, did not accept it.
  if (const std::shared_ptr<Ruler> ruler = GetRulerOfTick(tick)) {
    SetCurrentRuler(ruler);
  }
}

int Layout::GetCurrentRulerTop() const {
  // HasRulers goes by the count, so a current ruler set while nothing is listed still gives -1
  // here and in the two methods below.
  return HasRulers() && m_currentRuler != nullptr ? m_currentRuler->GetTop() : -1;
}

Tick Layout::GetCurrentRulerStartTick() const {
  return HasRulers() && m_currentRuler != nullptr ? m_currentRuler->GetStartTick() : -1;
}

Tick Layout::GetCurrentRulerEndTick() const {
  return HasRulers() && m_currentRuler != nullptr ? m_currentRuler->GetEndTick() : -1;
}

std::shared_ptr<Ruler> Layout::GetRulerOfTick(Tick tick) const {
  for (const std::shared_ptr<Ruler>& ruler : m_rulers) {
    // The open end gives a shared boundary to the later ruler: with rulers 0 to 1920 and 1920 to
    // 3840, tick 1920 belongs to the second.
    if (ruler->GetStartTick() <= tick && tick < ruler->GetEndTick()) {
      return ruler;
    }
  }
  // No later ruler starts at the last end, so the last ruler takes it: tick 3840 in the same
  // example.
  if (!m_rulers.empty() && tick == m_rulers.back()->GetEndTick()) {
    return m_rulers.back();
  }
  return nullptr;
}

std::shared_ptr<Ruler> Layout::GetRulerHoldingTick(Tick tick) const {
  const std::shared_ptr<Ruler> ruler = GetRulerOfTick(tick);
  // Takes back the one exception GetRulerOfTick makes, the last ruler's end tick, which gives null
  // here.
  return ruler && tick < ruler->GetEndTick() ? ruler : nullptr;
}

int Layout::GetRulerTopOfTick(Tick tick) const {
  const std::shared_ptr<Ruler> ruler = GetRulerOfTick(tick);
  return ruler ? ruler->GetTop() : -1;
}

std::shared_ptr<Ruler> Layout::GetRulerAtY(int y) const {
  for (const std::shared_ptr<Ruler>& ruler : m_rulers) {
    if (ruler->ContainsY(y)) {
      return ruler;
    }
  }
  return nullptr;
}

Tick Layout::GetTickOfX(const std::shared_ptr<Ruler>& ruler, int x, Snap snap) const {
  if (!HasRulers() || ruler == nullptr) {
    return -1;
  }
  return ruler->GetTickOfX(x, snap);
}

Expected<int> Layout::GetXOfTick(Tick tick, RuleMarkType type, Snap snap) const {
  // Trying the current ruler first saves the walk. At the last ruler's end tick this test fails
  // and the lookup below answers instead.
  if (m_currentRuler != nullptr && m_currentRuler->GetStartTick() <= tick && tick < m_currentRuler->GetEndTick()) {
    return m_currentRuler->GetXOfTick(tick, type, snap);
  }
  if (const std::shared_ptr<Ruler> ruler = GetRulerOfTick(tick)) {
    return ruler->GetXOfTick(tick, type, snap);
  }
  return Fail(Error("expected ruler, but got nullptr"));
}

Expected<geom::Point<int>> Layout::CalcPosition(graphics::OutputDeviceType device, Tick tick, NotePitch pitch,
                                                const std::shared_ptr<const Stave>& stave, RuleMarkType /*markType*/,
                                                bool useClefAtTick) const {
  using graphics::OutputDeviceType;
  if (stave == nullptr) {
    return Fail(Error(fmt::format("null stave passed to {}", layout_detail::kCalcPosition)));
  }
  if (!HasRulers()) {
    return Fail(Error(fmt::format("rulers don't exist in {}", layout_detail::kCalcPosition)));
  }
  const std::shared_ptr<Ruler> ruler = GetRulerOfTick(tick);
  if (ruler == nullptr) {
    return Fail(Error(fmt::format("cannot get ruler in {}", layout_detail::kCalcPosition)));
  }
  // Screen and metafile go by the hidden flag and the printer by the printable flag, so a stave
  // can be refused on one device and accepted on another.
  if ((device == OutputDeviceType::Screen || device == OutputDeviceType::Metafile) && stave->IsHidden()) {
    return Fail(Error(fmt::format("request not expected when stave is hidden {}", layout_detail::kCalcPosition)));
  }
  if (device == OutputDeviceType::Printer && !stave->IsPrintable()) {
    return Fail(Error(fmt::format("request not expected when printing and stave is not printable {}",
                                  layout_detail::kCalcPosition)));
  }
  const Snap snap = m_context != nullptr ? m_context->GetSnap() : Snap::Off;
  Expected<int> x = ruler->GetXOfTick(tick, RuleMarkType::AnyRight, snap);
  if (!x) {
    return Fail(std::move(x.error()));
  }
  int y = -1;
  // Pitch -1 needs no clef, so it is settled before the choice between the clef at the tick and
  // the default clef.
  if (pitch == -1) {
    y = MidY(ruler->GetTop(), *stave);
  } else if (useClefAtTick) {
    y = ruler->GetYFromPitchOnStave(stave, pitch, tick);
  } else {
    y = ruler->GetYFromDefaultClefPitchOnStave(stave, pitch);
  }
  // A negative coordinate from the ruler ends as an error here, so a caller that gets a point can
  // rely on both values being 0 or more.
  if (*x < 0 || y < 0) {
    return Fail(Error("position x is less than zero or y iss less than zero"));
  }
  return geom::Point<int>{*x, y};
}

std::pair<ScorePos, geom::Point<int>> Layout::GetAdjustedPosition(graphics::OutputDeviceType device, int gap,
                                                                 Snap snap,
                                                                 const std::vector<RuleMarkType>& snapTypes,
                                                                 const std::shared_ptr<Stave>& hint,
                                                                 geom::Point<int> point) const {
  if (!HasRulers()) {
    return {ScorePos(), point};
  }
  const auto [stave, ruler] = GetStaveAndRulerAtY(device, hint, point.y);
  if (stave == nullptr || ruler == nullptr) {
    return {ScorePos(), point};
  }
  // The init capture is there because a structured binding cannot be captured by its plain name
  // before C++20. The right edge is tested first, so it wins if the edges ever cross.
  const auto clamp = [&ruler = ruler](int x) {
    const int left = ruler->GetLeftXPos();
    const int right = ruler->GetRightXPos();
    return x > right ? right : std::max(x, left);
  };
  int x = 0;
  if (snap == Snap::On) {
    const Expected<RuleMark> mark = ruler->GetRuleMarkOfX(point.x, snapTypes);
    if (mark) {
      x = mark->x;
    } else {
      // A failed mark lookup does not fail the call: it is logged and the point is treated as if
      // snapping were off.
      QV_LOG_ERROR("{}", ErrorText(mark.error()));
      x = clamp(point.x);
    }
  } else {
    x = clamp(point.x);
  }
  // The tick is read from the adjusted x, not from the point's own, so the returned position and
  // point belong together.
  const Tick tick = ruler->GetTickOfX(x, snap);
  const int midY = MidY(ruler->GetTop(), *stave);
  // The distance is rounded to whole half gaps and turned back into a y. With midY 160, y 147 and
  // gap 8, 2 * 13 / 8 = 3.25 gives 3 steps, y 160 - 12 = 148 and display pitch 38. A gap of 0
  // gives the middle line and 35. MidY uses the context's gap, so the gap passed in has to match
  // it.
  const int steps = layout_math::RoundToInt(HalfGaps(midY - point.y, gap));
  const int y = midY - layout_math::RoundToInt(gap * steps * 0.5);
  return {ScorePos(tick, ruler, stave, 35 + steps), geom::Point<int>{x, y}};
}

int Layout::GetYFromPitch(const StavePitch& stavePitch, int clef, Tick tick) const {
  // The stave is held weakly, so it may be gone by now; the 0 returned then looks the same as a
  // real y of 0.
  const std::shared_ptr<Stave> stave = stavePitch.stave.lock();
  if (m_currentRuler == nullptr || stave == nullptr) {
    return 0;
  }
  // The stave's song must still be alive before the clef offset is asked for.
  if (stave->GetSong().expired()) {
    QV_LOG_ERROR("attempting to lock song");
    return 0;
  }
  const int gap = LineGap();
  const int clefOffset = bl::KeySigUtils::MidCOffset(*stave, static_cast<ClefType>(clef), tick);
  // The first two terms give the height of middle C and the last moves from there by half gaps.
  // With midY 160, gap 8, offset 6 and pitch 37 that is 160 + 24 - 8 = 176. The offset is rounded
  // by itself, as in PitchAtY, so both directions start from the same middle-C height.
  return MidY(GetCurrentRulerTop(), *stave) + layout_math::RoundToInt(clefOffset * gap * 0.5) +
         layout_math::RoundToInt(gap * (35 - stavePitch.pitch) * 0.5);
}

int Layout::GetYFromDefaultClefPitch(const StavePitch& stavePitch) const {
  const std::shared_ptr<Stave> stave = stavePitch.stave.lock();
  if (m_currentRuler == nullptr || stave == nullptr) {
    return 0;
  }
  const int gap = LineGap();
  const int clefOffset = bl::KeySigUtils::DefaultMidCOffset(*stave);
  // The same sum as in GetYFromPitch with the default clef's offset, which needs no tick. It too
  // measures from the top of the current ruler.
  return MidY(GetCurrentRulerTop(), *stave) + layout_math::RoundToInt(clefOffset * gap * 0.5) +
         layout_math::RoundToInt(gap * (35 - stavePitch.pitch) * 0.5);
}

int Layout::GetYFromDisplayPitch(const std::shared_ptr<Ruler>& ruler, const StavePitch& stavePitch) const {
  const std::shared_ptr<Stave> stave = stavePitch.stave.lock();
  if (stave == nullptr || ruler == nullptr) {
    return 0;
  }
  // No clef offset enters, since display pitches count from the middle line, and the ruler is
  // passed in, so the current one does not matter. With midY 160 and gap 8, pitch 38 lies at 148.
  return MidY(ruler->GetTop(), *stave) - layout_math::RoundToInt(LineGap() * (stavePitch.pitch - 35) * 0.5);
}

// Shared by GetPitchAtY and GetDefaultClefPitchAtY, which differ only in the offset function. That
// function is called once a stave is found; otherwise the result has an empty stave and pitch 0,
// so callers should test the stave and not the pitch.
StavePitch Layout::PitchAtY(const std::shared_ptr<Stave>& hint, int y,
                            const std::function<int(const Stave&)>& clefOffsetOf) const {
  if (m_currentRuler == nullptr) {
    return {};
  }
  const std::shared_ptr<Stave> stave = GetStaveAtY(hint, y);
  if (stave == nullptr) {
    return {};
  }
  const int gap = LineGap();
  const int midC = MidY(GetCurrentRulerTop(), *stave) + layout_math::RoundToInt(clefOffsetOf(*stave) * gap * 0.5);
  // Undoes GetYFromPitch: with middle C at 184, gap 8 and y 176, 35 - 2 * -8 / 8 gives 37. y grows
  // downwards, hence the subtraction. A gap of 0 gives 35.
  return {stave, layout_math::RoundToInt(35.0 - HalfGaps(y - midC, gap))};
}

StavePitch Layout::GetPitchAtY(const std::shared_ptr<Stave>& hint, int clef, int y, Tick tick) const {
  return PitchAtY(hint, y, [clef, tick](const Stave& stave) {
    return bl::KeySigUtils::MidCOffset(stave, static_cast<ClefType>(clef), tick);
  });
}

StavePitch Layout::GetDefaultClefPitchAtY(const std::shared_ptr<Stave>& hint, int y) const {
  return PitchAtY(hint, y, [](const Stave& stave) { return bl::KeySigUtils::DefaultMidCOffset(stave); });
}

StavePitch Layout::GetDisplayPitchAtY(graphics::OutputDeviceType device, const std::shared_ptr<Stave>& hint,
                                      int y) const {
  // This lookup can answer from a ruler other than the current one, unlike PitchAtY, so the middle
  // line is measured from the ruler it returns.
  const auto [stave, ruler] = GetStaveAndRulerAtY(device, hint, y);
  if (stave == nullptr || ruler == nullptr) {
    return {};
  }
  return {stave, 35 + layout_math::RoundToInt(HalfGaps(MidY(ruler->GetTop(), *stave) - y, LineGap()))};
}

std::pair<std::shared_ptr<Stave>, std::shared_ptr<Ruler>> Layout::GetStaveAndRulerAtY(
    graphics::OutputDeviceType device, const std::shared_ptr<Stave>& hint, int y) const {
  if (m_currentRuler == nullptr) {
    return {};
  }
  // The hint wins wherever the current ruler accepts y for it, so a stave being worked on is kept
  // even if another could claim the same y.
  if (hint != nullptr && m_currentRuler->IsYOnStave(device, hint, y)) {
    return {hint, m_currentRuler};
  }
  if (m_currentRuler->ContainsY(y)) {
    // Once the current ruler contains y no other is asked, so callers test the stave as well as
    // the ruler.
    return {m_currentRuler->GetStaveAtY(y), m_currentRuler};
  }
  for (const std::shared_ptr<Ruler>& ruler : m_rulers) {
    if (ruler->ContainsY(y)) {
      return {ruler->GetStaveAtY(y), ruler};
    }
  }
  return {};
}

std::shared_ptr<Stave> Layout::GetStaveAtY(const std::shared_ptr<Stave>& hint, int y) const {
  if (m_currentRuler == nullptr) {
    return nullptr;
  }
  const auto [first, last] = CurrentStaveRange();
  std::shared_ptr<Stave> candidate;
  // A hint outside the current ruler's stave range is dropped for the ruler's first stave, so the
  // search still has a starting point.
  if (hint != nullptr && first <= hint->GetStaveNumber() && hint->GetStaveNumber() <= last) {
    candidate = hint;
  } else {
    candidate = m_currentRuler->GetFirstStave();
  }
  if (candidate == nullptr) {
    return nullptr;
  }
  const int gap = LineGap();
  const int top = GetCurrentRulerTop() + candidate->GetScreenOffset();
  // The neighbours are those on the screen, whatever device the caller has.
  const std::shared_ptr<Stave> prev = GetPreviousStaveInRuler(graphics::OutputDeviceType::Screen, candidate);
  const std::shared_ptr<Stave> next = GetNextStaveInRuler(graphics::OutputDeviceType::Screen, candidate);
  // The candidate's reach includes the space the neighbours leave towards it. With gap 8, top 180,
  // 3 gaps above and below, and neighbours leaving 2 gaps each, it runs from 180 - 16 = 164 to 180
  // + 80 + 16 = 276.
  const int upper = prev ? top - prev->GetSpaceBelow() * gap : top;
  const int lower = top + (candidate->GetSpaceAbove() + candidate->GetSpaceBelow() + 4) * gap +
                    (next ? next->GetSpaceAbove() * gap : 0);
  // An edge counts only where there is a neighbour to change to, so a y far above the first stave
  // or below the last keeps the candidate.
  if ((prev != nullptr && y < upper) || (next != nullptr && y > lower)) {
    return GetNearestStave(y);
  }
  return candidate;
}

std::shared_ptr<Stave> Layout::GetNearestStave(int y) const {
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song == nullptr) {
    return nullptr;
  }
  // Heights are measured from the current ruler's top across the song's stave list. The limits
  // span the whole int range, unlike the neighbour walks, which keep to the current ruler's stave
  // range.
  return NearestStaveByBandMiddle(song->GetStaves(), GetCurrentRulerTop(), LineGap(), y,
                                  std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

std::shared_ptr<Stave> Layout::GetNextStaveInRuler(graphics::OutputDeviceType device,
                                                   const std::shared_ptr<const Stave>& stave) const {
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (m_currentRuler == nullptr || song == nullptr) {
    return nullptr;
  }
  const auto [first, last] = CurrentStaveRange();
  const StaveVector& staves = song->GetStaves();
  auto from = std::find_if(staves.begin(), staves.end(),
                           [&](const std::shared_ptr<Stave>& present) { return present.get() == stave.get(); });
  // A stave that is null or not in the song starts the walk at the beginning, so the first shown
  // stave in range is returned rather than null.
  from = from == staves.end() ? staves.begin() : from + 1;
  for (auto it = from; it != staves.end(); ++it) {
    const int number = (*it)->GetStaveNumber();
    if (first <= number && number <= last && (*it)->IsShown(device)) {
      return *it;
    }
  }
  return nullptr;
}

std::shared_ptr<Stave> Layout::GetPreviousStaveInRuler(graphics::OutputDeviceType device,
                                                       const std::shared_ptr<const Stave>& stave) const {
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  // Unlike the walk forwards, a null stave has no answer here; GetGapToPreviousStave depends on
  // that to return 0 before it reads the stave.
  if (m_currentRuler == nullptr || song == nullptr || stave == nullptr) {
    return nullptr;
  }
  // The same range as the walk forwards: a gone end stave counts as 0.
  const auto [first, last] = CurrentStaveRange();
  return StaveList::FindPreviousShown(song->GetStaves(), device, stave.get(), first, last);
}

int Layout::GetGapToPreviousStave(graphics::OutputDeviceType device, const std::shared_ptr<const Stave>& stave) const {
  const std::shared_ptr<Stave> prev = GetPreviousStaveInRuler(device, stave);
  if (prev == nullptr) {
    return 0;
  }
  const int gap = LineGap();
  // The ruler top is the same for both staves and drops out. With gap 8, offset 120 and space
  // above 3 against offset 0 and space above 2, the result is 144 - 16 = 128.
  return (stave->GetScreenOffset() + stave->GetSpaceAbove() * gap) -
         (prev->GetScreenOffset() + prev->GetSpaceAbove() * gap);
}

std::shared_ptr<const RulerLookups> Layout::GetLookups(const ISong& song, graphics::OutputDeviceType device,
                                                       const IStave* onlyStave) {
  if (m_lookups == nullptr || !m_lookups->Serves(song, device, onlyStave)) {
    // There is one slot, so asking for another device or stave replaces the kept lookups. A new
    // object is made instead of changing the old one, which holders may still be reading.
    m_lookups = std::make_shared<const RulerLookups>(song, device, onlyStave);
  }
  return m_lookups;
}

std::shared_ptr<const RulerLookups> Layout::GetSongLookups(const ISong& song) {
  // Tried before GetLookups so that lookups collected for a printer, say, are used as they are and
  // not thrown away for a screen set.
  if (m_lookups != nullptr && m_lookups->ServesSong(song)) {
    return m_lookups;
  }
  constexpr graphics::OutputDeviceType kScreen = graphics::OutputDeviceType::Screen;
  return GetLookups(song, kScreen, StaveList::FindUnique(song.GetStaves(), kScreen).get());
}

Expected<std::shared_ptr<Clef>> ClefInForce(Layout* layout, const ISong& song, Tick tick, const Stave& stave) {
  if (layout != nullptr) {
    return layout->GetSongLookups(song)->ClefForTick(tick, &stave);
  }
  // Without a layout nothing is kept, so each call walks the key signature list again.
  return bl::KeySigUtils::ClefForTick(song.GetKeySigList(), tick, &stave);
}

std::shared_ptr<KeySig> KeySigInForce(Layout* layout, const ISong& song, Tick tick, const Stave& stave) {
  if (layout != nullptr) {
    return layout->GetSongLookups(song)->KeySigForTick(tick, &stave);
  }
  return bl::KeySigUtils::KeySigForTick(song.GetKeySigList(), tick, &stave);
}

int BarOfTick(const IQVCoreContext* context, const ISong& song, Tick tick) {
  const int crotchet = static_cast<int>(song.GetCrotchetDuration());
  const ControlFlags* flags = context != nullptr ? &context->GetControlFlags() : nullptr;
  // Without a context the bars are counted with a default of 4/4.
  const int numerator = flags != nullptr ? flags->defaultNumerator : 4;
  const int denominator = flags != nullptr ? flags->defaultDenominator : 4;
  // The layout comes from the context, not from the caller as in the two functions above, so a
  // null context also means walking the globals list.
  if (Layout* layout = context != nullptr ? context->GetLayout() : nullptr) {
    return layout->GetSongLookups(song)->GetBarAtTick(tick, crotchet, numerator, denominator);
  }
  return GetBarAtTick(song.GetGlobalsList(), tick, crotchet, numerator, denominator);
}

}  // namespace qv
