#pragma once

// The paper the song is laid out on: size and margins in page units of
// 1/50 mm. Created empty (all 0); the context sets A4 with 25 mm margins at
// start-up.

#include <string>

#include "common/geom.h"
#include "qvcleancore/context/page_defaults.h"
#include "qvcleancore/graphics/ipagesize.h"

namespace qv {

class PageSize final : public IPageSize {
 public:
  PageSize() = default;

  void SetSize(geom::Size<int> size) override { m_size = size; }
  geom::Size<int> GetSize() const override { return m_size; }
  void SetMargins(geom::Rect<int> margins) override { m_margins = margins; }
  geom::Rect<int> GetMargins() const override { return m_margins; }
  // Kept for the interface; nothing reads them.
  void SetValue1(int value) override { m_value1 = value; }
  void SetValue2(int value) override { m_value2 = value; }
  void SetValue3(int value) override { m_value3 = value; }

 private:
  int m_value1 = 0;
  int m_value2 = 0;
  int m_value3 = 0;
  geom::Size<int> m_size;
  geom::Rect<int> m_margins;
};

// A4 and 25 mm margins on every side, the values the program starts with.
inline constexpr geom::Size<int> kA4PageSize{kDefaultPageSetup.width, kDefaultPageSetup.height};
inline constexpr int kDefaultPageMargin = kDefaultPageSetup.leftMargin;

// "paperSizeAsUnitMM (10500, 14850) MmrginsAsUnitMM (1250, 1250, 1250, 1250)".
std::string PageSizeText(const IPageSize& pageSize);

}  // namespace qv
