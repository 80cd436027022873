#pragma once

// The template most dialogs of the program are built on: a dialog over one
// argument record that the caller owns. Opening fills the controls from the
// record; OK, once every validator and Validate accept, reads the controls
// back into it and ends the run with 0; Cancel ends it with 1 and leaves the
// record exactly as the caller filled it. A concrete dialog supplies
// ExchangeArgs, one exchange line per field in the record's order, and
// overrides Initialise, the notifications, UpdateCommand or Validate where
// it needs to. User-interface thread only.

#include <string_view>

#include "qvcleancore/values/text_parsing.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcleancore/window/idialog.h"

namespace qv::dlg {

// The enabler of one dialog control, made for one UpdateCommand call.
class DialogControlEnabler final : public ICommandEnabler {
 public:
  DialogControlEnabler(IDialogPeer& peer, int id) : m_peer(&peer), m_id(id) {}

  void Enable(bool enabled) override { m_peer->EnableItem(m_id, enabled); }
  void Check(bool checked) override { m_peer->SetChecked(m_id, checked); }
  void SetText(const std::string& text) override { m_peer->SetItemText(m_id, text); }
  int GetCommandId() const override { return m_id; }

 private:
  IDialogPeer* m_peer;
  int m_id;
};

// Asks the dialog's UpdateCommand once for every control its peer reports,
// in template order, each with an enabler for that control (the position is
// the control's place in that order). Nothing without a peer.
void UpdateDialogControls(IDialog& dialog);

// The lenient integer reader of field texts: one leading "+" is skipped, a
// "-" may follow, then the digits up to the first other character; 0 when
// there is no digit or the number leaves 32 bits.
inline int ParseInt(std::string_view text) { return ParseSignedInt(text); }

template <class Args>
class Dialog : public IDialog {
 public:
  // The record is not owned; it must outlive the run.
  explicit Dialog(Args* args) : m_args(args) {}

  // Initialise, then the controls are filled from the record, then the
  // enabling of every control is asked for.
  void OnInitDialog() override {
    Initialise();
    ExchangeData(false);
    UpdateControls();
  }
  void ExchangeData(bool save) override {
    if (m_args != nullptr) {
      ExchangeArgs(save, *m_args);
    }
  }
  // Validate first; only when it agrees is the record written and the run
  // ended as OK. Cancel is IDialog's: the run ends with 1, the record
  // untouched.
  void OnOK() override {
    if (!Validate()) {
      return;
    }
    ExchangeData(true);
    if (IDialogPeer* peer = GetPeer()) {
      peer->EndDialog(0);
    }
  }

  // Set-up before the first exchange: lists, titles, tooltips, validators.
  virtual void Initialise() {}
  // The transfer between the controls and the record, one line per field.
  virtual void ExchangeArgs(bool save, Args& args) = 0;

  // The enabling of every control asked for again, as on opening.
  void UpdateControls() { UpdateDialogControls(*this); }

 protected:
  Args* GetArgs() const { return m_args; }

 private:
  Args* m_args;
};

}  // namespace qv::dlg
