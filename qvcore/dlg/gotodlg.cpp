/*
 * Keeps one text and two buttons in step, in both directions: an edit of the text sets the
 * buttons, and a click on a button rewrites the letter in front of the number. Both handlers
 * compare before they write, so a control that already agrees is left alone. Saving reads the text
 * alone and ignores the buttons.
 */
#include "qvcore/dlg/gotodlg.h"

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/validators.h"
#include "qvcore/panes/statuswindow.h"

namespace qv::dlg {

namespace {

constexpr int kValueTipString = 25007;
constexpr int kPageTipString = 25008;
constexpr int kBarTipString = 25009;

// The digits and kind a text names; the empty value and a page when it
// names no target.
GotoTarget ReadGotoText(const std::string& text) {
  const std::optional<GotoTarget> target = ParseGotoTarget(text);
  if (!target || target->digits.empty()) {
    return {};
  }
  return *target;
}

}  // namespace

// A first character that is neither a digit nor the wanted letter is dropped, whatever it is,
// capitals included. For a bar, "12", "p12" and "P12" all become "b12"; an empty value gives just
// "b".
std::string PrefixGotoValue(const std::string& value, bool isPage) {
  const char letter = isPage ? 'p' : 'b';
  if (value.empty()) {
    return std::string(1, letter);
  }
  if (value.front() == letter) {
    return value;
  }
  if (value.front() >= '0' && value.front() <= '9') {
    return letter + value;
  }
  return letter + value.substr(1);
}

GotoDlg::GotoDlg(GotoArgs* args, IQVCoreContext& context) : Dialog(args), m_context(context) {}

void GotoDlg::Initialise() {
  // Declared outside the branch because the pointer below may refer to it until the end of the
  // method.
  ResourceInterface fallback;
  const ResourceInterface* resources = m_context.GetResourceInterface();
  if (resources == nullptr) {
    resources = &fallback;
  }
  DialogControl(*this, kValue).SetToolTip(resources->GetString(kValueTipString));
  DialogControl(*this, kPage).SetToolTip(resources->GetString(kPageTipString));
  DialogControl(*this, kBar).SetToolTip(resources->GetString(kBarTipString));
  if (IDialogPeer* peer = GetPeer()) {
    peer->AddValidator(kValue, new GotoValueValidator());
  }
}

void GotoDlg::ExchangeArgs(bool save, GotoArgs& args) {
  if (!save) {
    const std::string text = PrefixGotoValue(args.value, args.isPage != 0);
    DialogControl(*this, kValue).SetText(text);
    SetButtonsFrom(text);
    return;
  }
  const GotoTarget target = ReadGotoText(DialogControl(*this, kValue).GetText());
  args.value = target.digits;
  args.isPage = target.isPage ? 1 : 0;
}

void GotoDlg::SetButtonsFrom(const std::string& text) {
  const bool isPage = ReadGotoText(text).isPage;
  const DialogControl page(*this, kPage);
  const DialogControl bar(*this, kBar);
  if (page.IsChecked() != isPage) {
    page.SetChecked(isPage);
  }
  // Equal values mean the Bar button is wrong, as it has to be the opposite of Page. It is tested
  // apart from Page since either one may be out of step alone.
  if (bar.IsChecked() == isPage) {
    bar.SetChecked(!isPage);
  }
}

void GotoDlg::OnButtonClicked(int controlId) {
  if (controlId != kPage && controlId != kBar) {
    return;
  }
  const DialogControl value(*this, kValue);
  const std::string text = value.GetText();
  // Whichever button was clicked, only Page is read: unchecked stands for a bar.
  const std::string prefixed = PrefixGotoValue(text, DialogControl(*this, kPage).IsChecked());
  if (prefixed != text) {
    value.SetText(prefixed);
  }
}

void GotoDlg::OnEditUpdate(int controlId) {
  if (controlId == kValue) {
    SetButtonsFrom(DialogControl(*this, kValue).GetText());
  }
}

}  // namespace qv::dlg
