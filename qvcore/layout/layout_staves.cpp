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

// One system's staves. The settings and the ruler's ends are read once; then
// each stave shown on the device gets its displays, in the order the page
// draws them.
class SystemStaves {
 public:
  SystemStaves(Layout& layout, IQVCoreContext* context, ISong& song, graphics::OutputDeviceType device,
               const std::shared_ptr<Ruler>& ruler, bool isFirstRuler, const TitleMeasurer& measureTitle, int gap);
  // Empty when a stave has no clef at the ruler's start (the error is
  // logged).
  Displays Make(const StaveVector& staves);

 private:
  // Where one stave of the system stands.
  struct StaveAt {
    const std::shared_ptr<Stave>& stave;
    int left = 0;
    int midY = 0;
    int columnWidth = 0;
    bool hasPrevious = false;
    int previousGap = 0;
    bool isFirstStave = false;
  };

  void MeasureTitleColumns(const StaveVector& staves);
  void AddBraceAndLines(const StaveAt& at);
  // False when the stave's clef cannot be found.
  bool AddCarriedSignatures(const StaveAt& at);
  void AddTitle(const StaveAt& at);
  void AddBarLines(const StaveAt& at);
  void Add(geom::Point<int> at, const geom::Rect<int>& rect, const std::shared_ptr<IMusicObjectBase>& object,
           DisplayObjectType type, int index) {
    m_out.push_back(DisplayObjectFactory::CreateDisplayObject(m_context, at, rect, object, type, m_ruler, index));
  }

  Layout& m_layout;
  IQVCoreContext* m_context;
  ISong& m_song;
  const graphics::OutputDeviceType m_device;
  const std::shared_ptr<Ruler>& m_ruler;
  const bool m_isFirstRuler;
  const TitleMeasurer& m_measureTitle;
  const int m_gap;
  const TitlePlace m_place;
  const bool m_repeatTitles;
  // 0 stands for "titles are not shortened"; a plain int keeps the optimiser
  // from warning about a maybe-unset optional.
  const int m_shortLength;
  const Tick m_startTick;
  const Tick m_endTick;
  const Expected<int> m_endX;
  const SongProperties* m_properties;
  const ControlFlags& m_flags;
  const int m_crotchet;
  int m_leftMargin = 0;
  int m_titleColumnWidth = 0;
  int m_shortTitleColumnWidth = 0;
  std::shared_ptr<const RulerLookups> m_lookups;
  int m_firstBar = 0;
  Displays m_out;
};

SystemStaves::SystemStaves(Layout& layout, IQVCoreContext* context, ISong& song, graphics::OutputDeviceType device,
                           const std::shared_ptr<Ruler>& ruler, bool isFirstRuler, const TitleMeasurer& measureTitle,
                           int gap)
    : m_layout(layout),
      m_context(context),
      m_song(song),
      m_device(device),
      m_ruler(ruler),
      m_isFirstRuler(isFirstRuler),
      m_measureTitle(measureTitle),
      m_gap(gap),
      m_place(TitlePlaceOf(context->GetTitlePosition())),
      m_repeatTitles(context->GetRepeatStaveTitlesEachPage()),
      m_shortLength(std::max(0, context->GetShortStaveTitleLength().value_or(0))),
      m_startTick(ruler->GetStartTick()),
      m_endTick(ruler->GetEndTick()),
      m_endX(ruler->GetXOfTick(m_endTick, RuleMarkType::AnyRight, Snap::On)),
      m_properties(m_song.GetSongProperties()),
      m_flags(context->GetControlFlags()),
      m_crotchet(static_cast<int>(song.GetCrotchetDuration())) {
  const IPageSize* pageSize = context->GetPageSize();
  m_leftMargin = pageSize != nullptr ? pageSize->GetMargins().left : 0;
}

void SystemStaves::MeasureTitleColumns(const StaveVector& staves) {
  if (m_place != TitlePlace::Left) return;
  for (const std::shared_ptr<Stave>& stave : staves) {
    m_titleColumnWidth = std::max(m_titleColumnWidth, m_measureTitle(stave->GetStaveName()).width);
  }
  m_shortTitleColumnWidth = m_titleColumnWidth;
  if (m_shortLength > 0) {
    m_shortTitleColumnWidth = 0;
    for (const std::shared_ptr<Stave>& stave : staves) {
      m_shortTitleColumnWidth =
          std::max(m_shortTitleColumnWidth, m_measureTitle(ShortTitle(stave->GetStaveName(), m_shortLength)).width);
    }
  }
  // Titles on the left never take more than the column allows: a longer one
  // is cut to fit it, so the system keeps room for its music.
  const int maxColumnWidth = RulerConstructor::MaxTitleColumnWidth(*m_context);
  m_titleColumnWidth = std::min(m_titleColumnWidth, maxColumnWidth);
  m_shortTitleColumnWidth = std::min(m_shortTitleColumnWidth, maxColumnWidth);
}

Displays SystemStaves::Make(const StaveVector& staves) {
  MeasureTitleColumns(staves);
  const int base = m_leftMargin + 2 * m_gap;
  const int rulerTop = m_ruler->GetTop();
  const std::shared_ptr<Stave> firstStave = m_ruler->GetFirstStave();
  const std::shared_ptr<Stave> lastStave = m_ruler->GetLastStave();
  const bool bothExist = firstStave != nullptr && lastStave != nullptr;
  const int first = NumberOf(firstStave);
  const int last = NumberOf(lastStave);

  // Bars are counted and measured, and the clefs and key signatures carried
  // into the system found, with the lookups the layout keeps while the song
  // stays as it is, not by walks over the song's lists.
  m_lookups = m_layout.GetSongLookups(m_song);
  m_firstBar = m_lookups->GetBarAtTick(m_startTick, m_crotchet, m_flags.defaultNumerator, m_flags.defaultDenominator);

  // In 64 bits: a document's spaces are added up over many staves.
  std::int64_t offset = 0;
  bool isFirstStave = true;
  for (const std::shared_ptr<Stave>& stave : staves) {
    const int number = stave->GetStaveNumber();
    if (bothExist && (number < first || number > last)) continue;
    if (!stave->IsShown(m_device)) continue;

    const bool indent = m_repeatTitles ? m_isFirstRuler : m_startTick == 0;
    const int columnWidth = m_startTick == 0 ? m_titleColumnWidth : m_shortTitleColumnWidth;
    const int screenOffset = HeldToPage(offset);
    stave->SetScreenOffset(screenOffset);
    const int midY = HeldToPage(static_cast<std::int64_t>(rulerTop) + screenOffset +
                                (static_cast<std::int64_t>(stave->GetSpaceAbove()) + 2) * m_gap);
    const bool hasPrevious = m_layout.GetPreviousStaveInRuler(m_device, stave) != nullptr;
    const int previousGap = hasPrevious ? m_layout.GetGapToPreviousStave(m_device, stave) : 0;
    const StaveAt at{.stave = stave,
                     .left = base + (indent ? columnWidth : 0),
                     .midY = midY,
                     .columnWidth = columnWidth,
                     .hasPrevious = hasPrevious,
                     .previousGap = previousGap,
                     .isFirstStave = isFirstStave};
    AddBraceAndLines(at);
    if (!AddCarriedSignatures(at)) return {};
    AddTitle(at);
    AddBarLines(at);

    offset += (static_cast<std::int64_t>(stave->GetSpaceAbove()) + 4 + stave->GetSpaceBelow()) * m_gap;
    isFirstStave = false;
  }
  return std::move(m_out);
}

void SystemStaves::AddBraceAndLines(const StaveAt& at) {
  const int gap = m_gap;
  const int left = at.left;
  const int midY = at.midY;
  if (at.stave->IsBracedToLast() && at.hasPrevious && at.previousGap != 0) {
    Add({left - 2 * gap, midY + 2 * gap}, {left - 2 * gap, midY - 4 * gap - at.previousGap, left + gap, midY + 4 * gap},
        at.stave, DisplayObjectType::StaveBrace, -1);
  }
  if (m_endX) {
    const int h = (5 * gap) / 2;
    Add({left, midY}, {left, midY - h, *m_endX, midY + h}, at.stave, DisplayObjectType::Stave, -1);
  } else {
    LogError(m_endX.error());
  }
}

bool SystemStaves::AddCarriedSignatures(const StaveAt& at) {
  const int gap = m_gap;
  const int midY = at.midY;
  const Expected<std::shared_ptr<Clef>> clef = m_lookups->ClefForTick(m_startTick, at.stave.get());
  if (!clef) {
    LogError(clef.error());
    return false;
  }
  if ((*clef)->GetTick() != m_startTick) {
    Add({at.left + gap, midY}, {at.left, midY - 4 * gap, at.left + 4 * gap, midY + 4 * gap}, *clef,
        DisplayObjectType::ClefExtra, m_startTick);
  }
  if (const std::shared_ptr<KeySig> key = m_lookups->KeySigForTick(m_startTick, at.stave.get());
      key != nullptr && key->GetTick() != m_startTick) {
    const Expected<int> x = m_layout.GetXOfTick(m_startTick, RuleMarkType::KeySig, Snap::On);
    if (x) {
      const geom::Rect<int> e = key->GetExtents();
      Add({*x, midY}, {*x + e.left, midY + e.top, *x + e.right, midY + e.bottom}, key, DisplayObjectType::KeySigExtra,
          m_startTick);
    } else {
      LogError(x.error());
    }
  }
  return true;
}

void SystemStaves::AddTitle(const StaveAt& at) {
  if (m_place == TitlePlace::Disabled || !(m_startTick == 0 || (m_isFirstRuler && m_repeatTitles))) return;
  std::string text = at.stave->GetStaveName();
  if (m_startTick != 0 && m_shortLength > 0) text = ShortTitle(text, m_shortLength);
  if (m_place == TitlePlace::Left) text = TitleCutToWidth(text, at.columnWidth, m_measureTitle);
  const DisplayObjectType type = m_startTick == 0 ? DisplayObjectType::StaveTitle : DisplayObjectType::StaveShortTitle;
  const geom::Size<int> size = m_measureTitle(text);
  geom::Point<int> point;
  switch (m_place) {
    case TitlePlace::Left:
      point = {m_leftMargin + at.columnWidth - size.width, at.midY};
      break;
    case TitlePlace::Below:
      point = {at.left + m_gap, at.midY + 5 * m_gap};
      break;
    default:
      point = {at.left + 2 * m_gap, at.midY - 5 * m_gap};
      break;
  }
  Add(point, {point.x, point.y - size.height / 2, point.x + size.width, point.y + size.height / 2}, at.stave, type, -1);
}

// The bar lines stand at the ruler's bar marks; the walk ends at the first
// bar tick without one. The first bar line of a system joins every stave to
// the one above it, the others only a joined stave.
void SystemStaves::AddBarLines(const StaveAt& at) {
  const int gap = m_gap;
  const int midY = at.midY;
  const int joinGap = at.stave->IsJoinedToLast() ? at.previousGap : 0;
  std::int64_t tick = m_startTick;
  int barIndex = m_firstBar;
  while (tick <= std::numeric_limits<Tick>::max()) {
    const Tick barTick = static_cast<Tick>(tick);
    const Expected<int> x = m_ruler->GetXOfTick(barTick, RuleMarkType::Bar, Snap::On);
    if (!x) break;
    const int g = barTick == m_startTick ? at.previousGap : joinGap;
    Add({*x, midY + 2 * gap}, {*x - gap / 2, midY - 2 * gap - g, *x + gap / 2, midY + 2 * gap}, at.stave,
        DisplayObjectType::StaveBar, barTick);
    if (at.isFirstStave && barTick != m_endTick && m_properties != nullptr &&
        BarNumberShown(*m_properties, barIndex, barTick == m_startTick)) {
      const int y0 = midY - 3 * gap - gap / 2;
      Add({*x, y0}, {*x - 4 * gap, y0 - 4 * gap, *x + 4 * gap, y0}, at.stave, DisplayObjectType::BarNumber, barTick);
    }
    const int barLength =
        m_lookups->GetBarLengthAtTick(barTick, m_crotchet, m_flags.defaultNumerator, m_flags.defaultDenominator);
    // A bar of no length would find the same mark again for ever.
    if (barLength <= 0) break;
    tick += barLength;
    ++barIndex;
  }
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
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song == nullptr || ruler == nullptr) return {};
  const StaveVector staves = song->GetStaves();
  return SystemStaves(*this, m_context, *song, device, ruler, isFirstRuler, measureTitle, LineGap()).Make(staves);
}

}  // namespace qv
