#pragma once

// The table of pages of the laid-out song: for each page (counted from 1) the
// tick where it starts and the tick where it ends. Pages are laid out lazily
// and in order: going to page n lays out every page up to n that is not up
// to date, each starting where the page before it ended (or, when one system
// of staves needs several pages, repeating the previous page's ticks with
// the next share of the staves). Used on the user-interface thread only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/fonts/font_description.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/model_values.h"

namespace qv {

class INotifier;
class IQVCoreContext;

struct PageEntry {
  Tick startTick = 0;
  Tick endTick = 0;
  // Shown in the text form; nothing sets it yet.
  bool isDirty = false;
};

// The size of a text in a font, in page units; the ruler construction uses
// the width to make room for stave titles.
using TitleMeasure = std::function<geom::Size<int>(const FontDescription& font, const std::string& text)>;

class PageDetails {
 public:
  // Reads the page limit (Limits.MaxNoOfPages) from the context's settings
  // snapshot: the table has that many pages plus the unused entry 0. The
  // context must outlive the table.
  PageDetails(IQVCoreContext* context, INotifier* notifier);

  // Lays out the pages 1 up to the page (clamped into 0 to the limit) that
  // are not up to date, leaving the last walked page current in the context.
  // Returns the page after the last one walked; 0, with nothing laid out,
  // when the shown staves cannot be placed on a page.
  int GotoPage(graphics::OutputDeviceType device, int page);
  // The first page whose end lies beyond the tick; past the end of the song
  // the last page that holds music; -1 when none within the limit. The
  // context's current page and the layout's rulers and current ruler are
  // restored (only the page table keeps what the walk learnt).
  int GetPageOfTick(graphics::OutputDeviceType device, Tick tick);
  // {0, 0} for a page outside 0 to the limit.
  std::pair<Tick, Tick> GetPageTicks(int page) const;
  // Ignored for a page outside 0 to the limit.
  void SetPageTicks(int page, Tick start, Tick end);
  // Every page after the page gets ticks 0 (so it is laid out again).
  void ResetPagesAfter(int page);
  int GetMaxNumPages() const { return m_maxNumPages; }
  const std::vector<PageEntry>& GetEntries() const { return m_entries; }

  // Measures a stave title as the program draws it: the font's height
  // converted, measured with the context's text measurer, one line gap added
  // to the width.
  TitleMeasure MakeTitleMeasure() const;

 private:
  struct PageWalk {
    int perSystem = 0;
    TitleMeasure measure;
    Tick prevStart = 0;
    Tick prevEnd = 0;
  };
  int PagesPerSystem(graphics::OutputDeviceType device) const;
  void WalkToPage(graphics::OutputDeviceType device, PageWalk& walk, int i);

  std::vector<PageEntry> m_entries;
  IQVCoreContext* m_context;
  INotifier* m_notifier;
  int m_maxNumPages;
};

// Every entry, 0 included: "startTick 0 endTick 0 isDirty false", joined by
// ", ".
std::string PageDetailsToString(const PageDetails& details);

}  // namespace qv
