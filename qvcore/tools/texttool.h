#pragma once

// The text tool: free texts on the page. A click on empty paper starts a
// new text at the marker, a click on a text opens its wording for editing in
// place, and a click on a staff text (a syllable of kind text) edits it as
// the lyric tool does. Enter, a Tab-family key or a right click accepts:
// each accepted text is one undo step ("Add Text" or "Edit Text"); an
// emptied text is removed. User-interface thread only.

#include <memory>

#include "qvcleancore/objects/text.h"
#include "qvcore/tools/lyrictool.h"

namespace qv {

class TextTool final : public LyricTool {
 public:
  TextTool(IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning);
  ~TextTool() override;

  MusicToolType GetToolType() const override;
  bool LButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  void SetDefaultCursor() override;
  std::vector<ToolOverlayRect> GetOverlayRects() const override;
  void CancelEdit() override;
  void OnTabKey() override { OnEnterKey(); }
  void OnShiftTabKey() override { OnEnterKey(); }
  void OnCtrlTabKey() override { OnEnterKey(); }
  void OnCtrlShiftTabKey() override { OnEnterKey(); }
  void OnEnterKey() override;
  int GetLyricAlignment() const override;
  std::shared_ptr<LyricImpl> BuildNewObject() override;

  bool IsEditingStaffText() const { return m_staffTextLyric; }

 private:
  void AcceptText();
  std::shared_ptr<Text> PickText(graphics::IRenderer& renderer, const Point& point) const;
  std::string ResourceText(int id, const char* fallback) const;

  std::weak_ptr<Text> m_originalText;
  bool m_staffTextLyric = false;
};

}  // namespace qv
