#pragma once

// A document as the print loop sees it: its title, its page range and a way
// to draw one page. The print command makes one over the song; print
// preview and copying a page draw through the same PrintPage.

#include <string>

#include "common/geom.h"

namespace qv {

namespace graphics {
class IRenderer;
}

// Pages are counted from 1; 0 means "not given".
struct PrintPageInfo {
  int minPage = 0;
  int maxPage = 0;
  int fromPage = 0;
  int toPage = 0;

  friend bool operator==(const PrintPageInfo&, const PrintPageInfo&) = default;
};

class IPrintout {
 public:
  virtual ~IPrintout() = default;
  virtual std::string GetTitle() const = 0;
  virtual PrintPageInfo GetPageInfo() const = 0;
  virtual bool HasPage(int page) const = 0;
  // Draws the page into the rectangle (device pixels of the target).
  virtual void PrintPage(int page, graphics::IRenderer& renderer, const geom::Rect<int>& pageRect, int flags) = 0;
};

}  // namespace qv
