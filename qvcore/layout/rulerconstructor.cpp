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
    QV_LOG_TRACE("{}", fmt::format(pattern, std::forward<Args>(args)...));
  }
}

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
  return std::max(1, layout_math::TruncToInt(beatWidth / (static_cast<double>(ticksPerBeat) / divisionTicks)));
}

struct PendingMark {
  bool found = false;
  Tick tick = 0;
  int space = 0;
};

}  // namespace ruler_construction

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
    return ConstructRuler(context, ruler, start, leftX, rightX, *layout->GetLookups(*song, device, onlyStave.get()));
  }
  return ConstructRuler(context, ruler, start, leftX, rightX, RulerLookups(*song, device, onlyStave.get()));
}

Tick RulerConstructor::ConstructRuler(const IQVCoreContext& context, const std::shared_ptr<Ruler>& ruler, Tick start,
                                      int leftX, int rightX, const RulerLookups& lookups) {
  using ruler_construction::DivisionWidth;
  using ruler_construction::PendingMark;
  using ruler_construction::Trace;

  Trace("tick {} staveStart {} staveEnd {}", start, leftX, rightX);
  ruler->SetStartTick(start);
  const ControlFlags& flags = context.GetControlFlags();
  const DisplayIni& displayIni = context.GetDisplayIni();
  const int crotchet = context.GetCrotchetDuration();
  const bool triplets = context.GetUseTriplets();
  const int gap = context.GetLineGap();
  const int headWidth = context.GetHeadWidth();
  const int widthFactor = context.GetWidthFactor();
  const bool cancel = displayIni.cancelKeySignatures != 0;
  const int defaultNumerator = flags.defaultNumerator;
  const int defaultDenominator = flags.defaultDenominator;

  const Tick endOfSongBeat = lookups.GetEndMarkTick();
  Trace("endOfSongBeat {}", endOfSongBeat);
  if (start > endOfSongBeat && endOfSongBeat != -1) {
    return -1;
  }

  Tick currentTick = start;
  int barIndex = -1;
  bool rulerDone = false;
  int currentPos = leftX;
  ruler->ClearMarks();
  const auto addMark = [&](RuleMarkType type) {
    ruler->AddRuleMark(RuleMark(currentPos, currentTick, type));
    Trace("added RuleMarkType::{} at currentPos {} currentTick {}", ruler_construction::MarkName(type), currentPos,
          currentTick);
  };

  // Lengths are never below 1 tick, so no step divides by zero or stands
  // still.
  int ticksPerBar =
      std::max(1, lookups.GetBarLengthAtTick(currentTick, crotchet, defaultNumerator, defaultDenominator));
  int ticksPerBeat =
      std::max(1, std::min(lookups.GetBeatLengthAtTick(currentTick, crotchet, defaultDenominator), crotchet));
  Trace("ticksPerBar {} ticksPerBeat {}", ticksPerBar, ticksPerBeat);
  double beatWidth = (headWidth * widthFactor) * 3.0 / 100;
  const int spaceBeforeBar = layout_math::RoundToInt(displayIni.spaceBeforeBarLine / 100.0 * beatWidth);
  const int spaceAfterBar = layout_math::RoundToInt(displayIni.spaceAfterBarLine / 100.0 * beatWidth);
  bool justifyRuler = flags.justifyLastSystem;
  bool stoppedAtEnd = false;
  Tick nextMarkBeat = currentTick;
  Tick nextBarTick = start;
  Tick rulerEndTick = start;

  const CustomSpaceInfo spaceInForce = lookups.FindCustomSpaceBefore(start, widthFactor);
  int spacingFactor = spaceInForce.found ? spaceInForce.space : 1;
  int spacingScope = spaceInForce.found && spaceInForce.appliesTo == 2 ? 2 : 0;
  CustomSpaceInfo nextSpace = lookups.FindCustomSpaceAt(start - 1, widthFactor);
  Trace("nextSpaceFactor {} checkForCustomSpace {}", nextSpace.space, nextSpace.found);
  PadInfo nextPad = lookups.FindPadAt(start - 1, gap);
  Trace("nextPadSpace {} checkForPad {}", nextPad.space, nextPad.found);
  const RulerDivision division(crotchet, triplets, context.GetDivisionFactor());
  std::optional<TimeSigInfo> nextTimeSig = lookups.FindTimeSigAt(start - 1, gap);
  int divisionTicks = std::max(1, division.GetDivisionTicks(ticksPerBar, context.GetTicksPerDivision()));
  int divisionWidth = DivisionWidth(beatWidth, ticksPerBeat, divisionTicks);
  EndOfSongInfo nextEnd = lookups.FindEndOfSongAfter(start - 1);
  Trace("nextEOSBeat {} checkForEOS {}", nextEnd.tick, nextEnd.found);
  PendingMark nextClef{true, currentTick, 3};
  PendingMark nextKeySig;
  if (const std::optional<TickAndSpace> inForce = lookups.GetSizeOfKeySigForTick(currentTick, cancel)) {
    nextKeySig = {true, currentTick, inForce->space};
  } else if (const auto next = lookups.GetSizeOfNextKeySigForTick(currentTick + 1, cancel)) {
    nextKeySig = {true, next->tick, next->space};
  }

  Tick lastTick = start;
  while (true) {
    Trace("currentTick {}", currentTick);
    if (nextClef.found && nextClef.tick < currentTick) {
      currentTick = nextClef.tick;
    }
    if (nextSpace.found && nextSpace.tick < currentTick) {
      currentTick = nextSpace.tick;
    }
    if (nextPad.found && nextPad.tick < currentTick) {
      currentTick = nextPad.tick;
    }
    if (nextTimeSig && nextTimeSig->tick < currentTick) {
      currentTick = nextTimeSig->tick;
    }
    if (nextKeySig.found && nextKeySig.tick < currentTick) {
      currentTick = nextKeySig.tick;
    }
    currentTick = std::min({currentTick, nextBarTick, nextMarkBeat});
    Trace("currentTick {}", currentTick);
    bool isMark = currentTick == nextMarkBeat;
    const bool needABar = currentTick == nextBarTick;
    if (needABar) {
      isMark = true;
      nextMarkBeat = currentTick;
      Trace("nextMarkBeat {} needABar {}", nextMarkBeat, needABar);
    }
    const bool needAEOS = nextEnd.found && currentTick >= nextEnd.tick;
    const bool needAClef = nextClef.found && nextClef.tick == currentTick;
    const bool needACustomSpace = nextSpace.found && nextSpace.tick == currentTick;
    const bool needAPad = nextPad.found && nextPad.tick == currentTick;
    const bool needATimeSig = nextTimeSig.has_value() && nextTimeSig->tick == currentTick;
    const bool needAKeySig = nextKeySig.found && nextKeySig.tick == currentTick;
    Trace("needAEOS {} needAClef {} needACustomSpace {}", needAEOS, needAClef, needACustomSpace);
    Trace("needAPad {} needATimeSig {} needAKeySig {}", needAPad, needATimeSig, needAKeySig);

    // Time moves x by at least one unit, so the marks rise with the ticks
    // even where a division is narrower than a page unit.
    if (currentTick > lastTick) {
      currentPos += std::max(
          1, layout_math::TruncToInt(static_cast<double>(currentTick - lastTick) / divisionTicks * divisionWidth));
    }

    if (needABar) {
      beatWidth = (spacingScope == 1 || spacingScope == 2 ? headWidth * spacingFactor : headWidth * widthFactor) *
                  3.0 / 100;
      divisionWidth = std::max(1, layout_math::RoundToInt(divisionTicks * beatWidth / ticksPerBeat));
      if (barIndex == -1) {
        addMark(RuleMarkType::Bar);
        if (needAClef) {
          currentPos += gap / 2;
        } else if (needATimeSig || needAKeySig) {
          currentPos += 4 * gap;
        } else {
          currentPos += 8 * gap;
        }
        if (needAPad) {
          addMark(RuleMarkType::Pad);
        }
      } else {
        addMark(RuleMarkType::Pad);
        currentPos += spaceBeforeBar;
        addMark(RuleMarkType::Bar);
        if (needACustomSpace || needAPad || needATimeSig || needAKeySig || needAClef) {
          if (nextSpace.space > 0) {
            currentPos += spaceAfterBar;
          }
        } else {
          currentPos += spaceAfterBar;
        }
      }
      if (currentPos > rightX + beatWidth * 0.5) {
        rulerDone = true;
        if (barIndex == 0) {
          rulerEndTick = currentTick;
        }
      } else {
        if (needAEOS) {
          if (nextEnd.endsPart && barIndex >= 0) {
            rulerDone = true;
            stoppedAtEnd = true;
            justifyRuler = nextEnd.justify;
          }
          nextEnd = lookups.FindEndOfSongAfter(nextEnd.tick);
        }
        rulerEndTick = currentTick;
        if (endOfSongBeat != -1 && currentTick >= endOfSongBeat) {
          rulerDone = true;
          stoppedAtEnd = true;
        }
      }
      if (needATimeSig) {
        ticksPerBar =
            std::max(1, lookups.GetBarLengthAtTick(currentTick, crotchet, defaultNumerator, defaultDenominator));
      }
      nextBarTick += ticksPerBar;
      ++barIndex;
    }

    if (needACustomSpace) {
      beatWidth = headWidth * nextSpace.space * 3.0 / 100;
      divisionWidth = DivisionWidth(beatWidth, ticksPerBeat, divisionTicks);
      spacingFactor = nextSpace.space;
      spacingScope = nextSpace.appliesTo;
      nextSpace = lookups.FindCustomSpaceAt(nextSpace.tick, widthFactor);
    }

    bool placedClefOrKey = false;
    if (needAClef) {
      currentPos += gap / 2;
      addMark(RuleMarkType::Clef);
      currentPos += gap * nextClef.space;
      const std::optional<Tick> clef = lookups.FindClefAtOrAfter(nextClef.tick + 1);
      nextClef = clef ? PendingMark{true, *clef, 1} : PendingMark{};
      placedClefOrKey = true;
    }
    if (needAKeySig) {
      currentPos += gap / 2;
      addMark(RuleMarkType::KeySig);
      currentPos += gap * nextKeySig.space;
      const auto next = lookups.GetSizeOfNextKeySigForTick(nextKeySig.tick + 1, cancel);
      nextKeySig = next ? PendingMark{true, next->tick, next->space} : PendingMark{};
      placedClefOrKey = true;
    }
    if (needATimeSig) {
      ticksPerBar =
          std::max(1, lookups.GetBarLengthAtTick(currentTick, crotchet, defaultNumerator, defaultDenominator));
      ticksPerBeat =
          std::max(1, std::min(lookups.GetBeatLengthAtTick(currentTick, crotchet, defaultDenominator), crotchet));
      divisionTicks = std::max(1, division.GetDivisionTicks(ticksPerBar, context.GetTicksPerDivision()));
      divisionWidth = DivisionWidth(beatWidth, ticksPerBeat, divisionTicks);
      const int width = nextTimeSig->width;
      currentPos += width / 2;
      addMark(RuleMarkType::TimeSig);
      currentPos += width / 2 + 4 * gap;
      nextTimeSig = lookups.FindTimeSigAt(nextTimeSig->tick, gap);
    } else if (placedClefOrKey) {
      // Room for the first note's accidental: it stands about 1.84 gaps left
      // of its note, so one and a half gaps would put it over the last sharp
      // or flat of the key signature; two and a half leave more than half a
      // gap between them.
      currentPos += (5 * gap) / 2;
    }

    if (!rulerDone && isMark) {
      addMark(triplets && currentTick % divisionTicks != 0 ? RuleMarkType::Triplet : RuleMarkType::Division);
      nextMarkBeat = division.NextDivisionTick(currentTick, nextBarTick, ticksPerBar, divisionTicks);
    }

    if (needAPad) {
      if (!isMark) {
        addMark(RuleMarkType::Pad);
      }
      currentPos += nextPad.space;
      addMark(RuleMarkType::Pad);
      nextPad = lookups.FindPadAt(nextPad.tick, gap);
    }

    lastTick = currentTick;
    const int step = std::max(1, triplets ? (2 * divisionTicks) / 3 : divisionTicks);
    if (currentTick > 2147483647 - std::min(ticksPerBar, step)) {
      // The largest tick: nothing can follow.
      rulerEndTick = currentTick;
      break;
    }
    currentTick += std::min(ticksPerBar, step);
    if (rulerDone) {
      break;
    }
  }

  if (barIndex >= 2 && flags.clipRulers) {
    ruler->RemoveMarksAfterBar(rulerEndTick);
  }
  if (flags.resizeRulers) {
    const std::vector<RuleMark>& marks = ruler->GetMarks();
    // A system that is not stretched still never reaches beyond its width.
    if (!stoppedAtEnd || justifyRuler || (!marks.empty() && marks.back().x > rightX)) {
      ruler->ScaleMarksToX(rightX);
    }
  }
  ruler->SetEndTick(rulerEndTick);
  return rulerEndTick;
}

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
  const std::shared_ptr<const RulerLookups> lookups = layout->GetLookups(*song, device, onlyStave.get());
  const Tick endOfSongBeat = lookups->GetEndMarkTick();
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
    const bool titled = tick == 0 || (ruler == firstRuler && repeatTitles);
    const int titleSpace = titled && titlesLeft ? titleWidth : 0;
    const int leftX = margins.left + 2 * gap + titleSpace;
    const int rightX = size.width - margins.right - 1;
    tick = ConstructRuler(context, ruler, tick, leftX, rightX, *lookups);
    layout->AddRuler(ruler);
    const int nextTop = top + height;
    if (nextTop + height > size.height - margins.bottom) {
      break;
    }
    if (endOfSongBeat != -1 && tick >= endOfSongBeat) {
      break;
    }
    if (++systems >= kMaxSystemsPerPage) {
      break;
    }
    top = nextTop;
  }
  layout->SetCurrentRuler(firstRuler);
  if (PageDetails* details = context.GetPageDetails()) {
    details->SetPageTicks(page, firstTick, tick);
  }
  QV_LOG_TRACE("for ruler");
  QV_LOG_INFO("testing logger tick {}", tick);
}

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
  if (pageIndex == 0 || !shortLength.has_value() || *shortLength <= 0) {
    return name;
  }
  // Counts whole characters, so a cut never splits one; a byte that is not
  // UTF-8 counts as one character.
  std::size_t at = 0;
  for (int count = 0; count < *shortLength && at < name.size(); ++count) {
    char32_t c = 0;
    const std::size_t length = utf8::Decode(name, at, c);
    at += length == 0 ? 1 : length;
  }
  return name.substr(0, at);
}

}  // namespace qv
