#pragma once

// Everything the File menu does with documents: new songs from a template,
// the question about unsaved changes, opening (menu, recent list, command
// line, a dropped file), merging another document into the open song,
// saving with a backup of the previous version, and the recent-file entries
// of the File menu. The song, its file name and its modified state live in
// the context and its undo manager; the handler keeps only what it needs to
// notice that somebody else changed the file on disk since it was opened or
// saved here. User-interface thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notify/notification_types.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/window/ifile_dialog_svc.h"
#include "file/io/file_io.h"

namespace qv {

class CommandRegistry;
class IMenu;
class INotifier;
class IWindow;
class ResourceInterface;

namespace io {
class FolderManager;
}

// 0 saved, 1 cancelled by the user (nothing written), 2 failed.
using SaveResult = int;
inline constexpr SaveResult kSaveDone = 0;
inline constexpr SaveResult kSaveCancelled = 1;
inline constexpr SaveResult kSaveFailed = 2;

// From QuerySaveChanges: 0 the song was saved, 1 the user chose not to
// save, 2 cancel (also when the save failed).
using SaveQuestionResult = int;
inline constexpr SaveQuestionResult kQuestionSaved = 0;
inline constexpr SaveQuestionResult kQuestionNotSaved = 1;
inline constexpr SaveQuestionResult kQuestionCancel = 2;

// The file commands' messages take the program title's string as caption
// and message_box's button sets, icons and answers.
namespace file_messages {
inline constexpr int kCantUndoString = 300;
}  // namespace file_messages

// The panes that show the document, as the file handler needs them: the
// page window, the display list and the player bar. The frame window gives
// them; tests record them.
class IDocumentViews {
 public:
  virtual ~IDocumentViews() = default;
  // Playback and recording end (and their timer with them) before another
  // song is made, opened or merged.
  virtual void StopPlayback() = 0;
  // The player bar takes up a new or changed song (its last note tick).
  virtual void RefreshPlayer(Tick highestNoteTick) = 0;
  // Before a new song is installed; flush: the display list is emptied
  // (Debug.FileNewTest bit 0x10). The rulers and the page table are the
  // handler's business.
  virtual void ResetForNewSong(bool flush) = 0;
  // The display list lays the song out again at its next drawing.
  virtual void SetRelayout() = 0;
  virtual void ScrollHome() = 0;
  virtual void RepaintPage() = 0;
  // Owner of the load report; null: the frame window.
  virtual IWindow* GetPageWindow() = 0;
};

// What the handler needs of the platform. Every member may be empty.
struct FileHandlerPlatform {
  // Shows the wait cursor until the returned object is let go.
  std::function<std::shared_ptr<void>()> waitCursor;
  // The first file of a drop, as the system names it (narrow, system code
  // page); releases the drop in every case.
  std::function<std::optional<std::string>(void* drop)> takeFirstDroppedFile;
};

class FileHandler {
 public:
  // The 30 command ids of the recent entries: 120 to 127, then 32809 to
  // 32830; entry i of the list is shown with id i.
  static const std::vector<int>& RecentIds();
  static constexpr std::size_t kMaxRecentFiles = 30;
  static constexpr std::int32_t kRevision = 78;
  static constexpr std::int32_t kOldRevision = 74;

  // beginLoad and endLoad bracket each reader that replaces the song; empty
  // ones throw std::bad_function_call. Nothing is owned.
  FileHandler(IQVCoreContext* context, INotifier* notifier, IWindow* frame, IDocumentViews* views,
              std::function<void()> beginLoad, std::function<void()> endLoad);

  // The folders, the song folder and the file dialogs; null: no dialog is
  // ever shown (every question counts as cancelled).
  void SetFolderManager(io::FolderManager* folders) { m_folders = folders; }
  void SetPlatform(FileHandlerPlatform platform) { m_platform = std::move(platform); }

  // The 39 file commands; isBusy answers whether an automatic layout runs.
  void RegisterCommands(CommandRegistry& registry, std::function<bool()> isBusy);

  // Open when the path is not empty and opens; otherwise the default
  // template as the song (NewSong) and false.
  bool OpenOrNew(const std::filesystem::path& path, FilterKind filter, bool showReport, bool addToRecent);
  void OnDropFiles(void* drop);
  SaveQuestionResult QuerySaveChanges();
  void New();
  // The default template as the song at start-up.
  void NewSong();
  // Empty when cancelled.
  std::filesystem::path ChooseTemplate();

  void ChooseOpenFile();
  void ChooseOpenFileSpecial();
  // index 1 to 30.
  void OpenRecentFile(int index);
  // True when a song was read and installed.
  bool Open(const std::filesystem::path& path, FilterKind filter, bool showReport, bool addToRecent);
  // The Merge command.
  void OpenOrMerge();
  void ReportOpenUnreadable(IWindow* owner, const std::filesystem::path& path);
  void ReportNoReader(IWindow* owner, const std::filesystem::path& path);

  SaveResult Save();
  SaveResult SaveAs(FilterKind filter, std::int32_t revision);
  // 0 or 2.
  SaveResult SaveToFile(const std::filesystem::path& path, FilterKind filter, std::int32_t revision);
  SaveResult SaveAsTemplate(FilterKind filter);
  // The filter dialog for the Output filter, then, after OK, a copy of the
  // song written with that filter under a name the user gives. The document
  // keeps its own name and saved state; a copy is never written over the
  // open document's own file. Cancel in either dialog gives 1.
  SaveResult SaveAsSpecial();
  // Copies the document to its backup name through a temporary file that
  // replaces an older backup only once the whole copy is on the disk; the
  // error text on failure, the older backup then left as it was.
  static std::optional<std::string> MakeBackup(const std::filesystem::path& path);
  // The document's path with ".~" + its old extension (without the dot).
  static std::filesystem::path BackupPath(const std::filesystem::path& path);
  void ReportSaveFailure();

  void AddFilesToMenu();
  void UpdateFileListAndAddToMenu(const std::string& pathText);
  void ClearFileMenu();

  // The filter lists of the dialogs.
  static const std::vector<FileFilter>& OpenFilters();
  static const std::vector<FileFilter>& SaveAsFilters();
  static const std::vector<FileFilter>& TemplateFilters();

 private:
  struct DiskStamp {
    std::filesystem::path path;
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
  };

  int Message(IWindow* owner, const std::string& text, int buttons, int icon);
  std::string Text(int id) const;
  std::shared_ptr<void> ShowWaitCursor() const;
  std::optional<std::filesystem::path> ChooseOpen();
  // The chooser starts at `initialPath`, or in the song folder when it is
  // empty.
  std::optional<std::filesystem::path> ChooseSave(const std::vector<FileFilter>& filters,
                                                  const std::filesystem::path& initialPath = {});
  std::shared_ptr<ISong> ReadTemplate(const std::filesystem::path& path, IWindow* owner);
  void SongRefresh();
  void RefreshPlayer();
  void ShowLoadReport(const LoadCounts& counts);
  void OpenTail(bool read);
  // The steps of Open once a song was read: the open song's undo history
  // ends (its changes can no longer be undone); the new song becomes the
  // context's, with its file name, folder and disk state, and is announced.
  void ForgetOpenSongHistory();
  void InstallOpenedSong(const std::shared_ptr<ISong>& song, const std::filesystem::path& path);
  // Before a new song is installed: the display forgets the old song's
  // layout (with Debug.FileNewTest bit 0x10 its display list and rulers
  // too) and every page after the first is laid out afresh.
  void ResetDisplayForNewSong();
  void StopPlayback();
  void EnableUndo(bool enable);
  bool IsModified() const;
  void MarkSaved();
  const Filter* FilterOf(FilterKind kind) const;
  std::size_t FilesToDisplay() const;
  IMenu* FileMenu() const;
  void AppendRecentEntries(IMenu& menu, const std::vector<std::string>& list);
  void Publish(PropertyId id, const std::string& value);
  void RememberDiskState(const std::filesystem::path& path);
  // After a save under a new name: the song takes the name, the recent list
  // and the title follow, and the song counts as saved when the file holds
  // all of it (otherwise it counts as modified until the next save).
  void TakeSavedName(const std::filesystem::path& path, bool holdsAll = true);
  // After a write: tells the user which objects of the song, being on no
  // track, the file could not take; true when it took them all.
  bool ReportUnstoredObjects(const ISong& song, const std::filesystem::path& path);
  // False when the user does not want to write over a file changed by
  // somebody else; `saveAs` is set when they chose another name instead.
  bool ConfirmOverwriteChangedFile(const std::filesystem::path& path, bool& saveAs);
  // The song's name for messages: its file name without the folder.
  std::string DocumentName() const;

  IQVCoreContext* m_context;
  INotifier* m_notifier;
  IWindow* m_frame;
  IDocumentViews* m_views;
  std::function<void()> m_beginLoad;
  std::function<void()> m_endLoad;
  io::FolderManager* m_folders = nullptr;
  FileHandlerPlatform m_platform;
  std::optional<DiskStamp> m_diskStamp;
};

// The load report: each counted kind as "{key} {count}", one a line.
std::string LoadReportText(const LoadCounts& counts);
// What the reader of the document `file` had to change for it to open whole
// (its notices, one a line): a sentence, then the first ten notices and how
// many more there are.
std::string OpenNoticeText(const std::string& file, const std::vector<std::string>& notices);

}  // namespace qv
