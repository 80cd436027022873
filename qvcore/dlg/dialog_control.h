#pragma once

// Small pieces every dialog of the program shares: a handle on one control
// of a running dialog, and the way a command runs a dialog modally.
// User-interface thread only.

#include <string>
#include <vector>

#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcleancore/window/idialog.h"

namespace qv {

class IWindow;
class IWindowFactory;

namespace dlg {

// One control of a dialog, found by its id through the dialog's peer. The
// dialog is not owned. Outside a modal run (no peer) the setters do nothing
// and the getters give false, 0 or the empty value.
class DialogControl {
 public:
  DialogControl(IDialog& dialog, int id) : m_dialog(&dialog), m_id(id) {}

  int GetId() const { return m_id; }
  void Enable(bool enable) const;
  bool IsChecked() const;
  void SetChecked(bool checked) const;
  // 0 clear, 1 checked, 2 indeterminate.
  int GetCheckState() const;
  void SetCheckState(int state) const;
  std::string GetText() const;
  void SetText(const std::string& text) const;
  ComboItems GetComboItems() const;
  void SetComboItems(const ComboItems& items) const;
  ListItems GetListItems() const;
  void SetListItems(const ListItems& items) const;
  void SetToolTip(const std::string& text) const;

 private:
  IDialogPeer* Peer() const { return m_dialog->GetPeer(); }

  IDialog* m_dialog;
  int m_id;
};

// A combo box of a dialog, with the selection helpers besides the plain
// control's operations.
class ComboBoxControl : public DialogControl {
 public:
  using DialogControl::DialogControl;

  // Selects the first item equal to the text (case-sensitive); when none is,
  // the text becomes the control's own text and the selection stays.
  void SelectText(const std::string& text) const;
  // The selected item's text; empty when none is selected.
  std::string GetSelectedText() const;
  // Reads the items, selects the index and writes them back.
  void SetSelectedIndex(int index) const;
};

// A field whose change the dialog carries into the fields that follow it
// when the field loses the focus. Enter presses OK with the focus still in
// the field, so OK asks whether the field's text changed since the dialog
// last settled it (when it wrote the field or carried it over) and then
// carries it over as leaving the field would: whichever field the user
// changed last decides, however the dialog is closed.
class SettledText {
 public:
  SettledText(IDialog& dialog, int id) : m_dialog(&dialog), m_id(id) {}

  void Settle() { m_text = m_dialog->GetComboText(m_id); }
  bool Changed() const { return m_dialog->GetComboText(m_id) != m_text; }

 private:
  IDialog* m_dialog;
  int m_id;
  std::string m_text;
};

// The selected item's text; empty when no item (or none inside the list) is
// selected.
std::string SelectedItemText(const ComboItems& combo);
// The items with the item equal to the text selected; the text is appended
// first when no item is equal, so that a list shows a value it lacks.
ComboItems ChoiceOf(std::vector<std::string> items, const std::string& text);

// Has the factory make the dialog's peer for the template and runs it: 0
// when the user confirmed with OK, 1 otherwise. Without a factory, or when
// it makes no peer, nothing is shown and the run counts as cancelled.
int RunModal(IWindowFactory* factory, IDialog& dialog, IWindow* parent, int templateId);

}  // namespace dlg
}  // namespace qv
