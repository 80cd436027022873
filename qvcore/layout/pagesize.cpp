#include "qvcore/layout/pagesize.h"

#include <fmt/format.h>

#include "common/text_forms.h"

namespace qv {

std::string PageSizeText(const IPageSize& pageSize) {
  const geom::Size<int> size = pageSize.GetSize();
  // The misspelt word belongs to the state dump's format.
  return fmt::format("paperSizeAsUnitMM ({}, {}) MmrginsAsUnitMM {}", size.width, size.height,
                     RectText(pageSize.GetMargins()));
}

}  // namespace qv
