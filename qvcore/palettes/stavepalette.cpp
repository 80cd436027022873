/*
 * Shows the song's staves as lines of text and turns clicks into stave edits or a move of the
 * marker. The list keeps no link to the staves: editing, deleting and choosing each find the stave
 * again by the selected name through ChosenStave, so they do nothing when no stave answers to it.
 * Adding and deleting go to the shared stave operations, editing to the frame window. The list is
 * not touched after an edit here; it refills when StavesChanged arrives, which Setup subscribes
 * to.
 */
#include "qvcore/palettes/stavepalette.h"

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/window/icontrols.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/frame/iqvbasewindow.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/palettes/staveoperations.h"
#include "qvcore/panes/iconbutton.h"
#include "qvcore/panes/textbutton.h"

namespace qv {

namespace stave_palette {

constexpr int kAddStaveString = 303;
constexpr int kDeleteStaveString = 304;
// The clef pictures of the buttons, in clef-type order.
constexpr std::array<int, 7> kClefIcons{2267, 2015, 2012, 2255, 3007, 2318, 2319};

}  // namespace stave_palette

StavePalette::StavePalette() : ListPalette("Staves", kList, 7) {}

std::string StavePalette::LineOf(const Stave& stave) {
  // Three places, of which the last stays blank: a shown stave that does not print gives "V  ", a
  // hidden one that prints gives " P ".
  std::string flags = "   ";
  flags[0] = stave.IsHidden() ? ' ' : 'V';
  flags[1] = stave.IsPrintable() ? 'P' : ' ';
  return PaletteListLine(flags, stave.GetStaveName());
}

void StavePalette::Setup() {
  const int width = GetInitialRect().right;
  CreateList();
  const int row = kTitleHeight + kListHeight;
  for (int i = 0; i < 7; ++i) {
    // Button i gets the id kFirstClefButton + i, so OnButton can get the clef type back by
    // subtraction. The icon table, the ids and the clef types must keep the same order.
    m_clefButtons[static_cast<std::size_t>(i)] =
        AddButton(kFirstClefButton + i, stave_palette::kClefIcons[static_cast<std::size_t>(i)], 0, 0,
                  {i * kButtonWidth, row});
  }
  const int half = (width - 2) / 2;
  m_edit = AddTextButton(kEdit, "Edit", {0, row + kButtonHeight, half, row + 2 * kButtonHeight});
  m_delete = AddTextButton(kDelete, "Delete", {half, row + kButtonHeight, width - 2, row + 2 * kButtonHeight});
  // The first fill is made by hand, since the signal reports later changes only.
  FillList();
  if (INotifier* notifier = GetNotifier()) {
    // The scoped connection is a member, so it is cut when the palette is destroyed and the
    // captured this is not called afterwards.
    m_stavesChanged = notifier->SubscribeSignal(SignalType::StavesChanged, [this] { FillList(); });
  }
}

std::vector<std::string> StavePalette::Lines() const {
  std::vector<std::string> lines;
  const std::shared_ptr<ISong> song = GetContext() != nullptr ? GetContext()->GetSong() : nullptr;
  if (song != nullptr) {
    for (const std::shared_ptr<Stave>& stave : song->GetStaves()) {
      lines.push_back(LineOf(*stave));
    }
  }
  return lines;
}

void StavePalette::OnSize(const Size& clientSize) {
  const int w = clientSize.width;
  const int h = clientSize.height;
  const int b = kButtonHeight;
  PlaceList(clientSize);
  // Whole-number division leaves the remainder at the right edge: a width of 190 gives buttons of
  // 26, which span 2 to 184. The rows are measured up from the bottom, clef buttons above Edit and
  // Delete.
  const int f = (w - 4) / 7;
  for (int i = 0; i < 7; ++i) {
    MoveChild(m_clefButtons[static_cast<std::size_t>(i)],
                             {2 + i * f, h - 2 * b - 2, 2 + (i + 1) * f, h - b - 2});
  }
  const int a = (w - 4) / 2;
  MoveChild(m_edit, {2, h - b - 2, a + 2, h - 2});
  MoveChild(m_delete, {a + 2, h - b - 2, 2 * a + 2, h - 2});
  Invalidate();
}

std::shared_ptr<Stave> StavePalette::ChosenStave() const {
  const std::shared_ptr<ISong> song = GetContext() != nullptr ? GetContext()->GetSong() : nullptr;
  return song != nullptr ? StaveList::FindByName(song->GetStaves(), SelectedName()) : nullptr;
}

void StavePalette::EditStave(const std::shared_ptr<Stave>& stave) {
  // Callers come here with a stave from ChosenStave, which finds one only when there is a context,
  // so the context needs no test. A frame window of another kind makes this do nothing.
  if (auto* frame = dynamic_cast<IQVBaseWindow*>(GetContext()->GetFrameWindow())) {
    frame->EditObject(*stave, DisplayObjectType::Stave);
  }
}

void StavePalette::OnButton(int commandId) {
  IQVCoreContext* context = GetContext();
  if (context == nullptr) {
    return;
  }
  // Ids 2400 to 2406 are the clef buttons; 2403 adds a stave with clef type 3. They are handled
  // before the lookup below because adding needs no chosen stave.
  if (commandId >= kFirstClefButton && commandId < kFirstClefButton + 7) {
    AddStave(context, GetNotifier(), commandId - kFirstClefButton,
             ResourceInterface().GetString(stave_palette::kAddStaveString));
    return;
  }
  // Edit works whatever the player does, while Delete is ignored unless the player is stopped.
  const std::shared_ptr<Stave> stave = ChosenStave();
  if (stave == nullptr) {
    return;
  }
  if (commandId == kEdit) {
    EditStave(stave);
  } else if (commandId == kDelete && context->GetPlayerStatus() == PlayerStatus::Stopped) {
    const std::shared_ptr<ISong> song = context->GetSong();
    // The refusal has to come before the operation is opened, or undo would gain a step that
    // changes nothing.
    if (RefuseStaveDeletion(this, *song, *stave)) {
      return;
    }
    song->StartNewOperation(ResourceInterface().GetString(stave_palette::kDeleteStaveString), 1);
    const StaveOperations operations{context, song, GetNotifier(), context->GetUndoManager()};
    DeleteStaveFromSong(operations, song, stave);
    if (PageWindow* page = context->GetPageWindow(); page != nullptr && page->GetPeer() != nullptr) {
      page->GetPeer()->Invalidate({});
    }
  }
}

void StavePalette::OnListBoxSelChange(int controlId) {
  if (controlId != kList || SelectedName().empty()) {
    return;
  }
  // A hidden stave can be selected, for Edit or Delete, but the marker stays where it is.
  if (const std::shared_ptr<Stave> stave = ChosenStave(); stave != nullptr && !stave->IsHidden()) {
    IStateFactory* states = GetContext()->GetStateFactory();
    if (states != nullptr) {
      PositionState& state = states->GetState();
      const ScorePos& marker = state.m_marker;
      // Only the stave differs from the present marker; tick, ruler and pitch are carried over.
      const ScorePos chosen(marker.GetTick(), marker.GetRuler(), stave, marker.GetPitch());
      // The page moves the cross onto the stave at once, repainting where it
      // stood and where it goes; a marker the page cannot place (none yet)
      // only changes its stave.
      PageWindow* page = GetContext()->GetPageWindow();
      if (page == nullptr || !page->MoveMarkerToScoreCoord(chosen)) state.SetMarker(chosen);
    }
  }
  FocusPageWindow(GetContext());
}

void StavePalette::OnListBoxDoubleClick(int controlId) {
  if (controlId != kList) {
    return;
  }
  // Hidden staves are not excluded here, unlike for a single click, so a double click can open
  // them for editing.
  if (const std::shared_ptr<Stave> stave = ChosenStave()) {
    EditStave(stave);
    FocusPageWindow(GetContext());
  }
}

}  // namespace qv
