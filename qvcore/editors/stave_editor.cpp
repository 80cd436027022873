/*
 * Edits one stave through a record that starts as the context's defaults for new staves and is
 * then overlaid with the stave's own state. ShouldRecordUndo compares the confirmed record with
 * the stave field by field, and Apply hands it to the shared stave operation. The clef at the
 * start of the stave is part of the record, although it is an object of its own that has to be
 * looked up in the song. Without a context, Apply changes nothing.
 */
#include "qvcore/editors/stave_editor.h"

#include <memory>

#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/editstavedlg.h"
#include "qvcore/frame/iqvbasewindow.h"
#include "qvcore/palettes/staveoperations.h"

namespace qv::dlg {

namespace stave_editor {

constexpr int kUndoNameString = 313;

}  // namespace stave_editor

data::AddStaveArgs StaveEditor::GetArgs(Stave& stave) const {
  data::AddStaveArgs args;
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (m_context != nullptr) {
    // Must come before the assignments below, which replace the defaults with the stave's values.
    // Fields not assigned afterwards keep what the context holds.
    args = m_context->GetAddStaveArgs();
  }
  const std::shared_ptr<Clef> clef = song != nullptr ? FindStartClef(*song, stave) : nullptr;
  // A stave without a start clef shows index 0. ShouldRecordUndo looks the clef up again, so it
  // can still tell this case from a real clef of that type.
  args.clefTypeIndex = clef != nullptr ? static_cast<int>(clef->GetClef()) : 0;
  // Any other brace type leaves the index from the context's defaults in place.
  if (stave.GetBraceType() == 0 || stave.GetBraceType() == 1) {
    args.braceTypeIndex = stave.GetBraceType();
  }
  const ISelectList* selection = song != nullptr ? song->GetSelectList() : nullptr;
  args.selected = selection != nullptr && selection->Contains(&stave);
  args.visible = !stave.IsHidden();
  args.printable = stave.IsPrintable();
  args.hideClef = stave.IsClefHidden();
  args.hideLines = stave.AreLinesHidden();
  // The defaults may be a record confirmed earlier, as Apply stores it there, so a choice about
  // the notes left in it is cleared.
  args.selectNotes.reset();
  args.spaceAbove = stave.GetSpaceAbove();
  args.spaceBelow = stave.GetSpaceBelow();
  args.staveTitle = stave.GetStaveName();
  args.join = stave.IsJoinedToLast();
  args.brace = stave.IsBracedToLast();
  args.notes = song != nullptr ? static_cast<int>(song->CountObjectsOfType(ObjectType::Note, stave.shared_from_this()))
                               : 0;
  return args;
}

bool StaveEditor::ShowDialog(data::AddStaveArgs& args, Stave& stave) const {
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  // The lookup holds its own reference to the song and finds nothing when there is none.
  StaveLookup lookup = [song](const std::string& title) -> std::shared_ptr<Stave> {
    return song != nullptr ? StaveList::FindByName(song->GetStaves(), title) : nullptr;
  };
  IWindow* owner = m_context != nullptr ? m_context->GetFrameWindow() : nullptr;
  const std::shared_ptr<Stave> shared = stave.shared_from_this();
  auto editTitles = [owner, shared] {
    // The cast yields null both for a missing owner and for a window of another kind, and the
    // request to edit the titles is then ignored.
    if (auto* frame = dynamic_cast<IQVBaseWindow*>(owner)) {
      frame->EditObject(*shared, DisplayObjectType::StaveTitle);
    }
  };
  AddStaveDlg dialog(&args, m_context, shared, std::move(lookup), editTitles);
  // RunModal returns 0 for a confirmed dialog; any other result counts as cancelled.
  return RunModal(m_windowFactory, dialog, owner, AddStaveDlg::kTemplateId) == 0;
}

bool StaveEditor::ShouldRecordUndo(Stave& stave, const data::AddStaveArgs& args) const {
  // The index is reduced to 0 or 1 before comparing, so a stave whose brace type is neither counts
  // as changed.
  const int braceType = args.braceTypeIndex != 0 ? 1 : 0;
  // The record says visible where the stave says hidden, so equal values mean a difference. The
  // selection fields are left out on purpose of this test, as they change no property of the
  // stave.
  if (stave.GetBraceType() != braceType || args.visible == stave.IsHidden() ||
      args.printable != stave.IsPrintable() || args.hideClef != stave.IsClefHidden() ||
      args.hideLines != stave.AreLinesHidden() || args.spaceAbove != stave.GetSpaceAbove() ||
      args.spaceBelow != stave.GetSpaceBelow() || args.staveTitle != stave.GetStaveName() ||
      args.join != stave.IsJoinedToLast() || args.brace != stave.IsBracedToLast()) {
    return true;
  }
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song == nullptr) {
    return false;
  }
  // A stave without a clef at its start gets one, which is a change of its
  // own to undo.
  const std::shared_ptr<Clef> clef = FindStartClef(*song, stave);
  return clef == nullptr || clef->GetClef() != ClefTypeOfIndex(args.clefTypeIndex);
}

std::string StaveEditor::GetActionName(Stave& /*stave*/) const {
  return ResourceInterface().GetString(stave_editor::kUndoNameString);
}

void StaveEditor::Apply(const data::AddStaveArgs& args, Stave& stave) const {
  if (m_context == nullptr) {
    return;
  }
  // The whole record becomes the defaults, including the title and the spacing of this stave.
  m_context->SetAddStaveArgs(args);
  // The operation runs in the Current edit mode. The mode is set to Null afterwards, not to what
  // it was before, so Apply should not be called inside a stretch of work that relies on another
  // mode.
  m_context->SetEditMode(EditMode::Current);
  // The editor's own notifier takes precedence; the context's is the fallback.
  INotifier* notifier = m_notifier != nullptr ? m_notifier : m_context->GetNotifier();
  const StaveOperations operations{m_context, m_context->GetSong(), notifier, m_context->GetUndoManager()};
  ApplyStaveArgs(operations, operations.song, args, stave.shared_from_this());
  m_context->SetEditMode(EditMode::Null);
}

}  // namespace qv::dlg
