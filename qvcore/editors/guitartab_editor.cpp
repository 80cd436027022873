/*
 * Edits a guitar tab through a TabArgs record. GetArgs fills the record from the tab, its song and
 * the context, CheckArgs refuses a bad position or a locked target track, and Apply writes the
 * record back. Track and definition are chosen from sorted name lists and turned back into names
 * when applied, so the sort order has no bearing on the result.
 */
#include "qvcore/editors/guitartab_editor.h"

#include <algorithm>

#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace guitartab_editor {
constexpr int kUndoName = 321;
// The pitch that the dialog shows as position 0. Loading subtracts it and applying adds it: pitch
// 40 shows as 5, and 5 is written back as 40.
constexpr int kLinePitch = 35;
}  // namespace guitartab_editor

TabArgs GuitarTabEditor::GetArgs(GuitarTab& tab) const {
  TabArgs args;
  if (const std::shared_ptr<ISong> song = tab.GetSong().lock()) {
    std::vector<std::string> tracks = TrackNames(*song);
    // Sorting comes before NamesChoice, because the selected index has to refer to the list in its
    // final order.
    std::sort(tracks.begin(), tracks.end());
    const std::shared_ptr<ITrack> track = tab.GetTrack();
    args.tracks = NamesChoice(std::move(tracks), track != nullptr ? track->GetTrackName() : std::string());
    if (track == nullptr) {
      // Without a track there is nothing to preselect, so the list is marked as having no choice.
      args.tracks.selected = -1;
    }
    args.beat = PositionText(m_context, *song, tab.GetTick());
  }
  std::vector<std::string> tabs;
  if (m_context != nullptr) {
    for (const auto& definition : m_context->GetGuitarTabs()) {
      if (definition != nullptr) {
        tabs.push_back(definition->GetListingTitle());
      }
    }
  }
  std::sort(tabs.begin(), tabs.end());
  args.tabs = NamesChoice(std::move(tabs), tab.GetTabName());
  args.position = static_cast<int>(tab.GetPitch()) - guitartab_editor::kLinePitch;
  args.showName = tab.GetShowName();
  args.showMatrix = tab.GetShowMatrix();
  if (m_context != nullptr) {
    args.font = m_context->GetTabFont();
  }
  return args;
}

bool GuitarTabEditor::ShowDialog(TabArgs& args, GuitarTab& /*tab*/) const {
  TabDlg dialog(&args);
  return RunEditorDialog(m_context, m_windowFactory, dialog, TabDlg::kTemplateId);
}

std::string GuitarTabEditor::GetActionName(GuitarTab& /*tab*/) const {
  return EditorResourceText(guitartab_editor::kUndoName, "Edit Tab");
}

std::string GuitarTabEditor::CheckArgs(const TabArgs& args, GuitarTab& tab) const {
  // The position is checked first, so when both it and the track are refused the user sees the
  // position's message.
  if (std::string refusal = ObjectPositionRefusal(m_context, tab, args.beat); !refusal.empty()) {
    return refusal;
  }
  const std::shared_ptr<ISong> song = tab.GetSong().lock();
  return song != nullptr ? LockedTrackChoiceRefusal(*song, SelectedItemText(args.tracks), tab) : std::string();
}

void GuitarTabEditor::Apply(const TabArgs& args, GuitarTab& tab) const {
  if (const std::string name = SelectedItemText(args.tabs); !name.empty()) {
    tab.SetTabName(name);
  }
  const std::shared_ptr<ISong> song = tab.GetSong().lock();
  if (song != nullptr) {
    const Tick tick = TickOfPositionText(m_context, *song, args.beat, tab.GetTick());
    if (tick != tab.GetTick()) {
      tab.SetTick(tick);
    }
  }
  const auto pitch = static_cast<NotePitch>(args.position + guitartab_editor::kLinePitch);
  if (pitch != tab.GetPitch()) {
    tab.SetPitch(pitch);
  }
  // The font lives in the context, not in the tab, so it is written only when it really differs.
  if (m_context != nullptr && !(m_context->GetTabFont() == args.font)) {
    m_context->SetTabFont(args.font);
  }
  const std::shared_ptr<ITrack> own = tab.GetTrack();
  // Tracks are compared by name; an empty choice or the name of the present track leaves the tab
  // where it is.
  if (const std::string name = SelectedItemText(args.tracks);
      song != nullptr && !name.empty() && (own == nullptr || own->GetTrackName() != name)) {
    tab.SetTrack(bl::TrackListUtils::GetTrack(song->GetTracks(), name));
  }
  tab.SetShowName(args.showName);
  tab.SetShowMatrix(args.showMatrix);
}

void GuitarTabEditor::AfterApply(GuitarTab& /*tab*/) const { RefreshWholePage(m_context); }

}  // namespace qv::dlg
