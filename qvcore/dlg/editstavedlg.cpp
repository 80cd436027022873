/*
 * Runs the dialog for a stave's title, clef, visibility, joins and spacing, and keeps it open
 * while the title is empty or belongs to another stave. ExchangeArgs moves the record to and from
 * the controls, with small helpers translating optional flags to three-state boxes. The title can
 * also change while the dialog is open, through the title editing callback, so Validate reads the
 * control and not the record.
 */
#include "qvcore/dlg/editstavedlg.h"

#include <algorithm>

#include "qvcleancore/constants.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/dlg/validators.h"

namespace qv::dlg {

namespace edit_stave_dlg {

constexpr const char* kNoTitle = "You must enter a title for this stave. Staves cannot be unnamed.";
constexpr int kTitleTakenString = 334;
constexpr int kFirstClefTipString = 25000;
// The first of five consecutive strings, used in the order of the tipped array in Initialise.
constexpr int kJoinTipString = 25023;
constexpr int kIndeterminate = 2;

}  // namespace edit_stave_dlg

// Replaces the first "{}" only, so "Stave {} exists" with "Alto" gives "Stave Alto exists". A text
// without the placeholder is returned unchanged, and braces inside the value are not expanded.
std::string ResourceTextWith(int stringId, const std::string& value) {
  std::string text = ResourceInterface().GetString(stringId);
  if (const auto at = text.find("{}"); at != std::string::npos) {
    text.replace(at, 2, value);
  }
  return text;
}

int CheckStateOf(const std::optional<bool>& value) {
  return value.has_value() ? (*value ? 1 : 0) : edit_stave_dlg::kIndeterminate;
}

// The inverse of CheckStateOf: 0 and 1 give a choice, and any other state means none was made.
std::optional<bool> ChoiceOfCheckState(int state) {
  if (state == 0 || state == 1) {
    return state == 1;
  }
  return std::nullopt;
}

void ExchangeOptionalCheck(IDialog& dialog, int id, std::optional<bool>& value, bool save) {
  const DialogControl box(dialog, id);
  if (save) {
    value = ChoiceOfCheckState(box.GetCheckState());
  } else {
    box.SetCheckState(CheckStateOf(value));
  }
}

// The stave is the one whose title is being edited and may be null; either callback may be empty,
// and its step is then skipped.
AddStaveDlg::AddStaveDlg(data::AddStaveArgs* args, IQVCoreContext* context, std::shared_ptr<Stave> stave,
                         StaveLookup lookup, std::function<void()> editTitles)
    : Dialog(args),
      m_context(context),
      m_stave(std::move(stave)),
      m_lookup(std::move(lookup)),
      m_editTitles(std::move(editTitles)) {}

void AddStaveDlg::Initialise() {
  const ResourceInterface strings;
  for (int i = 0; i < 7; ++i) {
    DialogControl(*this, kFirstClef + i).SetToolTip(strings.GetString(edit_stave_dlg::kFirstClefTipString + i));
  }
  // The icons share the tips of the radio buttons, so kClefIcons has to keep the same clef order.
  for (int i = 0; i < 7; ++i) {
    DialogControl(*this, kClefIcons[i]).SetToolTip(strings.GetString(edit_stave_dlg::kFirstClefTipString + i));
  }
  const int tipped[] = {kJoin, kBrace, kCurlyBrace, kSquareBracket, kSelectNotes};
  for (int i = 0; i < 5; ++i) {
    DialogControl(*this, tipped[i]).SetToolTip(strings.GetString(edit_stave_dlg::kJoinTipString + i));
  }
}

void AddStaveDlg::ExchangeArgs(bool save, data::AddStaveArgs& args) {
  ExchangeText(kTitle, args.staveTitle, save);
  ExchangeRadio(kFirstClef, args.clefTypeIndex, save);
  ExchangeCheck(kVisible, args.visible, save);
  ExchangeCheck(kPrintable, args.printable, save);
  ExchangeCheck(kHideClef, args.hideClef, save);
  ExchangeCheck(kHideLines, args.hideLines, save);
  ExchangeCheck(kJoin, args.join, save);
  ExchangeCheck(kBrace, args.brace, save);
  ExchangeRadio(kCurlyBrace, args.braceTypeIndex, save);
  ExchangeCheck(kSelected, args.selected, save);
  ExchangeOptionalCheck(*this, kSelectNotes, args.selectNotes, save);
  ExchangeNumber(kSpaceAbove, args.spaceAbove, save);
  ExchangeNumber(kSpaceBelow, args.spaceBelow, save);
  ExchangeNumber(kNotes, args.notes, save);
  IDialogPeer* peer = GetPeer();
  if (save || peer == nullptr) {
    return;
  }
  // A space the stave already has is accepted, so that a stave read from a
  // file can be confirmed unchanged.
  peer->AddValidator(kSpaceAbove, new RangeValidator(std::min(0, args.spaceAbove), std::max(kMaxSpace, args.spaceAbove)));
  peer->AddValidator(kSpaceBelow, new RangeValidator(std::min(0, args.spaceBelow), std::max(kMaxSpace, args.spaceBelow)));
}

void AddStaveDlg::OnButtonClicked(int controlId) {
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  const int* icon = std::find(std::begin(kClefIcons), std::end(kClefIcons), controlId);
  if (icon != std::end(kClefIcons)) {
    // The icon's position in the array is the radio index, so clicking the third icon selects
    // index 2.
    peer->SetRadioIndex(kFirstClef, static_cast<int>(icon - std::begin(kClefIcons)));
    return;
  }
  if (controlId == kTitles && m_editTitles) {
    m_editTitles();
    // Read again after the callback returns, since it may have renamed this stave and the field
    // would still show the old title.
    if (m_stave != nullptr) {
      m_title.SetText(m_stave->GetStaveName());
    }
  }
}

// Without a peer there is nowhere to show a refusal, so the dialog is accepted unchecked.
bool AddStaveDlg::Validate() {
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return true;
  }
  const std::string title = m_title.GetText();
  const std::string caption = ResourceInterface().GetString(kProgramTitleStringId);
  std::string refusal;
  if (title.empty()) {
    refusal = edit_stave_dlg::kNoTitle;
  } else if (const std::shared_ptr<Stave> other = m_lookup ? m_lookup(title) : nullptr;
             other != nullptr && other != m_stave) {
    refusal = ResourceTextWith(edit_stave_dlg::kTitleTakenString, title);
  }
  if (refusal.empty()) {
    return true;
  }
  peer->ShowMessage(refusal, caption.empty() ? std::string(kProgramTitle) : caption);
  peer->FocusItem(kTitle);
  return false;
}

}  // namespace qv::dlg
