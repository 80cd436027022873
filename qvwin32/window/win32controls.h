#pragma once

// The edit box and list box that program windows place in themselves
// without a dialog template. Both report to the parent window under their
// control id, and use the default font (Arial, cell height 16) until told
// otherwise. Deleting an edit control destroys its window; deleting a list
// box leaves its window to go with the parent.

#include <windows.h>

#include "common/geom.h"
#include "qvcleancore/window/icontrols.h"

namespace qv::win {

class Win32EditControl final : public IEditControl {
 public:
  // Made hidden, with a border and automatic horizontal scrolling.
  Win32EditControl(HWND parent, int controlId, const geom::Rect<int>& rect);
  ~Win32EditControl() override;
  Win32EditControl(const Win32EditControl&) = delete;
  Win32EditControl& operator=(const Win32EditControl&) = delete;

  void SetText(const std::string& text) override;
  std::string GetText() override;
  void Clear() override;
  void SelectAll() override;
  void Show() override;
  void Hide() override;
  bool IsVisible() override;
  void SetFocus() override;
  void Move(const geom::Rect<int>& rect) override;
  void SetFont(const std::string& face, int pixelHeight, bool bold, bool italic) override;
  void SetAlignment(int alignment) override;

  HWND GetHandle() const { return m_window; }

 private:
  HWND m_window;
  HFONT m_font;
};

class Win32ListBox final : public IListBox {
 public:
  // Made visible, with a vertical scroll bar, notifications and tab stops.
  Win32ListBox(HWND parent, int controlId, const geom::Rect<int>& rect);
  ~Win32ListBox() override;
  Win32ListBox(const Win32ListBox&) = delete;
  Win32ListBox& operator=(const Win32ListBox&) = delete;

  void AddString(const std::string& text) override;
  void Clear() override;
  std::string GetSelectedText() override;
  void SelectString(const std::string& prefix, int startIndex) override;
  void SetSelection(int index) override;
  void Move(const geom::Rect<int>& rect) override;
  void SetTabStops(const int* stops, int count) override;

  HWND GetHandle() const { return m_window; }

 private:
  HWND m_window;
  HFONT m_font;
};

// The font the controls start with: cell height 16, Arial, antialiased.
HFONT CreateDefaultControlFont();

}  // namespace qv::win
