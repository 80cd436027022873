#pragma once

// The values that cross between a program window and its platform peer: the
// creation parameters a window asks for, the key state of mouse calls, the
// scroll-bar requests and the drag-feedback shapes the peer draws over a
// window.

#include <cstdint>
#include <string>

#include "common/geom.h"
#include "qvcleancore/graphics/colour.h"

namespace qv {

// Read once from IWindow::GetWindowParams when the peer is made; the peer
// keeps its own copy.
struct WindowParams {
  // Window text (the title bar of a top-level window).
  std::string name;
  // Top-level windows only: 0 popup with a thin border; 1 overlapped window
  // (caption, sizing border, system menu, minimise and maximise boxes); 2
  // popup with caption and system menu; any other value as 0.
  int frameKind = 0;
  bool topmost = false;
  // Icon resource of the window class; 0 none.
  int iconId = 0;
  // Menu resource given to the window class; empty none.
  std::string menuName;
  // Carried, not read by the peer: windows load accelerators themselves.
  int acceleratorId = 0;
  // Child windows only: a one-pixel border in the palette's border colour.
  bool border = true;
  // Child windows only: the control id.
  int childId = 0;
  bool hasHScroll = false;
  bool hasVScroll = false;
  // The window class receives double clicks.
  bool doubleClicks = false;
  // The window class gets a solid background brush of backgroundColour.
  bool hasBackground = false;
  // A Win32 colour value, 0x00BBGGRR.
  std::uint32_t backgroundColour = 0xFFFFFF;
  // The window paints only fills and bitmaps: its paints go through the
  // platform's plain drawing, which costs far less to start than the screen
  // renderer and draws those the same.
  bool plainPainting = false;
  // The peer keeps a copy of what the window's last paint drew and repaints
  // from it (the window's Paint is not called) until what the window shows
  // may have changed: an invalidation through the peer, a new client size or
  // scroll position, a drawing outside painting, a changed setting. For
  // windows that draw through the screen renderer and seldom change; a
  // window that keeps a picture (IWindow::GetKeptPicture) keeps that instead.
  bool keepLastPaint = false;

  friend bool operator==(const WindowParams&, const WindowParams&) = default;
};

// Keys held during a mouse call; the button itself is told by the operation
// called. ExtraButton (the first extra mouse button) adds to the others.
enum class MouseModifier : std::int32_t {
  None = 0,
  Shift = 1,
  Control = 2,
  ShiftControl = 3,
  ExtraButton = 4,
  ExtraButtonShift = 5,
  ExtraButtonControl = 6,
  ExtraButtonShiftControl = 7,
};

// A scroll-bar request: the system's code for 0 to 7, every other code 8.
enum class ScrollCode : std::int32_t {
  LineUp = 0,
  LineDown = 1,
  PageUp = 2,
  PageDown = 3,
  ThumbPosition = 4,
  ThumbTrack = 5,
  Top = 6,
  Bottom = 7,
  EndScroll = 8,
};

// Edge codes of IWindow::HitTest.
enum HitTestCode : std::int32_t {
  kHitDefault = 0,
  kHitClient = 1,
  kHitLeft = 2,
  kHitRight = 3,
  kHitTop = 4,
  kHitBottom = 5,
  kHitTopLeft = 6,
  kHitTopRight = 7,
  kHitBottomLeft = 8,
  kHitBottomRight = 9,
};

// Cursor codes of IWindowPeer::SetCursor; every other code is the arrow.
enum CursorCode : std::int32_t {
  kCursorArrow = 0,
  kCursorCross = 1,
  kCursorNote = 2,
  kCursorTie = 3,
  kCursorSlur = 4,
  kCursorTriplet = 5,
  kCursorBeam = 6,
  kCursorZoomIn = 7,
  kCursorLyric = 8,
  kCursorText = 9,
};

// One shape drawn over a window after each paint (drag feedback).
struct WindowOverlay {
  // 0 the box; any other value the line from `from` to `to`.
  int kind = 0;
  // Client coordinates; the corners may come in either order.
  geom::Rect<int> box;
  geom::Point<int> from;
  geom::Point<int> to;
  // Area to repaint when the overlay comes or goes; an empty rectangle stands
  // for the shape's own bounding box.
  geom::Rect<int> bounds;
  Colour colour;
  bool dotted = false;

  // The repaint area takes no part in equality.
  friend bool operator==(const WindowOverlay& a, const WindowOverlay& b) {
    return a.kind == b.kind && a.dotted == b.dotted && a.colour == b.colour && a.box == b.box && a.from == b.from &&
           a.to == b.to;
  }
};

}  // namespace qv
