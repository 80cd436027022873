#pragma once

// The text forms in which log records and state dumps write points,
// rectangles and errors, so that every subsystem writes them alike:
//   point      "(120, 45)"
//   rectangle  "(0, 0, 10500, 14850)"   left, top, right, bottom
//   error      "Error(location='<function signature> file <file> line <n>
//              col <n>', description='<message>')", or the message alone when
//              the error records no place of making.
// Each has a formatter for "{}".

#include <string>

#include <fmt/format.h>

#include "common/error.h"
#include "common/geom.h"

namespace qv {

std::string PointText(const geom::Point<int>& point);
std::string RectText(const geom::Rect<int>& rect);
std::string ErrorText(const Error& error);

}  // namespace qv

template <>
struct fmt::formatter<geom::Point<int>> : fmt::formatter<std::string> {
  auto format(const geom::Point<int>& point, fmt::format_context& context) const {
    return fmt::formatter<std::string>::format(qv::PointText(point), context);
  }
};

template <>
struct fmt::formatter<geom::Rect<int>> : fmt::formatter<std::string> {
  auto format(const geom::Rect<int>& rect, fmt::format_context& context) const {
    return fmt::formatter<std::string>::format(qv::RectText(rect), context);
  }
};

template <>
struct fmt::formatter<qv::Error> : fmt::formatter<std::string> {
  auto format(const qv::Error& error, fmt::format_context& context) const {
    return fmt::formatter<std::string>::format(qv::ErrorText(error), context);
  }
};
