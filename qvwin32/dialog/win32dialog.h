#pragma once

// The Win32 peer of one modal run of a dialog template. While the dialog
// runs it routes the dialog's messages into the program's IDialog, reads and
// writes the controls for it, checks typed text with the validators, colours
// controls and offers the system's font and colour choosers. The peer
// deletes itself when DoModal returns and clears the dialog's pointer to it.
// Exceptions from the program's dialog are caught in the dialog procedure
// and reported (window_errors.h). User-interface thread only.

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/window/idialog.h"

namespace qv::win {

class Win32Dialog final : public IDialogPeer {
 public:
  // Asks the dialog UseFaceBackground once.
  Win32Dialog(IDialog& dialog, HWND parent, int templateId);
  ~Win32Dialog() override;
  Win32Dialog(const Win32Dialog&) = delete;
  Win32Dialog& operator=(const Win32Dialog&) = delete;

  int DoModal() override;
  void EndDialog(int result) override;
  std::string GetItemText(int id) override;
  void SetItemText(int id, const std::string& text) override;
  bool IsChecked(int id) override;
  void SetChecked(int id, bool checked) override;
  int GetCheckState(int id) override;
  void SetCheckState(int id, int state) override;
  void ShowItem(int id, bool show) override;
  int GetRadioIndex(int firstId) override;
  void SetRadioIndex(int firstId, int index) override;
  ComboItems GetComboItems(int id) override;
  void SetComboItems(int id, const ComboItems& items) override;
  ListItems GetListItems(int id) override;
  void SetListItems(int id, const ListItems& items) override;
  void SetListTabStops(int id, const std::vector<int>& stops) override;
  void FitListHorizontalExtent(int id) override;
  void AddValidator(int id, IValidator* validator) override;
  void EnableItem(int id, bool enable) override;
  void SetItemToolTip(int id, const std::string& text) override;
  void SetItemToolTipRelayed(int id, const std::string& text) override;
  void SetTitle(const std::string& title) override;
  bool ChooseFont(FontDescription& font) override;
  bool ChooseColour(int& colour) override;
  void SetItemColour(int id, int colour) override;
  void SetBackgroundBitmap(int bitmapId) override;
  void OpenWithShell(const std::string& target) override;
  int ShowMessage(const std::string& text, const std::string& caption) override;
  void FocusItem(int id) override;
  void GetEditSelection(int id, int& start, int& end) override;
  int FindMidiInDevice(const std::string& name) override;
  int FindMidiOutDevice(const std::string& name) override;
  void SetScrollBarRange(int id, int min, int max) override;
  int GetScrollBarPos(int id) override;
  void SetScrollBarPos(int id, int pos) override;
  Rect GetWindowRect() override;
  Rect GetItemRect(int id) override;
  void Move(const Rect& rect) override;
  void MoveItem(int id, const Rect& screenRect) override;
  std::vector<int> GetItemIds() override;

  HWND GetHandle() const { return m_window; }

 private:
  struct ValidatorEntry {
    int controlId;
    std::unique_ptr<IValidator> validator;
    std::string lastAccepted;
  };
  struct ControlColour {
    COLORREF colour = 0;
    HBRUSH brush = nullptr;
  };

  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR InitDialog(HWND window);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // A change of the system's dark mode setting: the dialog's controls follow
  // it and are drawn again.
  void FollowDarkModeSetting();
  // WM_COMMAND: OK (after every validator accepts), Cancel, or the command
  // or the notification of a control.
  void HandleCommand(int id, int code, HWND control);
  bool ValidateAll();
  void CheckPartial(int id, int code);
  ValidatorEntry* FirstValidator(int id);
  // Writes the text without asking the control's validator.
  void WriteCheckedText(int id, const std::string& text);
  INT_PTR ControlColours(UINT message, HDC dc, HWND control);
  void PaintBackground(HDC dc);
  HWND Item(int id) const;
  std::vector<HWND> RadioGroup(int firstId) const;
  bool EnsureToolTipWindow();

  IDialog* m_dialog;
  HWND m_parent;
  int m_templateId;
  HWND m_window = nullptr;
  // Set while the peer itself writes a validated control's text (a refused
  // keystroke's last accepted text, or a program's text already checked):
  // the update notification that raises is not checked again.
  bool m_writingText = false;
  int m_initialWidth = 0;
  int m_initialHeight = 0;
  bool m_faceBackground;
  HWND m_toolTip = nullptr;
  std::vector<ValidatorEntry> m_validators;
  std::map<int, ControlColour> m_controlColours;
  HBITMAP m_backgroundBitmap = nullptr;
  bool m_bitmapBackground = false;
};

// The caption of the box that shows a validator's complaint.
inline constexpr const char* kValidationCaption = "Quillotone";

}  // namespace qv::win
