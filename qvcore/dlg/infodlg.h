#pragma once

// The small dialogs of the Settings menu: the song's information (title,
// composer, user strings, copyright, start page), and two read-only lists,
// the folders and files the program uses (in a window the user can resize)
// and counts about the song. User-interface thread only.

#include <string>
#include <utility>
#include <vector>

#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct InformationArgs {
  std::string songTitle;
  std::string composer;
  std::string userString1;
  std::string userString2;
  std::string userString3;
  std::string copyright;
  int startPageNumber = 1;
};

class InformationDlg final : public Dialog<InformationArgs> {
 public:
  static constexpr int kTemplateId = 4028;
  static constexpr int kFirstText = 3911;
  static constexpr int kStartPage = 3918;

  explicit InformationDlg(InformationArgs* args) : Dialog(args) {}
  void ExchangeArgs(bool save, InformationArgs& args) override;
};

struct ListBoxArgs {
  ListItems rows;
};

// The list of rows (one tab stop at 72 dialog units); the Paths dialog
// widens the list's scroll extent to its widest row.
class ListBoxDlg : public Dialog<ListBoxArgs> {
 public:
  static constexpr int kList = 3910;

  explicit ListBoxDlg(ListBoxArgs* args, bool fitWidth) : Dialog(args), m_fitWidth(fitWidth) {}
  void Initialise() override;
  void ExchangeArgs(bool save, ListBoxArgs& args) override;

 private:
  bool m_fitWidth;
};

class StatisticsDlg final : public ListBoxDlg {
 public:
  static constexpr int kTemplateId = 4051;
  explicit StatisticsDlg(ListBoxArgs* args) : ListBoxDlg(args, false) {}
};

// The Paths dialog. Resizing keeps the list's top-left corner, grows the
// list with the window (never below one unit) and keeps every other control
// below it, centred under the list; every size is measured against the
// layout of the first one, so nothing drifts.
class ConfigurationDlg final : public ListBoxDlg {
 public:
  static constexpr int kTemplateId = 4022;
  explicit ConfigurationDlg(ListBoxArgs* args) : ListBoxDlg(args, true) {}
  void OnSize(const geom::Size<int>& clientSize) override;

 private:
  bool m_captured = false;
  geom::Size<int> m_capturedSize;
  // Relative to the list's top-left corner, which stays where it is in the
  // window.
  IDialogPeer::Rect m_list;
  std::vector<std::pair<int, IDialogPeer::Rect>> m_others;
};

}  // namespace qv::dlg
