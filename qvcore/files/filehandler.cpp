/*
 * Wires the file commands to their actions and carries out those that start a song, ask about
 * unsaved changes or fill the recent part of the File menu. A command stops the playback if it
 * replaces or merges songs, runs its action, and reports a failed save. A new song passes through
 * a fixed order: the question, the choice of template, the end of the old song's history, an empty
 * song, then the template's content if it can be read. The recent list lives in the settings, and
 * the menu is rebuilt from it. The context owns the song and its name, so methods fetch them anew
 * instead of keeping them.
 */
#include "qvcore/files/filehandler.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "common/log.h"
#include "common/os.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/song_merge.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcleancore/window/imenu.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/commands/command_registry.h"
#include "qvcore/files/recent_files.h"
#include "qvcore/folder_manager.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/settings_path_text.h"
#include "qvcore/tools/imusictool.h"
#include "qvcore/util/file_utils.h"

namespace qv {

namespace file_handler {

using namespace message_box;

constexpr int kSongNameString = 298;
constexpr int kSaveQuestionString = 310;
constexpr int kMissingFileString = 311;
constexpr int kFileNewTestFlush = 0x10;

// "{}" of a string resource replaced by the value.
std::string FormatText(std::string text, const std::string& value) {
  if (const auto at = text.find("{}"); at != std::string::npos) {
    text.replace(at, 2, value);
  }
  return text;
}

}  // namespace file_handler

const std::vector<int>& FileHandler::RecentIds() {
  // Built on the first call and kept for the whole run, so callers may hold the reference. The
  // position in this list ties a menu entry to its setting: the first range fills positions 0 to 7
  // and the second 8 to 29, so position 8 is id 32809. The total has to equal kMaxRecentFiles.
  static const std::vector<int> ids = [] {
    std::vector<int> made;
    for (int id = 120; id <= 127; ++id) {
      made.push_back(id);
    }
    for (int id = 32809; id <= 32830; ++id) {
      made.push_back(id);
    }
    return made;
  }();
  return ids;
}

const std::vector<FileFilter>& FileHandler::OpenFilters() {
  static const std::vector<FileFilter> filters{{"DUZ Files (*.DUZ)", "*.duz"},
                                               {"MIDI Files (*.MID)", "*.mid"},
                                               {"Json Files (*.QVJSON)", "*.qvjson"},
                                               {"All Files (*.*)", "*.*"}};
  return filters;
}

const std::vector<FileFilter>& FileHandler::SaveAsFilters() {
  static const std::vector<FileFilter> filters{{"DUZ (*.DUZ)", "*.duz"},
                                               {"MIDI Files (*.MID)", "*.mid"},
                                               {"Json Files (*.QVJSON)", "*.qvjson"},
                                               {"All Files (*.*)", "*.*"}};
  return filters;
}

const std::vector<FileFilter>& FileHandler::TemplateFilters() {
  static const std::vector<FileFilter> filters{
      {"DUZ (*.DUZ)", "*.duz"}, {"MIDI Files (*.MID)", "*.mid"}, {"All Files (*.*)", "*.*"}};
  return filters;
}

FileHandler::FileHandler(IQVCoreContext* context, INotifier* notifier, IWindow* frame, IDocumentViews* views,
                         std::function<void()> beginLoad, std::function<void()> endLoad)
    : m_context(context),
      m_notifier(notifier),
      m_frame(frame),
      m_views(views),
      m_beginLoad(std::move(beginLoad)),
      m_endLoad(std::move(endLoad)) {
  // Checked here so that an empty callback fails at construction and not in the middle of an open,
  // after undo has been switched off.
  if (!m_beginLoad || !m_endLoad) {
    throw std::bad_function_call();
  }
}

// The registered actions capture this handler by pointer, so it must outlive their use in the
// registry.
void FileHandler::RegisterCommands(CommandRegistry& registry, std::function<bool()> isBusy) {
  // Playing does not make them busy: they stop the playback first.
  const auto busyTest = [isBusy](ICommandEnabler& item) { item.Enable(!(isBusy && isBusy())); };
  // Wraps a member function so that playback ends before it runs. Open and OpenOrMerge return
  // without doing anything while the player is playing, so without this step those commands would
  // appear dead during playback.
  const auto stopFirst = [this](void (FileHandler::*action)()) {
    return [this, action] {
      StopPlayback();
      (this->*action)();
    };
  };
  const auto always = [](ICommandEnabler& item) { item.Enable(true); };
  // A cancelled save passes through silently: nothing was written, so there is neither a change to
  // announce nor a failure to report.
  const auto epilogue = [this](SaveResult result) {
    if (result == kSaveDone) {
      Publish(PropertyId::FileSave, std::string());
    } else if (result == kSaveFailed) {
      ReportSaveFailure();
    }
  };
  registry.Register(cmd::kNew, stopFirst(&FileHandler::New), busyTest);
  registry.Register(cmd::kOpenSpecial, stopFirst(&FileHandler::ChooseOpenFileSpecial), busyTest);
  registry.Register(cmd::kOpen, stopFirst(&FileHandler::ChooseOpenFile), busyTest);
  registry.Register(cmd::kMerge, stopFirst(&FileHandler::OpenOrMerge), busyTest);
  const std::vector<int>& ids = RecentIds();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Commands count from 1 as the settings keys do, while the id list counts from 0: position 0
    // (id 120) opens Files.Recent.File_1, and position 8 (id 32809) opens Files.Recent.File_9.
    const int index = static_cast<int>(i) + 1;
    registry.Register(
        ids[i],
        [this, index] {
          StopPlayback();
          OpenRecentFile(index);
        },
        busyTest);
  }
  registry.Register(cmd::kSave, [this, epilogue] { epilogue(Save()); }, always);
  registry.Register(
      cmd::kSaveAsSpecial,
      [this] {
        // Success is not announced as FileSave, because the document keeps its own name and saved
        // state when a copy is written.
        if (SaveAsSpecial() == kSaveFailed) {
          ReportSaveFailure();
        }
      },
      always);
  registry.Register(cmd::kSaveAsTemplate, [this, epilogue] { epilogue(SaveAsTemplate(FilterKind::Default)); },
                    always);
  registry.Register(
      cmd::kSaveAs,
      [this] {
        if (SaveAs(FilterKind::Default, kRevision) == kSaveFailed) {
          ReportSaveFailure();
        }
      },
      always);
  registry.Register(
      cmd::kExportQv23,
      [this] {
        if (SaveAs(FilterKind::Default, kOldRevision) == kSaveFailed) {
          ReportSaveFailure();
        }
      },
      always);
}

int FileHandler::Message(IWindow* owner, const std::string& text, int buttons, int icon) {
  ResourceInterface* resources = m_context->GetResourceInterface();
  if (resources != nullptr) {
    return resources->ShowMessage(owner, text, kProgramTitleStringId, buttons, icon);
  }
  // Without a resource interface in the context, a default-constructed one shows the message, so
  // callers need no null check.
  return ResourceInterface().ShowMessage(owner, text, kProgramTitleStringId, buttons, icon);
}

std::string FileHandler::Text(int id) const {
  ResourceInterface* resources = m_context->GetResourceInterface();
  return resources != nullptr ? resources->GetString(id) : ResourceInterface().GetString(id);
}

// The caller has to keep the result in a named variable for as long as the work lasts; a discarded
// result would end the cursor at once. Null is a valid result when the platform supplies no
// cursor.
std::shared_ptr<void> FileHandler::ShowWaitCursor() const {
  return m_platform.waitCursor ? m_platform.waitCursor() : nullptr;
}

void FileHandler::Publish(PropertyId id, const std::string& value) {
  if (m_notifier != nullptr) {
    m_notifier->Notify(id, value);
  }
}

void FileHandler::EnableUndo(bool enable) {
  if (IUndoManager* manager = m_context->GetUndoManager()) {
    manager->EnableUndo(enable);
  }
}

// Without an undo manager the song counts as unchanged, so New and Open go ahead without asking.
bool FileHandler::IsModified() const {
  const IUndoManager* manager = m_context->GetUndoManager();
  return manager != nullptr && manager->IsModified();
}

void FileHandler::MarkSaved() {
  if (IUndoManager* manager = m_context->GetUndoManager()) {
    manager->MarkSaved();
  }
}

// Null when the context has no filter of this kind; Open and OpenOrMerge hand that null on to the
// reader. The result is the address of the entry, not a copy, so it must not be kept beyond the
// entry's life.
const Filter* FileHandler::FilterOf(FilterKind kind) const {
  const FilterMap& filters = m_context->GetFilters();
  const auto found = filters.find(kind);
  return found != filters.end() ? &found->second : nullptr;
}

std::string FileHandler::DocumentName() const {
  const std::string text = PathToSettingText(m_context->GetSongFileName());
  // Either kind of slash ends the folder part, so "songs/a.duz" gives "a.duz". A text without a
  // slash is returned whole, and an empty one stays empty.
  const auto slash = text.find_last_of("\\/");
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

// Asks without looking at the modified state; callers test IsModified first. They go on for any
// answer but kQuestionCancel, so every outcome in which the user wanted a save and did not get one
// has to map to that value.
SaveQuestionResult FileHandler::QuerySaveChanges() {
  std::string name = PathToSettingText(m_context->GetSongFileName());
  // A song that has never been given a file has an empty name, so the question uses a name from
  // the string resources.
  if (name.empty()) {
    name = Text(file_handler::kSongNameString);
  }
  const std::string question = file_handler::FormatText(Text(file_handler::kSaveQuestionString), name);
  switch (Message(m_frame, question, file_handler::kButtonsYesNoCancel, file_handler::kIconNone)) {
    case file_handler::kAnswerYes:
      switch (Save()) {
        case kSaveDone:
          return kQuestionSaved;
        case kSaveFailed:
          // The save has said what went wrong, or logged it; the user must
          // also learn that nothing was closed.
          Message(m_frame,
                  fmt::format("{} could not be saved, so it stays open.\n\nSave it under another name, or close "
                              "it without saving.",
                              name),
                  file_handler::kButtonsOk, file_handler::kIconWarning);
          return kQuestionCancel;
        default:
          return kQuestionCancel;
      }
    case file_handler::kAnswerNo:
      return kQuestionNotSaved;
    default:
      return kQuestionCancel;
  }
}

void FileHandler::SongRefresh() {
  RefreshPlayer();
  if (m_views != nullptr) {
    m_views->SetRelayout();
  }
  // The product is cut, not rounded: a line gap of 7 gives 9.1 and so a width of 9. It is set
  // before the repaint so that the page is drawn with the new width. OpenTail repeats the same
  // factor, and the two have to agree.
  m_context->SetHeadWidth(static_cast<int>(m_context->GetLineGap() * 1.3));
  if (m_views != nullptr) {
    m_views->RepaintPage();
  }
}

void FileHandler::RefreshPlayer() {
  if (m_views == nullptr) {
    return;
  }
  const auto song = m_context->GetSong();
  // Without a song the player bar gets tick 0, so it does not keep the length of the previous one.
  m_views->RefreshPlayer(song ? song->GetHighestNoteTick() : 0);
}

// Reads a template without installing it: the caller decides what happens to the open song. Null
// covers both a refused type, which the user is told about, and a failed read, which is only
// logged.
std::shared_ptr<ISong> FileHandler::ReadTemplate(const std::filesystem::path& path, IWindow* owner) {
  const FileType type = GetFileType(path);
  if (type == FileType::Qvo || type == FileType::QvJson) {
    ReportNoReader(owner, path);
    return nullptr;
  }
  // Held until the return, so the wait cursor covers the whole read. It is taken after the type
  // check so that it is not showing behind the message box.
  const auto wait = ShowWaitCursor();
  auto reader = CreateFileReader(type, m_context, kProgramTitle);
  auto [song, counts, whole] = reader->LoadFile(path, 0, 0, false, nullptr);
  if (!song) {
    // A template that cannot be read leaves the empty song; the reader logged why.
    QV_LOG_WARN("the template {} could not be read", PathToSettingText(path));
    return nullptr;
  }
  // A song without tracks keeps the current track it came with.
  if (auto first = bl::TrackListUtils::GetFirstTrack(song->GetTracks())) {
    song->SetCurrentTrack(first);
  }
  return song;
}

void FileHandler::New() {
  // Text typed but not entered is part of the song the question is about.
  EnterTypedText(m_context->GetCurrentMusicTool().get());
  if (IsModified() && QuerySaveChanges() == kQuestionCancel) {
    return;
  }
  std::filesystem::path templatePath;
  // The template is chosen before the old song is touched, so cancelling the chooser leaves that
  // song and its history as they were. An empty path means cancel in this branch, but in the next
  // one it simply means that there is no default template and the song starts empty.
  if (m_context->GetControlFlags().useTemplates) {
    templatePath = ChooseTemplate();
    if (templatePath.empty()) {
      return;
    }
  } else if (m_folders != nullptr) {
    templatePath = m_folders->GetDefaultTemplateFile();
  }
  // Has to come before NewSong, while the context still holds the old song whose history is to
  // end.
  if (auto song = m_context->GetSong()) {
    song->StartNewOperation(Text(file_messages::kCantUndoString), 2);
  }
  EnableUndo(false);
  MarkSaved();
  m_context->NewSong();
  if (m_views != nullptr) {
    m_views->ScrollHome();
  }
  // The template's path is never taken as the song's name, so the new song counts as unnamed. The
  // disk stamp goes with the name, since it describes the file of the song just left.
  m_context->SetSongFileName({});
  m_diskStamp.reset();
  Publish(PropertyId::FileNew, std::string());
  if (!templatePath.empty()) {
    if (PathExists(templatePath)) {
      // A template that cannot be read leaves the empty song made above in place, and the steps
      // after it still run, so undo is switched on again.
      if (auto song = ReadTemplate(templatePath, m_frame)) {
        m_context->SetSong(song);
        RefreshNotifier(song.get(), m_notifier);
      }
    } else {
      Message(m_frame, file_handler::FormatText(Text(file_handler::kMissingFileString), PathToSettingText(templatePath)),
              file_handler::kButtonsOk, file_handler::kIconWarning);
    }
  }
  SongRefresh();
  EnableUndo(true);
  Publish(PropertyId::FileNew, std::string());
}

void FileHandler::NewSong() {
  const std::filesystem::path path = m_folders != nullptr ? m_folders->GetDefaultTemplateFile() : std::filesystem::path();
  // Each way out publishes FileLoad exactly once: with an empty value if there is no default
  // template, otherwise with its path, even if the file is missing or unreadable. In the missing
  // case this comes before the message, so listeners do not wait for the user to close it.
  if (path.empty()) {
    Publish(PropertyId::FileLoad, std::string());
    return;
  }
  if (!PathExists(path)) {
    Publish(PropertyId::FileLoad, PathToSettingText(path));
    Message(nullptr, file_handler::FormatText(Text(file_handler::kMissingFileString), PathToSettingText(path)),
            file_handler::kButtonsOk, file_handler::kIconWarning);
    return;
  }
  if (auto song = ReadTemplate(path, nullptr)) {
    // Only reached once the template has been read, so a failed read leaves the display alone. The
    // reset comes before SetSong, while the old song is still installed.
    ResetDisplayForNewSong();
    m_context->SetSong(song);
    RefreshNotifier(song.get(), m_notifier);
  }
  Publish(PropertyId::FileLoad, PathToSettingText(path));
}

void FileHandler::StopPlayback() {
  if (m_views != nullptr) {
    m_views->StopPlayback();
  }
}

// A setting that is absent reads as 0xFFFF, and 0xFFFF & 0x10 is 0x10, so flushing is the default.
// A value of 0 turns it off; the page table is reset either way.
void FileHandler::ResetDisplayForNewSong() {
  const bool flush =
      (m_context->GetConfig()->GetInt("Debug.FileNewTest", 0xFFFF) & file_handler::kFileNewTestFlush) != 0;
  if (m_views != nullptr) {
    m_views->ResetForNewSong(flush);
  }
  if (Layout* layout = m_context->GetLayout(); flush && layout != nullptr) {
    layout->ClearRulers();
  }
  if (PageDetails* pages = m_context->GetPageDetails(); pages != nullptr) {
    pages->ResetPagesAfter(0);
  }
}

std::filesystem::path FileHandler::ChooseTemplate() {
  if (m_folders == nullptr) {
    return {};
  }
  // The chooser starts on the default template, so that Open takes it at
  // once.
  const std::filesystem::path start =
      m_folders->GetDefaultTemplateFile().empty() ? m_folders->GetTemplateFolder() : m_folders->GetDefaultTemplateFile();
  // A cancelled dialog becomes an empty path, which New takes as the wish to stop.
  return m_folders->ChooseFileToOpen("Choose Template File", start, OpenFilters()).value_or(std::filesystem::path());
}

bool FileHandler::OpenOrNew(const std::filesystem::path& path, FilterKind filter, bool showReport,
                            bool addToRecent) {
  if (!path.empty() && Open(path, filter, showReport, addToRecent)) {
    return true;
  }
  NewSong();
  return false;
}

void FileHandler::OnDropFiles(void* drop) {
  if (!m_platform.takeFirstDroppedFile) {
    return;
  }
  const std::optional<std::string> name = m_platform.takeFirstDroppedFile(drop);
  if (name && !name->empty()) {
    // Dropped files do not come through the command table, so playback has to be stopped here;
    // Open refuses to work while the player is playing.
    StopPlayback();
    Open(os::Utf8ToPath(*name), FilterKind::Default, true, true);
  }
}

// The recent-file menu.

std::size_t FileHandler::FilesToDisplay() const {
  // Only 30 entries have command ids; a larger number from a hand-edited
  // settings file shows those 30.
  return static_cast<std::size_t>(std::min<std::uint64_t>(m_context->GetNumFilesToDisplay(), kMaxRecentFiles));
}

// Null if the frame, its peer, the menu bar or the submenu is absent; callers then skip the menu.
// The File menu is found by position, so it has to stay first in the bar.
IMenu* FileHandler::FileMenu() const {
  IWindowPeer* peer = m_frame != nullptr ? m_frame->GetPeer() : nullptr;
  IMenu* bar = peer != nullptr ? peer->GetMenu() : nullptr;
  return bar != nullptr ? bar->GetSubMenu(0) : nullptr;
}

namespace file_handler {

// Turns a position counted from 0 into a key counted from 1: 0 gives Files.Recent.File_1.
// OpenRecentFile builds the same key text from its own index, so a change here has to be made
// there too.
std::string RecentKey(std::size_t index) { return fmt::format("Files.Recent.File_{}", index + 1); }

}  // namespace file_handler

void FileHandler::AppendRecentEntries(IMenu& menu, const std::vector<std::string>& list) {
  // Goes in ahead of the entries and is taken out again by ClearFileMenu, which therefore has to
  // run before each new fill.
  menu.AppendSeparator();
  const std::vector<int>& ids = RecentIds();
  // The limit is at most 30, the size of the id list. The position picks the id, and the id's
  // command reads the setting of the same position, so menu and settings must keep one order.
  RecentFiles::Save(
      FilesToDisplay(), [&menu, &ids](std::size_t index, const std::string& entry) { menu.AppendItem(ids[index], entry); },
      list);
}

void FileHandler::AddFilesToMenu() {
  const auto config = m_context->GetConfig();
  const auto list = RecentFiles::Load(
      FilesToDisplay(), [&config](std::size_t index) { return config->GetString(file_handler::RecentKey(index), ""); });
  // Clearing first makes repeated calls harmless; otherwise the entries would pile up with
  // duplicate ids.
  ClearFileMenu();
  if (IMenu* menu = FileMenu()) {
    AppendRecentEntries(*menu, list);
  }
}

void FileHandler::UpdateFileListAndAddToMenu(const std::string& pathText) {
  const auto config = m_context->GetConfig();
  // Loads up to the full 30 and not just the displayed number, so that a short display setting
  // does not drop the older entries when the list is written back.
  auto list = RecentFiles::Load(kMaxRecentFiles, [&config](std::size_t index) {
    return config->GetString(file_handler::RecentKey(index), "");
  });
  list = RecentFiles::Add(kMaxRecentFiles, list, pathText);
  // Every slot is blanked before the list is written. If the new list is shorter than the stored
  // one, the slots beyond its end would otherwise keep old paths and show up again at the next
  // load.
  for (std::size_t index = 0; index < kMaxRecentFiles; ++index) {
    config->SetString(file_handler::RecentKey(index), "");
  }
  RecentFiles::Save(
      kMaxRecentFiles,
      [&config](std::size_t index, const std::string& entry) { config->SetString(file_handler::RecentKey(index), entry); },
      list);
  ClearFileMenu();
  if (IMenu* menu = FileMenu()) {
    AppendRecentEntries(*menu, list);
  }
  Publish(PropertyId::ConfigImportantChange, std::string());
}

void FileHandler::ClearFileMenu() {
  IMenu* menu = FileMenu();
  if (menu == nullptr) {
    return;
  }
  const std::vector<int>& ids = RecentIds();
  // Entries shown under an earlier, longer setting go as well.
  for (const int id : ids) {
    menu->RemoveItem(id);
  }
  // With the entries gone, the separator put in by AppendRecentEntries is the last item. Only that
  // one is removed, which relies on the recent entries being at the end of the menu. The count
  // test keeps an empty menu from being asked about position -1.
  const int count = menu->GetItemCount();
  if (count > 0 && menu->IsSeparator(count - 1)) {
    menu->RemoveAt(count - 1);
  }
}

}  // namespace qv
