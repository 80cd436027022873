#include "qvcore/palettes/staveoperations.h"

#include <vector>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/objectlistutils.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/page/positionstate.h"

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

void Relayout(IQVCoreContext* context) {
  if (DisplayList* list = context != nullptr ? context->GetDisplayList() : nullptr) {
    list->SetRelayout(true);
  }
}

// Every object of the list that stands on the stave, in list order.
std::vector<std::shared_ptr<IPersistable>> ObjectsOnStave(const ObjectList& list, const Stave& stave) {
  std::vector<std::shared_ptr<IPersistable>> found;
  for (const auto& [key, object] : list) {
    const auto* music = dynamic_cast<const IMusicObjectBase*>(object.get());
    if (music != nullptr && music->GetStave().get() == &stave) {
      found.push_back(object);
    }
  }
  return found;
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

bool DeleteStaveFromSong(const StaveOperations& operations, const std::shared_ptr<ISong>& song,
                         const std::shared_ptr<Stave>& stave) {
  IQVCoreContext* context = operations.context;
  if (PositionState* positions = stave_operations::PositionsOf(context);
      positions != nullptr && positions->m_marker.GetStave() == stave) {
    positions->SetMarker(positions->m_marker.WithStave(stave_operations::ShownStaveOtherThan(*context, stave)));
  }
  for (const auto& object : stave_operations::ObjectsOnStave(song->GetKeySigList(), *stave)) {
    bl::ListUtils::Detach(song->GetKeySigList(), *operations.notifier, *operations.undoManager, object,
                          ShouldDelete::Delete);
  }
  ISelectList* selection = song->GetSelectList();
  selection->DeselectAll();
  selection->AddObject(stave);
  song->SelectAllOnStave(stave);
  // Marks, texts and lyrics on the stave go with it: left behind they would
  // point at a stave the song no longer has.
  for (const auto& object : stave_operations::ObjectsOnStave(song->GetExtrasList(), *stave)) {
    if (auto music = std::dynamic_pointer_cast<const IMusicObjectBase>(object)) {
      selection->AddObject(music);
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
  if (args.visible) {
    stave->SetHidden(false);
  } else {
    stave->SetHidden(true);
    if (PositionState* positions = stave_operations::PositionsOf(operations.context);
        positions != nullptr && positions->m_marker.GetStave() == stave) {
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
  return true;
}

}  // namespace qv
