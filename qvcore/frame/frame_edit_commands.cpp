// The Score menu's commands that ask for their arguments first: each fills
// its record, runs its dialog and, on OK only, applies the song's edit as one
// undo step. The automatic layout also runs its steps on a worker thread
// behind a progress window while nothing else may touch the song.

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/log.h"
#include "qvcleancore/context/display_ini.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/dlg/process_dlg.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/values/bar_beat_tick.h"
#include "qvcleancore/values/note_duration_names.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/commands/background_run_guard.h"
#include "qvcore/dlg/autolayoutdlg.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/editcommanddlgs.h"
#include "qvcore/files/selection_copy.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/util/file_utils.h"

namespace qv {

namespace frame_edit {

// Runs the score edits that need arguments first. A command checks that there is a song, fills an
// argument record on the stack, lends it to a modal dialog by pointer and reads the answers back
// from the same record after OK. The edit then runs inside one undo step, which is either opened
// here by a scope object or named in the call to the song. Replicate goes by way of a temporary
// file that it pastes repeatedly. Auto Layout hands the song to a worker thread while the calling
// thread waits in short slices and pumps the progress window.
constexpr int kCompressUndoNameString = 383;
constexpr const char* kQuantiseUndoName = "Quantise";
constexpr const char* kShiftUndoName = "Shift";
constexpr const char* kInsertUndoName = "Insert Region";
constexpr const char* kDeleteUndoName = "Delete Region";
constexpr const char* kAutoLayoutUndoName = "Auto Layout";
constexpr const char* kNothingSelected =
    "Auto Layout works on the selection, and nothing is selected. Select what to lay out, or use Auto Layout "
    "Whole Score.";
constexpr const char* kReplicateUndoName = "Replicate";
constexpr const char* kReplicateNothingSelected =
    "Replicate works on the selection, and nothing is selected. Select what to replicate first.";
constexpr const char* kReplicateNoCount = "Replicate made no copies: the count is 0.";
constexpr const char* kReplicateNoLength =
    "Replicate made no copies: a copy needs a length of at least one bar or one beat.";
// Each copy is a paste of its own: the bound keeps a mistyped count from
// holding the program for hours.
constexpr int kReplicateMaxCopies = 1000;
constexpr const char* kReplicateTooMany = "Replicate makes at most 1000 copies at a time.";
constexpr const char* kReplicateBeyondEnd =
    "Replicate made no copies: the first copy would lie beyond the last tick a song can hold.";
constexpr const char* kReplicateLocked = "Replicate made no copies: every track is locked.";
constexpr const char* kReplicateNotCopied = "Replicate made no copies: the selection could not be copied.";
constexpr const char* kRefusalReason = "the automatic layout is running";
// The longest wait between two pumps of the progress window, and so roughly how late a click on
// Cancel is noticed. A run that finishes sooner ends the wait at once.
constexpr auto kPumpInterval = std::chrono::milliseconds(15);

// One undoable operation of the song, closed however the edit inside it
// ends, so that an edit that fails part-way is undone as a whole.
class SongOperation {
 public:
  // If StartNewOperation throws, the object was never built and its destructor does not run, so no
  // FinishOperation is sent for a step that did not open.
  SongOperation(ISong& song, const std::string& name) : m_song(song) { m_song.StartNewOperation(name, 1); }
  ~SongOperation() {
    // A destructor is noexcept by default: an exception leaving it would end the program, all the
    // more while another one is already unwinding the edit. The failure is logged instead.
    try {
      m_song.FinishOperation();
    } catch (const std::exception& error) {
      QV_LOG_ERROR("closing the undo step failed: {}", error.what());
    }
  }
  SongOperation(const SongOperation&) = delete;
  SongOperation& operator=(const SongOperation&) = delete;

 private:
  ISong& m_song;
};

// The context's edit mode for the span of an edit of the selection.
class EditModeScope {
 public:
  EditModeScope(IQVCoreContext& context, EditMode mode) : m_context(context) { m_context.SetEditMode(mode); }
  // The mode goes back to Null, not to whatever was set before. Scopes therefore must not be
  // nested: the inner one would end the mode of the outer one as well.
  ~EditModeScope() { m_context.SetEditMode(EditMode::Null); }
  EditModeScope(const EditModeScope&) = delete;
  EditModeScope& operator=(const EditModeScope&) = delete;

 private:
  IQVCoreContext& m_context;
};

// Texts from the listener are refused while it lives.
class TextCommandRefusal {
 public:
  explicit TextCommandRefusal(TextCommandPoster& poster) : m_poster(poster) { m_poster.SetRefusal(kRefusalReason); }
  ~TextCommandRefusal() { m_poster.SetRefusal({}); }
  TextCommandRefusal(const TextCommandRefusal&) = delete;
  TextCommandRefusal& operator=(const TextCommandRefusal&) = delete;

 private:
  TextCommandPoster& m_poster;
};

// The progress window over the frame for one run: made centred on the
// frame, its Cancel sets the run's stop flag, and it is destroyed when this
// ends. The native window owns the object; it is reached only while its
// lifetime holds.
class RunProgress {
 public:
  // With no factory or no frame peer the object stays empty: a default weak_ptr counts as expired,
  // so Window() gives null, Pump() does nothing and the run goes on without a progress window.
  RunProgress(IWindowFactory* factory, IWindowPeer* framePeer, std::atomic<bool>& stop) : m_framePeer(framePeer) {
    if (factory == nullptr || framePeer == nullptr) {
      return;
    }
    auto window = std::make_unique<dlg::ProcessDlg>();
    // The handler keeps a reference to the caller's flag, so the flag must be declared before this
    // object and outlive the window.
    window->SetCancelHandler([&stop] { stop.store(true); });
    // The lifetime is taken while the unique_ptr still owns the window. If creation fails below,
    // the unique_ptr deletes the window on return and m_window stays null.
    m_lifetime = window->Lifetime();
    if (!factory->CreateTopLevelWindow(*window, dlg::ProcessDlg::CentredRect(framePeer->GetWindowRect()))) {
      return;
    }
    // From here the pointer is a plain observer: ownership has passed to the native window, and
    // deleting through m_window would free the object twice.
    m_window = window.release();
    m_window->SetMessage("Initialising...");
  }
  ~RunProgress() {
    // A message text still posted would be thrown away with the window, and
    // the string it carries with it: the window takes it first.
    Pump();
    // The window is looked up again after the pump rather than before it, because handling
    // messages may have ended its lifetime.
    if (dlg::ProcessDlg* window = Window(); window != nullptr && window->GetPeer() != nullptr) {
      window->GetPeer()->Destroy();
    }
  }
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  // m_window is not reset when the native window deletes the object, so it can dangle. Reach the
  // window through this check, and do not keep the result across a pump.
  dlg::ProcessDlg* Window() const { return m_lifetime.expired() ? nullptr : m_window; }
  // The progress window's messages (and every window's paints); input for
  // other windows is thrown away meanwhile.
  void Pump() {
    // A window in hand also proves that m_framePeer is set, because the constructor returns before
    // making one when the peer is null.
    if (dlg::ProcessDlg* window = Window(); window != nullptr) {
      m_framePeer->PumpMessagesFor(window);
    }
  }

 private:
  IWindowPeer* m_framePeer = nullptr;
  dlg::ProcessDlg* m_window = nullptr;
  std::weak_ptr<const void> m_lifetime;
};

// Builds the one line that the log gets after a run that did not fail. Beam warnings appear as
// their number, and the closing words are added when stats.stopped is set.
std::string StatsText(const AutoLayoutStats& stats) {
  return std::to_string(stats.TotalChanges()) + " change(s): " + std::to_string(stats.notesJoined) + " joined, " +
         std::to_string(stats.notesAudioQuantised) + " audio quantised, " +
         std::to_string(stats.notesVisuallyQuantised) + " visually quantised, " + std::to_string(stats.notesSplit) +
         " split, " + std::to_string(stats.restsCleared) + " rests cleared, " + std::to_string(stats.restsAdded) +
         " rests added, " + std::to_string(stats.stavesReCleffed) + " staves re-cleffed, " +
         std::to_string(stats.stemsSet) + " stems, " + std::to_string(stats.tiesReOriented) + " ties, " +
         std::to_string(stats.headsFlipped) + " heads flipped, " + std::to_string(stats.accidentalsShownOrHidden) +
         " accidentals, " + std::to_string(stats.beamsPlaced) + " beams placed, " +
         std::to_string(stats.beamsReOriented) + " beams re-oriented, " + std::to_string(stats.beamWarnings.size()) +
         " beam warning(s)" + (stats.stopped ? "; stopped on request" : "");
}

// The note-length names, the one named selected (none when absent).
ComboItems NoteNameItems(const NoteDurationNames& names, const std::string& selectedName) {
  ComboItems items;
  for (const NoteDurationNames::Entry& entry : names) {
    // The index is the size of the list before the name is appended: if the third name matches,
    // two are already in the list and selected becomes 2. Of equal names the first wins, because a
    // later match finds selected no longer negative. An empty selectedName matches nothing.
    if (!selectedName.empty() && entry.name == selectedName && items.selected < 0) {
      items.selected = static_cast<int>(items.items.size());
    }
    items.items.emplace_back(entry.name);
  }
  return items;
}

}  // namespace frame_edit

// Every status other than Playing counts as stopped. The editing commands use this as their gate
// before they open a dialog.
bool QVFrameWindow::IsPlayerStopped() const { return m_context->GetPlayerStatus() != PlayerStatus::Playing; }

void QVFrameWindow::RegisterScoreCommands() {
  // The handlers capture a bare this, so they may be called only while the frame window exists.
  m_registry.Register(cmd::kCompress, [this] { CMCompress(); });
  m_registry.Register(cmd::kQuantise, [this] { CMQuantise(); });
  m_registry.Register(cmd::kShift, [this] { CMShift(); });
  m_registry.Register(cmd::kInsertBars, [this] { CMInsert(); });
  m_registry.Register(cmd::kDeleteBars, [this] { CMDelete(); });
  m_registry.Register(cmd::kReplicate, [this] { CMReplicate(); });
  m_registry.Register(cmd::kAutoLayout, [this] { CMAutoLayout(); });
  m_registry.Register(cmd::kAutoLayoutWholeScore, [this] { CMAutoLayoutWholeScore(); });
}

void QVFrameWindow::CMCompress() {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  // The starting values shown in the dialog. The dialog holds a pointer to this record, so it must
  // be declared first, and after OK it carries what the user entered.
  data::CompressArgs args{100, 100, true, true, true};
  dlg::CompressDlg dialog(&args);
  if (dlg::RunModal(m_factory, dialog, this, dlg::CompressDlg::kTemplateId) != 0) {
    return;
  }
  {
    // The order of these two objects matters: the mode is declared last and so reset first, then
    // the undo step is closed. The block ends both before Refresh runs.
    const frame_edit::SongOperation operation(*song,
                                              ResourceInterface().GetString(frame_edit::kCompressUndoNameString));
    const frame_edit::EditModeScope mode(*m_context, EditMode::Selected);
    song->Compress(&args, m_context->GetDisplayIni().allowDoubleDottedNotes == 1);
  }
  Refresh();
}

void QVFrameWindow::CMQuantise() {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  dlg::QuantiseArgs args;
  // No name is passed, so the list opens with no note length preselected by this command.
  args.quantiseValue = frame_edit::NoteNameItems(m_context->GetNoteNames(), {});
  dlg::QuantiseDlg dialog(&args);
  if (dlg::RunModal(m_factory, dialog, this, dlg::QuantiseDlg::kTemplateId) != 0) {
    return;
  }
  // The dialog leaves an index in the list. It is turned into the item's text, and the name table
  // gives the ticks for that name.
  const Tick grid = m_context->GetNoteNames().GetDuration(dlg::SelectedItemText(args.quantiseValue));
  // Only 1 and 2 go through as they are; any other value of the choice, such as -1 or 3, becomes
  // 0.
  const int lengthMode = args.noteLengths == 1 || args.noteLengths == 2 ? args.noteLengths : 0;
  // The undo name goes along in the call, so no SongOperation is opened around it here. Shift,
  // Insert and Delete work the same way.
  song->Quantise(grid, args.adjustNotePosition, lengthMode, m_context->GetDisplayIni().allowDoubleDottedNotes == 1,
                 frame_edit::kQuantiseUndoName);
  Refresh();
}

void QVFrameWindow::CMShift() {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  dlg::ShiftArgs args;
  dlg::ShiftDlg dialog(&args);
  if (dlg::RunModal(m_factory, dialog, this, dlg::ShiftDlg::kTemplateId) != 0) {
    return;
  }
  song->ShiftSelected(args.bars, args.beats, args.ticks, frame_edit::kShiftUndoName);
  Refresh();
}

void QVFrameWindow::CMInsert() { InsertOrDeleteBars(true); }

void QVFrameWindow::CMDelete() { InsertOrDeleteBars(false); }

// Shared by Insert and Delete, which differ in the dialog they show and the song call they end in.
// The region starts at the marker and its length is the typed text.
void QVFrameWindow::InsertOrDeleteBars(bool insert) {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr) {
    return;
  }
  dlg::RegionArgs args;
  // Starts as a non-zero value, which means not confirmed. Only a 0 from the dialog lets the edit
  // go on.
  int result = 1;
  if (insert) {
    dlg::InsertDlg dialog(&args);
    result = dlg::RunModal(m_factory, dialog, this, dlg::InsertDlg::kTemplateId);
  } else {
    dlg::DeleteDlg dialog(&args);
    result = dlg::RunModal(m_factory, dialog, this, dlg::DeleteDlg::kTemplateId);
  }
  if (result != 0) {
    return;
  }
  BarBeatTick length;
  try {
    // A length: bars and beats as typed, not positions counted from 1.
    length = BarBeatTick::Parse(args.bars, 0);
  } catch (const std::exception& error) {
    // The parser's own message is shown. No undo step has been opened by then, so a mistyped
    // length leaves the song as it was.
    Ask(error.what(), message_box::kButtonsOk, message_box::kIconWarning);
    return;
  }
  IStateFactory* states = m_context->GetStateFactory();
  // Without a state factory there is no marker to ask, and the region starts at tick 0.
  const Tick start = states != nullptr ? states->GetState().m_marker.GetTick() : 0;
  // Scope 0 means the current stave alone; every other scope passes a null stave. That is why a
  // missing current stave must stop the command below: its null would otherwise look just like the
  // wider scope, and the edit would go beyond the stave that was asked for.
  const std::shared_ptr<IStave> stave = args.scope == 0 ? m_context->GetCurrentStave() : nullptr;
  if (args.scope == 0 && stave == nullptr) {
    return;  // no current stave: nothing to take the region from
  }
  if (insert) {
    song->InsertTime(length, start, stave, frame_edit::kInsertUndoName);
  } else {
    song->DeleteTime(length, start, stave, frame_edit::kDeleteUndoName);
  }
  Refresh();
}

// Copies the selection once to a temporary file and pastes that file count times, each copy a
// further args.bars and args.beats along. Everything that can be refused beforehand is refused
// before the file is written and the undo step opened.
void QVFrameWindow::CMReplicate() {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  const ISelectList* selection = song->GetSelectList();
  if (selection == nullptr || selection->GetStartObject() == nullptr) {
    Ask(frame_edit::kReplicateNothingSelected, message_box::kButtonsOk, message_box::kIconWarning);
    return;
  }
  // The dialog edits a copy of the remembered arguments, so Cancel leaves the remembered ones
  // alone. After OK they are stored before the checks, and a refused entry is offered again next
  // time for correction.
  dlg::ReplicateArgs args = m_replicateArgs;
  dlg::ReplicateDlg dialog(&args);
  if (dlg::RunModal(m_factory, dialog, this, dlg::ReplicateDlg::kTemplateId) != 0) {
    return;
  }
  m_replicateArgs = args;
  // The first test that applies supplies the message, so a count of 0 with no length reports the
  // count. The tests also build on each other: ReplicaTick comes last and is asked only with a
  // positive count and at least one positive length part.
  const char* refusal = nullptr;
  if (args.count <= 0) {
    refusal = frame_edit::kReplicateNoCount;
  } else if (args.bars <= 0 && args.beats <= 0) {
    // Refused when neither part is positive: 0 bars and 2 beats is a valid length, 0 bars and 0
    // beats is not.
    refusal = frame_edit::kReplicateNoLength;
  } else if (args.count > frame_edit::kReplicateMaxCopies) {
    // The bound itself is allowed: 1000 copies pass, 1001 are refused. The number also stands in
    // the message text, so change both together.
    refusal = frame_edit::kReplicateTooMany;
  } else if (!song->GetTracks().empty() && !bl::TrackListUtils::GetFirstEditableTrack(song->GetTracks())) {
    // Applies when the song has tracks and none of them is editable. A song with an empty track
    // list is not reported as locked.
    refusal = frame_edit::kReplicateLocked;
  } else if (!ReplicaTick(*song, *m_context, selection->GetStartObject()->GetTick(), args.bars, args.beats, 1)) {
    // Only the first copy is tested here, by the final argument 1. Later copies that do not fit
    // are simply missing from the number that ReplicatePaste returns.
    refusal = frame_edit::kReplicateBeyondEnd;
  }
  if (refusal != nullptr) {
    Ask(refusal, message_box::kButtonsOk, message_box::kIconWarning);
    return;
  }

  std::filesystem::path copyPath;
  // Stays empty both when writing the copy throws and when WriteSelectionCopy returns nothing, so
  // one test below covers either failure.
  std::optional<Tick> start;
  try {
    copyPath = MakeUniqueTempPath();
    start = WriteSelectionCopy(*m_context, *song, copyPath);
  } catch (const std::exception& error) {
    QV_LOG_ERROR("replicate: the selection could not be copied: {}", error.what());
  }
  int made = 0;
  // The undo step is opened only once a copy exists; a failed copy therefore leaves no empty step
  // behind. The block closes the step before the refresh and the messages.
  if (start) {
    const frame_edit::SongOperation operation(*song, frame_edit::kReplicateUndoName);
    const FilterMap& filters = m_context->GetFilters();
    const auto paste = filters.find(FilterKind::Paste);
    // The filter pointer is null when the map has no Paste entry. Otherwise it points into the
    // context's own map, which must not change during the paste.
    made = ReplicatePaste(*m_context, copyPath, *start, args.bars, args.beats, args.count,
                          paste != filters.end() ? &paste->second : nullptr);
  }
  std::error_code ignored;
  // The overload with an error code reports a file that cannot be deleted instead of throwing, so
  // a leftover file cannot keep the refresh and the message below from happening.
  std::filesystem::remove(copyPath, ignored);
  Refresh();
  if (!start) {
    Ask(frame_edit::kReplicateNotCopied, message_box::kButtonsOk, message_box::kIconWarning);
  } else if (made < args.count) {
    // The rest would have landed beyond the song's last tick, or could not
    // be read back.
    Ask("Replicate made " + std::to_string(made) + " of " + std::to_string(args.count) + " copies.",
        message_box::kButtonsOk, message_box::kIconWarning);
  }
}

void QVFrameWindow::CMAutoLayout() { AutoLayoutSelectionOrScore(false); }

void QVFrameWindow::CMAutoLayoutWholeScore() { AutoLayoutSelectionOrScore(true); }

// A run over the whole score is the run over the selection with everything selected first. That
// selection is made only after OK, so cancelling leaves the user's selection as it was.
void QVFrameWindow::AutoLayoutSelectionOrScore(bool wholeScore) {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  const std::shared_ptr<IConfig> config = m_context->GetConfig();
  dlg::AutoLayoutArgs args;
  AutoLayoutOptions::Read(args, config);
  // The stored option is a name, not an index, so it is looked up in the present list of note
  // lengths. After OK the chosen item's text is put back into args.resolution before the options
  // are saved.
  args.resolutions = frame_edit::NoteNameItems(m_context->GetNoteNames(), args.resolution);
  dlg::AutoLayoutDlg dialog(&args);
  if (dlg::RunModal(m_factory, dialog, this, dlg::AutoLayoutDlg::kTemplateId) != 0) {
    return;
  }
  args.resolution = dlg::SelectedItemText(args.resolutions);
  // Saved before the selection is checked, so the choices are remembered even if the run is then
  // refused.
  AutoLayoutOptions::Write(args, config);
  if (wholeScore) {
    song->SelectAll();
  }
  const ISelectList* selection = song->GetSelectList();
  // This also catches a whole-score run on a song in which SelectAll found nothing.
  if (selection == nullptr || selection->GetObjects().empty()) {
    Ask(frame_edit::kNothingSelected, message_box::kButtonsOk, message_box::kIconWarning);
    return;
  }
  // Declared outside the block so that the failure is shown after the undo step has closed and the
  // page is refreshed. A message box inside the block would hold the step open.
  std::string failure;
  AutoLayoutStats stats;
  {
    const frame_edit::SongOperation operation(*song, frame_edit::kAutoLayoutUndoName);
    // The try lies inside the undo step: a failed run is caught here, the step still closes, and
    // what had been changed so far can be undone.
    try {
      stats = ExecuteAutoLayout(song, args);
    } catch (const std::exception& error) {
      failure = error.what();
    } catch (...) {
      failure = "an unknown error";
    }
  }
  Refresh();
  if (!failure.empty()) {
    QV_LOG_ERROR("autolayout: the run failed: {}", failure);
    Ask("Auto Layout failed: " + failure, message_box::kButtonsOk, message_box::kIconWarning);
    return;
  }
  QV_LOG_INFO("autolayout: {}", frame_edit::StatsText(stats));
}

// Sets up the run, starts it on a worker thread and waits here, pumping, until it ends. The order
// of the local objects is part of the design. They are destroyed in reverse: first the future,
// which waits for the worker, then the guard and the text refusal, then the progress window, and
// last the stop flag that both threads use.
AutoLayoutStats QVFrameWindow::ExecuteAutoLayout(const std::shared_ptr<ISong>& song,
                                                 const dlg::AutoLayoutArgs& args) {
  IQVCoreContext* context = m_context;
  INotifier* notifier = context->GetNotifier();
  const ControlFlags& flags = context->GetControlFlags();
  // A rest symbol filed in the song; the run places and selects it.
  AutoLayout::RestFactory makeRest = [context, weakSong = std::weak_ptr<ISong>(song), notifier](
                                         const std::shared_ptr<Track>& track, const std::shared_ptr<Stave>& stave,
                                         Tick tick, NotePitch pitch, SymbolIndex symbol) -> std::shared_ptr<Ornament> {
    // The factory holds the song weakly, so storing it in the run does not by itself keep the song
    // alive. If the song is gone, the run gets a null rest.
    const std::shared_ptr<ISong> owner = weakSong.lock();
    if (owner == nullptr) {
      return nullptr;
    }
    auto rest = std::make_shared<Ornament>(context, owner, notifier, context->GetUndoManager(), track, stave, tick,
                                           pitch, symbol, 0, Links{}, ObjectType::Ornament);
    owner->AddToList(rest);
    return rest;
  };
  // The run receives addresses of args and of the context's name table, so both must stay in place
  // until it ends. The last callback answers true to every beam warning, so no question is put to
  // the user from the worker thread.
  const std::shared_ptr<AutoLayout> run =
      AutoLayout::Create(song, notifier, song->GetCrotchetDuration(), flags.defaultNumerator,
                         flags.defaultDenominator, &context->GetNoteNames(), &args,
                         context->GetDisplayIni().allowDoubleDottedNotes == 1 ? 1 : 0, std::move(makeRest),
                         [](BeamWarning) { return true; });

  // Set by the Cancel handler on this thread and read by the worker, hence atomic.
  std::atomic<bool> stop{false};
  frame_edit::RunProgress progress(m_factory, GetPeer(), stop);
  if (dlg::ProcessDlg* window = progress.Window()) {
    // The window outlives the run: it is destroyed only after the run ended.
    run->SubscribeProgress([window](const std::string& text) { window->SetMessage(text); });
  }
  // Stopping is cooperative: Cancel only raises the flag, and the run ends when it next asks.
  // Until then the loop below keeps waiting.
  run->SetStopRequest([&stop] { return stop.load(); });

  const frame_edit::TextCommandRefusal refusal(*m_poster);
  INotifier* guardNotifier = notifier;
  // Thrown before the worker starts. AutoLayoutSelectionOrScore catches it and reports it like any
  // other failed run.
  if (guardNotifier == nullptr) {
    throw std::logic_error("the automatic layout needs the notification bus");
  }
  // Made before the thread starts and destroyed after the future, so the guard covers the worker's
  // whole life, also when pumping throws.
  const BackgroundRunGuard guard(*guardNotifier, [](bool on) { PageWindow::SetSongRunInFlight(on); },
                                 &m_autoLayoutRunning);
  const AutoLayoutExecutor& executor = m_autoLayoutExecutor;
  // The launch policy must be stated. With the default one the task may be deferred, wait_for
  // would then report deferred each time and never ready, and the loop below would not end. The
  // lambda shares ownership of the run but only refers to the executor, which is a member of the
  // frame.
  std::future<AutoLayoutStats> result = std::async(std::launch::async, [&executor, run] {
    // An executor that has been set takes the place of the plain Execute call; an empty one
    // converts to false.
    return executor ? executor(*run) : run->Execute();
  });
  while (result.wait_for(frame_edit::kPumpInterval) != std::future_status::ready) {
    progress.Pump();
  }
  // An exception thrown on the worker is kept in the future and thrown again here, on the calling
  // thread, where the caller's handlers turn it into a message.
  return result.get();
}

}  // namespace qv
