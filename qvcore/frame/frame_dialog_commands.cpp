// The commands that ask in a dialog and apply what the user confirmed:
// Transpose, Go To, About, and the Settings menu's information, paths and
// statistics. Each fills its dialog's record, runs it, and acts on OK only.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/os.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/iclipboard.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/platform/os_service.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcleancore/values/note_names.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/dlg/aboutdlg.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/gotodlg.h"
#include "qvcore/dlg/infodlg.h"
#include "qvcore/dlg/layoutdlg.h"
#include "qvcore/dlg/printabortdlg.h"
#include "qvcore/dlg/transposedlg.h"
#include "qvcore/dlg/userprefsdlg.h"
#include "qvcore/dlg/warningdlg.h"
#include "qvcore/folder_manager.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/support_lists.h"

namespace qv {

namespace frame_dialogs {

// Runs the frame's dialog commands as one round trip: the handler copies the current state from
// m_context, the song or the control flags into an argument record, hands that record to the
// dialog, and reads it back after RunModal. A result of 0 means confirmed; where there is
// something to apply, another result leaves before anything is applied. Confirmed values go to the
// context or song first and then, for settings that outlive the run, to the configuration. The
// helpers in frame_dialogs translate between stored values and what a dialog shows, so each pair
// of directions has to stay in step. Composition texts go through ChangeDocument to become an undo
// step, while layout changes reset the pages before the refresh.
constexpr const char* kTransposeUndoName = "Transpose";
constexpr const char* kTransposeWarningTitle = "Transpose without Key Signatures";
constexpr const char* kTransposeWarning =
    "You have not selected any key signatures. To transpose notes you need to select both key signatures and "
    "notes. Select Ok to change the note pitches anyway, or Cancel to exit and select key signatures.";
constexpr const char* kTransposeWarningKey = "Warnings.Transpose";
constexpr int kProductTitleString = 4;
constexpr int kBuildNumber = 1;
constexpr const char* kReleaseText = "Version 5.0";
constexpr const char* kPlatformName = "Windows 10+";
constexpr const char* kConfigurationName = "Release";

// Whether the selection holds a key signature, and the key in force where
// the earliest selected object on a stave sits (C major when none is).
struct SelectionKey {
  // Decides whether CMTranspose warns first, and is also handed to the dialog's record.
  bool holdsKeySig = false;
  KeySigType key = KeySigType::CMajor;
};

// Finds both answers in one pass over the selection. Any key signature sets the flag, whether or
// not it has a stave, while only objects on a stave compete for earliest. Without a selection the
// defaults stand: no key signature, C major.
SelectionKey KeyOfSelection(ISong& song) {
  SelectionKey result;
  const ISelectList* selection = song.GetSelectList();
  if (selection == nullptr) {
    return result;
  }
  std::shared_ptr<const IMusicObjectBase> earliest;
  for (const ISelectList::Entry& entry : *selection) {
    if (std::dynamic_pointer_cast<const KeySig>(entry) != nullptr) {
      result.holdsKeySig = true;
    }
    const auto music = std::dynamic_pointer_cast<const IMusicObjectBase>(entry);
    // The strict comparison keeps the first of several objects at the same tick: with ticks 960,
    // 480, 480 the second entry wins. Objects without a stave are passed over because the key is
    // looked up per stave.
    if (music != nullptr && music->GetStave() != nullptr && (earliest == nullptr || music->GetTick() < earliest->GetTick())) {
      earliest = music;
    }
  }
  if (earliest != nullptr) {
    // A stave of another type, or no key signature found for that tick, leaves C major in the
    // result.
    if (const auto* stave = dynamic_cast<const Stave*>(earliest->GetStave().get()); stave != nullptr) {
      if (const auto keySig = bl::KeySigUtils::KeySigForTick(song.GetKeySigList(), earliest->GetTick(), stave)) {
        result.key = keySig->GetKeySigDetails().GetType();
      }
    }
  }
  return result;
}

// Narrows a 64-bit sum without wrapping: 2147483650 becomes 2147483647, the largest int where int
// has 32 bits.
int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// The line gap and the dialog's stave size are tied by gap = 50 + 25 * size, so size 0 is 50, size
// 1 is 75 and size 2 is 100. CMLayout uses both constants in both directions.
constexpr int kBaseLineGap = 50;
constexpr int kLineGapStep = 25;

// The measuring units: internal units per unit, and the unit's name.
struct MeasuringUnit {
  double factor;
  const char* name;
};
// The position in this table is the dialog's unitTypeIndex, so reordering rows changes what a
// chosen index means. The factors share one scale of 50 units to the millimetre: an inch is 25.4 *
// 50 = 1270, a pica a sixth of that and a point a seventy-second.
constexpr MeasuringUnit kMeasuringUnits[] = {
    {50.0, "mm"}, {500.0, "cm"}, {1270.0, "inches"}, {211.6667, "picas"}, {17.63889, "points"}};
// Indexed by the dialog's languageIndex; the text itself is what the configuration keeps.
constexpr const char* kLanguageNames[] = {"qvwusa", "qvweng"};
constexpr const char* kUndoListSizeKey = "Preferences.MaxUndoListSize";
constexpr const char* kLanguageRestart =
    "Changes to language settings will take effect the next time the program is started.";

// The unit whose factor lies nearest.
int UnitIndexOf(double factor) {
  // Comparing distances avoids an exact match on rounded fractions: a held factor of 17.6389 still
  // finds 17.63889 at index 4. On a tie the earlier row stays.
  int nearest = 0;
  for (int i = 1; i < static_cast<int>(std::size(kMeasuringUnits)); ++i) {
    if (std::abs(kMeasuringUnits[i].factor - factor) < std::abs(kMeasuringUnits[nearest].factor - factor)) {
      nearest = i;
    }
  }
  return nearest;
}

// Appends behind the rows already there, so the order of the calls is the order on screen. Callers
// pass an empty string where they want a blank row between groups.
void AddRows(ListItems& list, std::initializer_list<std::string> rows) {
  list.items.insert(list.items.end(), rows.begin(), rows.end());
}

// What the Information dialog edits: the song's texts, kept by the
// context, and the number printed on its first page.
struct CompositionInfo {
  std::string title;
  std::string composer;
  std::string userString1;
  std::string userString2;
  std::string userString3;
  std::string copyright;
  // Also the number shown when there is no song, or the song has no properties.
  std::uint32_t startPageNumber = 1;

  // Compares every member, so a field added to this struct takes part in CMInformation's check for
  // an unchanged record.
  friend bool operator==(const CompositionInfo&, const CompositionInfo&) = default;
};

constexpr const char* kCompositionInfoUndoName = "Composition Info";

// The values are listed in the order the struct declares its members; several neighbours are all
// strings, so a swapped pair would still compile. The song may be null, and then just the page
// number falls back to 1.
CompositionInfo CompositionInfoOf(const IQVCoreContext& context, const ISong* song) {
  const SongProperties* properties = song != nullptr ? song->GetSongProperties() : nullptr;
  return {context.GetSongTitle(),   context.GetComposer(),    context.GetUserString1(),
          context.GetUserString2(), context.GetUserString3(), context.GetCopyright(),
          properties != nullptr ? properties->startPageNumber : 1};
}

// Serves both the change and its undo, so it writes the whole record rather than the fields that
// differ. Anything CompositionInfoOf reads has to be written here too, or undo would not bring it
// back.
void SetCompositionInfo(IQVCoreContext& context, ISong& song, const CompositionInfo& info) {
  context.SetSongTitle(info.title);
  context.SetComposer(info.composer);
  context.SetUserString1(info.userString1);
  context.SetUserString2(info.userString2);
  context.SetUserString3(info.userString3);
  context.SetCopyright(info.copyright);
  if (SongProperties* properties = song.GetSongProperties()) {
    properties->startPageNumber = info.startPageNumber;
  }
}

}  // namespace frame_dialogs

// These commands are registered without an enabler, so a handler that depends on a song or a
// stopped player has to test for it itself, as CMTranspose does. The callbacks hold a plain
// pointer to this window and must not run after it is gone.
void QVFrameWindow::RegisterDialogCommands() {
  m_registry.Register(cmd::kTranspose, [this] { CMTranspose(); });
  m_registry.Register(cmd::kGoTo, [this] { CMGoto(); });
  m_registry.Register(cmd::kAbout, [this] { CMAbout(); });
  m_registry.Register(cmd::kLayout, [this] { CMLayout(); });
  m_registry.Register(cmd::kPreferences, [this] { CMPreferences(); });
  m_registry.Register(cmd::kCopyPage, [this] { CMCopyPage(); });
  m_registry.Register(cmd::kInformation, [this] { CMInformation(); });
  m_registry.Register(cmd::kShowPaths, [this] { CMShowPaths(); });
  m_registry.Register(cmd::kShowStatistics, [this] { CMShowStatistics(); });
}

// Drives all switches from one table: a row names the command, the flag it flips through a member
// pointer, and the setting that keeps it, if there is one. A further switch needs just another
// row.
void QVFrameWindow::RegisterDebugCommands() {
  struct DebugSwitch {
    int command;
    bool ControlFlags::*flag;
    const char* key;  // the setting that keeps it; none for a switch of this run only
  };
  static constexpr DebugSwitch kSwitches[] = {
      {cmd::kShowPageLimits, &ControlFlags::showPageLimits, nullptr},
      {cmd::kShowMarginLimits, &ControlFlags::showMarginLimits, nullptr},
      {cmd::kLyricOnPage, &ControlFlags::lyricOnPage, "Editor.LyricOnPage"},
  };
  for (const DebugSwitch& each : kSwitches) {
    // Both callbacks take their own copy of the row, so they do not depend on the loop variable
    // when the command runs later.
    m_registry.Register(
        each.command,
        [this, each] {
          ControlFlags& flags = m_context->GetControlFlags();
          // The flag is flipped before it is stored, so the configuration receives the new value
          // and the check mark, read from the same flag, agrees with it.
          flags.*each.flag = !(flags.*each.flag);
          if (each.key != nullptr) {
            if (const std::shared_ptr<IConfig> config = m_context->GetConfig()) {
              config->SetBool(each.key, flags.*each.flag);
            }
          }
          Refresh();
        },
        [this, each](ICommandEnabler& item) { item.Check(m_context->GetControlFlags().*each.flag); });
  }
}

// Passes up to two questions before the song changes: the warning, when no key signature is
// selected, and then the dialog. Either one can end the command with the song untouched.
void QVFrameWindow::CMTranspose() {
  using namespace frame_dialogs;
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  const SelectionKey selection = KeyOfSelection(*song);
  if (!selection.holdsKeySig) {
    const std::shared_ptr<IConfig> config = m_context->GetConfig();
    // Without a configuration the warning is wanted every time, as there is nowhere to remember a
    // refusal. A setting not yet written counts as true.
    const auto stillWanted = [config] { return config == nullptr || config->GetBool(kTransposeWarningKey, true); };
    // The configuration is captured as a shared pointer, so it stays alive as long as either
    // callback does.
    const auto store = [config](bool value) {
      if (config != nullptr) {
        config->SetBool(kTransposeWarningKey, value);
      }
    };
    if (!dlg::ShowWarning(this, m_factory, kTransposeWarningTitle, kTransposeWarning, stillWanted, store)) {
      return;
    }
  }
  dlg::TransposeArgs args{0, 0, 0, "", selection.holdsKeySig, 0};
  // The dialog works on args through the pointer, which is why the choices are read from args
  // after RunModal and why args has to outlive the dialog.
  dlg::TransposeDlg dialog(&args, &selection.key);
  if (dlg::RunModal(m_factory, dialog, this, dlg::TransposeDlg::kTemplateId) != 0) {
    return;
  }
  // Octaves and semitones add up to one signed distance: 3 semitones with -1 octave give 3 - 12 =
  // -9. Both operands are widened first so that a large octave count cannot overflow int before
  // the clamp.
  const int semitones = ClampToInt(std::int64_t{args.semitones} + std::int64_t{12} * args.octaves);
  // The dialog's numeric choices become types here: accidentals is passed on as true for 0, and
  // any mode other than 0 means scalar instead of chromatic. The name labels the undo step.
  song->Transpose(DeltaKeySig(semitones, KeySigMode::Major, args.accidentals == 0), args.transposeKeySignatures,
                  args.mode != 0 ? TransposeType::Scalar : TransposeType::Chromatic, kTransposeUndoName);
  Refresh();
}

// The dialog opens with "p1" filled in. An empty answer is treated like Cancel, so GotoPageOrBar
// is not called with empty text; whether the text names a page travels beside it as a flag.
void QVFrameWindow::CMGoto() {
  dlg::GotoArgs args{"p1", 0};
  dlg::GotoDlg dialog(&args, *m_context);
  if (dlg::RunModal(m_factory, dialog, this, dlg::GotoDlg::kTemplateId) != 0 || args.value.empty()) {
    return;
  }
  GotoPageOrBar(GotoTarget{args.value, args.isPage == 1});
}

void QVFrameWindow::CMAbout() {
  using namespace frame_dialogs;
  dlg::AboutArgs args;
  args.buildNumber = fmt::format("Build No {}", kBuildNumber);
  args.releaseText = kReleaseText;
  args.platformText = fmt::format("{} {}", kPlatformName, kConfigurationName);
  // The service is optional; the dialog still opens without it and shows a fixed text instead.
  args.systemText = m_osService != nullptr
                        ? fmt::format("{}, {}", m_osService->GetOSName(), m_osService->GetArchitecture())
                        : std::string("unknown platform");
  // The resource text comes first, and the built-in program title stands in when the lookup gives
  // an empty string.
  args.productTitle = ResourceInterface().GetString(kProductTitleString);
  if (args.productTitle.empty()) {
    args.productTitle = kProgramTitle;
  }
  dlg::AboutDlg dialog(&args);
  // The result is ignored because there is nothing to apply.
  dlg::RunModal(m_factory, dialog, this, dlg::AboutDlg::kTemplateId);
}

// Reads the layout from the context and writes it back on OK. The crotchet duration, the units
// factor and the unit name are passed in for the dialog's use and are not written back.
void QVFrameWindow::CMLayout() {
  using namespace frame_dialogs;
  dlg::LayoutArgs args;
  args.widthFactor = m_context->GetWidthFactor();
  // The inverse of the gap formula, in whole steps: a gap of 100 gives (100 - 50) / 25 = 2. A gap
  // below 50 gives size 0 rather than a negative size.
  args.staveSize = std::max(0, (m_context->GetLineGap() - kBaseLineGap) / kLineGapStep);
  args.ticksPerDivision = m_context->GetTicksPerDivision();
  args.useTriplets = m_context->GetUseTriplets();
  args.divisionsMatchNote = m_context->GetDivisionsMatchNote();
  args.adjustNoteLengths = m_context->GetAdjustNoteLengths();
  args.crotchetDuration = m_context->GetCrotchetDuration();
  args.unitsFactor = m_context->GetActiveUnitsToQvUnits();
  args.unitName = m_context->GetActiveUnitName();
  // Builds the list in table order, so a list index is also an index into kDivisionFactors. When
  // no factor equals the current one, the record's initial selection stays.
  for (std::size_t i = 0; i < std::size(dlg::kDivisionFactors); ++i) {
    if (dlg::kDivisionFactors[i] == m_context->GetDivisionFactor()) {
      args.divisionFactors.selected = static_cast<int>(i);
    }
    args.divisionFactors.items.emplace_back(dlg::kDivisionFactorTexts[i]);
  }
  dlg::LayoutDlg dialog(&args);
  if (dlg::RunModal(m_factory, dialog, this, dlg::LayoutDlg::kTemplateId) != 0) {
    return;
  }
  m_context->SetWidthFactor(args.widthFactor);
  m_context->SetUseTriplets(args.useTriplets);
  m_context->SetDivisionsMatchNote(args.divisionsMatchNote);
  m_context->SetAdjustNoteLengths(args.adjustNoteLengths);
  // A size of 2 gives 50 + 25 * 2 = 100, the gap that is read back as size 2.
  m_context->SetLineGap(kBaseLineGap + kLineGapStep * args.staveSize);
  m_context->SetTicksPerDivision(args.ticksPerDivision);
  const int chosen = args.divisionFactors.selected;
  // The selection can lie outside the table, for instance when nothing is chosen; the division
  // factor then stays as it was.
  if (chosen >= 0 && chosen < static_cast<int>(std::size(dlg::kDivisionFactors))) {
    m_context->SetDivisionFactor(dlg::kDivisionFactors[chosen]);
  }
  // Staves of another size and another page width break into other
  // systems and pages: every page is laid out again.
  if (PageDetails* pages = m_context->GetPageDetails()) {
    pages->ResetPagesAfter(0);
  }
  Refresh();
}

// Gathers the preferences from the context, the control flags, the undo list and the configuration
// into the context's own record, lets the dialog edit a copy, and spreads the confirmed copy back
// out. A new preference needs a line in the gathering part, one in the applying part and, if it is
// to last, one among the settings.
void QVFrameWindow::CMPreferences() {
  using namespace frame_dialogs;
  const std::shared_ptr<IConfig> config = m_context->GetConfig();
  ControlFlags& flags = m_context->GetControlFlags();
  IUndoManager* undoManager = m_context->GetUndoManager();
  IUndo* undo = undoManager != nullptr ? undoManager->GetUndo() : nullptr;
  // What the program holds now; the rest as confirmed the last time.
  data::PreferencesArgs& args = m_context->GetPreferences();
  args.unitTypeIndex = UnitIndexOf(m_context->GetActiveUnitsToQvUnits());
  args.patchTypeIndex = flags.oneBasedPatches ? 1 : 0;
  const std::string language = config != nullptr ? config->GetString("Preferences.Language", "qvweng") : "qvweng";
  // Any name other than the first selects index 1, so an unknown language in the configuration
  // shows as the second one.
  args.languageIndex = language == kLanguageNames[0] ? 0 : 1;
  args.audibleDrag = m_context->GetPlayNoteWhenDragging();
  args.snap = m_context->GetSnap() == Snap::On;
  args.showWarnings = !m_context->GetDisableWarning();
  args.useSavedLoc = config == nullptr || config->GetBool("Preferences.OpenFilesAtLastLocation", true);
  args.printBlack = flags.allColoursToBlack;
  args.trackPlayer = flags.showPlayPosition;
  args.showRecord = flags.showNotesWhileRecording;
  args.selectTemplateForNewFile = flags.useTemplates;
  args.useMidiForDisplay = flags.displayMidiMode;
  // Without an undo list the size from the last confirmed record is shown.
  if (undo != nullptr) {
    args.maxUndoListSize = undo->GetLimit();
  }
  // The count is limited while it is still 64 bits wide, so the cast to int works on a value no
  // larger than the dialog's maximum.
  args.mruCount = static_cast<int>(std::min<std::uint64_t>(m_context->GetNumFilesToDisplay(),
                                                           dlg::PreferencesDlg::kMostRecentFiles));
  // args refers to the record in the context. Editing a copy means that Cancel leaves the last
  // confirmed choices there.
  data::PreferencesArgs confirmed = args;
  dlg::PreferencesDlg dialog(&confirmed);
  if (dlg::RunModal(m_factory, dialog, this, dlg::PreferencesDlg::kTemplateId) != 0) {
    return;
  }
  // Has to be worked out before the next statement, which overwrites the old index and would make
  // the two equal.
  const bool languageChanged = confirmed.languageIndex != args.languageIndex;
  args = confirmed;
  // The index is held to the table: -1 picks row 0 and 9 picks row 4. The factor and the name are
  // then taken from the same row and cannot disagree.
  const MeasuringUnit& unit = kMeasuringUnits[std::clamp<int>(args.unitTypeIndex, 0, std::size(kMeasuringUnits) - 1)];
  m_context->SetActiveUnitsToQvUnits(unit.factor);
  m_context->SetActiveUnitName(unit.name);
  flags.oneBasedPatches = args.patchTypeIndex == 1;
  flags.allColoursToBlack = args.printBlack;
  flags.showPlayPosition = args.trackPlayer;
  flags.showNotesWhileRecording = args.showRecord;
  flags.useTemplates = args.selectTemplateForNewFile;
  flags.displayMidiMode = args.useMidiForDisplay;
  // An undo list of no records would lose the whole history at the next
  // edit: only a size of at least one record is taken.
  if (undo != nullptr && args.maxUndoListSize > 0) {
    undo->SetLimit(args.maxUndoListSize);
  }
  m_context->SetPlayNoteWhenDragging(args.audibleDrag);
  m_context->SetSnap(args.snap ? Snap::On : Snap::Off);
  // The dialog asks whether to show warnings while the context and the setting keep whether to
  // disable them, so the value is inverted here, when it is read above and when it is stored
  // below.
  m_context->SetDisableWarning(!args.showWarnings);
  m_context->SetNumFilesToDisplay(static_cast<std::uint64_t>(std::max(0, args.mruCount)));
  if (config != nullptr) {
    // The unit is kept by name, not by index, so the setting does not depend on the order of the
    // table.
    config->SetString("Preferences.Units", unit.name);
    // Written on a real change only. A language name the dialog does not know, shown as index 1,
    // therefore survives an OK that leaves the choice alone.
    if (languageChanged) {
      config->SetString("Preferences.Language", kLanguageNames[args.languageIndex == 0 ? 0 : 1]);
    }
    config->SetBool("Preferences.DisableWarnings", !args.showWarnings);
    config->SetBool("Preferences.OpenFilesAtLastLocation", args.useSavedLoc);
    config->SetBool("Print.AllColorsToBlack", args.printBlack);
    config->SetInt("Preferences.FileListSize", args.mruCount);
    config->SetBool("Play.ShowPlayPosition", args.trackPlayer);
    config->SetBool("Record.ShowNotes", args.showRecord);
    config->SetBool("Preferences.UseTemplates", args.selectTemplateForNewFile);
    config->SetBool("Modes.DisplayPitchAsMidi", args.useMidiForDisplay);
    // The same condition as for the undo list, so a size that was not taken is not saved for the
    // next run either.
    if (args.maxUndoListSize > 0) {
      config->SetInt(kUndoListSizeKey, args.maxUndoListSize);
    }
  }
  if (languageChanged) {
    Ask(kLanguageRestart, message_box::kButtonsOk, message_box::kIconNone);
  }
  // Follows SetNumFilesToDisplay, so the new file count is already in the context when the menu is
  // filled.
  if (m_fileHandler != nullptr) {
    m_fileHandler->AddFilesToMenu();
  }
  Refresh();
}

// Puts the current page on the clipboard as a picture. The progress box and the disabled frame
// come first, then the clipboard is cleared, and the drawing is handed over last as a callback
// with the page size in millimetres.
void QVFrameWindow::CMCopyPage() {
  // The box stays while the page is drawn into the picture and the frame
  // takes no input; both end on every way out.
  struct CopyInProgress {
    IWindowPeer* frame = nullptr;
    dlg::PrintAbortDlg* box = nullptr;
    ~CopyInProgress() {
      // The frame is enabled before the box goes. On Windows a disabled window cannot be
      // activated, so the other order could pass the focus to another program. Both pointers stay
      // null for steps that were not reached.
      if (frame != nullptr) {
        frame->Enable(true);
      }
      if (box != nullptr && box->GetPeer() != nullptr) {
        box->GetPeer()->Destroy();
      }
    }
  } copying;
  auto box = std::make_unique<dlg::PrintAbortDlg>(os::PathToUtf8(m_context->GetSongFileName().filename()),
                                                 kProgramTitle);
  // Ownership passes to the window on success only. If creation fails, the unique_ptr still holds
  // the box and deletes it, and the guard has no box to destroy.
  if (m_factory != nullptr && m_factory->CreateTopLevelWindow(*box, dlg::PrintAbortDlg::GetInitialRect())) {
    copying.box = box.release();  // its window owns it now
  }
  copying.frame = GetPeer();
  if (copying.frame != nullptr) {
    copying.frame->Enable(false);
  }
  IClipboard* clipboard = m_context->GetClipboard();
  // Leaving here still runs the guard's destructor, which enables the frame and closes the box.
  if (clipboard == nullptr || !clipboard->Clear()) {
    return;
  }
  PageWindow* page = m_context->GetPageWindow();
  DisplayList* list = m_context->GetDisplayList();
  const ControlFlags& flags = m_context->GetControlFlags();
  // The callback captures plain pointers to the page window and the display list, so both must
  // stay alive until the drawing has run.
  clipboard->SetMetafile(
      [page, list](graphics::IRenderer& renderer) {
        if (page == nullptr) {
          return;
        }
        // The coordinate system is set before anything is drawn with it; the listed objects follow
        // the page and so land on top of it.
        page->SetWorld(renderer);
        page->DoPage(renderer);
        if (list != nullptr) {
          list->ShowObjects(renderer);
        }
      },
      {flags.nMetaFilePageSizeXMM, flags.nMetaFilePageSizeYMM});
}

// Takes a full snapshot before and after the dialog and records the pair as one undo step. With no
// song open the dialog still appears, but nothing can be stored, because the weak pointer below
// has no song to lock.
void QVFrameWindow::CMInformation() {
  using frame_dialogs::CompositionInfo;
  const std::shared_ptr<ISong> song = m_context->GetSong();
  const CompositionInfo before = frame_dialogs::CompositionInfoOf(*m_context, song.get());
  dlg::InformationArgs args;
  args.songTitle = before.title;
  args.composer = before.composer;
  args.userString1 = before.userString1;
  args.userString2 = before.userString2;
  args.userString3 = before.userString3;
  args.copyright = before.copyright;
  args.startPageNumber = static_cast<int>(before.startPageNumber);
  dlg::InformationDlg dialog(&args);
  if (dlg::RunModal(m_factory, dialog, this, dlg::InformationDlg::kTemplateId) != 0) {
    return;
  }
  // A negative page number becomes 0 before the cast; -1 would otherwise turn into 4294967295.
  const CompositionInfo after{args.songTitle,  args.composer,  args.userString1,
                              args.userString2, args.userString3, args.copyright,
                              static_cast<std::uint32_t>(std::max(0, args.startPageNumber))};
  // Confirming without an edit adds no undo step.
  if (after == before) {
    return;
  }
  IQVCoreContext* context = m_context;
  // An undo record can outlive the song's time on screen; a weak pointer keeps the record from
  // holding a closed song in memory.
  const std::weak_ptr<ISong> edited = song;
  const auto put = [context, edited](const CompositionInfo& info) {
    // The texts belong to the song they were typed for: once another song
    // is open there is nothing to put back.
    if (const std::shared_ptr<ISong> current = edited.lock(); current != nullptr && current == context->GetSong()) {
      frame_dialogs::SetCompositionInfo(*context, *current, info);
    }
  };
  // Both directions use the same function with a different snapshot: changing a title from "A" to
  // "B" stores "B" for doing and "A" for undoing.
  ChangeDocument(
      frame_dialogs::kCompositionInfoUndoName, [put, after] { put(after); }, [put, before] { put(before); });
  Refresh();
}

void QVFrameWindow::CMShowPaths() {
  dlg::ListBoxArgs args;
  // Each entry takes three rows: the label, the path as UTF-8 and a blank row.
  const auto add = [&args](const std::string& label, const std::filesystem::path& path) {
    frame_dialogs::AddRows(args.rows, {label, os::PathToUtf8(path), ""});
  };
  // Without a folder manager these rows are left out, while the rows taken from the context below
  // still appear.
  if (m_folders != nullptr) {
    add("Documents Folder", m_folders->GetDocumentsFolder());
    add("Songs Folder", m_folders->GetSongFolder());
    add("Templates Folder", m_folders->GetTemplateFolder());
    add("Support Folder", m_folders->GetSupportFolder());
    add("Program File", m_folders->GetApplicationFileName());
  }
  add("Configuration File", m_context->GetConfigFileName());
  add("Log File", m_context->GetLogFileName());
  add("Current Composition", m_context->GetSongFileName());
  if (const std::shared_ptr<IConfig> config = m_context->GetConfig(); config != nullptr && m_folders != nullptr) {
    // A support file that cannot be located gives an empty path, so its label still appears with
    // nothing beneath it.
    add("Patch File", LocateInstalledSupportFile(*config, *m_folders, kPatchListSetting, kPatchListFileName)
                          .value_or(std::filesystem::path()));
    add("Symbol File", LocateInstalledSupportFile(*config, *m_folders, kSymbolFileSetting, kSymbolFileName)
                           .value_or(std::filesystem::path()));
  }
  dlg::ConfigurationDlg dialog(&args);
  dlg::RunModal(m_factory, dialog, this, dlg::ConfigurationDlg::kTemplateId);
}

// Collects the note count, the pitch range and the highest id in one walk over the song's three
// object lists, then writes the rows group by group. Without a song the dialog opens with an empty
// list.
void QVFrameWindow::CMShowStatistics() {
  using frame_dialogs::AddRows;
  dlg::ListBoxArgs args;
  ListItems& rows = args.rows;
  // The list paints the gap up to the tab stop over the end of the text
  // before it: a space keeps a last letter that reaches past its own width
  // (the t of "Lowest") whole.
  const auto row = [](const char* label, auto value) { return fmt::format("{} \t{}", label, value); };
  if (const std::shared_ptr<ISong> song = m_context->GetSong()) {
    const ObjectList& notes = song->GetNoteList();
    // The note list holds the MIDI events too: the count and the pitches are
    // the notes' alone.
    std::uint64_t noteCount = 0;
    // The limits start the wrong way round, so lowest <= highest holds only after a pitch has been
    // seen. A single pitch of 60 sets both to 60.
    NotePitch lowest = std::numeric_limits<NotePitch>::max();
    NotePitch highest = std::numeric_limits<NotePitch>::min();
    std::uint64_t currentId = 0;
    const ObjectList& extras = song->GetExtrasList();
    const ObjectList& globals = song->GetGlobalsList();
    for (const ObjectList* list : {&notes, &extras, &globals}) {
      for (const auto& [key, object] : *list) {
        if (object == nullptr) {
          continue;
        }
        // Taken before the note test, so objects of every kind in all three lists count towards
        // the highest id.
        currentId = std::max(currentId, object->GetId());
        const auto* note = list == &notes ? dynamic_cast<const Note*>(object.get()) : nullptr;
        if (note == nullptr) {
          continue;
        }
        ++noteCount;
        // A note with a negative pitch is counted as a note but kept out of the range.
        if (note->GetPitch() >= 0) {
          lowest = std::min(lowest, note->GetPitch());
          highest = std::max(highest, note->GetPitch());
        }
      }
    }
    // Whatever in the note list is not a note counts as another object: 10 entries with 7 notes, 2
    // extras and 1 global give 10 - 7 + 2 + 1 = 6.
    AddRows(rows, {"Counts", row("Tracks", song->GetTracks().size()), row("Staves", song->GetStaves().size()),
                   row("Notes", noteCount),
                   row("Other objects", notes.size() - noteCount + extras.size() + globals.size()), ""});
    if (lowest <= highest) {
      AddRows(rows, {"Lowest and Highest Pitches", row("Lowest", StepName(lowest)), row("Highest", StepName(highest)),
                     ""});
    } else {
      AddRows(rows, {"Lowest and Highest Pitches", "\tnone", ""});
    }
    AddRows(rows, {"Selected", row("Objects", song->CountSelected()), ""});
    const DisplayList* display = m_context->GetDisplayList();
    AddRows(rows, {"Displayed", row("Objects", display != nullptr ? display->size() : 0), ""});
    const IUndoManager* undoManager = m_context->GetUndoManager();
    const IUndo* undo = undoManager != nullptr ? undoManager->GetUndo() : nullptr;
    AddRows(rows, {"Undo List", row("Steps", undo != nullptr ? undo->GetUndoCount() : 0), ""});
    AddRows(rows, {"Redo List", row("Steps", undo != nullptr ? undo->GetRedoCount() : 0), ""});
    // The last group, so no blank row follows it.
    AddRows(rows, {"Current Id", row("Id", currentId)});
  }
  dlg::StatisticsDlg dialog(&args);
  dlg::RunModal(m_factory, dialog, this, dlg::StatisticsDlg::kTemplateId);
}

}  // namespace qv
