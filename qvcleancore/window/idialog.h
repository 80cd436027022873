#pragma once

// The two sides of a modal dialog. IDialog is the program's side: it lives on
// its caller's stack, fills its controls when the dialog opens and reads them
// back on OK. IDialogPeer is the platform's side of one modal run, made by
// IWindowFactory::CreateDialogPeer, which also stores it in the dialog; the
// peer deletes itself when DoModal returns and clears the dialog's pointer,
// so each run needs a new peer.
//
// Texts are UTF-8. Colours of controls are Win32 colour values 0x00BBGGRR.
// User-interface thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcleancore/window/iwindow.h"

// <commdlg.h> turns ChooseFont into ChooseFontA or ChooseFontW; the peer's
// operation keeps its own name in every file that sees this interface.
#ifdef ChooseFont
#undef ChooseFont
#endif

namespace qv {

class IDialogPeer;
struct FontDescription;

// A validator of one control's text; the peer owns it once added.
class IValidator {
 public:
  virtual ~IValidator();
  // The whole text is acceptable (asked on OK).
  virtual bool Validate(const std::string& text) = 0;
  // The text typed so far can still become acceptable (asked on every edit
  // update); an exception counts as false.
  virtual bool ValidatePartial(const std::string& text) = 0;
  // Shown when Validate rejects.
  virtual std::string GetErrorString() = 0;
};

// The items of a list box and its selection. For a multiple-selection list
// `selections` holds the selected indices in ascending order and `selected`
// the first of them.
struct ListItems {
  std::vector<std::string> items;
  int selected = -1;
  std::vector<int> selections;
  bool operator==(const ListItems&) const = default;
};

class IDialog : public IControlNotifications {
 public:
  IDialog() = default;
  IDialog(const IDialog&) = delete;
  IDialog& operator=(const IDialog&) = delete;

  // Once the dialog window exists and the peer is bound: fill the controls
  // and add the validators.
  virtual void OnInitDialog();
  // save false copies the dialog's data into its controls, save true the
  // controls into the data. Every dialog that keeps data supplies it; the
  // default moves nothing.
  virtual void ExchangeData(bool save);
  // After initialisation and after every size change but a minimise.
  virtual void OnSize(const geom::Size<int>& clientSize);
  // A scroll-bar or track-bar control moved.
  virtual void OnScroll(int controlId, ScrollCode code, unsigned position);
  // The enabler stands for one menu item or control, whose id is also
  // passed; it may set that item's enabling, check mark or text.
  virtual void UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned position);
  // OK was pressed and every validator accepted; by default ends with 0.
  virtual void OnOK();
  // Cancel, Escape or the close box; by default ends with 1.
  virtual void OnCancel();
  // Asked before OK writes the controls back; a dialog that refuses tells
  // the user why itself.
  virtual bool Validate();
  virtual void OnDestroy();
  // After a system settings change, once dark mode has been applied again.
  virtual void OnSettingChange();
  // Asked once when the peer is made: true paints the dialog and its static
  // texts in the system's button-face colour instead of white.
  virtual bool UseFaceBackground();

  // Null outside a modal run.
  IDialogPeer* GetPeer() const { return m_peer; }
  // Only the factory and the peer call this.
  void SetPeer(IDialogPeer* peer) { m_peer = peer; }

  // One line of an exchange serves both directions: save false writes the
  // field into the control, save true reads the control into the field.
  // Without a peer nothing moves.
  void ExchangeText(int id, std::string& field, bool save);
  // Written in decimal. Read as a decimal integer after any blanks, with one
  // optional sign, up to the first other character; an empty or blank text
  // leaves the field alone, a text that is no number gives 0 and a number
  // beyond 32 bits the nearest limit.
  void ExchangeNumber(int id, int& field, bool save);
  void ExchangeCheck(int id, bool& field, bool save);
  // The index of the checked button in the radio group that starts at id;
  // -1 when none is.
  void ExchangeRadio(int id, int& field, bool save);
  // The items and the selected index.
  void ExchangeCombo(int id, ComboItems& field, bool save);
  // The selected item's text; the control's own text when no item (or no
  // item inside the list) is selected.
  std::string GetComboText(int id);

 private:
  IDialogPeer* m_peer = nullptr;
};

// What ExchangeNumber makes of a control's text: nothing when the text is
// empty or blank, otherwise the number (0 for no number, clamped to 32 bits).
std::optional<int> ReadDialogNumber(std::string_view text);

// A control is found by its id; when the dialog window or the control does
// not exist an operation does nothing and gives the empty value named.
class IDialogPeer {
 public:
  using Rect = geom::Rect<int>;

  virtual ~IDialogPeer();

  // Runs the dialog: 0 when it ended with OK, 1 otherwise (a template that
  // cannot be run too). The peer is gone afterwards.
  virtual int DoModal() = 0;
  // 0 ends as OK, anything else as Cancel.
  virtual void EndDialog(int result) = 0;
  virtual std::string GetItemText(int id) = 0;
  virtual void SetItemText(int id, const std::string& text) = 0;
  virtual bool IsChecked(int id) = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  // 0 unchecked, 1 checked, 2 indeterminate.
  virtual int GetCheckState(int id) = 0;
  virtual void SetCheckState(int id, int state) = 0;
  virtual void ShowItem(int id, bool show) = 0;
  // The group runs from firstId up to the next control with the group
  // style. The index of the first enabled checked button; -1 for none.
  virtual int GetRadioIndex(int firstId) = 0;
  // Checks that index and unchecks the rest, disabled buttons included.
  virtual void SetRadioIndex(int firstId, int index) = 0;
  virtual ComboItems GetComboItems(int id) = 0;
  virtual void SetComboItems(int id, const ComboItems& items) = 0;
  virtual ListItems GetListItems(int id) = 0;
  virtual void SetListItems(int id, const ListItems& items) = 0;
  // Dialog units; nothing for an empty list.
  virtual void SetListTabStops(int id, const std::vector<int>& stops) = 0;
  // Widens the list's scrollable extent to its widest item.
  virtual void FitListHorizontalExtent(int id) = 0;
  // Takes the validator over; its last accepted text starts as the control's
  // text.
  virtual void AddValidator(int id, IValidator* validator) = 0;
  virtual void EnableItem(int id, bool enable) = 0;
  virtual void SetItemToolTip(int id, const std::string& text) = 0;
  // Changes the text of a tooltip SetItemToolTip made; adds none.
  virtual void SetItemToolTipRelayed(int id, const std::string& text) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // The system font chooser; false and the font unchanged when cancelled.
  virtual bool ChooseFont(FontDescription& font) = 0;
  // The system colour chooser; false and the colour unchanged when cancelled.
  virtual bool ChooseColour(int& colour) = 0;
  virtual void SetItemColour(int id, int colour) = 0;
  virtual void SetBackgroundBitmap(int bitmapId) = 0;
  // Asks the shell to open a file, folder or web address.
  virtual void OpenWithShell(const std::string& target) = 0;
  // The program's message box with OK and the warning icon; 0 for OK.
  virtual int ShowMessage(const std::string& text, const std::string& caption) = 0;
  virtual void FocusItem(int id) = 0;
  // Both 0 when there is no such edit control.
  virtual void GetEditSelection(int id, int& start, int& end) = 0;
  // The index of the device of that name (any case); -1 for none.
  virtual int FindMidiInDevice(const std::string& name) = 0;
  virtual int FindMidiOutDevice(const std::string& name) = 0;
  virtual void SetScrollBarRange(int id, int min, int max) = 0;
  virtual int GetScrollBarPos(int id) = 0;
  virtual void SetScrollBarPos(int id, int pos) = 0;
  // Screen coordinates.
  virtual Rect GetWindowRect() = 0;
  // Screen coordinates; all zero for a missing control.
  virtual Rect GetItemRect(int id) = 0;
  virtual void Move(const Rect& rect) = 0;
  virtual void MoveItem(int id, const Rect& screenRect) = 0;
  // The ids of the dialog's direct child controls in template order, ids 0
  // and below left out.
  virtual std::vector<int> GetItemIds() = 0;
};

}  // namespace qv
