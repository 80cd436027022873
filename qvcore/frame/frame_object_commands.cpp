// The commands that work on single objects and on the selection as a whole:
// the editor of one object, deleting the selection, the Select dialog and
// Edit Selected.

#include <memory>

#include "qvcleancore/connectors/large_clear.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/context/display_ini.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcore/dlg/delete_selection.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/editselecteddlg.h"
#include "qvcore/editors/editor_factory.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"

namespace qv {

namespace frame_objects {

constexpr const char* kClearUndoName = "Clear";
// More selected objects than this are deleted with the large-clear flag
// raised.
constexpr const char* kWaitToClearCountKey = "Performance.waitToClearCount";
constexpr int kDefaultWaitToClearCount = 100;
constexpr int kEditSelectedUndoNameString = 381;
constexpr int kNoKeySignature = 8;
constexpr int kButtonsOk = 0;
constexpr int kButtonsOkCancel = 1;
constexpr int kIconNone = 0;
constexpr int kIconWarning = 2;
constexpr int kAnswerOk = 0;

// The locked track of a selected object, when there is one.
std::shared_ptr<ITrack> LockedTrackOfSelection(const ISelectList& selection) {
  for (const ISelectList::Entry& entry : selection.GetObjects()) {
    const auto* music = dynamic_cast<const IMusicObjectBase*>(entry.get());
    if (music == nullptr) {
      continue;
    }
    if (std::shared_ptr<ITrack> track = music->GetTrack(); track != nullptr && !track->IsEditable()) {
      return track;
    }
  }
  return nullptr;
}

std::string LockedTrackMessage(const ITrack& track) {
  return "The track \"" + track.GetTrackName() + "\" is locked: unlock it to edit its notes.";
}


}  // namespace frame_objects

void QVFrameWindow::RegisterObjectCommands() {
  m_registry.Register(cmd::kClear, [this] { Clear(); });
  m_registry.Register(cmd::kEditSelected, [this] { CMEditSelected(); });
}

int QVFrameWindow::EditObject(IMusicObjectBase& object, DisplayObjectType part) {
  const dlg::EditorFactory factory{m_context, m_context->GetNotifier(), m_factory};
  const std::unique_ptr<dlg::IEditor> editor = factory.Create(object.GetObjectType(), part);
  if (editor == nullptr) {
    return 0;
  }
  return editor->Edit(object) ? 2 : 1;
}

void QVFrameWindow::Clear() {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  ISelectList* selection = song->GetSelectList();
  if (selection == nullptr || selection->empty()) {
    return;
  }
  song->StartNewOperation(frame_objects::kClearUndoName, 1);
  const std::shared_ptr<IConfig> config = m_context->GetConfig();
  const int largeCount = config != nullptr ? config->GetInt(frame_objects::kWaitToClearCountKey,
                                                            frame_objects::kDefaultWaitToClearCount)
                                           : frame_objects::kDefaultWaitToClearCount;
  const LargeClearScope large(static_cast<int>(selection->size()) > largeCount);
  // Each entry leaves the song's selection as its deletion begins, so the
  // selection never names an object the song no longer holds.
  RefreshSelectionDisplay(selection->GetObjects(), *m_context,
                          [selection](const SelectionUtils::Entry& entry) { selection->RemoveObject(entry); });
}

void QVFrameWindow::CMEditSelected() {
  using namespace frame_objects;
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  ISelectList* selection = song->GetSelectList();
  if (selection == nullptr || selection->empty()) {
    return;
  }
  // Nothing is half applied: a selection that holds notes of a locked track
  // is refused as a whole.
  if (const std::shared_ptr<ITrack> locked = LockedTrackOfSelection(*selection)) {
    Ask(LockedTrackMessage(*locked), kButtonsOk, kIconWarning);
    return;
  }
  const qv::EditSelectedValues sets = selection->GetSelectedValues();
  std::vector<std::string> trackNames;
  for (const auto& track : song->GetTracks()) {
    trackNames.push_back(track->GetTrackName());
  }
  std::vector<std::string> staveNames;
  for (const auto& stave : song->GetStaves()) {
    staveNames.push_back(stave->GetStaveName());
  }
  const dlg::EditSelectedArgs gathered =
      dlg::GatherEditSelectedArgs(sets, m_context->GetNoteNames(), m_context->GetDrumList(),
                                  m_context->GetPatchList(), trackNames, staveNames);
  dlg::EditSelectedArgs args = gathered;
  const int key = sets.keySigTypes.size() == 1 ? *sets.keySigTypes.begin() : kNoKeySignature;
  dlg::EditSelectedDlg dialog(&args, m_context, key);
  if (dlg::RunModal(m_factory, dialog, this, dlg::EditSelectedDlg::kTemplateId) != 0) {
    return;
  }
  static_cast<dlg::EditSelectedValues&>(args) = dlg::EditSelectedValuesOf(args, gathered);
  for (const auto& track : song->GetTracks()) {
    if (args.trackHasChanged && track->GetTrackName() == args.track && !track->IsEditable()) {
      Ask(LockedTrackMessage(*track), kButtonsOk, kIconWarning);
      return;
    }
  }
  dlg::KeepUnchangedValues(args, gathered);
  if (args.selectAttached) {
    const ISelectList::Entries selected = selection->GetObjects();
    for (const ISelectList::Entry& entry : selected) {
      if (const auto note = std::dynamic_pointer_cast<const Note>(entry)) {
        std::const_pointer_cast<Note>(note)->SelectAttachedNotes();
      }
    }
  }
  m_context->SetEditSelectedArgs(args);
  if (const std::string question = song->GetDetachQuestion(args); !question.empty()) {
    if (Ask(question, kButtonsOkCancel, kIconNone) != kAnswerOk) {
      return;
    }
  }
  m_context->SetEditMode(EditMode::Selected);
  m_context->SetBulkMoving(true);
  try {
    song->EditSelected(args, m_context->GetDisplayIni().allowDoubleDottedNotes == 1,
                       ResourceInterface().GetString(kEditSelectedUndoNameString));
  } catch (...) {
    m_context->SetBulkMoving(false);
    m_context->SetEditMode(EditMode::Null);
    throw;
  }
  m_context->SetBulkMoving(false);
  m_context->SetEditMode(EditMode::Null);
  SetRelayout();
  RepaintPage();
}

}  // namespace qv
