#pragma once

// The small box without buttons shown while the current page is copied to
// the clipboard: "Copying to Clipboard" and the song's file name. The user
// cannot close it; the copy command destroys it when the copy is done.

#include <string>

#include "common/geom.h"
#include "qvcleancore/window/iwindow.h"

namespace qv::dlg {

class PrintAbortDlg final : public IWindow {
 public:
  PrintAbortDlg(std::string text, std::string title) : m_text(std::move(text)), m_title(std::move(title)) {}

  // Where the copy command creates the box.
  static geom::Rect<int> GetInitialRect() { return {0, 0, 190, 70}; }

  WindowParams GetWindowParams() const override;
  bool OnClose() override { return false; }
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

 private:
  std::string m_text;
  std::string m_title;
};

}  // namespace qv::dlg
