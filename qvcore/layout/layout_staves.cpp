// The display objects that belong to the staves of the laid-out rulers
// rather than to a score object: stave lines, braces, titles, the clef and
// key signature carried to the start of a system, bar lines and bar numbers.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/layout/barnumbers.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/rulerconstructor.h"
#include "qvcore/layout/rulerlookups.h"

namespace qv {
namespace layout_staves_detail {

using Displays = std::vector<DisplayablePtr>;

// The context's stave title position.
enum class TitlePlace { Above = 0, Below = 1, Left = 2, Disabled = 3 };

TitlePlace TitlePlaceOf(int value) {
  switch (value) {
    case 1: return TitlePlace::Below;
    case 2: return TitlePlace::Left;
    case 3: return TitlePlace::Disabled;
    default: return TitlePlace::Above;
  }
}

// The short title: the first `length` characters of the name. Counted in
// characters, not bytes, so that a name in another script is never cut in
// the middle of a character.
std::string ShortTitle(const std::string& name, int length) {
  return CutToCharacters(name, static_cast<std::size_t>(std::max(length, 0)));
}

// The title as it fits the width: whole, or its longest beginning (in whole
// characters) that fits; found in a few measures however long the title.
std::string TitleCutToWidth(const std::string& title, int width, const TitleMeasurer& measure) {
  if (measure(title).width <= width) return title;
  std::size_t fits = 0;
  std::size_t tooLong = title.size();
  while (tooLong - fits > 1) {
    const std::size_t middle = fits + (tooLong - fits) / 2;
    if (measure(ShortTitle(title, static_cast<int>(middle))).width <= width) {
      fits = middle;
    } else {
      tooLong = middle;
    }
  }
  return ShortTitle(title, static_cast<int>(fits));
}

void LogError(const Error& error) { QV_LOG_ERROR("{}", ErrorText(error)); }

int NumberOf(const std::shared_ptr<Stave>& stave) { return stave ? stave->GetStaveNumber() : 0; }

// Page units from a sum that a document's stave spaces may have made huge:
// held well inside int, so that the further sums stay defined.
int HeldToPage(std::int64_t value) {
  constexpr std::int64_t kLimit = std::numeric_limits<int>::max() / 4;
  return static_cast<int>(std::clamp<std::int64_t>(value, -kLimit, kLimit));
}

}  // namespace layout_staves_detail

using namespace layout_staves_detail;

std::vector<DisplayablePtr> Layout::ComputeStaves(graphics::OutputDeviceType device,
                                                  const TitleMeasurer& measureTitle) {
  Displays result;
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song == nullptr) return result;
  Layout& layout = m_context->GetLayout() != nullptr ? *m_context->GetLayout() : *this;
  // A copy: laying out a ruler never changes the list, but the factory's
  // work should not depend on that.
  const std::vector<std::shared_ptr<Ruler>> rulers = m_rulers;
  bool isFirst = true;
  for (const std::shared_ptr<Ruler>& ruler : rulers) {
    Displays staves = layout.ComputeStavesInRuler(device, ruler, isFirst, measureTitle);
    result.insert(result.end(), staves.begin(), staves.end());
    isFirst = false;

    const int first = NumberOf(ruler->GetFirstStave());
    const int last = NumberOf(ruler->GetLastStave());
    const ObjectList& keys = song->GetKeySigList();
    const auto [firstKey, lastKey] = ruler->GetEndTick() > ruler->GetStartTick()
                                         ? ListRangeForTicks(keys, ruler->GetStartTick(), ruler->GetEndTick() - 1)
                                         : std::pair{keys.end(), keys.end()};
    for (auto entry = firstKey; entry != lastKey; ++entry) {
      const auto object = std::dynamic_pointer_cast<IMusicObjectBase>(entry->second);
      if (!object) continue;
      const ObjectType type = object->GetObjectType();
      if (type != ObjectType::KeySig && type != ObjectType::Clef) continue;
      const auto stave = std::dynamic_pointer_cast<Stave>(object->GetStave());
      if (!stave || stave->GetStaveNumber() < first || stave->GetStaveNumber() > last || !stave->IsShown(device)) {
        continue;
      }
      const Tick tick = object->GetTick();
      if (tick < ruler->GetStartTick() || tick >= ruler->GetEndTick()) continue;
      Displays own = DisplayObjectFactory::CreateDisplaysFor(m_context, object, device);
      result.insert(result.end(), own.begin(), own.end());
    }
  }
  return result;
}

std::vector<DisplayablePtr> Layout::ComputeStavesInRuler(graphics::OutputDeviceType device,
                                                         const std::shared_ptr<Ruler>& ruler, bool isFirstRuler,
                                                         const TitleMeasurer& measureTitle) {
  Displays out;
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song == nullptr || ruler == nullptr) return out;
  const auto make = [&](geom::Point<int> at, const geom::Rect<int>& rect,
                        const std::shared_ptr<IMusicObjectBase>& object, DisplayObjectType type, int index) {
    out.push_back(DisplayObjectFactory::CreateDisplayObject(m_context, at, rect, object, type, ruler, index));
  };

  const StaveVector staves = song->GetStaves();
  const TitlePlace place = TitlePlaceOf(m_context->GetTitlePosition());
  const bool repeatTitles = m_context->GetRepeatStaveTitlesEachPage();
  // 0 stands for "titles are not shortened"; a plain int keeps the optimiser from
  // warning about a maybe-unset optional.
  const int shortLength = std::max(0, m_context->GetShortStaveTitleLength().value_or(0));
  const int gap = LineGap();
  const IPageSize* pageSize = m_context->GetPageSize();
  const int leftMargin = pageSize != nullptr ? pageSize->GetMargins().left : 0;

  int titleColumnWidth = 0;
  int shortTitleColumnWidth = 0;
  // Titles on the left never take more than the column allows: a longer one
  // is cut to fit it, so the system keeps room for its music.
  const int maxColumnWidth = RulerConstructor::MaxTitleColumnWidth(*m_context);
  if (place == TitlePlace::Left) {
    for (const std::shared_ptr<Stave>& stave : staves) {
      titleColumnWidth = std::max(titleColumnWidth, measureTitle(stave->GetStaveName()).width);
    }
    shortTitleColumnWidth = titleColumnWidth;
    if (shortLength > 0) {
      shortTitleColumnWidth = 0;
      for (const std::shared_ptr<Stave>& stave : staves) {
        shortTitleColumnWidth =
            std::max(shortTitleColumnWidth, measureTitle(ShortTitle(stave->GetStaveName(), shortLength)).width);
      }
    }
    titleColumnWidth = std::min(titleColumnWidth, maxColumnWidth);
    shortTitleColumnWidth = std::min(shortTitleColumnWidth, maxColumnWidth);
  }
  const int base = leftMargin + 2 * gap;
  const Tick startTick = ruler->GetStartTick();
  const Tick endTick = ruler->GetEndTick();
  const Expected<int> endX = ruler->GetXOfTick(endTick, RuleMarkType::AnyRight, Snap::On);
  const int rulerTop = ruler->GetTop();
  const std::shared_ptr<Stave> firstStave = ruler->GetFirstStave();
  const std::shared_ptr<Stave> lastStave = ruler->GetLastStave();
  const bool bothExist = firstStave != nullptr && lastStave != nullptr;
  const int first = NumberOf(firstStave);
  const int last = NumberOf(lastStave);

  const SongProperties* properties = song->GetSongProperties();
  const ControlFlags& flags = m_context->GetControlFlags();
  const int crotchet = static_cast<int>(song->GetCrotchetDuration());

  // Bars are counted and measured, and the clefs and key signatures carried
  // into the system found, with the lookups the layout keeps while the song
  // stays as it is, not by walks over the song's lists.
  const std::shared_ptr<const RulerLookups> lookups = GetSongLookups(*song);
  const int firstBar = lookups->GetBarAtTick(startTick, crotchet, flags.defaultNumerator, flags.defaultDenominator);

  // In 64 bits: a document's spaces are added up over many staves.
  std::int64_t offset = 0;
  bool firstStaveFlag = true;
  for (const std::shared_ptr<Stave>& stave : staves) {
    const int number = stave->GetStaveNumber();
    if (bothExist && (number < first || number > last)) continue;
    if (!stave->IsShown(device)) continue;

    const bool indent = repeatTitles ? isFirstRuler : startTick == 0;
    const int columnWidth = startTick == 0 ? titleColumnWidth : shortTitleColumnWidth;
    const int staveLeft = base + (indent ? columnWidth : 0);
    const int screenOffset = HeldToPage(offset);
    stave->SetScreenOffset(screenOffset);
    const int midY = HeldToPage(static_cast<std::int64_t>(rulerTop) + screenOffset +
                                (static_cast<std::int64_t>(stave->GetSpaceAbove()) + 2) * gap);

    const std::shared_ptr<Stave> previous = GetPreviousStaveInRuler(device, stave);
    const int previousGap = previous != nullptr ? GetGapToPreviousStave(device, stave) : 0;
    if (stave->IsBracedToLast() && previous != nullptr && previousGap != 0) {
      make({staveLeft - 2 * gap, midY + 2 * gap},
           {staveLeft - 2 * gap, midY - 4 * gap - previousGap, staveLeft + gap, midY + 4 * gap}, stave,
           DisplayObjectType::StaveBrace, -1);
    }

    if (endX) {
      const int h = (5 * gap) / 2;
      make({staveLeft, midY}, {staveLeft, midY - h, *endX, midY + h}, stave, DisplayObjectType::Stave, -1);
    } else {
      LogError(endX.error());
    }

    const Expected<std::shared_ptr<Clef>> clef = lookups->ClefForTick(startTick, stave.get());
    if (!clef) {
      LogError(clef.error());
      return {};
    }
    if ((*clef)->GetTick() != startTick) {
      make({staveLeft + gap, midY}, {staveLeft, midY - 4 * gap, staveLeft + 4 * gap, midY + 4 * gap}, *clef,
           DisplayObjectType::ClefExtra, startTick);
    }

    if (const std::shared_ptr<KeySig> key = lookups->KeySigForTick(startTick, stave.get());
        key != nullptr && key->GetTick() != startTick) {
      const Expected<int> x = GetXOfTick(startTick, RuleMarkType::KeySig, Snap::On);
      if (x) {
        const geom::Rect<int> e = key->GetExtents();
        make({*x, midY}, {*x + e.left, midY + e.top, *x + e.right, midY + e.bottom}, key,
             DisplayObjectType::KeySigExtra, startTick);
      } else {
        LogError(x.error());
      }
    }

    if (place != TitlePlace::Disabled && (startTick == 0 || (isFirstRuler && repeatTitles))) {
      std::string text = stave->GetStaveName();
      if (startTick != 0 && shortLength > 0) text = ShortTitle(text, shortLength);
      if (place == TitlePlace::Left) text = TitleCutToWidth(text, columnWidth, measureTitle);
      const DisplayObjectType type = startTick == 0 ? DisplayObjectType::StaveTitle : DisplayObjectType::StaveShortTitle;
      const geom::Size<int> size = measureTitle(text);
      geom::Point<int> at;
      switch (place) {
        case TitlePlace::Left: at = {leftMargin + columnWidth - size.width, midY}; break;
        case TitlePlace::Below: at = {staveLeft + gap, midY + 5 * gap}; break;
        default: at = {staveLeft + 2 * gap, midY - 5 * gap}; break;
      }
      make(at, {at.x, at.y - size.height / 2, at.x + size.width, at.y + size.height / 2}, stave, type, -1);
    }

    // The bar lines stand at the ruler's bar marks; the walk ends at the
    // first bar tick without one. The first bar line of a system joins every
    // stave to the one above it, the others only a joined stave.
    const int joinGap = stave->IsJoinedToLast() ? previousGap : 0;
    std::int64_t tick = startTick;
    int barIndex = firstBar;
    while (tick <= std::numeric_limits<Tick>::max()) {
      const Tick at = static_cast<Tick>(tick);
      const Expected<int> x = ruler->GetXOfTick(at, RuleMarkType::Bar, Snap::On);
      if (!x) break;
      const int g = at == startTick ? previousGap : joinGap;
      make({*x, midY + 2 * gap}, {*x - gap / 2, midY - 2 * gap - g, *x + gap / 2, midY + 2 * gap}, stave,
           DisplayObjectType::StaveBar, at);
      if (firstStaveFlag && at != endTick && properties != nullptr &&
          BarNumberShown(*properties, barIndex, at == startTick)) {
        const int y0 = midY - 3 * gap - gap / 2;
        make({*x, y0}, {*x - 4 * gap, y0 - 4 * gap, *x + 4 * gap, y0}, stave, DisplayObjectType::BarNumber, at);
      }
      const int barLength = lookups->GetBarLengthAtTick(at, crotchet, flags.defaultNumerator, flags.defaultDenominator);
      // A bar of no length would find the same mark again for ever.
      if (barLength <= 0) break;
      tick += barLength;
      ++barIndex;
    }

    offset += (static_cast<std::int64_t>(stave->GetSpaceAbove()) + 4 + stave->GetSpaceBelow()) * gap;
    firstStaveFlag = false;
  }
  return out;
}

}  // namespace qv
