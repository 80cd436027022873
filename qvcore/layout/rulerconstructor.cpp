/*
 * Lays out the systems of a page and places the rule marks of each. ConstructRulers stacks rulers
 * down the page and starts each at the tick where the one before ended; ConstructRuler hands one
 * ruler to a RulerBuild, which is used for a single Run. The build walks through time from stop to
 * stop: NextStop picks the tick, AdvanceTo turns the elapsed time into x, and the Place methods
 * add marks and the extra width that signs need. Current tick, current x and the pending marks are
 * its shared state, so the order of these steps decides the layout.
 */
#include "qvcore/layout/rulerconstructor.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "common/debug.h"
#include "common/log.h"
#include "common/utf8.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/objects/notelength.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/layout_math.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/layout/rulerlookups.h"

namespace qv {

namespace ruler_construction {

// Trace lines of the construction, written only with the debug flag
// "constructruler" (looked up at every line, so the flag can be turned on
// while the program runs).
template <typename... Args>
void Trace(fmt::format_string<Args...> pattern, Args&&... args) {
  if (debug::IsFlagSet("constructruler")) {
    // The finished text is passed as an argument, so braces in it are not read as a pattern.
    QV_LOG_TRACE("{}", fmt::format(pattern, std::forward<Args>(args)...));
  }
}

// Serves the trace lines only; the query types fall under the default.
const char* MarkName(RuleMarkType type) {
  switch (type) {
    case RuleMarkType::Bar:
      return "Bar";
    case RuleMarkType::Pad:
      return "Pad";
    case RuleMarkType::Clef:
      return "Clef";
    case RuleMarkType::KeySig:
      return "KeySig";
    case RuleMarkType::TimeSig:
      return "TimeSig";
    case RuleMarkType::Division:
      return "Division";
    case RuleMarkType::Triplet:
      return "Triplet";
    default:
      return "Invalid";
  }
}

// Page units per division: at least 1, so that time always moves x.
int DivisionWidth(double beatWidth, int ticksPerBeat, int divisionTicks) {
  // With beat width 31, 480 ticks per beat and 120 per division, a beat holds 4 divisions and 31 /
  // 4 = 7.75 is cut to 7. The cast keeps the quotient from being cut before that.
  return std::max(1, layout_math::TruncToInt(beatWidth / (static_cast<double>(ticksPerBeat) / divisionTicks)));
}

// A clef or key signature still ahead. The space is the width after its mark in line gaps; a
// default-constructed one means that none is left.
struct PendingMark {
  bool found = false;
  Tick tick = 0;
  int space = 0;
};

// What stands at the tick the construction stopped at.
struct Stop {
  // Also set at every bar, so a bar line is followed by a division mark unless the ruler ends
  // there.
  bool mark = false;
  bool bar = false;
  bool endOfSong = false;
  bool clef = false;
  bool customSpace = false;
  bool pad = false;
  bool timeSig = false;
  bool keySig = false;
};

// One ruler's construction: the settings read once, the lengths and widths
// in force, and the next mark of each kind ahead of the current tick. The
// construction walks from stop to stop (the nearest pending mark, bar or
// division), moving x with the time between them and adding the marks due.
class RulerBuild {
 public:
  RulerBuild(const IQVCoreContext& context, Ruler& ruler, const RulerLookups& lookups, Tick start, int leftX,
             int rightX, Tick endOfSongBeat);
  // Adds the marks; returns the tick where the next system starts.
  Tick Run();

 private:
  void ReadStartLengths();
  void FindFirstMarks();
  Stop NextStop();
  void AdvanceTo(Tick lastTick);
  void AddMark(RuleMarkType type);
  void PlaceBar(const Stop& stop);
  void EndBar(const Stop& stop);
  void TakeCustomSpace();
  void PlaceSignatures(const Stop& stop);
  void PlaceTimeSig();
  void PlacePad(const Stop& stop);
  // Moves to the next division or bar; false when the ruler is done.
  bool Step();
  Tick Finish();

  // A time signature in force decides the length, with the default one from the control flags
  // handed to the lookup as well.
  int BarLengthAt(Tick tick) const {
    return std::max(
        1, m_lookups.GetBarLengthAtTick(tick, m_crotchet, m_flags.defaultNumerator, m_flags.defaultDenominator));
  }
  // A beat is never longer than a crotchet: with 480 ticks to the crotchet, a beat of 960 is taken
  // as 480.
  int BeatLengthAt(Tick tick) const {
    return std::max(1,
                    std::min(m_lookups.GetBeatLengthAtTick(tick, m_crotchet, m_flags.defaultDenominator), m_crotchet));
  }
  int DivisionTicksFor(int ticksPerBar) const {
    return std::max(1, m_division.GetDivisionTicks(ticksPerBar, m_context.GetTicksPerDivision()));
  }

  const IQVCoreContext& m_context;
  Ruler& m_ruler;
  const RulerLookups& m_lookups;
  const ControlFlags& m_flags;
  const DisplayIni& m_displayIni;
  const Tick m_start;
  const int m_rightX;
  const Tick m_endOfSongBeat;
  const int m_crotchet;
  const bool m_triplets;
  const int m_gap;
  const int m_headWidth;
  const int m_widthFactor;
  const bool m_cancel;
  const RulerDivision m_division;
  // Both bar spaces are fixed from the starting beat width and do not follow later custom spacing.
  int m_spaceBeforeBar = 0;
  int m_spaceAfterBar = 0;

  Tick m_currentTick;
  int m_currentPos;
  // -1 until the opening bar line is placed, then 0, and one more for each further bar line; so it
  // counts the complete bars.
  int m_barIndex = -1;
  bool m_rulerDone = false;
  // Starts from the control flag and is replaced by the end mark's own setting when that mark ends
  // the ruler.
  bool m_justifyRuler;
  // Set when the ruler stopped at an end mark and not for lack of width; Finish then stretches it
  // only on request or when it is too wide.
  bool m_stoppedAtEnd = false;
  Tick m_nextMarkBeat;
  Tick m_nextBarTick;
  // Tick of the last bar line that fits, which is where the next system starts.
  Tick m_rulerEndTick;
  // Lengths are never below 1 tick, so no step divides by zero or stands
  // still.
  int m_ticksPerBar = 1;
  int m_ticksPerBeat = 1;
  int m_divisionTicks = 1;
  double m_beatWidth = 0.0;
  int m_divisionWidth = 1;
  // Replaces the width factor at each bar while the scope is 1 or 2.
  int m_spacingFactor = 1;
  // How long a custom space lasts: 1 holds for the rest of this ruler, 2 is also picked up by
  // later rulers, and with other values the next bar returns to the width factor.
  int m_spacingScope = 0;
  CustomSpaceInfo m_nextSpace;
  PadInfo m_nextPad;
  std::optional<TimeSigInfo> m_nextTimeSig;
  EndOfSongInfo m_nextEnd;
  PendingMark m_nextClef;
  PendingMark m_nextKeySig;
};

// Members are initialised in the order of their declaration, so the display settings must stay
// declared before m_cancel, and crotchet and triplets before m_division. With the next bar at the
// start tick, the first stop is a bar.
RulerBuild::RulerBuild(const IQVCoreContext& context, Ruler& ruler, const RulerLookups& lookups, Tick start, int leftX,
                       int rightX, Tick endOfSongBeat)
    : m_context(context),
      m_ruler(ruler),
      m_lookups(lookups),
      m_flags(context.GetControlFlags()),
      m_displayIni(context.GetDisplayIni()),
      m_start(start),
      m_rightX(rightX),
      m_endOfSongBeat(endOfSongBeat),
      m_crotchet(context.GetCrotchetDuration()),
      m_triplets(context.GetUseTriplets()),
      m_gap(context.GetLineGap()),
      m_headWidth(context.GetHeadWidth()),
      m_widthFactor(context.GetWidthFactor()),
      m_cancel(m_displayIni.cancelKeySignatures != 0),
      m_division(m_crotchet, m_triplets, context.GetDivisionFactor()),
      m_currentTick(start),
      m_currentPos(leftX),
      m_justifyRuler(m_flags.justifyLastSystem),
      m_nextMarkBeat(start),
      m_nextBarTick(start),
      m_rulerEndTick(start) {}

Tick RulerBuild::Run() {
  ReadStartLengths();
  FindFirstMarks();
  Tick lastTick = m_start;
  while (true) {
    // NextStop may pull the current tick back, so x can only be advanced after it, and every mark
    // at this stop needs the advanced x.
    const Stop stop = NextStop();
    AdvanceTo(lastTick);
    if (stop.bar) {
      PlaceBar(stop);
    }
    // Has to follow PlaceBar, which sets the beat width afresh and would otherwise undo a custom
    // space standing on the bar.
    if (stop.customSpace) {
      TakeCustomSpace();
    }
    PlaceSignatures(stop);
    // No division is added after the bar that ends the ruler, as the following time belongs to the
    // next system.
    if (!m_rulerDone && stop.mark) {
      // In triplet mode a tick off the plain division grid is a triplet mark: with 240 ticks per
      // division, 160 is one and 240 is not.
      AddMark(m_triplets && m_currentTick % m_divisionTicks != 0 ? RuleMarkType::Triplet : RuleMarkType::Division);
      m_nextMarkBeat = m_division.NextDivisionTick(m_currentTick, m_nextBarTick, m_ticksPerBar, m_divisionTicks);
    }
    if (stop.pad) {
      PlacePad(stop);
    }
    // Kept before Step moves the current tick on, so that AdvanceTo measures from the stop just
    // handled.
    lastTick = m_currentTick;
    if (!Step()) {
      break;
    }
  }
  return Finish();
}

void RulerBuild::ReadStartLengths() {
  m_ticksPerBar = BarLengthAt(m_currentTick);
  m_ticksPerBeat = BeatLengthAt(m_currentTick);
  Trace("ticksPerBar {} ticksPerBeat {}", m_ticksPerBar, m_ticksPerBeat);
  // At a width factor of 100 a beat is three head widths: head width 60 gives 180 page units.
  m_beatWidth = (m_headWidth * m_widthFactor) * 3.0 / 100;
  // The settings are percentages of a beat: 20 with a beat width of 180 gives 36 units.
  m_spaceBeforeBar = layout_math::RoundToInt(m_displayIni.spaceBeforeBarLine / 100.0 * m_beatWidth);
  m_spaceAfterBar = layout_math::RoundToInt(m_displayIni.spaceAfterBarLine / 100.0 * m_beatWidth);
}

void RulerBuild::FindFirstMarks() {
  const CustomSpaceInfo spaceInForce = m_lookups.FindCustomSpaceBefore(m_start, m_widthFactor);
  m_spacingFactor = spaceInForce.found ? spaceInForce.space : 1;
  // A custom space from before this ruler carries over only with scope 2. It takes effect when
  // PlaceBar handles the opening bar.
  m_spacingScope = spaceInForce.found && spaceInForce.appliesTo == 2 ? 2 : 0;
  // The same lookup is later given the tick of the space just used to fetch the following one, so
  // start - 1 lets a space at the start tick itself be found. Pad, time signature and end mark are
  // searched in the same way.
  m_nextSpace = m_lookups.FindCustomSpaceAt(m_start - 1, m_widthFactor);
  Trace("nextSpaceFactor {} checkForCustomSpace {}", m_nextSpace.space, m_nextSpace.found);
  m_nextPad = m_lookups.FindPadAt(m_start - 1, m_gap);
  Trace("nextPadSpace {} checkForPad {}", m_nextPad.space, m_nextPad.found);
  m_nextTimeSig = m_lookups.FindTimeSigAt(m_start - 1, m_gap);
  m_divisionTicks = DivisionTicksFor(m_ticksPerBar);
  m_divisionWidth = DivisionWidth(m_beatWidth, m_ticksPerBeat, m_divisionTicks);
  m_nextEnd = m_lookups.FindEndOfSongAfter(m_start - 1);
  Trace("nextEOSBeat {} checkForEOS {}", m_nextEnd.tick, m_nextEnd.found);
  // Every ruler opens with a clef, whether or not one changes there, and gives it 3 gaps; later
  // clefs get 1.
  m_nextClef = PendingMark{true, m_currentTick, 3};
  // A key signature in force is repeated at the start of the ruler; without one, the next change
  // ahead is awaited.
  if (const std::optional<TickAndSpace> inForce = m_lookups.GetSizeOfKeySigForTick(m_currentTick, m_cancel)) {
    m_nextKeySig = {true, m_currentTick, inForce->space};
  } else if (const auto next = m_lookups.GetSizeOfNextKeySigForTick(m_currentTick + 1, m_cancel)) {
    m_nextKeySig = {true, next->tick, next->space};
  }
}

// Step has moved the current tick ahead by a whole division; this pulls it back to the nearest
// pending mark, bar or division. After a stop at 480 and a step to 600, a clef at 540 makes 540
// the next stop.
Stop RulerBuild::NextStop() {
  Trace("currentTick {}", m_currentTick);
  if (m_nextClef.found && m_nextClef.tick < m_currentTick) {
    m_currentTick = m_nextClef.tick;
  }
  if (m_nextSpace.found && m_nextSpace.tick < m_currentTick) {
    m_currentTick = m_nextSpace.tick;
  }
  if (m_nextPad.found && m_nextPad.tick < m_currentTick) {
    m_currentTick = m_nextPad.tick;
  }
  if (m_nextTimeSig && m_nextTimeSig->tick < m_currentTick) {
    m_currentTick = m_nextTimeSig->tick;
  }
  if (m_nextKeySig.found && m_nextKeySig.tick < m_currentTick) {
    m_currentTick = m_nextKeySig.tick;
  }
  m_currentTick = std::min({m_currentTick, m_nextBarTick, m_nextMarkBeat});
  Trace("currentTick {}", m_currentTick);
  Stop stop;
  stop.mark = m_currentTick == m_nextMarkBeat;
  stop.bar = m_currentTick == m_nextBarTick;
  // A bar restarts the division count, so the next division is reckoned from here.
  if (stop.bar) {
    stop.mark = true;
    m_nextMarkBeat = m_currentTick;
    Trace("nextMarkBeat {} needABar {}", m_nextMarkBeat, stop.bar);
  }
  // An end mark does not pull the tick back as the others do, so the walk can pass it; hence the
  // test for at or beyond. It is acted on at the next bar.
  stop.endOfSong = m_nextEnd.found && m_currentTick >= m_nextEnd.tick;
  stop.clef = m_nextClef.found && m_nextClef.tick == m_currentTick;
  stop.customSpace = m_nextSpace.found && m_nextSpace.tick == m_currentTick;
  stop.pad = m_nextPad.found && m_nextPad.tick == m_currentTick;
  stop.timeSig = m_nextTimeSig.has_value() && m_nextTimeSig->tick == m_currentTick;
  stop.keySig = m_nextKeySig.found && m_nextKeySig.tick == m_currentTick;
  Trace("needAEOS {} needAClef {} needACustomSpace {}", stop.endOfSong, stop.clef, stop.customSpace);
  Trace("needAPad {} needATimeSig {} needAKeySig {}", stop.pad, stop.timeSig, stop.keySig);
  return stop;
}

// Time moves x by at least one unit, so the marks rise with the ticks even
// where a division is narrower than a page unit.
void RulerBuild::AdvanceTo(Tick lastTick) {
  // At the first stop no time has passed and x stays at the left edge.
  if (m_currentTick > lastTick) {
    // With 120 ticks and 7 units per division, 240 ticks move x by 14 and 60 ticks by 3.
    m_currentPos += std::max(
        1, layout_math::TruncToInt(static_cast<double>(m_currentTick - lastTick) / m_divisionTicks * m_divisionWidth));
  }
}

// Takes tick and x as they stand, so callers add any space to the left of a mark before the call
// and space to the right after it.
void RulerBuild::AddMark(RuleMarkType type) {
  m_ruler.AddRuleMark(RuleMark(m_currentPos, m_currentTick, type));
  Trace("added RuleMarkType::{} at currentPos {} currentTick {}", MarkName(type), m_currentPos, m_currentTick);
}

void RulerBuild::PlaceBar(const Stop& stop) {
  // Ends a custom space whose scope is neither 1 nor 2, as the width factor applies again from
  // this bar.
  m_beatWidth =
      (m_spacingScope == 1 || m_spacingScope == 2 ? m_headWidth * m_spacingFactor : m_headWidth * m_widthFactor) * 3.0 /
      100;
  m_divisionWidth = std::max(1, layout_math::RoundToInt(m_divisionTicks * m_beatWidth / m_ticksPerBeat));
  if (m_barIndex == -1) {
    AddMark(RuleMarkType::Bar);
    // The clef adds its own half gap in PlaceSignatures, so together it stands one gap from the
    // opening bar line.
    if (stop.clef) {
      m_currentPos += m_gap / 2;
    } else if (stop.timeSig || stop.keySig) {
      m_currentPos += 4 * m_gap;
    } else {
      m_currentPos += 8 * m_gap;
    }
    if (stop.pad) {
      AddMark(RuleMarkType::Pad);
    }
  } else {
    // The mark left of the bar's leading space has the same tick as the bar, so no time is spread
    // over that space when x is turned into a tick.
    AddMark(RuleMarkType::Pad);
    m_currentPos += m_spaceBeforeBar;
    AddMark(RuleMarkType::Bar);
    if (stop.customSpace || stop.pad || stop.timeSig || stop.keySig || stop.clef) {
      if (m_nextSpace.space > 0) {
        m_currentPos += m_spaceAfterBar;
      }
    } else {
      m_currentPos += m_spaceAfterBar;
    }
  }
  EndBar(stop);
}

// Whether the bar just placed ends the ruler, and the next bar's tick.
void RulerBuild::EndBar(const Stop& stop) {
  // A bar may overshoot the right edge by half a beat, as the marks can be squeezed afterwards:
  // with edge 9000 and beat width 180, x 9090 still fits and 9091 does not.
  if (m_currentPos > m_rightX + m_beatWidth * 0.5) {
    m_rulerDone = true;
    // The end tick normally stays at the bar before, but a ruler whose very first bar is too wide
    // keeps that bar, so the next system still starts later than this one.
    if (m_barIndex == 0) {
      m_rulerEndTick = m_currentTick;
    }
  } else {
    if (stop.endOfSong) {
      // An end mark met at the opening bar line does not count, or the ruler would end without a
      // complete bar.
      if (m_nextEnd.endsPart && m_barIndex >= 0) {
        m_rulerDone = true;
        m_stoppedAtEnd = true;
        m_justifyRuler = m_nextEnd.justify;
      }
      m_nextEnd = m_lookups.FindEndOfSongAfter(m_nextEnd.tick);
    }
    m_rulerEndTick = m_currentTick;
    // The last end mark of the song stops the ruler whatever its kind; -1 means there is none.
    if (m_endOfSongBeat != -1 && m_currentTick >= m_endOfSongBeat) {
      m_rulerDone = true;
      m_stoppedAtEnd = true;
    }
  }
  // The new length is needed at once for the next bar's tick, before PlaceSignatures gets to the
  // time signature.
  if (stop.timeSig) {
    m_ticksPerBar = BarLengthAt(m_currentTick);
  }
  m_nextBarTick += m_ticksPerBar;
  ++m_barIndex;
}

// The custom space stands in for the width factor as a percentage: 200 with head width 60 gives 60
// * 200 * 3 / 100 = 360 units per beat.
void RulerBuild::TakeCustomSpace() {
  m_beatWidth = m_headWidth * m_nextSpace.space * 3.0 / 100;
  m_divisionWidth = DivisionWidth(m_beatWidth, m_ticksPerBeat, m_divisionTicks);
  m_spacingFactor = m_nextSpace.space;
  m_spacingScope = m_nextSpace.appliesTo;
  m_nextSpace = m_lookups.FindCustomSpaceAt(m_nextSpace.tick, m_widthFactor);
}

// The calls run in the order the signs appear on the page: clef, key signature, time signature.
// All share one tick and only x moves. Each then fetches its successor, as an unreplaced one would
// be met again at the same tick.
void RulerBuild::PlaceSignatures(const Stop& stop) {
  bool placedClefOrKey = false;
  if (stop.clef) {
    m_currentPos += m_gap / 2;
    AddMark(RuleMarkType::Clef);
    m_currentPos += m_gap * m_nextClef.space;
    // This search includes the tick it is given, so it starts one tick beyond the clef just
    // placed.
    const std::optional<Tick> clef = m_lookups.FindClefAtOrAfter(m_nextClef.tick + 1);
    m_nextClef = clef ? PendingMark{true, *clef, 1} : PendingMark{};
    placedClefOrKey = true;
  }
  if (stop.keySig) {
    m_currentPos += m_gap / 2;
    AddMark(RuleMarkType::KeySig);
    m_currentPos += m_gap * m_nextKeySig.space;
    const auto next = m_lookups.GetSizeOfNextKeySigForTick(m_nextKeySig.tick + 1, m_cancel);
    m_nextKeySig = next ? PendingMark{true, next->tick, next->space} : PendingMark{};
    placedClefOrKey = true;
  }
  // A time signature brings 4 gaps of room after itself, so the extra space below is only for a
  // clef or key signature with none following.
  if (stop.timeSig) {
    PlaceTimeSig();
  } else if (placedClefOrKey) {
    // Room for the first note's accidental: it stands about 1.84 gaps left
    // of its note, so one and a half gaps would put it over the last sharp
    // or flat of the key signature; two and a half leave more than half a
    // gap between them.
    m_currentPos += (5 * m_gap) / 2;
  }
}

// Renews all lengths and the division width. The next bar's tick is left alone, so a signature
// inside a bar changes the bar length only from the next bar line on.
void RulerBuild::PlaceTimeSig() {
  m_ticksPerBar = BarLengthAt(m_currentTick);
  m_ticksPerBeat = BeatLengthAt(m_currentTick);
  m_divisionTicks = DivisionTicksFor(m_ticksPerBar);
  m_divisionWidth = DivisionWidth(m_beatWidth, m_ticksPerBeat, m_divisionTicks);
  const int width = m_nextTimeSig->width;
  // The mark stands at the middle of the signature's width.
  m_currentPos += width / 2;
  AddMark(RuleMarkType::TimeSig);
  m_currentPos += width / 2 + 4 * m_gap;
  m_nextTimeSig = m_lookups.FindTimeSigAt(m_nextTimeSig->tick, m_gap);
}

// A pad widens x while the tick stands still. It needs a mark on both sides, so that interpolation
// keeps time out of the gap; on a division stop the division mark serves as the left one.
void RulerBuild::PlacePad(const Stop& stop) {
  if (!stop.mark) {
    AddMark(RuleMarkType::Pad);
  }
  m_currentPos += m_nextPad.space;
  AddMark(RuleMarkType::Pad);
  m_nextPad = m_lookups.FindPadAt(m_nextPad.tick, m_gap);
}

bool RulerBuild::Step() {
  // Triplet divisions are two thirds as long: 240 ticks give steps of 160.
  const int step = std::max(1, m_triplets ? (2 * m_divisionTicks) / 3 : m_divisionTicks);
  // Compared before adding, since the sum itself could overflow.
  if (m_currentTick > 2147483647 - std::min(m_ticksPerBar, step)) {
    // The largest tick: nothing can follow.
    m_rulerEndTick = m_currentTick;
    return false;
  }
  // This is only the furthest the walk may go; NextStop shortens it when something stands nearer.
  m_currentTick += std::min(m_ticksPerBar, step);
  return !m_rulerDone;
}

Tick RulerBuild::Finish() {
  // An index of 2 means at least two complete bars. Cutting comes before scaling, so the bar line
  // that ends the system becomes the last mark and lands on the right edge.
  if (m_barIndex >= 2 && m_flags.clipRulers) {
    m_ruler.RemoveMarksAfterBar(m_rulerEndTick);
  }
  if (m_flags.resizeRulers) {
    const std::vector<RuleMark>& marks = m_ruler.GetMarks();
    // A system that is not stretched still never reaches beyond its width.
    if (!m_stoppedAtEnd || m_justifyRuler || (!marks.empty() && marks.back().x > m_rightX)) {
      m_ruler.ScaleMarksToX(m_rightX);
    }
  }
  m_ruler.SetEndTick(m_rulerEndTick);
  return m_rulerEndTick;
}

}  // namespace ruler_construction

// Finds the lookups and passes them on. Without a song only the start tick is set, and -1 tells
// the caller that nothing was built.
Tick RulerConstructor::ConstructRuler(const IQVCoreContext& context, graphics::OutputDeviceType device,
                                      const std::shared_ptr<Ruler>& ruler, Tick start, int leftX, int rightX,
                                      const std::shared_ptr<Stave>& onlyStave) {
  const std::shared_ptr<ISong> song = context.GetSong();
  if (song == nullptr) {
    ruler_construction::Trace("tick {} staveStart {} staveEnd {}", start, leftX, rightX);
    ruler->SetStartTick(start);
    return -1;
  }
  if (Layout* layout = context.GetLayout()) {
    // The pointer returned by GetLookups lives until the whole expression ends, so the lookups
    // outlast the construction.
    return ConstructRuler(context, ruler, start, leftX, rightX, *layout->GetLookups(*song, device, onlyStave.get()));
  }
  return ConstructRuler(context, ruler, start, leftX, rightX, RulerLookups(*song, device, onlyStave.get()));
}

Tick RulerConstructor::ConstructRuler(const IQVCoreContext& context, const std::shared_ptr<Ruler>& ruler, Tick start,
                                      int leftX, int rightX, const RulerLookups& lookups) {
  ruler_construction::Trace("tick {} staveStart {} staveEnd {}", start, leftX, rightX);
  ruler->SetStartTick(start);
  const Tick endOfSongBeat = lookups.GetEndMarkTick();
  ruler_construction::Trace("endOfSongBeat {}", endOfSongBeat);
  // Starting beyond the end mark gives -1 and leaves the marks as they were; starting exactly on
  // it still builds.
  if (start > endOfSongBeat && endOfSongBeat != -1) {
    return -1;
  }
  ruler->ClearMarks();
  return ruler_construction::RulerBuild(context, *ruler, lookups, start, leftX, rightX, endOfSongBeat).Run();
}

// Fills one page from the given tick, adds each ruler to the layout, makes the first one current
// and records the page's tick range. Without song, page size or layout nothing is changed.
void RulerConstructor::ConstructRulers(const IQVCoreContext& context, INotifier* notifier,
                                       graphics::OutputDeviceType device, int page, Tick firstTick,
                                       const TitleMeasure& measure) {
  QV_LOG_TRACE("for ruler");
  const std::shared_ptr<ISong> song = context.GetSong();
  const IPageSize* pageSize = context.GetPageSize();
  Layout* layout = context.GetLayout();
  if (song == nullptr || pageSize == nullptr || layout == nullptr) {
    return;
  }
  const StaveVector& staves = song->GetStaves();
  const int gap = context.GetLineGap();
  const std::shared_ptr<Stave> onlyStave = StaveList::FindUnique(staves, device);
  const auto [staveHeight, count] = StaveList::GetPageStaveHeight(staves, *pageSize, gap, device);
  const auto [firstStave, lastStave] = StaveList::FindPageStaves(staves, *pageSize, gap, device, page);
  const geom::Size<int> size = pageSize->GetSize();
  const geom::Rect<int> margins = pageSize->GetMargins();
  int top = margins.top;
  if (count <= 0) {
    return;
  }
  // A system is at least one unit high, so the page fills.
  const int height = std::max(1, staveHeight);
  // Held for the whole page, so every system works from the same lookups.
  const std::shared_ptr<const RulerLookups> lookups = layout->GetLookups(*song, device, onlyStave.get());
  const Tick endOfSongBeat = lookups->GetEndMarkTick();
  // The limit keeps a long stave title from using up the width the music needs.
  const int titleWidth = std::min(MaxStaveTitleWidth(context, page - 1, measure), MaxTitleColumnWidth(context));
  const bool titlesLeft = context.GetTitlePosition() == 2;
  const bool repeatTitles = context.GetRepeatStaveTitlesEachPage();
  Tick tick = firstTick;
  std::shared_ptr<Ruler> firstRuler;
  int systems = 0;
  while (endOfSongBeat == -1 || tick < endOfSongBeat) {
    auto ruler = std::make_shared<Ruler>(&context, notifier, top, top + height, firstStave, lastStave);
    if (firstRuler == nullptr) {
      firstRuler = ruler;
    }
    // Titles stand at the first system of the song and, if they are repeated, at the first system
    // of each page.
    const bool titled = tick == 0 || (ruler == firstRuler && repeatTitles);
    const int titleSpace = titled && titlesLeft ? titleWidth : 0;
    const int leftX = margins.left + 2 * gap + titleSpace;
    const int rightX = size.width - margins.right - 1;
    // The tick returned is the start of the following system.
    tick = ConstructRuler(context, ruler, tick, leftX, rightX, *lookups);
    layout->AddRuler(ruler);
    const int nextTop = top + height;
    // Tested after the ruler is added, so a page gets one system even if that is too high for it.
    // With page height 14850, bottom margin 1250, top 1250 and system height 3000, systems start
    // at 1250, 4250, 7250 and 10250; a fifth would end at 16250, beyond 13600.
    if (nextTop + height > size.height - margins.bottom) {
      break;
    }
    if (endOfSongBeat != -1 && tick >= endOfSongBeat) {
      break;
    }
    // Bounds the loop when the song has no end mark or the ticks hardly move.
    if (++systems >= kMaxSystemsPerPage) {
      break;
    }
    top = nextTop;
  }
  // Null when the first tick already lies at or beyond the end mark, as no ruler is built then.
  layout->SetCurrentRuler(firstRuler);
  if (PageDetails* details = context.GetPageDetails()) {
    details->SetPageTicks(page, firstTick, tick);
  }
  QV_LOG_TRACE("for ruler");
  QV_LOG_INFO("testing logger tick {}", tick);
}

// Measures the titles of all staves in the song, not only those on the page, in the form this page
// shows them.
int RulerConstructor::MaxStaveTitleWidth(const IQVCoreContext& context, int pageIndex, const TitleMeasure& measure) {
  const std::shared_ptr<ISong> song = context.GetSong();
  if (song == nullptr || !measure) {
    return 0;
  }
  const std::optional<int> shortLength = context.GetShortStaveTitleLength();
  const FontDescription font = context.GetFont();
  int widest = 0;
  bool any = false;
  for (const std::shared_ptr<Stave>& stave : song->GetStaves()) {
    const int width = measure(font, StaveTitleForPage(stave->GetStaveName(), pageIndex, shortLength)).width;
    if (!any || width > widest) {
      widest = width;
      any = true;
    }
  }
  return widest;
}

// Half of the width between the margins, less two gaps at the left. With page width 10500, margins
// of 1250 and gap 50, that is (9249 - 1350) / 2 = 3949. The 64-bit arithmetic and the clamp keep
// extreme margins from overflowing or giving a negative width.
int RulerConstructor::MaxTitleColumnWidth(const IQVCoreContext& context) {
  const IPageSize* pageSize = context.GetPageSize();
  if (pageSize == nullptr) {
    return 0;
  }
  const geom::Rect<int> margins = pageSize->GetMargins();
  const std::int64_t left = std::int64_t{margins.left} + 2 * std::int64_t{context.GetLineGap()};
  const std::int64_t right = std::int64_t{pageSize->GetSize().width} - margins.right - 1;
  return static_cast<int>(std::clamp<std::int64_t>((right - left) / 2, 0, std::numeric_limits<int>::max()));
}

std::string StaveTitleForPage(const std::string& name, int pageIndex, std::optional<int> shortLength) {
  // The first page shows the full name; a missing length, or one that is not positive, means no
  // shortening.
  if (pageIndex == 0 || !shortLength.has_value() || *shortLength <= 0) {
    return name;
  }
  // Counts whole characters, so a cut never splits one; a byte that is not
  // UTF-8 counts as one character.
  std::size_t at = 0;
  for (int count = 0; count < *shortLength && at < name.size(); ++count) {
    char32_t c = 0;
    const std::size_t length = utf8::Decode(name, at, c);
    // Moving on by one byte after a failed decode keeps the loop from standing still.
    at += length == 0 ? 1 : length;
  }
  return name.substr(0, at);
}

}  // namespace qv
