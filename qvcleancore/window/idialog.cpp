/*
 * Supplies the default behaviour of a program's dialog and moves data between its fields and its
 * controls. A dialog's ExchangeData can hand its save flag to the Exchange helpers, which reach
 * the controls through m_peer. That pointer is null outside a modal run, and the helpers then
 * leave both sides alone.
 */
#include "qvcleancore/window/idialog.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "qvcleancore/window/icommand_enabler.h"
#include "qvcleancore/window/icontrols.h"
#include "qvcleancore/window/imenu.h"
#include "qvcleancore/window/iscroller.h"

namespace qv {

IValidator::~IValidator() = default;
IDialogPeer::~IDialogPeer() = default;
IScroller::~IScroller() = default;
IMenu::~IMenu() = default;
ICommandEnabler::~ICommandEnabler() = default;
IEditControl::~IEditControl() = default;
IListBox::~IListBox() = default;

void IDialog::OnInitDialog() {}
void IDialog::ExchangeData(bool /*save*/) {}
void IDialog::OnSize(const geom::Size<int>& /*clientSize*/) {}
void IDialog::OnScroll(int /*controlId*/, ScrollCode /*code*/, unsigned /*position*/) {}
void IDialog::UpdateCommand(ICommandEnabler& /*enabler*/, unsigned /*commandId*/, unsigned /*position*/) {}
void IDialog::OnOK() {
  // The 0 here and the 1 in OnCancel tell the peer how the run ended; an override that should
  // still close the dialog must call EndDialog or this default.
  if (m_peer != nullptr) {
    m_peer->EndDialog(0);
  }
}
void IDialog::OnCancel() {
  if (m_peer != nullptr) {
    m_peer->EndDialog(1);
  }
}
bool IDialog::Validate() { return true; }
void IDialog::OnDestroy() {}
void IDialog::OnSettingChange() {}
bool IDialog::UseFaceBackground() { return false; }

std::optional<int> ReadDialogNumber(std::string_view text) {
  std::size_t pos = 0;
  // The range from tab to carriage return also takes in line feed, vertical tab and form feed,
  // whatever the locale.
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (pos < text.size() && blank(text[pos])) {
    ++pos;
  }
  // Blank text is kept apart from 0 so that the caller can leave its field unchanged; a lone "-"
  // gets past this test and gives 0.
  if (pos == text.size()) {
    return std::nullopt;
  }
  bool negative = false;
  if (text[pos] == '+' || text[pos] == '-') {
    negative = text[pos] == '-';
    ++pos;
  }
  // Past 2^31 the magnitude stops growing: the value is clamped anyway.
  constexpr std::int64_t kCap = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    // The cap also keeps the 64-bit product from overflowing, however many digits follow.
    // "3000000000" stops at 2147483648, which the clamp below turns into 2147483647; with a minus
    // it becomes -2147483648 and needs no clamping.
    magnitude = std::min(kCap, magnitude * 10 + (text[pos] - '0'));
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

void IDialog::ExchangeText(int id, std::string& field, bool save) {
  if (m_peer == nullptr) {
    return;
  }
  if (save) {
    field = m_peer->GetItemText(id);
  } else {
    m_peer->SetItemText(id, field);
  }
}

void IDialog::ExchangeNumber(int id, int& field, bool save) {
  if (m_peer == nullptr) {
    return;
  }
  if (!save) {
    m_peer->SetItemText(id, std::to_string(field));
  } else if (const std::optional<int> value = ReadDialogNumber(m_peer->GetItemText(id))) {
    field = *value;
  }
}

void IDialog::ExchangeCheck(int id, bool& field, bool save) {
  if (m_peer == nullptr) {
    return;
  }
  if (save) {
    field = m_peer->IsChecked(id);
  } else {
    m_peer->SetChecked(id, field);
  }
}

void IDialog::ExchangeRadio(int id, int& field, bool save) {
  if (m_peer == nullptr) {
    return;
  }
  if (save) {
    // This stores -1 when no button is checked, so code that uses the field as an index has to
    // allow for it.
    field = m_peer->GetRadioIndex(id);
  } else {
    m_peer->SetRadioIndex(id, field);
  }
}

void IDialog::ExchangeCombo(int id, ComboItems& field, bool save) {
  if (m_peer == nullptr) {
    return;
  }
  if (save) {
    // The whole field is replaced, its items as well as the selected index.
    field = m_peer->GetComboItems(id);
  } else {
    m_peer->SetComboItems(id, field);
  }
}

std::string IDialog::GetComboText(int id) {
  if (m_peer == nullptr) {
    return {};
  }
  const ComboItems combo = m_peer->GetComboItems(id);
  // An index of -1 or one past the list falls through to the control's own text instead of
  // reaching the vector.
  if (combo.selected >= 0 && static_cast<std::size_t>(combo.selected) < combo.items.size()) {
    return combo.items[static_cast<std::size_t>(combo.selected)];
  }
  return m_peer->GetItemText(id);
}

}  // namespace qv
