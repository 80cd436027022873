#pragma once

// The paper on which the song is laid out: its size and the four margins,
// in page units of 1/50 mm. The context owns the program's one page size;
// the stave list reads its printable height to spread a system's staves
// over pages, the layout and the page window read the rest.

#include "common/geom.h"

namespace qv {

class IPageSize {
 public:
  virtual void SetSize(geom::Size<int> size) = 0;
  // {width, height}.
  virtual geom::Size<int> GetSize() const = 0;
  virtual void SetMargins(geom::Rect<int> margins) = 0;
  // {left, top, right, bottom}: each the width of the blank border on that
  // side.
  virtual geom::Rect<int> GetMargins() const = 0;
  // Three further integers that nothing reads.
  virtual void SetValue1(int value) = 0;
  virtual void SetValue2(int value) = 0;
  virtual void SetValue3(int value) = 0;

 protected:
  // The owner deletes the page size through its own type.
  ~IPageSize() = default;
};

}  // namespace qv
