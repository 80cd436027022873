#pragma once

// A page of a song painted the way the program paints it: the page window
// (on the fake window system, so no native window is needed) lays out the
// context's current page and paints it through the Direct2D renderer (or the
// GDI canvas, as printing and metafiles draw) into an off-screen surface at a
// tenth of a pixel per page unit, the whole page in view with a border of the
// surround colour all round. The drawing tests then look at the pixels: stave
// lines, each display object's own ink, nothing outside the page.
//
// The context must already hold the song, a layout, a page size and a page
// table; while this object lives the context also holds its display list,
// window factory, text measurer and page window.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/values/display_object_type.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvwin32/d2dtextmeasurer.h"
#include "tests/qvwin32/drawing_fixture.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_window.h"

namespace qv::test {

class PagePicture {
 public:
  static constexpr double kZoom = 0.1;
  // Surface pixels around the page on every side.
  static constexpr int kBorder = 40;

  enum class Painter { Direct2D, Gdi };

  PagePicture(FakeContext& context, INotifier* notifier, Painter painter = Painter::Direct2D);
  ~PagePicture();
  PagePicture(const PagePicture&) = delete;
  PagePicture& operator=(const PagePicture&) = delete;

  // Lays the page out again and paints the whole window (Direct2D render
  // mode 1, antialiased). Pages after the first must be known to the page
  // table (GotoPage) first.
  void Paint(int page = 1);

  const TestSurface& Surface() const { return m_surface; }
  DisplayList& List() { return m_list; }
  PageWindow& Window() { return *m_window; }

  // Page units to surface pixels, through the mapping the page window gave
  // the renderer (rectangles normalised, right and bottom exclusive).
  geom::Point<int> ToSurface(geom::Point<int> page) const;
  geom::Rect<int> ToSurface(const geom::Rect<int>& page) const;
  // The page (paper and margins) on the surface.
  geom::Rect<int> PageOnSurface() const;
  // 0xRRGGBB the page window fills the window around the page with.
  std::uint32_t SurroundColour() const;

  // Checks; each returns one line per fault (empty: all well).
  // Every stave the list shows has its five lines where its ruler puts them
  // (the ruler's top, the stave's screen offset and space above, a line gap
  // apart), inked along most of the system and clear half a gap away.
  std::vector<std::string> StaveLineFaults() const;
  // The ink a display object leaves when it is drawn alone, with the page's
  // mapping, inside its rectangle grown by `slack` pixels: stave lines and
  // neighbours cannot lend it theirs. Needs a painted page.
  int OwnInk(IDisplayable& display, int slack = 2) const;
  // The display object drawn alone with the page's mapping, on a surface of
  // the page's size (valid until the next call).
  const TestSurface& DrawAlone(IDisplayable& display) const;
  // Every display object of one of the types leaves ink of its own.
  std::vector<std::string> MissingOwnInkFaults(const std::set<DisplayObjectType>& types, int slack = 2) const;
  // Pixels outside the page that are not the surround colour.
  std::vector<std::string> OutsidePageFaults() const;

  // Writes the surface into the test-output folder; false when the folder is
  // not set or the write failed.
  bool Save(const std::string& fileName) const;

 private:
  // A renderer of the picture's kind over the surface.
  std::unique_ptr<graphics::IRenderer> MakeRenderer(const TestSurface& surface) const;

  FakeContext& m_context;
  INotifier* m_notifier;
  Painter m_painter;
  win::D2DTextMeasurer m_measurer;
  StateFactory m_states;
  FakeWindowFactory m_factory;
  DisplayList m_list;
  PageWindow* m_window = nullptr;
  TestSurface m_surface;
  // Where objects are drawn alone.
  mutable TestSurface m_alone;
};

}  // namespace qv::test
