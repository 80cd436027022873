#pragma once

// Plain geometry values shared by the whole program: page units, device
// pixels, settings. They are aggregates so they can be built with braces
// ({x, y}) and compared member by member.

namespace geom {

template <typename T>
struct Point {
  T x{};
  T y{};

  friend bool operator==(const Point&, const Point&) = default;
};

// right and bottom are exclusive where a rectangle bounds pixels or units.
template <typename T>
struct Rect {
  T left{};
  T top{};
  T right{};
  T bottom{};

  friend bool operator==(const Rect&, const Rect&) = default;
};

template <typename T>
struct Size {
  T width{};
  T height{};

  friend bool operator==(const Size&, const Size&) = default;
};

}  // namespace geom
