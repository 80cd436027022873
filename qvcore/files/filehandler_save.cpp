// Saving documents and their backup copies.

#include <chrono>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "common/log.h"
#include "common/os.h"
#include "file/objects_on_no_track.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/safefilewriter.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcore/dlg/midifilterdlg.h"
#include "qvcore/files/filehandler.h"
#include "qvcore/folder_manager.h"
#include "qvcore/settings_path_text.h"
#include "qvcore/util/file_utils.h"

namespace qv {

namespace file_save {

using namespace message_box;

// A save's temporary file untouched for this long has no writer any more.
constexpr std::chrono::minutes kStaleTemporaryAge{10};

// The writer for Save as and Export: MIDI, the JSON export, else native.
std::shared_ptr<io::IFileWriter> SaveAsWriter(FileType type, IQVContext* context) {
  switch (type) {
    case FileType::StandardMidi:
    case FileType::QvJson:
      return CreateFileWriter(type, context, kProgramTitle);
    default:
      return CreateFileWriter(FileType::Duz, context, kProgramTitle);
  }
}

// Both name the same file on disk (or, for names not yet on disk, the same
// path once made absolute and normalised).
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a.empty() || b.empty()) {
    return false;
  }
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error) && !error) {
    return true;
  }
  std::error_code errorA;
  std::error_code errorB;
  const auto absoluteA = std::filesystem::absolute(a, errorA).lexically_normal();
  const auto absoluteB = std::filesystem::absolute(b, errorB).lexically_normal();
  return !errorA && !errorB && absoluteA == absoluteB;
}

// Where Save As proposes to save a song opened from a file: beside that
// file, under its name, as a document of the program's own (a MIDI file or
// an export saved again keeps all of the song only so). Nothing for a song
// never saved.
std::filesystem::path ProposedName(const std::filesystem::path& songFile) {
  if (songFile.empty() || !songFile.has_stem()) {
    return {};
  }
  std::error_code error;
  std::filesystem::path proposed = std::filesystem::absolute(songFile, error);
  if (error) {
    proposed = songFile;
  }
  return proposed.replace_extension(".duz");
}

}  // namespace file_save

std::filesystem::path FileHandler::BackupPath(const std::filesystem::path& path) {
  std::filesystem::path backup = path;
  const std::filesystem::path extension = path.extension();
  const std::string old = extension.empty() ? std::string() : PathToSettingText(extension).substr(1);
  backup.replace_extension(SettingTextToPath(".~" + old));
  return backup;
}

std::optional<std::string> FileHandler::MakeBackup(const std::filesystem::path& path) {
  const std::filesystem::path backup = BackupPath(path);
  const auto failed = [&](const std::string& why) {
    return fmt::format("{} could not be copied to {}: {}", PathToSettingText(path), PathToSettingText(backup), why);
  };
  // The copy is written beside the backup and replaces it only once all of
  // it is on the disk: a full disk must not cut the last good backup short.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    return failed(os::SystemErrorMessage(error));
  }
  std::ifstream source(path, std::ios::binary);
  if (!source.is_open()) {
    return failed("the document could not be opened for reading");
  }
  if (auto copied = ReplaceWithCopy(source, size, backup); !copied) {
    return failed(copied.error());
  }
  return std::nullopt;
}

void FileHandler::ReportSaveFailure() {
  std::string name = DocumentName();
  if (name.empty()) {
    name = "Your score";
  }
  Message(m_frame,
          fmt::format("{} could not be saved.\n\nThe file has been left as it was and your changes are still open. "
                      "The log records why.",
                      name),
          file_save::kButtonsOk, file_save::kIconError);
}

void FileHandler::RememberDiskState(const std::filesystem::path& path) {
  std::error_code error;
  DiskStamp stamp;
  stamp.path = path;
  stamp.time = std::filesystem::last_write_time(path, error);
  if (!error) {
    stamp.size = std::filesystem::file_size(path, error);
  }
  if (error) {
    m_diskStamp.reset();
    return;
  }
  m_diskStamp = stamp;
}

bool FileHandler::ConfirmOverwriteChangedFile(const std::filesystem::path& path, bool& saveAs) {
  saveAs = false;
  if (!m_diskStamp || m_diskStamp->path != path) {
    return true;
  }
  std::error_code error;
  const auto time = std::filesystem::last_write_time(path, error);
  const auto size = error ? 0 : std::filesystem::file_size(path, error);
  if (error || (time == m_diskStamp->time && size == m_diskStamp->size)) {
    return true;
  }
  // Somebody else (another copy of the program, most often) wrote the file
  // after it was opened or saved here: writing now would throw their work
  // away without a word.
  const int answer =
      Message(m_frame,
              fmt::format("{} was changed on disk after you opened it, perhaps by another copy of the program.\n\n"
                          "Yes saves over it; No saves your version under another name.",
                          DocumentName()),
              file_save::kButtonsYesNoCancel, file_save::kIconWarning);
  if (answer == file_save::kAnswerYes) {
    return true;
  }
  saveAs = answer == file_save::kAnswerNo;
  return false;
}

SaveResult FileHandler::Save() {
  const std::filesystem::path path = m_context->GetSongFileName();
  if (path.empty()) {
    return SaveAs(FilterKind::Default, kRevision);
  }
  const FileType type = GetFileType(path);
  // Only a ".duz" document is written in place; the others are saved again
  // under a name the user gives. The type is looked at before the backup is
  // made, so no copy is made of a file that is not going to be written.
  if (type == FileType::StandardMidi || type == FileType::Qv || type == FileType::QvJson) {
    return SaveAs(FilterKind::Default, kRevision);
  }
  std::string cannot;
  if (type == FileType::Qvo) {
    cannot = fmt::format("{} is in an older format that cannot be saved in place.", DocumentName());
  } else if (PathExists(path) && !IsFileWritable(path)) {
    cannot = fmt::format("{} is read-only, so it cannot be saved in place.", DocumentName());
  }
  if (!cannot.empty()) {
    QV_LOG_WARN("{}", cannot);
    if (Message(m_frame, cannot + "\n\nSave it under another name?", file_save::kButtonsYesNo,
                file_save::kIconWarning) == file_save::kAnswerYes) {
      return SaveAs(FilterKind::Default, kRevision);
    }
    return kSaveCancelled;
  }
  bool saveAs = false;
  if (!ConfirmOverwriteChangedFile(path, saveAs)) {
    return saveAs ? SaveAs(FilterKind::Default, kRevision) : kSaveCancelled;
  }
  // Saves that were killed before their rename left their temporary files.
  RemoveStaleTemporaryFiles(path, file_save::kStaleTemporaryAge);
  RemoveStaleTemporaryFiles(BackupPath(path), file_save::kStaleTemporaryAge);
  if (m_context->GetConfig()->GetBool("Files.MakeBackup", true) && PathExists(path)) {
    if (auto error = MakeBackup(path)) {
      QV_LOG_WARN("{}", *error);
      const int answer = Message(
          m_frame,
          fmt::format("The backup copy of {} could not be made:\n\n{}\n\nSave anyway? The previous version will be "
                      "overwritten.",
                      DocumentName(), *error),
          file_save::kButtonsYesNo, file_save::kIconWarning);
      if (answer != file_save::kAnswerYes) {
        return kSaveCancelled;
      }
    }
  }
  const auto wait = ShowWaitCursor();
  auto song = m_context->GetSong();
  if (!song) {
    return kSaveFailed;
  }
  auto writer = CreateFileWriter(FileType::Duz, m_context, kProgramTitle);
  if (!writer->SaveFile(*song, path, 0, kRevision, true, FilterOf(FilterKind::Default))) {
    QV_LOG_ERROR("saving {} failed", PathToSettingText(path));
    return kSaveFailed;
  }
  if (ReportUnstoredObjects(*song, path)) {
    MarkSaved();
    QV_LOG_INFO("saved {}", PathToSettingText(path));
  } else if (IUndoManager* manager = m_context->GetUndoManager()) {
    manager->MarkUnsaved();
  }
  RememberDiskState(path);
  return kSaveDone;
}

std::optional<std::filesystem::path> FileHandler::ChooseSave(const std::vector<FileFilter>& filters,
                                                             const std::filesystem::path& initialPath) {
  if (m_folders == nullptr) {
    return std::nullopt;
  }
  return m_folders->ChooseFileToSave("Save Music File", initialPath.empty() ? m_folders->GetSongFolder() : initialPath,
                                     filters);
}

SaveResult FileHandler::SaveAs(FilterKind filter, std::int32_t revision) {
  const auto path = ChooseSave(SaveAsFilters(), file_save::ProposedName(m_context->GetSongFileName()));
  if (!path) {
    return kSaveCancelled;
  }
  const SaveResult result = SaveToFile(*path, filter, revision);
  if (result == kSaveDone && m_folders != nullptr) {
    m_folders->SetSongFolder(path->parent_path());
  }
  return result;
}

SaveResult FileHandler::SaveToFile(const std::filesystem::path& path, FilterKind filter, std::int32_t revision) {
  const auto wait = ShowWaitCursor();
  auto song = m_context->GetSong();
  if (!song) {
    return kSaveFailed;
  }
  auto writer = file_save::SaveAsWriter(GetFileType(path), m_context);
  if (!writer->SaveFile(*song, path, 0, revision, true, FilterOf(filter))) {
    QV_LOG_ERROR("saving {} failed", PathToSettingText(path));
    return kSaveFailed;
  }
  // A document of an older revision cannot hold all of the song (lyric
  // flags, note-head kinds, tuplet accidentals): the song takes its name but
  // stays modified, so closing still offers to save it whole.
  const FileType type = GetFileType(path);
  const bool native = type != FileType::StandardMidi && type != FileType::QvJson;
  const bool whole = ReportUnstoredObjects(*song, path);
  TakeSavedName(path, (!native || revision >= kRevision) && whole);
  return kSaveDone;
}

bool FileHandler::ReportUnstoredObjects(const ISong& song, const std::filesystem::path& path) {
  // The export writes every object as it is, with or without a track.
  if (GetFileType(path) == FileType::QvJson) {
    return true;
  }
  const std::string left = DescribeObjectsOnNoTrack(song);
  if (left.empty()) {
    return true;
  }
  QV_LOG_WARN("{} was written without what is on no track: {}", PathToSettingText(path), left);
  Message(m_frame,
          fmt::format("{} was saved, but without these objects, which are on no track and so cannot be stored: "
                      "{}.",
                      PathToSettingText(path.filename()), left),
          file_save::kButtonsOk, file_save::kIconWarning);
  return false;
}

void FileHandler::TakeSavedName(const std::filesystem::path& path, bool holdsAll) {
  m_context->SetSongFileName(path);
  UpdateFileListAndAddToMenu(PathToSettingText(m_context->GetSongFileName()));
  Publish(PropertyId::FileLoad, PathToSettingText(path));
  if (holdsAll) {
    MarkSaved();
  } else if (IUndoManager* manager = m_context->GetUndoManager()) {
    manager->MarkUnsaved();
  }
  RememberDiskState(path);
  QV_LOG_INFO("saved {}", PathToSettingText(path));
}

SaveResult FileHandler::SaveAsTemplate(FilterKind filter) {
  const auto path = ChooseSave(TemplateFilters());
  if (!path) {
    return kSaveCancelled;
  }
  const FileType type = GetFileType(*path);
  if (type != FileType::StandardMidi && type != FileType::Duz) {
    QV_LOG_ERROR("a template cannot be written as {}", PathToSettingText(*path));
    return kSaveFailed;
  }
  const auto wait = ShowWaitCursor();
  auto song = m_context->GetSong();
  if (!song) {
    return kSaveFailed;
  }
  auto writer = CreateFileWriter(type, m_context, kProgramTitle);
  if (!writer->SaveFile(*song, *path, 0, kRevision, true, FilterOf(filter))) {
    QV_LOG_ERROR("saving {} failed", PathToSettingText(*path));
    return kSaveFailed;
  }
  TakeSavedName(*path, ReportUnstoredObjects(*song, *path));
  return kSaveDone;
}

SaveResult FileHandler::SaveAsSpecial() {
  dlg::PasteSpecialDlg dialog(m_context->GetControlList(), m_context->GetFilters(), m_context->GetWindowFactory(),
                              m_frame, m_context->GetResourceInterface(), static_cast<int>(FilterKind::FileOut),
                              "Save As Special");
  if (dlg::RunModal(m_context->GetWindowFactory(), dialog, m_frame, dlg::PasteSpecialDlg::kTemplateId) != 0) {
    return kSaveCancelled;
  }
  const auto path = ChooseSave(SaveAsFilters());
  if (!path) {
    return kSaveCancelled;
  }
  if (file_save::IsSameFile(*path, m_context->GetSongFileName())) {
    // The song would stay marked as saved while its file holds only what the
    // filter let through: closing without a question would lose the rest.
    Message(m_frame,
            fmt::format("{} is the open document. A filtered copy is saved under another name, so the document "
                        "itself stays whole.",
                        DocumentName()),
            file_save::kButtonsOk, file_save::kIconWarning);
    return kSaveCancelled;
  }
  const auto wait = ShowWaitCursor();
  auto song = m_context->GetSong();
  if (!song) {
    return kSaveFailed;
  }
  auto writer = file_save::SaveAsWriter(GetFileType(*path), m_context);
  if (!writer->SaveFile(*song, *path, 0, kRevision, true, FilterOf(FilterKind::FileOut))) {
    QV_LOG_ERROR("saving {} failed", PathToSettingText(*path));
    return kSaveFailed;
  }
  ReportUnstoredObjects(*song, *path);
  QV_LOG_INFO("saved a filtered copy as {}", PathToSettingText(*path));
  return kSaveDone;
}

}  // namespace qv
