/*
 * Edits a system-exclusive event as text: position, track and data bytes are turned into a record
 * for the dialog and parsed back from it. CheckArgs has to accept the record before Apply runs,
 * because Apply takes the parsed bytes without testing them again. File access is handed to the
 * dialog as callbacks, so the dialog needs no knowledge of the folder manager.
 */
#include "qvcore/editors/sysex_editor.h"

#include "file/io/syx_file.h"
#include "qvcore/editors/midi_event_editors.h"
#include "qvcore/editors/object_editor_support.h"
#include "qvcore/folder_manager.h"
#include "qvcore/qvcontext.h"

namespace qv::dlg {

SysExArgs SysExEditor::GetArgs(SysEx& event) const {
  SysExArgs args;
  // An event outside a song has no position or track to show, but its bytes are still filled in.
  if (const std::shared_ptr<ISong> song = event.GetSong().lock()) {
    args.beat = PositionText(m_context, *song, event.GetTick());
    args.tracks = TrackChoice(*song, event);
  }
  args.message = io::SysExText(event.GetData());
  return args;
}

bool SysExEditor::ShowDialog(SysExArgs& args, SysEx& /*event*/) const {
  SysExFileChooser files;
  // Only a QVContext offers a folder manager. With another context, or without a manager, the
  // folder and both callbacks stay unset and the dialog opens all the same.
  if (const auto* program = dynamic_cast<const QVContext*>(m_context)) {
    if (const io::FolderManager* folders = program->GetFolderManager()) {
      files.folder = folders->GetDocumentsFolder();
      files.chooseOpen = [folders](const std::string& title, const std::filesystem::path& folder,
                                   const std::vector<FileFilter>& filters) {
        return folders->ChooseFileToOpen(title, folder, filters);
      };
      files.chooseSave = [folders](const std::string& title, const std::filesystem::path& folder,
                                   const std::vector<FileFilter>& filters) {
        return folders->ChooseFileToSave(title, folder, filters);
      };
    }
  }
  SysExDlg dialog(&args, m_context, std::move(files));
  return RunEditorDialog(m_context, m_windowFactory, dialog, SysExDlg::kTemplateId);
}

std::string SysExEditor::CheckArgs(const SysExArgs& args, SysEx& event) const {
  // The bytes are checked first, so when both the bytes and the placement are wrong the parser's
  // message is the one returned.
  if (const auto bytes = io::ParseSysExText(args.message); !bytes) {
    return bytes.error().Message();
  }
  return EventPlacementRefusal(m_context, args.beat, args.tracks, event);
}

void SysExEditor::Apply(const SysExArgs& args, SysEx& event) const {
  ApplyEventPlacement(m_context, args.beat, args.tracks, event);
  // The dereference requires text that CheckArgs has parsed successfully; the same text gives the
  // same result here.
  event.SetData(*io::ParseSysExText(args.message));
}

}  // namespace qv::dlg
