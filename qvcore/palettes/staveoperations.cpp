#include "qvcore/palettes/staveoperations.h"

#include <vector>

#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/objectlistutils.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/objects_on.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/track_refusal.h"

namespace qv {

namespace stave_operations {

constexpr int kSquareBracket = 1;
constexpr int kScalePercent = 100;

// The first stave of the current system shown on the screen, passing over
// `skip`: the stave the marker goes to when its own stave leaves.
std::shared_ptr<Stave> ShownStaveOtherThan(IQVCoreContext& context, const std::shared_ptr<Stave>& skip) {
  Layout* layout = context.GetLayout();
  if (layout == nullptr) {
    return nullptr;
  }
  std::shared_ptr<Stave> next = layout->GetNextStaveInRuler(graphics::OutputDeviceType::Screen, nullptr);
  if (next != nullptr && next == skip) {
    next = layout->GetNextStaveInRuler(graphics::OutputDeviceType::Screen, skip);
  }
  return next;
}

PositionState* PositionsOf(IQVCoreContext* context) {
  IStateFactory* states = context != nullptr ? context->GetStateFactory() : nullptr;
  return states != nullptr ? &states->GetState() : nullptr;
}

// Puts the page's cross where the marker now stands, after a stave was
// shown, hidden or deleted; a marker the page cannot show (on no stave, or
// on the hidden stave when no other is shown) takes its cross off the page
// rather than leave it over whatever is drawn there now.
void ShowCrossAtMarker(IQVCoreContext* context, const PositionState& positions) {
  PageWindow* page = context != nullptr ? context->GetPageWindow() : nullptr;
  if (page == nullptr || page->GetPeer() == nullptr) {
    return;
  }
  const ScorePos& marker = positions.m_marker;
  const std::shared_ptr<Stave> stave = marker.GetStave();
  page->LayOutPendingChange();
  if (stave == nullptr || stave->IsHidden() || !page->MoveMarkerToScoreCoord(marker)) {
    page->HideMarker();
  }
}

// Where the song-wide marks of a deleted stave go: the first stave that
// stays and is shown, else the first that stays; none when it was the last.
std::shared_ptr<Stave> StaveForSongWideMarks(const ISong& song, const Stave& leaving) {
  std::shared_ptr<Stave> first;
  for (const std::shared_ptr<Stave>& candidate : song.GetStaves()) {
    if (candidate.get() == &leaving) {
      continue;
    }
    if (!candidate->IsHidden()) {
      return candidate;
    }
    if (first == nullptr) {
      first = candidate;
    }
  }
  return first;
}

void Relayout(IQVCoreContext* context) {
  if (DisplayList* list = context != nullptr ? context->GetDisplayList() : nullptr) {
    list->SetRelayout(true);
  }
}

}  // namespace stave_operations

ClefType ClefTypeOfIndex(int index) {
  return index >= 1 && index <= 6 ? static_cast<ClefType>(index) : ClefType::Treble;
}

std::shared_ptr<Clef> FindStartClef(const ISong& song, const Stave& stave) {
  for (const auto& [key, object] : song.GetKeySigList()) {
    const auto clef = std::dynamic_pointer_cast<Clef>(object);
    if (clef == nullptr || clef->GetStave().get() != &stave) {
      continue;
    }
    if (clef->GetTick() == 0) {
      return clef;
    }
  }
  return nullptr;
}

std::shared_ptr<Stave> AddStave(IQVCoreContext* context, INotifier* notifier, int clefType,
                                const std::string& undoName) {
  if (context == nullptr || notifier == nullptr || context->GetPlayerStatus() == PlayerStatus::Playing) {
    return nullptr;
  }
  const std::shared_ptr<ISong> song = context->GetSong();
  IUndoManager* undoManager = context->GetUndoManager();
  if (song == nullptr || undoManager == nullptr) {
    return nullptr;
  }
  song->StartNewOperation(undoName, 1);
  if (Layout* layout = context->GetLayout(); layout != nullptr && !layout->HasRulers()) {
    if (PageDetails* pages = context->GetPageDetails()) {
      pages->GotoPage(graphics::OutputDeviceType::Screen, 1);
    }
  }
  const data::AddStaveArgs& defaults = context->GetAddStaveArgs();
  const ObjectCreator creator{context, song, context->GetNotifier(), undoManager};
  const NewStaveObjects made =
      creator.CreateStave(ClefTypeOfIndex(clefType), defaults.spaceAbove, defaults.spaceBelow,
                          StaveList::MakeUniqueName(song->GetStaves()), true, true, stave_operations::kSquareBracket,
                          0, true, true, false, false);
  StaveList::Add(song->GetStaves(), *notifier, made.stave);
  bl::ListUtils::Add(song->GetKeySigList(), *notifier, *undoManager, made.clef, bl::ListUtils::kMergeMode);
  if (undoManager->IsUndoEnabled() && !made.stave->IsLastOpCount(undoManager->GetOperationNumber())) {
    if (IUndo* undo = undoManager->GetUndo()) {
      undo->Register(made.stave, nullptr, "");
    }
  }
  stave_operations::Relayout(context);
  notifier->Notify(SignalType::StavesChanged);
  return made.stave;
}

std::shared_ptr<ITrack> LockedTrackOnStave(const ISong& song, const Stave& stave) {
  for (const std::shared_ptr<MusicObjectBase>& object : ObjectsOnStave(song, stave)) {
    if (std::shared_ptr<ITrack> track = object->GetTrack(); track != nullptr && !track->IsEditable()) {
      return track;
    }
  }
  return nullptr;
}

bool RefuseStaveDeletion(IWindow* owner, const ISong& song, const Stave& stave) {
  const std::shared_ptr<ITrack> locked = LockedTrackOnStave(song, stave);
  if (locked == nullptr) {
    return false;
  }
  ResourceInterface().ShowMessage(owner, TrackRefusalText(locked.get(), HiddenTrack::Allowed), kProgramTitle,
                                  message_box::kButtonsOk, message_box::kIconWarning);
  return true;
}

bool DeleteStaveFromSong(const StaveOperations& operations, const std::shared_ptr<ISong>& song,
                         const std::shared_ptr<Stave>& stave) {
  // A locked track keeps its objects, and an object must not outlive its
  // stave: such a stave stays.
  if (LockedTrackOnStave(*song, *stave) != nullptr) {
    return false;
  }
  IQVCoreContext* context = operations.context;
  PositionState* positions = stave_operations::PositionsOf(context);
  const bool markerMoves = positions != nullptr && positions->m_marker.GetStave() == stave;
  if (markerMoves) {
    positions->SetMarker(positions->m_marker.WithStave(stave_operations::ShownStaveOtherThan(*context, stave)));
  }
  // Everything that names the stave goes with it, whichever list holds it:
  // left behind, an object would be written with the number of a stave the
  // song no longer has, and so land on the next stave when read back. The
  // stave is in the selection, so its opening clef goes too. A song-wide
  // mark only stands on the stave to be drawn there, and rules every stave:
  // it moves to a stave that stays instead, or to none when none does.
  const std::shared_ptr<Stave> heir = stave_operations::StaveForSongWideMarks(*song, *stave);
  ISelectList* selection = song->GetSelectList();
  selection->DeselectAll();
  selection->AddObject(stave);
  for (const std::shared_ptr<MusicObjectBase>& object : ObjectsOnStave(*song, *stave)) {
    if (IsSongWideMark(*object)) {
      object->SetStave(heir);
    } else {
      selection->AddObject(object);
    }
  }
  if (context != nullptr) {
    context->SetEditMode(EditMode::Selected);
  }
  selection->ClearObjects();
  StaveList::Renumber(song->GetStaves());
  if (context != nullptr) {
    context->SetEditMode(EditMode::Null);
  }
  operations.notifier->Notify(SignalType::StavesChanged);
  stave_operations::Relayout(context);
  // The staves below the deleted one move up: the cross follows the marker,
  // on its own stave or the one it was handed to.
  if (positions != nullptr && (markerMoves || positions->m_markerDisplay.visible)) {
    stave_operations::ShowCrossAtMarker(context, *positions);
  }
  return true;
}

bool ApplyStaveArgs(const StaveOperations& operations, const std::shared_ptr<ISong>& song,
                    const data::AddStaveArgs& args, const std::shared_ptr<Stave>& stave) {
  const ClefType clefType = ClefTypeOfIndex(args.clefTypeIndex);
  if (const std::shared_ptr<Clef> clef = FindStartClef(*song, *stave); clef == nullptr) {
    IQVCoreContext* context = operations.context;
    auto made = std::make_shared<Clef>(context, song, operations.notifier, operations.undoManager, stave, 0, clefType,
                                       stave_operations::kScalePercent);
    // Announced and recorded like any added object, so that undoing the
    // edit takes the new clef away again.
    bl::ListUtils::Add(song->GetKeySigList(), *operations.notifier, *operations.undoManager, made,
                       bl::ListUtils::kInsertMode);
  } else if (clef->GetClef() != clefType) {
    clef->SetClef(clefType);
  }
  if (args.braceTypeIndex == 0 || args.braceTypeIndex == 1) {
    stave->SetBraceType(args.braceTypeIndex);
  }
  ISelectList* selection = song->GetSelectList();
  if (args.selected) {
    selection->AddObject(stave);
  } else {
    selection->RemoveObject(stave.get());
  }
  const bool wasHidden = stave->IsHidden();
  PositionState* positions = stave_operations::PositionsOf(operations.context);
  if (args.visible) {
    stave->SetHidden(false);
  } else {
    stave->SetHidden(true);
    if (positions != nullptr && positions->m_marker.GetStave() == stave) {
      if (auto shown = stave_operations::ShownStaveOtherThan(*operations.context, stave)) {
        positions->SetMarker(positions->m_marker.WithStave(shown));
      }
    }
  }
  stave->SetPrintable(args.printable);
  stave->SetHideClef(args.hideClef);
  stave->SetHideLines(args.hideLines);
  if (args.selectNotes.has_value()) {
    if (*args.selectNotes) {
      song->SelectAllOnStave(stave);
    } else {
      song->DeselectAllOnStave(stave);
    }
  }
  stave->SetSpaceAbove(args.spaceAbove);
  stave->SetSpaceBelow(args.spaceBelow);
  stave->SetTitle(args.staveTitle);
  stave->SetJoinToLast(args.join);
  stave->SetBraceToLast(args.brace);
  operations.notifier->Notify(SignalType::StavesChanged);
  if (positions != nullptr && stave->IsHidden() != wasHidden) {
    // Showing or hiding a stave moves the staves below it, and may have
    // moved the marker: the cross follows once every change is made.
    stave_operations::Relayout(operations.context);
    stave_operations::ShowCrossAtMarker(operations.context, *positions);
  }
  return true;
}

}  // namespace qv
