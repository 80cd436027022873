#pragma once

// One system of a laid-out page: a band of staves (a first to a last stave
// of the song, by stave number) over a range of ticks, with the rule marks
// that tie page x to ticks. Every conversion between time and page position
// goes through a ruler: tick to x by interpolation between marks, x to tick
// by binary search, and pitch to y and back on one of the ruler's staves.
//
// The ruler construction fills a ruler once (start tick, marks, end tick);
// afterwards it is only read, on the user-interface thread. Rulers are shared:
// positions and display objects keep the ruler they were placed in alive.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "common/error.h"
#include "qvcleancore/context/context_views.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/stave.h"

namespace qv {

class INotifier;
class IQVCoreContext;
class Layout;

enum class RuleMarkType : std::int32_t {
  Invalid = -1,  // the invalid mark; never stored in a ruler
  AnyLeft = 0,   // query only: any mark, the leftmost of those at the tick
  AnyRight = 1,  // query only: any mark, the rightmost of those at the tick
  Division = 10,
  TimeSig = 11,
  KeySig = 12,
  Bar = 13,
  Pad = 15,
  Triplet = 16,
  Clef = 17,
};

struct RuleMark {
  RuleMarkType type = RuleMarkType::Invalid;
  int x = 0;
  Tick tick = 0;

  RuleMark() = default;
  RuleMark(int markX, Tick markTick, RuleMarkType markType) : type(markType), x(markX), tick(markTick) {}
  explicit RuleMark(RuleMarkType markType) : type(markType) {}

  bool IsValid() const { return type != RuleMarkType::Invalid; }
  friend bool operator==(const RuleMark&, const RuleMark&) = default;
};

class Ruler : public std::enable_shared_from_this<Ruler> {
 public:
  // The context gives the line gap, the song and the layout; it must
  // outlive the ruler. The list starts empty and both ticks 0.
  Ruler(const IQVCoreContext* context, INotifier* notifier, int top, int bottom,
        const std::shared_ptr<Stave>& firstStave, const std::shared_ptr<Stave>& lastStave);

  // Page x of the tick. With a concrete type: the x of the first mark of
  // that type at exactly the tick ("could not find ruleMark"). With AnyLeft
  // or AnyRight: interpolated between the marks around the tick (truncated
  // toward zero); where several marks share the tick, the leftmost or the
  // rightmost. A tick outside the marks fails ("lowRuleMark not valid").
  // The snap does not change the result.
  Expected<int> GetXOfTick(Tick tick, RuleMarkType type, Snap snap) const;
  // The tick at the x: -1 without marks; left of the first mark its tick;
  // right of the last mark its tick minus 1. With Snap::On the nearer mark
  // (a tie goes to the later one), otherwise interpolated. A result equal to
  // the end tick comes back one tick earlier.
  Tick GetTickOfX(int x, Snap snap) const;
  // The mark of one of the types nearest to the x (a tie goes to the later).
  Expected<RuleMark> GetRuleMarkOfX(int x, const std::vector<RuleMarkType>& types) const;
  // x of the start (end) tick; 0, with the error logged, when it cannot be
  // found.
  int GetLeftXPos() const;
  int GetRightXPos() const;

  bool ContainsY(int y) const { return m_top <= y && y <= m_bottom; }
  // The stave's number lies between those of the two end staves; false for
  // a null stave or when an end stave has gone.
  bool ContainsStave(const std::shared_ptr<const Stave>& stave) const;
  std::shared_ptr<Stave> GetFirstStave() const { return m_firstStave.lock(); }
  std::shared_ptr<Stave> GetLastStave() const { return m_lastStave.lock(); }
  // {top, bottom} of the stave's band, widened by the spaces of the shown
  // neighbours (through the layout); empty when the stave is not contained.
  std::optional<std::pair<int, int>> GetStaveYRange(graphics::OutputDeviceType device,
                                                    const std::shared_ptr<const Stave>& stave) const;
  bool IsYOnStave(graphics::OutputDeviceType device, const std::shared_ptr<const Stave>& stave, int y) const;
  // The stave of the ruler's range whose band middle is nearest the y (the
  // earlier on a tie); null when the range holds no stave of the song.
  std::shared_ptr<Stave> GetStaveAtY(int y) const;

  // y below the top of note pitch p with the clef in force at the tick.
  Expected<int> GetYOffsetFromPitchOnStave(const std::shared_ptr<const Stave>& stave, NotePitch pitch, Tick tick) const;
  // Page y of it; -1 on any failure.
  int GetYFromPitchOnStave(const std::shared_ptr<const Stave>& stave, NotePitch pitch, Tick tick) const;
  // The same for a pitch placed as if the stave had the default clef; -1
  // when the stave is outside the ruler.
  int GetYOffsetFromDefaultClefPitchOnStave(const std::shared_ptr<const Stave>& stave, int pitch) const;
  int GetYFromDefaultClefPitchOnStave(const std::shared_ptr<const Stave>& stave, int pitch) const;
  // The pitch at page y under the clef at the start of the song (never less
  // than 5). The stave range is not tested; a null stave fails as a stave
  // outside the range does, with an empty name.
  Expected<NotePitch> GetPitchFromYPosOnStave(const std::shared_ptr<const Stave>& stave, int y) const;
  // The pitch that the place of p (with the clef at the tick) means under the
  // clef at tick 0.
  Expected<NotePitch> GetPitchFromPitchPosOnStave(const std::shared_ptr<const Stave>& stave, Tick tick,
                                                      NotePitch pitch) const;

  // Editing, for the ruler construction only.
  // Inserts after every mark whose x is not greater (stable in x).
  void AddRuleMark(const RuleMark& mark);
  // Drops every mark after the first bar mark at or after the tick; nothing
  // when there is none.
  void RemoveMarksAfterBar(Tick tick);
  // Stretches the marks about the first so the last lands on x.
  void ScaleMarksToX(int x);
  void ClearMarks() { m_list.clear(); }

  const std::vector<RuleMark>& GetMarks() const { return m_list; }
  Tick GetStartTick() const { return m_startTick; }
  void SetStartTick(Tick tick) { m_startTick = tick; }
  Tick GetEndTick() const { return m_endTick; }
  void SetEndTick(Tick tick) { m_endTick = tick; }
  int GetTop() const { return m_top; }
  void SetTop(int top) { m_top = top; }
  int GetBottom() const { return m_bottom; }
  void SetBottom(int bottom) { m_bottom = bottom; }
  const IQVCoreContext* GetContext() const { return m_context; }
  INotifier* GetNotifier() const { return m_notifier; }

 private:
  int LineGap() const;
  // The context's layout, whose lookups find the clef in force; null without.
  Layout* RulerLayout() const;
  // x of the tick (the leftmost mark there); 0, with the error logged, when
  // it cannot be found.
  int XOfTickOrZero(Tick tick) const;
  // The numbers of the end staves, 0 for a gone one.
  std::pair<int, int> StaveNumberRange() const;

  std::vector<RuleMark> m_list;
  const IQVCoreContext* m_context;
  INotifier* m_notifier;
  std::weak_ptr<Stave> m_firstStave;
  std::weak_ptr<Stave> m_lastStave;
  Tick m_startTick = 0;
  Tick m_endTick = 0;
  int m_top;
  int m_bottom;
};

// Of the staves whose number lies in [first, last], the one whose band
// middle (rulerTop + screenOffset + gap * (spaceAbove + spaceBelow + 4) / 2)
// is nearest the y; the earlier on a tie; null when there is none.
std::shared_ptr<Stave> NearestStaveByBandMiddle(const StaveVector& staves, int rulerTop, int gap, int y, int first,
                                                int last);

// "(tick <start>, <end> y <top>, <bottom>)".
std::string RulerText(const Ruler& ruler);

}  // namespace qv

template <>
struct fmt::formatter<qv::Ruler> : fmt::formatter<std::string> {
  auto format(const qv::Ruler& ruler, fmt::format_context& context) const {
    return fmt::formatter<std::string>::format(qv::RulerText(ruler), context);
  }
};
