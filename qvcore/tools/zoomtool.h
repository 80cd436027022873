#pragma once

// The zoom tool: one gesture on the page, then the tool before it returns.
// A click zooms in by 1.25 about the clicked point, a drag zooms so that the
// dragged rectangle fills the window, a right click cancels. The band shows
// only once the pointer has moved 4 device pixels from the press.

#include "qvcore/tools/musictoolbase.h"

namespace qv {

class ZoomInTool : public MusicToolBase {
 public:
  using MusicToolBase::MusicToolBase;

  MusicToolType GetToolType() const override { return MusicToolType::ZoomIn; }
  void SetDefaultCursor() override { m_cursorId = kCursorZoomIn; }
  bool LButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool MouseMove(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool LButtonUp(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool RButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool IsDragging() const override { return m_bandShown; }
  bool IsUserCursorShown() const override { return false; }
  void HideUserCursor(graphics::IRenderer& /*renderer*/) override {}
  void PrepareNewObject(std::shared_ptr<IMusicObjectBase> /*object*/) override {}
  void CancelEdit() override {}
  void OnEnterKey() override {}

  bool IsButtonDown() const { return m_buttonDown; }

 private:
  // Device pixels the anchor and the point lie apart.
  geom::Point<int> DeviceDistance(graphics::IRenderer& renderer, const Point& point) const;

  bool m_buttonDown = false;
  bool m_bandShown = false;
};

}  // namespace qv
