/*
 * Builds the strings that the fmt formatters in the header pass on, so a `{}` in a pattern and a
 * direct call give the same text.
 */
#include "common/text_forms.h"

namespace qv {

std::string PointText(const geom::Point<int>& point) { return fmt::format("({}, {})", point.x, point.y); }

std::string RectText(const geom::Rect<int>& rect) {
  return fmt::format("({}, {}, {}, {})", rect.left, rect.top, rect.right, rect.bottom);
}

std::string ErrorText(const Error& error) {
  const auto& location = error.Location();
  // Without a place there is nothing to fill the pattern, and reading the empty optional would be
  // undefined.
  if (!location.has_value()) {
    return error.Message();
  }
  // The numbers become text first, so the pattern takes five texts.
  const std::string line = std::to_string(location->line());
  const std::string column = std::to_string(location->column());
  return fmt::format("Error(location='{} file {} line {} col {}', description='{}')", location->function_name(),
                     location->file_name(), line, column, error.Message());
}

}  // namespace qv
