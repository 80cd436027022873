/*
 * Exchanges the song's texts and the rows of a list with their controls, and lays out the
 * resizable list window. The layout works from a snapshot: the first size reported is only
 * recorded, and later ones are applied as differences from it.
 */
#include "qvcore/dlg/infodlg.h"

#include <algorithm>

namespace qv::dlg {

namespace {

constexpr int kListTabStop = 72;

}  // namespace

void InformationDlg::ExchangeArgs(bool save, InformationArgs& args) {
  // The six text boxes have consecutive ids, so the order of these calls must match the order of
  // the controls in the template.
  ExchangeText(kFirstText, args.songTitle, save);
  ExchangeText(kFirstText + 1, args.composer, save);
  ExchangeText(kFirstText + 2, args.userString1, save);
  ExchangeText(kFirstText + 3, args.userString2, save);
  ExchangeText(kFirstText + 4, args.userString3, save);
  ExchangeText(kFirstText + 5, args.copyright, save);
  ExchangeNumber(kStartPage, args.startPageNumber, save);
}

void ListBoxDlg::Initialise() {
  if (IDialogPeer* peer = GetPeer()) {
    peer->SetListTabStops(kList, {kListTabStop});
  }
}

void ListBoxDlg::ExchangeArgs(bool save, ListBoxArgs& args) {
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  if (save) {
    args.rows = peer->GetListItems(kList);
    return;
  }
  peer->SetListItems(kList, args.rows);
  // The extent is fitted after the rows are in the list, since it depends on their widths.
  if (m_fitWidth) {
    peer->FitListHorizontalExtent(kList);
  }
}

void ConfigurationDlg::OnSize(const geom::Size<int>& clientSize) {
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  const IDialogPeer::Rect list = peer->GetItemRect(kList);
  const auto fromList = [&list](const IDialogPeer::Rect& r) {
    return IDialogPeer::Rect{r.left - list.left, r.top - list.top, r.right - list.left, r.bottom - list.top};
  };
  if (!m_captured) {
    m_captured = true;
    m_capturedSize = clientSize;
    m_list = fromList(list);
    // The other controls are stored relative to the list's corner, so moving the whole window does
    // not affect the snapshot.
    for (const int id : peer->GetItemIds()) {
      if (id != kList) {
        m_others.emplace_back(id, fromList(peer->GetItemRect(id)));
      }
    }
    return;
  }
  if (clientSize == m_capturedSize) {
    return;
  }
  // Suppose the first size was 400 by 300 with a list of 380 by 220, and a button 75 wide stood
  // 230 below the list's top. At 500 by 350 the list becomes 480 by 270, and the button goes to
  // left 240 - 37 = 203 and top 280.
  const int dw = clientSize.width - m_capturedSize.width;
  const int dh = clientSize.height - m_capturedSize.height;
  // The list's corner has not moved inside the window: every rectangle is
  // placed from where it is on the screen now.
  const int right = std::max(m_list.right + dw, m_list.left + 1);
  const int bottom = std::max(m_list.bottom + dh, m_list.top + 1);
  const auto onScreen = [&list](int left, int top, int r, int b) {
    return IDialogPeer::Rect{list.left + left, list.top + top, list.left + r, list.top + b};
  };
  peer->MoveItem(kList, onScreen(m_list.left, m_list.top, right, bottom));
  for (const auto& [id, rect] : m_others) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int left = (m_list.left + right) / 2 - width / 2;
    peer->MoveItem(id, onScreen(left, rect.top + dh, left + width, rect.top + dh + height));
  }
}

}  // namespace qv::dlg
