#include "qvcore/display/scoreobjectdisplays.h"

#include <algorithm>
#include <optional>

#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcore/display/displaylyric.h"

namespace qv::score_displays {

namespace lyricdisplays_detail {

// A sung syllable at the beginning or in the middle of a word: a hyphen
// follows it.
bool NeedsHyphen(const LyricImpl& syllable) {
  return syllable.GetObjectType() == ObjectType::Lyric &&
         (syllable.GetSyllabic() == Syllabic::Begin || syllable.GetSyllabic() == Syllabic::Middle);
}

// Where the syllable's extender line ends, half a line gap before: the
// next syllable's text when it is on this system (`nextHere`), or the
// extender's own end tick on this system when that comes sooner, else the
// system's right edge; none when the next syllable cannot be placed and no
// end tick on this system stands in for it.
std::optional<int> ExtenderEnd(const Placing& p, const LyricImpl& lyric, const Lyric* nextHere,
                               const std::shared_ptr<Ruler>& ruler) {
  const Layout& layout = p.GetLayout();
  std::optional<int> endX;
  bool noEnd = false;
  if (nextHere != nullptr) {
    const auto* nextBase = static_cast<const MusicObjectBase*>(nextHere);
    const Expected<int> nx =
        layout.GetXOfTick(nextHere->GetTick(), static_cast<RuleMarkType>(nextBase->GetSpace()), Snap::On);
    if (nx) {
      endX = *nx + nextHere->GetTextLeft();
    } else {
      noEnd = true;
    }
  }
  if (const std::optional<Tick> e = lyric.GetExtenderEnd(); e && layout.GetRulerOfTick(*e) == ruler) {
    const Expected<int> ex = layout.GetXOfTick(*e, p.MarkType(), Snap::On);
    if (ex) {
      endX = endX ? std::min(*endX, *ex) : *ex;
      noEnd = false;
    }
  }
  const int halfGap = p.Gap() / 2;
  if (endX) {
    return *endX - halfGap;
  }
  if (!noEnd && ruler) {
    return ruler->GetRightXPos() - halfGap;
  }
  return std::nullopt;
}

}  // namespace lyricdisplays_detail

using namespace lyricdisplays_detail;

Displays LyricDisplays(const Placing& p) {
  Displays out;
  const auto lyric = std::dynamic_pointer_cast<LyricImpl>(p.object);
  if (!lyric) return out;
  const Expected<int> x = p.ObjectTickX();
  const Expected<int> y = p.DisplayPitchY();
  if (!PositionValid(x, y)) return out;
  const Layout& layout = p.GetLayout();
  const std::shared_ptr<Ruler> ruler = p.RulerOfTick();
  geom::Rect<int> ext = p.object->GetExtents();
  const int halfGap = p.Gap() / 2;

  // Verse numbers from the second verse: on the first syllable of the line,
  // or with the mode "All" on the first in each system.
  int mode = 1;
  if (const auto song = p.object->GetSong().lock()) {
    if (const SongProperties* properties = song->GetSongProperties()) mode = properties->verseNumberType;
  }
  const int number = lyric->GetLineNumber();
  bool verseNumber = false;
  if (mode != 0 && number > 1) {
    verseNumber = (mode == 2 && ruler) ? lyric->IsFirstSince(ruler->GetStartTick()) : lyric->IsFirstOnLine();
  }
  if (verseNumber) ext.left -= lyric->GetVerseNumberWidth(number);

  // A word broken over a system break: its hyphen opens this system.
  bool leadingHyphen = false;
  if (const auto prev = lyric->GetPreviousSyllable();
      prev && NeedsHyphen(*prev) && layout.GetRulerOfTick(prev->GetTick()) != ruler) {
    leadingHyphen = true;
    ext.left -= halfGap + lyric->GetHyphenWidth();
  }

  const auto next = lyric->GetNextSyllable();
  const bool nextHere = next && layout.GetRulerOfTick(next->GetTick()) == ruler;
  int extenderEnd = 0;
  bool noTrailingHyphen = false;
  if (lyric->GetExtend()) {
    const std::optional<int> end = ExtenderEnd(p, *lyric, nextHere ? next.get() : nullptr, ruler);
    if (end && *end > *x) {
      extenderEnd = *end;
      ext.right = *end - *x;
    }
  } else if (next && !nextHere) {
    noTrailingHyphen = NeedsHyphen(*lyric);
  }

  const geom::Point<int> at{*x, *y};
  p.Make(out, at, p.ExtentsRect(at, ext), DisplayObjectType::Lyric, ruler);
  if (auto display = std::dynamic_pointer_cast<DisplayLyric>(out.back())) {
    if (verseNumber) display->m_verseNumber = number;
    if (extenderEnd > 0) display->m_extenderEnd = extenderEnd;
    display->m_suppressHyphen = noTrailingHyphen;
    display->m_leadingHyphen = leadingHyphen;
  }
  // Only the syllable's text is hit, not its number, hyphens or extender.
  out.back()->SetHitRect(p.ExtentsRect(at, lyric->GetTextRect()));
  return out;
}

}  // namespace qv::score_displays
