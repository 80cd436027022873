#pragma once

// Makes the Win32 peers of program windows, in-place controls and dialog
// runs. It has no state; any number may exist.

#include <memory>

#include "qvcleancore/window/iwindow_factory.h"

namespace qv::win {

class Win32WindowFactory final : public IWindowFactory {
 public:
  bool CreateTopLevelWindow(IWindow& window, const geom::Rect<int>& clientRect) override;
  bool CreateChildWindow(IWindow& window, IWindow& parent, const geom::Rect<int>& rect) override;
  IListBox* CreateListBox(IWindow& parent, int controlId, const geom::Rect<int>& rect) override;
  IEditControl* CreateEditControl(IWindow& parent, int controlId, const geom::Rect<int>& rect) override;
  IDialogPeer* CreateDialogPeer(IDialog& dialog, IWindow* parent, int templateId) override;
};

std::unique_ptr<IWindowFactory> CreateWindowFactory();

}  // namespace qv::win
