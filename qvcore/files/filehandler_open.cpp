// Opening and merging documents.

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/os.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/song_merge.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcore/files/filehandler.h"
#include "qvcore/folder_manager.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/settings_path_text.h"
#include "qvcore/tools/imusictool.h"
#include "qvcore/util/file_utils.h"

namespace qv {

namespace file_open {

using namespace message_box;


// The reader of a document to open (merge: to add to the open song); none
// for the kinds that are only ever written.
std::shared_ptr<io::IFileReader> ReaderFor(FileType type, bool merging, IQVContext* context) {
  switch (type) {
    case FileType::StandardMidi:
    case FileType::Qv:
    case FileType::Duz:
      return CreateFileReader(type, context, kProgramTitle);
    case FileType::Qvo:
      return merging ? nullptr : CreateFileReader(type, context, kProgramTitle);
    default:
      return nullptr;
  }
}

// A MIDI file has no end-of-song mark: without one the song would run on,
// system after system of empty bars, to the page limit, and no final bar
// line would close it. The opened song ends at the bar line after its last
// note's end (a note ending on a bar line ends in the bar before it);
// controllers, lyrics and the like after that note do not carry it on. A
// song without notes gets no mark. Merging adds none: the open song keeps
// its own end.
void AddEndAfterLastNote(IQVContext* context, const std::shared_ptr<ISong>& opened) {
  ISong& song = *opened;
  Tick lastEnd = -1;
  for (const auto& [key, object] : song.GetNoteList()) {
    if (object->GetObjectType() == ObjectType::Note) {
      if (const auto* note = dynamic_cast<const Note*>(object.get()); note != nullptr) {
        lastEnd = std::max(lastEnd, note->GetEndTick());
      }
    }
  }
  if (lastEnd <= 0 || GetEndMarkTick(song.GetGlobalsList()) != -1) {
    return;
  }
  const ControlFlags& flags = context->GetControlFlags();
  const int crotchet = song.GetCrotchetDuration();
  const int bar =
      GetBarAtTick(song.GetGlobalsList(), lastEnd - 1, crotchet, flags.defaultNumerator, flags.defaultDenominator);
  const Tick end =
      GetBarStartTick(song.GetGlobalsList(), bar + 1, crotchet, flags.defaultNumerator, flags.defaultDenominator);
  // Filed with the rest of the read, before the song has a history: it is
  // part of the opened song, not a change to it.
  song.AddToList(std::make_shared<EndOfSong>(context, opened, context->GetNotifier(),
                                             context->GetUndoManager(), end));
}

}  // namespace file_open

std::string LoadReportText(const LoadCounts& counts) {
  std::string text;
  for (const auto& [key, count] : counts) {
    if (!text.empty()) {
      text += '\n';
    }
    text += fmt::format("{} {}", key, count);
  }
  return text;
}

std::string OpenNoticeText(const std::string& file, const std::vector<std::string>& notices) {
  // A document of hundreds of tracks of one name would otherwise need a
  // message taller than the screen.
  constexpr std::size_t kShown = 10;
  std::string text = fmt::format(
      "In {}, more than one track or stave had the same name. Each now has a name of its own:", file);
  for (std::size_t i = 0; i < notices.size() && i < kShown; ++i) {
    text += '\n';
    text += notices[i];
  }
  if (notices.size() > kShown) {
    text += fmt::format("\nand {} more.", notices.size() - kShown);
  }
  return text;
}

std::optional<std::filesystem::path> FileHandler::ChooseOpen() {
  if (m_folders == nullptr) {
    return std::nullopt;
  }
  auto path = m_folders->ChooseFileToOpen("Open Music File", m_folders->GetSongFolder(), OpenFilters());
  if (!path || !PathExists(*path)) {
    return std::nullopt;
  }
  return path;
}

void FileHandler::ChooseOpenFile() {
  if (auto path = ChooseOpen()) {
    Open(*path, FilterKind::Default, true, true);
  }
}

void FileHandler::ChooseOpenFileSpecial() {
  if (auto path = ChooseOpen()) {
    Open(*path, FilterKind::FileIn, true, true);
  }
}

void FileHandler::OpenRecentFile(int index) {
  const std::string text = m_context->GetConfig()->GetString(fmt::format("Files.Recent.File_{}", index), "");
  if (!text.empty()) {
    Open(SettingTextToPath(text), FilterKind::Default, true, true);
  }
}

void FileHandler::ReportOpenUnreadable(IWindow* owner, const std::filesystem::path& path) {
  Message(owner,
          fmt::format("Cannot open {}: the file could not be read. It may be truncated or damaged.",
                      PathToSettingText(path)),
          file_open::kButtonsOk, file_open::kIconError);
}

void FileHandler::ReportNoReader(IWindow* owner, const std::filesystem::path& path) {
  Message(owner,
          fmt::format("Cannot open {}: there is no reader for this file type (it can be written, not read).",
                      PathToSettingText(path)),
          file_open::kButtonsOk, file_open::kIconError);
}

void FileHandler::ShowLoadReport(const LoadCounts& counts) {
  IWindow* owner = m_views != nullptr && m_views->GetPageWindow() != nullptr ? m_views->GetPageWindow() : m_frame;
  const std::string text = LoadReportText(counts);
  ResourceInterface* resources = m_context->GetResourceInterface();
  if (resources != nullptr) {
    resources->ShowMessage(owner, text, kProgramTitle, file_open::kButtonsOk, file_open::kIconNone);
  } else {
    ResourceInterface().ShowMessage(owner, text, kProgramTitle, file_open::kButtonsOk,
                                    file_open::kIconNone);
  }
}

bool FileHandler::Open(const std::filesystem::path& path, FilterKind filter, bool showReport, bool addToRecent) {
  // Text typed but not entered is part of the song the question is about.
  EnterTypedText(m_context->GetCurrentMusicTool().get());
  if (IsModified() && QuerySaveChanges() == kQuestionCancel) {
    return false;
  }
  if (!PathExists(path)) {
    Message(m_frame, fmt::format("Unable to open file {}. File no longer exists", PathToSettingText(path)),
            file_open::kButtonsOk, file_open::kIconError);
    return false;
  }
  if (m_context->GetPlayerStatus() == PlayerStatus::Playing) {
    return false;
  }
  const auto config = m_context->GetConfig();
  // The history of the open song is reset only once the new one has been
  // read: a file that cannot be read leaves the open song exactly as it was,
  // its changes and their undo steps included.
  const bool resetHistory = config->GetInt("Debug.StartNewOpOnOpen", 1) != 0;
  EnableUndo(false);
  bool read = false;
  // Without the reset a song the user chose not to save still counts as
  // changed: the question comes once more.
  if (!resetHistory && IsModified() && QuerySaveChanges() == kQuestionCancel) {
    OpenTail(false);
    return false;
  }
  QV_LOG_DEBUG("opening {}", PathToSettingText(path));
  m_beginLoad();
  auto reader = file_open::ReaderFor(GetFileType(path), false, m_context);
  if (!reader) {
    m_endLoad();
    ReportNoReader(m_frame, path);
    EnableUndo(true);
    return false;
  }
  {
    const auto wait = ShowWaitCursor();
    reader->SetApplyDocumentSettings(true);
    LoadResult result;
    try {
      result = reader->LoadFile(path, 0, 0, false, FilterOf(filter));
    } catch (...) {
      m_endLoad();
      EnableUndo(true);
      throw;
    }
    m_endLoad();
    const std::vector<std::string> notices = reader->Notices();
    reader.reset();
    auto& [song, counts, whole] = result;
    if (song) {
      read = true;
      if (GetFileType(path) == FileType::StandardMidi) {
        file_open::AddEndAfterLastNote(m_context, song);
      }
      if (!whole) {
        QV_LOG_WARN("{} was read only in part", PathToSettingText(path));
      }
      if (resetHistory) {
        ForgetOpenSongHistory();
      }
      InstallOpenedSong(song, path);
      if (addToRecent) {
        UpdateFileListAndAddToMenu(PathToSettingText(path));
      }
      // The user's own names changed: said whatever the warnings setting.
      if (!notices.empty()) {
        Message(m_frame, OpenNoticeText(PathToSettingText(path), notices), file_open::kButtonsOk,
                file_open::kIconWarning);
      }
      if (showReport && !m_context->GetDisableWarning()) {
        ShowLoadReport(counts);
      }
      RefreshPlayer();
    } else {
      QV_LOG_ERROR("cannot read {}", PathToSettingText(path));
      ReportOpenUnreadable(m_frame, path);
    }
    Publish(PropertyId::FileNew, PathToSettingText(path));
  }
  OpenTail(read);
  return read;
}

void FileHandler::ForgetOpenSongHistory() {
  if (auto old = m_context->GetSong()) {
    old->StartNewOperation(Text(file_messages::kCantUndoString), 2);
  } else if (IUndoManager* manager = m_context->GetUndoManager()) {
    if (IUndo* undo = manager->GetUndo()) {
      undo->ClearUndoList(true);
    }
    manager->MarkSaved();
  }
}

void FileHandler::InstallOpenedSong(const std::shared_ptr<ISong>& song, const std::filesystem::path& path) {
  if (auto first = bl::TrackListUtils::GetFirstTrack(song->GetTracks())) {
    song->SetCurrentTrack(first);
  }
  ResetDisplayForNewSong();
  m_context->SetSong(song);
  m_context->SetSongFileName(path);
  if (m_folders != nullptr) {
    m_folders->SetSongFolder(path.parent_path());
  }
  RememberDiskState(path);
  QV_LOG_INFO("opened {}", PathToSettingText(path));
  Publish(PropertyId::FileLoad, PathToSettingText(path));
  RefreshNotifier(song.get(), m_notifier);
}

void FileHandler::OpenTail(bool read) {
  const auto config = m_context->GetConfig();
  if (read && config->GetInt("Files.MakeBackup", 1) == 2) {
    if (auto error = MakeBackup(m_context->GetSongFileName())) {
      QV_LOG_WARN("{}", *error);
    }
  }
  // The view moves only for a song that was read: a failed open leaves the
  // open song where the user was looking at it.
  if (read) {
    if (config->GetBool("Preferences.OpenFilesAtLastLocation", true)) {
      // The song opens where the user last was: laid out up to that page,
      // which the walk leaves current.
      const int page = m_context->GetCurrentPage();
      m_context->SetCurrentPage(1);
      if (PageDetails* pages = m_context->GetPageDetails(); pages != nullptr) {
        pages->GotoPage(graphics::OutputDeviceType::Screen, page);
      }
    } else {
      m_context->SetCurrentPage(1);
    }
    if (m_views != nullptr) {
      m_views->SetRelayout();
    }
    m_context->SetHeadWidth(static_cast<int>(m_context->GetLineGap() * 1.3));
    if (m_views != nullptr) {
      m_views->ScrollHome();
      m_views->RepaintPage();
    }
  }
  EnableUndo(true);
}

void FileHandler::OpenOrMerge() {
  if (m_context->GetPlayerStatus() == PlayerStatus::Playing) {
    return;
  }
  const auto path = ChooseOpen();
  if (!path) {
    return;
  }
  auto reader = file_open::ReaderFor(GetFileType(*path), true, m_context);
  if (!reader) {
    ReportNoReader(m_frame, *path);
    return;
  }
  const int stave = m_context->GetCurrentStaveNumber();
  const Tick position = stave < 0 ? 0 : stave;
  const auto wait = ShowWaitCursor();
  EnableUndo(false);
  LoadResult result;
  try {
    result = reader->LoadFile(*path, 0, position, false, FilterOf(FilterKind::Merge));
  } catch (...) {
    EnableUndo(true);
    throw;
  }
  EnableUndo(true);
  reader.reset();
  auto& [loaded, counts, whole] = result;
  auto song = m_context->GetSong();
  if (loaded && song) {
    song->StartNewOperation("Merge Song", 1);
    // Empty when every track is locked: nothing was merged, so there is
    // nothing to report.
    if (MergeObjects(song, loaded.get(), position, m_context->GetCurrentPage(), m_notifier,
                     m_context->GetUndoManager())) {
      RefreshNotifier(loaded.get(), m_notifier);
      if (!m_context->GetDisableWarning()) {
        ShowLoadReport(counts);
      }
      RefreshPlayer();
    }
  } else if (!loaded) {
    QV_LOG_ERROR("cannot merge {}: it could not be read", PathToSettingText(*path));
  }
  if (m_views != nullptr) {
    m_views->SetRelayout();
    m_views->RepaintPage();
  }
}

}  // namespace qv
