#pragma once

// The scroll state of one native window with optional scroll bars, kept in
// units (see IScroller). Owned by its window peer, which attaches it while
// the native window is made and feeds it the scroll-bar requests.

#include <windows.h>

#include "qvcleancore/window/iscroller.h"

namespace qv::win {

class Win32Scroller final : public IScroller {
 public:
  Win32Scroller() = default;
  Win32Scroller(const Win32Scroller&) = delete;
  Win32Scroller& operator=(const Win32Scroller&) = delete;

  void SetUnitSize(int xPixels, int yPixels) override;
  void SetRange(int xRange, int yRange) override;
  void UpdatePageSize() override;
  void SetOptions(bool alwaysBlit) override { m_alwaysBlit = alwaysBlit; }
  bool GetOptions() override { return m_alwaysBlit; }
  int GetXPos() override { return m_xPos; }
  int GetYPos() override { return m_yPos; }
  void SetXPos(int position) override { m_xPos = position; }
  void SetYPos(int position) override { m_yPos = position; }
  void ScrollTo(int x, int y) override;
  void OnHScroll(ScrollCode code) override;
  void OnVScroll(ScrollCode code) override;
  int GetXUnit() override { return m_xUnit; }
  int GetYUnit() override { return m_yUnit; }
  int GetXRange() override { return m_xRange; }
  int GetYRange() override { return m_yRange; }
  int GetXPage() override { return m_xPage; }
  int GetYPage() override { return m_yPage; }
  int GetXLine() override { return m_xLine; }
  int GetYLine() override { return m_yLine; }

  // The peer's side: the native window and which bars it has.
  void Attach(HWND window, bool hasHorizontalBar, bool hasVerticalBar);
  void Detach() { m_window = nullptr; }
  bool HasBars() const { return m_hasHorizontalBar || m_hasVerticalBar; }
  // After every paint: the bars' positions follow the stored ones.
  void SyncScrollBars();
  void ScrollBy(int dx, int dy) { ScrollTo(m_xPos + dx, m_yPos + dy); }

  // The clamped position ScrollTo would store for a request (pure).
  static int ClampPosition(int position, int range, int page);
  // The page for a client extent (pure); the old page when it does not apply.
  static int PageFor(int clientExtent, int unit, int oldPage);

 private:
  void OnScroll(int bar, ScrollCode code);

  HWND m_window = nullptr;
  bool m_hasHorizontalBar = false;
  bool m_hasVerticalBar = false;
  int m_xPos = 0;
  int m_yPos = 0;
  int m_xUnit = 1;
  int m_yUnit = 1;
  int m_xRange = 0;
  int m_yRange = 0;
  int m_xLine = 1;
  int m_yLine = 1;
  int m_xPage = 1;
  int m_yPage = 1;
  bool m_alwaysBlit = true;
  bool m_scrollWhileTracking = true;
};

}  // namespace qv::win
