/*
 * Paints one page of the context's song into an off-screen surface and compares the pixels with
 * what the display list says should be there. The constructor lends the context the objects that
 * layout and painting need, and the destructor takes them back. Paint has to run before the
 * checks, since it fills both the display list and the surface they read. Page units become pixels
 * through the page window's own mapping, which is also used to redraw single objects on other
 * surfaces. The checks return their faults as text and leave it to the caller to fail the test.
 */
#include "tests/qvwin32/page_picture.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/theme/theme.h"
#include "qvcore/layout/ruler.h"
#include "qvwin32/d2drenderer.h"
#include "qvwin32/drawing_math.h"
#include "qvwin32/gdicanvas.h"

namespace qv::test {

namespace page_picture_detail {

// The scaled width is cut to whole pixels before the border is added on both sides: 1000 page
// units would give 100 + 2 * 40 = 180 pixels.
constexpr int kSurfaceWidth = static_cast<int>(PageWindow::kPageWidth * PagePicture::kZoom) + 2 * PagePicture::kBorder;
constexpr int kSurfaceHeight =
    static_cast<int>(PageWindow::kPageHeight * PagePicture::kZoom) + 2 * PagePicture::kBorder;

// The share of the columns in which one of the rows y - 1 .. y + 1 is inked.
double InkedShare(const TestSurface& surface, const std::vector<int>& columns, int y) {
  if (columns.empty()) return 0.0;
  int inked = 0;
  for (const int x : columns) {
    // The neighbouring rows allow for a line that rounding puts one pixel off. A column counts
    // once however many of its three rows are inked.
    inked += surface.IsInked(x, y - 1) || surface.IsInked(x, y) || surface.IsInked(x, y + 1) ? 1 : 0;
  }
  return static_cast<double>(inked) / static_cast<double>(columns.size());
}

}  // namespace page_picture_detail

// The context is given pointers to members of this object, so it must not use them once the object
// is gone.
PagePicture::PagePicture(FakeContext& context, INotifier* notifier, Painter painter)
    : m_context(context),
      m_notifier(notifier),
      m_painter(painter),
      m_list(&context, notifier),
      m_surface(page_picture_detail::kSurfaceWidth, page_picture_detail::kSurfaceHeight),
      m_alone(page_picture_detail::kSurfaceWidth, page_picture_detail::kSurfaceHeight) {
  // White paper with a margin a shade off white, as a light theme shows it.
  m_context.pageColour = 0x00FFFFFF;
  m_context.marginColour = 0x00F6F6F6;
  m_context.textMeasurer = &m_measurer;
  m_context.windowFactory = &m_factory;
  m_context.stateFactory = &m_states;
  m_context.displayList = &m_list;
  auto made = std::make_unique<PageWindow>();
  made->SetContext(&m_context, m_notifier, &m_states.GetState());
  // The plain pointer is taken before release() empties the unique_ptr. From then on this class
  // only refers to the window and does not delete it.
  m_window = made.get();
  m_factory.CreateTopLevelWindow(*made.release(), {0, 0, m_surface.Width(), m_surface.Height()});
  m_context.SetPageWindow(m_window);
  m_window->ApplyZoom(kZoom);
}

// The body runs before the members are destroyed, so the context, which outlives this object, is
// never left pointing at dead ones. The two colours stay as the constructor set them.
PagePicture::~PagePicture() {
  m_context.SetPageWindow(nullptr);
  m_context.displayList = nullptr;
  m_context.stateFactory = nullptr;
  m_context.windowFactory = nullptr;
  m_context.textMeasurer = nullptr;
}

std::unique_ptr<graphics::IRenderer> PagePicture::MakeRenderer(const TestSurface& surface) const {
  if (m_painter == Painter::Gdi) return std::make_unique<win::GdiCanvas>(surface.Dc(), win::GdiCanvas::SaveOnConstruction{});
  return std::make_unique<win::D2DRenderer>(surface.Dc(), 1);
}

void PagePicture::Paint(int page) {
  m_context.SetCurrentPage(page);
  // Without this, painting a page again after the song changed could show the earlier layout.
  m_list.SetRelayout(true);
  // Ink of the page painted before would otherwise count for this one.
  m_surface.Clear();
  const std::unique_ptr<graphics::IRenderer> renderer = MakeRenderer(m_surface);
  m_window->Paint(*renderer, {0, 0, m_surface.Width(), m_surface.Height()});
}

geom::Point<int> PagePicture::ToSurface(geom::Point<int> page) const {
  return win::D2DLogicalToDevice(m_window->GetPageMapping(), page);
}

geom::Rect<int> PagePicture::ToSurface(const geom::Rect<int>& page) const {
  const geom::Point<int> a = ToSurface(geom::Point<int>{page.left, page.top});
  const geom::Point<int> b = ToSurface(geom::Point<int>{page.right, page.bottom});
  // The mapped corners are sorted in case the mapping turns an axis round: (50, 90) and (150, 40)
  // give {50, 40, 150, 90}.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

geom::Rect<int> PagePicture::PageOnSurface() const {
  return ToSurface(geom::Rect<int>{0, 0, PageWindow::kPageWidth, PageWindow::kPageHeight});
}

std::uint32_t PagePicture::SurroundColour() const {
  const Colour surround = GetThemePalette().Get(ThemeRole::CanvasSurround);
  // Dropping the alpha byte makes the colour comparable with Pixel(): 0xFF102030 becomes 0x102030.
  return surround.GetArgb() & 0xFFFFFFu;
}

std::vector<std::string> PagePicture::StaveLineFaults() const {
  std::vector<std::string> faults;
  const int gap = m_context.GetLineGap();
  int staves = 0;
  for (const DisplayablePtr& display : m_list.GetObjects()) {
    if (display->GetType() != DisplayObjectType::Stave) continue;
    const auto stave = std::dynamic_pointer_cast<Stave>(display->GetMusicObject());
    const std::shared_ptr<Ruler> ruler = display->GetRuler();
    if (!stave || !ruler) continue;
    ++staves;
    const std::string name = fmt::format("stave '{}' in the system at y {}", stave->GetStaveName(), ruler->GetTop());
    // With the ruler's top at 1000, a screen offset of 100, a space above of 4 and a gap of 20,
    // the top line is at 1180 and the middle line, two gaps lower, at 1220.
    const int topLine = ruler->GetTop() + stave->GetScreenOffset() + stave->GetSpaceAbove() * gap;
    if (display->GetPosition().y != topLine + 2 * gap) {
      faults.push_back(fmt::format("{}: middle line at y {}, its ruler puts it at {}", name, display->GetPosition().y,
                                   topLine + 2 * gap));
    }
    const geom::Rect<int> across = ToSurface(display->GetRect());
    std::vector<int> columns;
    // Every third column is sampled, two pixels in from either end. A stave 100 pixels wide gives
    // 32 columns.
    for (int x = across.left + 2; x < across.right - 2; x += 3) columns.push_back(x);
    // Too few columns make the shares below meaningless, and skipping the stave also keeps front()
    // and back() off an empty list.
    if (columns.size() < 20) {
      faults.push_back(fmt::format("{}: only {} pixels wide", name, across.right - across.left));
      continue;
    }
    for (int line = 0; line < 5; ++line) {
      const int y = ToSurface(geom::Point<int>{across.left, topLine + line * gap}).y;
      const double onLine = page_picture_detail::InkedShare(m_surface, columns, y);
      // With 100 columns, three gaps in a line still pass and a fourth is a fault.
      if (onLine < 0.97) {
        faults.push_back(fmt::format("{}: line {} at pixel row {} is inked in only {:.0f}% of the system", name,
                                     line + 1, y, onLine * 100));
      }
      // The fifth line has no space of the stave below it.
      if (line == 4) break;
      const int between = ToSurface(geom::Point<int>{across.left, topLine + line * gap + gap / 2}).y;
      // Here every pixel of the row is counted, not just the sampled columns. The limit is loose
      // because notes and other signs rightly ink part of a space; only a largely filled one is a
      // fault.
      const double inSpace = m_surface.CountInked({columns.front(), between, columns.back() + 1, between + 1}) /
                             static_cast<double>(columns.back() + 1 - columns.front());
      if (inSpace > 0.6) {
        faults.push_back(fmt::format("{}: the space below line {} (pixel row {}) is {:.0f}% inked", name, line + 1,
                                     between, inSpace * 100));
      }
    }
  }
  // A list without staves would otherwise pass, as the loop finds nothing to fault.
  if (staves == 0) faults.push_back("no stave lines in the display list");
  return faults;
}

const TestSurface& PagePicture::DrawAlone(IDisplayable& display) const {
  m_alone.Clear();
  const std::unique_ptr<graphics::IRenderer> renderer = MakeRenderer(m_alone);
  // The page window sets no mapping for this renderer, so the object would not land at its place
  // on the page without this.
  renderer->SetWorldMapping(m_window->GetPageMapping());
  display.Show(*renderer);
  return m_alone;
}

int PagePicture::OwnInk(IDisplayable& display, int slack) const {
  // Drawn on a surface just over its rectangle, the page's mapping moved so
  // that the rectangle's corner is the surface's: far quicker than a whole
  // page for each object.
  const geom::Rect<int> pixels = ToSurface(display.GetRect());
  const geom::Rect<int> area{pixels.left - slack, pixels.top - slack, pixels.right + slack, pixels.bottom + slack};
  // An empty rectangle still gets a surface of at least one pixel, and a huge one no more than the
  // page surface's size.
  TestSurface alone(std::clamp(area.right - area.left, 1, m_surface.Width()),
                    std::clamp(area.bottom - area.top, 1, m_surface.Height()));
  WorldMapping mapping = m_window->GetPageMapping();
  // With the rectangle at pixel 100 and a slack of 2, area.left is 98, so the object starts at
  // pixel 2 of the small surface.
  mapping.viewportOrgX -= area.left;
  mapping.viewportOrgY -= area.top;
  {
    // The inner block destroys the renderer before the ink is counted, so anything it finishes
    // only at its end is on the surface.
    const std::unique_ptr<graphics::IRenderer> renderer = MakeRenderer(alone);
    renderer->SetWorldMapping(mapping);
    display.Show(*renderer);
  }
  return alone.CountInked({0, 0, alone.Width(), alone.Height()});
}

std::vector<std::string> PagePicture::MissingOwnInkFaults(const std::set<DisplayObjectType>& types, int slack) const {
  std::vector<std::string> faults;
  for (const DisplayablePtr& display : m_list.GetObjects()) {
    if (!types.contains(display->GetType())) continue;
    // A key without sharps or flats has nothing to draw.
    const auto key = std::dynamic_pointer_cast<KeySig>(display->GetMusicObject());
    // The key test comes first, so a key with nothing to draw is passed over without being
    // painted. For other objects the cast gives null and the ink decides.
    if ((key && key->GetDrawnAccidentalCount() == 0) || OwnInk(*display, slack) > 0) continue;
    const geom::Rect<int> rect = display->GetRect();
    // A display object may have no music object; its tick is then reported as -1.
    const auto object = display->GetMusicObject();
    faults.push_back(fmt::format("display object of type {} at tick {} with the rectangle ({}, {}, {}, {}) draws no ink "
                                 "of its own",
                                 static_cast<int>(display->GetType()), object ? object->GetTick() : -1, rect.left,
                                 rect.top, rect.right, rect.bottom));
  }
  return faults;
}

std::vector<std::string> PagePicture::OutsidePageFaults() const {
  std::vector<std::string> faults;
  const geom::Rect<int> page = PageOnSurface();
  const std::uint32_t surround = SurroundColour();
  int count = 0;
  for (int y = 0; y < m_surface.Height(); ++y) {
    for (int x = 0; x < m_surface.Width(); ++x) {
      if (x >= page.left && x < page.right && y >= page.top && y < page.bottom) continue;
      if (m_surface.Pixel(x, y) == surround) continue;
      // All stray pixels are counted but only the first five described: eight of them give five
      // lines and a last one with the total.
      if (++count <= 5) {
        faults.push_back(fmt::format("pixel ({}, {}) outside the page is {:06X}, not the surround {:06X}", x, y,
                                     m_surface.Pixel(x, y), surround));
      }
    }
  }
  if (count > 5) faults.push_back(fmt::format("... {} pixels in all", count));
  return faults;
}

bool PagePicture::Save(const std::string& fileName) const {
  const std::filesystem::path folder = TestOutputFolder();
  return !folder.empty() && m_surface.WritePng(folder / fileName);
}

}  // namespace qv::test
