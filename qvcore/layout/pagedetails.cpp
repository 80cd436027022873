#include "qvcore/layout/pagedetails.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/fonts/font_utils.h"
#include "qvcleancore/graphics/font_conversion.h"
#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/graphics/itextmeasurer.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/rulerconstructor.h"

namespace qv {

PageDetails::PageDetails(IQVCoreContext* context, INotifier* notifier)
    : m_context(context), m_notifier(notifier), m_maxNumPages(std::max(0, context->GetControlFlags().maxNumPages)) {
  m_entries.resize(static_cast<std::size_t>(m_maxNumPages) + 1);
}

int PageDetails::PagesPerSystem(graphics::OutputDeviceType device) const {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  const IPageSize* pageSize = m_context->GetPageSize();
  if (song == nullptr || pageSize == nullptr) {
    return 0;
  }
  return StaveList::GetPageStaveHeight(song->GetStaves(), *pageSize, m_context->GetLineGap(), device).second;
}

// One step of the walk through the pages: page i becomes current and is laid
// out again when its start is not where the page before ends (or, for the
// second and later page of a system too tall for one page, where it starts).
void PageDetails::WalkToPage(graphics::OutputDeviceType device, PageWalk& walk, int i) {
  m_context->SetCurrentPage(i);
  const bool newTicks = walk.perSystem == 1 || i % walk.perSystem == 1;
  const Tick shouldStart = newTicks ? walk.prevEnd : walk.prevStart;
  const PageEntry* entry = &m_entries[static_cast<std::size_t>(i)];
  if (entry->startTick != shouldStart || entry->endTick <= entry->startTick) {
    RulerConstructor::ConstructRulers(*m_context, m_notifier, device, i, shouldStart, walk.measure);
    entry = &m_entries[static_cast<std::size_t>(i)];
  }
  walk.prevStart = entry->startTick;
  walk.prevEnd = entry->endTick;
}

int PageDetails::GotoPage(graphics::OutputDeviceType device, int page) {
  const int target = std::clamp(page, 0, m_maxNumPages);
  PageWalk walk{PagesPerSystem(device), MakeTitleMeasure(), 0, 0};
  if (walk.perSystem <= 0) {
    return 0;
  }
  for (int i = 1; i <= m_maxNumPages; ++i) {
    WalkToPage(device, walk, i);
    if (i >= target) {
      return i + 1;
    }
  }
  return m_maxNumPages + 1;
}

int PageDetails::GetPageOfTick(graphics::OutputDeviceType device, Tick tick) {
  // Staves that cannot be placed give no page at all (walking would only
  // find the empty first page).
  PageWalk walk{PagesPerSystem(device), MakeTitleMeasure(), 0, 0};
  if (walk.perSystem <= 0) {
    return -1;
  }
  // One walk from the first page on: each page is laid out at most once, so
  // finding the page of a tick near the end of a long song stays linear in
  // its pages.
  // The walk lays each page out into the live layout; the page shown and
  // its rulers are put back after it, so the lookup changes no state the
  // user sees.
  const int remembered = m_context->GetCurrentPage();
  Layout* layout = m_context->GetLayout();
  std::optional<Layout::RulerState> shown;
  if (layout != nullptr) {
    shown = layout->GetRulerState();
  }
  Tick prevEnd = -1;
  int result = -1;
  for (int i = 1; i <= m_maxNumPages; ++i) {
    WalkToPage(device, walk, i);
    const Tick end = GetPageTicks(i).second;
    bool found = tick < end;
    int page = i;
    if (end == prevEnd) {
      if (!(walk.perSystem > 1 && i % walk.perSystem != 1)) {
        // The page brought no new ticks: the song ended on the page before.
        found = true;
        page = std::max(1, i - 1);
      }
    } else if (end < prevEnd) {
      found = true;
      page = std::max(1, i - 1);
    }
    prevEnd = end;
    if (found) {
      result = page;
      break;
    }
  }
  m_context->SetCurrentPage(remembered);
  if (shown) {
    layout->RestoreRulerState(std::move(*shown));
  }
  return result;
}

std::pair<Tick, Tick> PageDetails::GetPageTicks(int page) const {
  if (page < 0 || page > m_maxNumPages) {
    return {0, 0};
  }
  const PageEntry& entry = m_entries[static_cast<std::size_t>(page)];
  return {entry.startTick, entry.endTick};
}

void PageDetails::SetPageTicks(int page, Tick start, Tick end) {
  if (page < 0 || page > m_maxNumPages) {
    return;
  }
  PageEntry& entry = m_entries[static_cast<std::size_t>(page)];
  entry.startTick = start;
  entry.endTick = end;
}

void PageDetails::ResetPagesAfter(int page) {
  for (int i = std::max(0, page + 1); i <= m_maxNumPages; ++i) {
    m_entries[static_cast<std::size_t>(i)].startTick = 0;
    m_entries[static_cast<std::size_t>(i)].endTick = 0;
  }
}

TitleMeasure PageDetails::MakeTitleMeasure() const {
  const IQVCoreContext* context = m_context;
  return [context, convert = FontUtils::GetHeightConverter()](const FontDescription& font,
                                                              const std::string& text) -> geom::Size<int> {
    const graphics::ITextMeasurer* measurer = context->GetTextMeasurer();
    if (measurer == nullptr) {
      return {0, 0};
    }
    FontDescription description = font;
    if (convert) {
      description.height = convert(description.height);
    }
    const geom::Size<int> size = measurer->MeasureText(text, graphics::ToFontSpec(description));
    return {size.width + context->GetLineGap(), size.height};
  };
}

std::string PageDetailsToString(const PageDetails& details) {
  std::string text;
  for (const PageEntry& entry : details.GetEntries()) {
    if (!text.empty()) {
      text += ", ";
    }
    text += fmt::format("startTick {} endTick {} isDirty {}", entry.startTick, entry.endTick, entry.isDirty);
  }
  return text;
}

}  // namespace qv
