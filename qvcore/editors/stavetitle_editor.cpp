/*
 * Edits a stave's title together with the look of all stave titles, which belongs to the context.
 * The look is gathered into one comparable value, TitleLook, built by LookOf from either the
 * context or the dialog's record. ShouldRecordUndo and Apply use the same comparison, so they
 * agree on whether the look has changed. Apply writes title and look, then registers actions that
 * put the old or the new look back.
 */
#include "qvcore/editors/stavetitle_editor.h"

#include <memory>

#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv::dlg {

namespace stave_title_editor {

constexpr const char* kUndoName = "Edit Stave Title";
constexpr int kDisabled = 3;

// Positions 0 to 2 pass through and anything else becomes 3. Both LookOf overloads use this, so a
// context holding 7 and a record holding 3 count as equal.
int PositionOf(int position) { return position >= 0 && position <= 2 ? position : kDisabled; }

// The program-wide part of the record as the context holds it.
struct TitleLook {
  int position = 0;
  FontDescription font;
  int length = 0;
  bool repeat = false;

  // Compares member by member; a member added to the struct joins the comparison, but must also be
  // added to both LookOf overloads and to SetLook.
  bool operator==(const TitleLook&) const = default;
};

TitleLook LookOf(const IQVCoreContext& context) {
  // A short-title length that is not set is read as 0, the same value GetArgs shows, so confirming
  // it unchanged is no difference.
  return {PositionOf(context.GetTitlePosition()), context.GetFont(), context.GetShortStaveTitleLength().value_or(0),
          context.GetRepeatStaveTitlesEachPage()};
}

TitleLook LookOf(const StaveTitleArgs& args) {
  return {PositionOf(args.titlePosition), args.font, args.shortTitleLength, args.repeatTitlesEachPage};
}

void SetLook(IQVCoreContext& context, const TitleLook& look) {
  context.SetTitlePosition(look.position);
  context.SetFont(look.font);
  context.SetShortStaveTitleLength(look.length);
  context.SetRepeatStaveTitlesEachPage(look.repeat);
}

}  // namespace stave_title_editor

StaveTitleArgs StaveTitleEditor::GetArgs(Stave& stave) const {
  StaveTitleArgs args;
  args.title = stave.GetStaveName();
  if (m_context != nullptr) {
    args.titlePosition = stave_title_editor::PositionOf(m_context->GetTitlePosition());
    args.font = m_context->GetFont();
    args.shortTitleLength = m_context->GetShortStaveTitleLength().value_or(0);
    args.repeatTitlesEachPage = m_context->GetRepeatStaveTitlesEachPage();
  }
  return args;
}

bool StaveTitleEditor::ShowDialog(StaveTitleArgs& args, Stave& stave) const {
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  // Lets the dialog find a stave by title; the captured reference keeps the song alive as long as
  // the lookup exists.
  StaveLookup lookup = [song](const std::string& title) -> std::shared_ptr<Stave> {
    return song != nullptr ? StaveList::FindByName(song->GetStaves(), title) : nullptr;
  };
  StaveTitleDlg dialog(&args, m_context, stave.shared_from_this(), std::move(lookup));
  IWindow* owner = m_context != nullptr ? m_context->GetFrameWindow() : nullptr;
  return RunModal(m_windowFactory, dialog, owner, StaveTitleDlg::kTemplateId) == 0;
}

bool StaveTitleEditor::ShouldRecordUndo(Stave& stave, const StaveTitleArgs& args) const {
  if (args.title != stave.GetStaveName()) {
    return true;
  }
  return m_context != nullptr && !(stave_title_editor::LookOf(*m_context) == stave_title_editor::LookOf(args));
}

std::string StaveTitleEditor::GetActionName(Stave& /*stave*/) const { return stave_title_editor::kUndoName; }

void StaveTitleEditor::Apply(const StaveTitleArgs& args, Stave& stave) const {
  if (m_context == nullptr) {
    return;
  }
  // Has to be read before SetLook overwrites the context, as it is the state that undo returns to.
  const stave_title_editor::TitleLook before = stave_title_editor::LookOf(*m_context);
  const stave_title_editor::TitleLook after = stave_title_editor::LookOf(args);
  stave.SetTitle(args.title);
  stave_title_editor::SetLook(*m_context, after);
  // With an unchanged look only the title can differ, and that needs no record here.
  if (before == after) {
    return;
  }
  IUndoManager* undoManager = m_context->GetUndoManager();
  IUndo* undo = undoManager != nullptr ? undoManager->GetUndo() : nullptr;
  if (undo == nullptr) {
    return;
  }
  // A local copy of the pointer is captured instead of the editor itself, so the actions do not
  // depend on the editor's lifetime. The context must outlive the undo entry. Both looks are
  // captured by value.
  IQVCoreContext* context = m_context;
  undo->RegisterActions([context, before] { stave_title_editor::SetLook(*context, before); },
                        [context, after] { stave_title_editor::SetLook(*context, after); }, "");
}

void StaveTitleEditor::AfterApply(Stave& /*stave*/) const {
  if (m_notifier != nullptr) {
    m_notifier->Notify(SignalType::StavesChanged);
  }
}

}  // namespace qv::dlg
