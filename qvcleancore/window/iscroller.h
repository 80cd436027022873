#pragma once

// The scroll state of one window, kept in scroll units: position, units
// (pixels per unit), ranges, line and page steps. Every window peer owns one
// and hands it out through IWindowPeer::GetScroller; the peer feeds it the
// scroll-bar requests before the program window hears of them.
//
// After any ScrollTo the position lies in 0 .. max(0, range - page) on each
// axis. Without a native window ScrollTo, the page computation and the bar
// updates do nothing, while SetUnitSize and SetRange still store their values.
// User-interface thread only.

#include "qvcleancore/window/window_params.h"

namespace qv {

class IScroller {
 public:
  virtual ~IScroller();

  // Stores the units (pixels per unit), then recomputes the pages.
  virtual void SetUnitSize(int xPixels, int yPixels) = 0;
  // Stores the ranges, updates the bars and brings the position back inside.
  virtual void SetRange(int xRange, int yRange) = 0;
  // Page = (client extent + 1) / unit - 1, at least 1; a unit of 0 or below
  // leaves that page unchanged.
  virtual void UpdatePageSize() = 0;
  // alwaysBlit: scroll by moving the window contents whatever the distance;
  // otherwise a move of a page or more repaints the whole window.
  virtual void SetOptions(bool alwaysBlit) = 0;
  virtual bool GetOptions() = 0;
  virtual int GetXPos() = 0;
  virtual int GetYPos() = 0;
  // Store the position only: no scrolling, no repaint, no bar change.
  virtual void SetXPos(int position) = 0;
  virtual void SetYPos(int position) = 0;
  virtual void ScrollTo(int x, int y) = 0;
  virtual void OnHScroll(ScrollCode code) = 0;
  virtual void OnVScroll(ScrollCode code) = 0;
  virtual int GetXUnit() = 0;
  virtual int GetYUnit() = 0;
  virtual int GetXRange() = 0;
  virtual int GetYRange() = 0;
  virtual int GetXPage() = 0;
  virtual int GetYPage() = 0;
  virtual int GetXLine() = 0;
  virtual int GetYLine() = 0;
};

}  // namespace qv
