/*
 * Computes where a stave's middle line falls on the page and reorders the staves after a drag.
 * Both functions take the ruler's first and last stave numbers from RangeOf and treat them as an
 * inclusive range.
 */
#include "qvcore/layout/staveplacement.h"

#include <algorithm>
#include <utility>

#include "qvcore/layout/ruler.h"

namespace qv {

namespace stave_placement {

// A null ruler gives 0 to 0, which still contains stave number 0, so MoveStaveToY can insert
// before that stave without a ruler.
std::pair<int, int> RangeOf(const Ruler* ruler) {
  if (ruler == nullptr) {
    return {0, 0};
  }
  const std::shared_ptr<Stave> first = ruler->GetFirstStave();
  const std::shared_ptr<Stave> last = ruler->GetLastStave();
  return {first ? first->GetStaveNumber() : 0, last ? last->GetStaveNumber() : 0};
}

}  // namespace stave_placement

int GetStaveMiddleLineY(const StaveVector& /*staves*/, const std::shared_ptr<Ruler>& ruler, int rulerTop, int lineGap,
                        const std::shared_ptr<Stave>& stave) {
  if (ruler == nullptr || stave == nullptr) {
    return 0;
  }
  const auto [first, last] = stave_placement::RangeOf(ruler.get());
  const int number = stave->GetStaveNumber();
  if (number < first || number > last) {
    return 0;
  }
  // With rulerTop 100, offset 50, gap 8 and space above 3 this is 100 + 50 + 8 * 5 = 190.
  return rulerTop + stave->GetScreenOffset() + lineGap * (stave->GetSpaceAbove() + 2);
}

bool MoveStaveToY(StaveVector& staves, const std::shared_ptr<Ruler>& ruler, const std::shared_ptr<Stave>& dragged,
                  int y) {
  // Only a stave of the song can be moved among its staves.
  if (dragged == nullptr || std::find(staves.begin(), staves.end(), dragged) == staves.end()) {
    return false;
  }
  const auto [first, last] = stave_placement::RangeOf(ruler.get());
  StaveVector order;
  order.reserve(staves.size() + 1);
  bool inserted = false;
  for (const std::shared_ptr<Stave>& stave : staves) {
    if (stave == dragged) {
      continue;
    }
    const int number = stave->GetStaveNumber();
    // With offsets 0, 100 and 200, dragging the first stave to y 150 passes 100 and stops at 200,
    // giving second, first, third.
    if (!inserted && first <= number && number <= last && stave->GetScreenOffset() > y) {
      order.push_back(dragged);
      inserted = true;
    }
    order.push_back(stave);
  }
  if (!inserted) {
    order.push_back(dragged);
  }
  // The numbers must be written before the sort, which uses them as its key.
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i]->SetStaveNumber(static_cast<int>(i));
  }
  std::stable_sort(staves.begin(), staves.end(), [](const std::shared_ptr<Stave>& a, const std::shared_ptr<Stave>& b) {
    return a->GetStaveNumber() < b->GetStaveNumber();
  });
  return true;
}

}  // namespace qv
