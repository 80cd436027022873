#pragma once

// A page window on the fake window system, over the display list's fixture
// (a song with one treble stave on one track, a layout holding one system
// from y 1000 to 2200 with its bar lines at x 1000 and 1900, an A4 page):
// a position record, a peer whose immediate drawing goes to a recording
// renderer, and tools that record their calls.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/imusictool.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/support/fake_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {

// Records every call as a line of text: "LButtonDown 120,340 0".
class RecordingTool final : public IMusicTool {
 public:
  explicit RecordingTool(MusicToolType type) : m_type(type) {}

  bool LButtonDown(graphics::IRenderer& r, const Point& p, MouseModifier m) override;
  bool LButtonUp(graphics::IRenderer& r, const Point& p, MouseModifier m) override;
  bool LButtonDblClk(graphics::IRenderer& r, const Point& p, MouseModifier m) override;
  bool RButtonDown(graphics::IRenderer& r, const Point& p, MouseModifier m) override;
  bool RButtonDblClk(graphics::IRenderer& r, const Point& p, MouseModifier m) override;
  bool MouseMove(graphics::IRenderer& r, const Point& p, MouseModifier m) override;
  MusicToolType GetToolType() const override { return m_type; }
  int GetCursor() const override { return cursor; }
  void PaintUserCursor(graphics::IRenderer& renderer) override;
  std::vector<ToolOverlayRect> GetOverlayRects() const override { return overlays; }
  std::optional<ToolEditState> GetEditState() const override { return editState; }
  int GetLyricAlignment() const override { return alignment; }
  bool IsEditing() const override { return editing; }
  void CancelEdit() override { calls.push_back("CancelEdit"); }
  void OnTabKey() override { calls.push_back("OnTabKey"); }
  void OnShiftTabKey() override { calls.push_back("OnShiftTabKey"); }
  void OnCtrlTabKey() override { calls.push_back("OnCtrlTabKey"); }
  void OnCtrlShiftTabKey() override { calls.push_back("OnCtrlShiftTabKey"); }
  void OnEnterKey() override { calls.push_back("OnEnterKey"); }

  std::vector<std::string> calls;
  int cursor = kCursorCross;
  std::vector<ToolOverlayRect> overlays;
  std::optional<ToolEditState> editState;
  int alignment = 0;
  bool editing = false;

 private:
  bool Record(const char* name, const Point& p, MouseModifier m);
  MusicToolType m_type;
};

class PageWindowFixture : public DisplayListFixture {
 protected:
  PageWindowFixture();
  ~PageWindowFixture() override;

  // Makes the page window with a client area of that size (Setup included).
  PageWindow& Make(int width, int height);
  // Changes the client area as the platform does.
  void Resize(int width, int height);
  // The tool the context hands out for a type (made on first use).
  std::shared_ptr<RecordingTool> Tool(MusicToolType type);

  PositionState state;
  FakeWindowFactory factory;
  RecordingRenderer immediate;
  LogCapture log;
  PageWindow* window = nullptr;
  FakeWindowPeer* peer = nullptr;
  std::vector<std::shared_ptr<RecordingTool>> tools;
};

}  // namespace qv::test
