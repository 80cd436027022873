#pragma once

// Controls a program window places inside itself without a dialog template,
// made by IWindowFactory::CreateEditControl and CreateListBox. Their
// notifications reach the parent window's IControlNotifications under the id
// they were made with. Texts are UTF-8. The caller owns the object.

#include <string>

#include "common/geom.h"

namespace qv {

class IEditControl {
 public:
  virtual ~IEditControl();

  // Puts the caret after the text.
  virtual void SetText(const std::string& text) = 0;
  virtual std::string GetText() = 0;
  virtual void Clear() = 0;
  virtual void SelectAll() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() = 0;
  virtual void SetFocus() = 0;
  // Parent client coordinates; repaints.
  virtual void Move(const geom::Rect<int>& rect) = 0;
  // A character height in pixels; an empty face is Arial; nothing for a
  // height of 0 or below.
  virtual void SetFont(const std::string& face, int pixelHeight, bool bold, bool italic) = 0;
  // 1 centred, 2 right-aligned, anything else left-aligned.
  virtual void SetAlignment(int alignment) = 0;
};

class IListBox {
 public:
  // Leaves the list box window to its parent, which destroys it.
  virtual ~IListBox();

  virtual void AddString(const std::string& text) = 0;
  virtual void Clear() = 0;
  // Empty when nothing is selected.
  virtual std::string GetSelectedText() = 0;
  // Selects the first item after startIndex (-1: from the top) that begins
  // with the prefix, case-insensitive.
  virtual void SelectString(const std::string& prefix, int startIndex) = 0;
  // -1 selects nothing.
  virtual void SetSelection(int index) = 0;
  virtual void Move(const geom::Rect<int>& rect) = 0;
  // Tab stops in dialog units.
  virtual void SetTabStops(const int* stops, int count) = 0;
};

}  // namespace qv
