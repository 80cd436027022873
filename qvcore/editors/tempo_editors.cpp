/*
 * Edits tempo marks and custom spaces, whose place in the song is shown and typed as text. GetArgs
 * turns the tick into that text, CheckArgs returns a refusal for a position that cannot be used,
 * and Apply turns the text back into a tick. For a custom space the record also carries a stave
 * list with one extra entry for all staves at its end. That choice is resolved by index first and
 * by name second.
 */
#include "qvcore/editors/tempo_editors.h"

#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace tempo_editors {
constexpr int kTempoUndoName = 323;
constexpr int kSpaceUndoName = 320;
constexpr int kDefaultTempo = 120;
}  // namespace tempo_editors

TempoArgs TempoEditor::GetArgs(Tempo& tempo) const {
  TempoArgs args;
  if (const std::shared_ptr<ISong> song = tempo.GetSong().lock()) {
    args.beat = PositionText(m_context, *song, tempo.GetTick());
  }
  args.tempo = tempo.GetTempo();
  if (args.tempo == 0) {
    const std::shared_ptr<IConfig> config = m_context != nullptr ? m_context->GetConfig() : nullptr;
    args.tempo = config != nullptr ? config->GetInt("Defaults.Tempo", tempo_editors::kDefaultTempo)
                                   : tempo_editors::kDefaultTempo;
  }
  return args;
}

bool TempoEditor::ShowDialog(TempoArgs& args, Tempo& /*tempo*/) const {
  TempoDlg dialog(&args);
  return RunEditorDialog(m_context, m_windowFactory, dialog, TempoDlg::kTemplateId);
}

std::string TempoEditor::GetActionName(Tempo& /*tempo*/) const {
  return EditorResourceText(tempo_editors::kTempoUndoName, "Edit Tempo");
}

std::string TempoEditor::CheckArgs(const TempoArgs& args, Tempo& tempo) const {
  return ObjectPositionRefusal(m_context, tempo, args.beat);
}

void TempoEditor::Apply(const TempoArgs& args, Tempo& tempo) const {
  if (const std::shared_ptr<ISong> song = tempo.GetSong().lock()) {
    const Tick tick = TickOfPositionText(m_context, *song, args.beat, tempo.GetTick());
    // The tick is set only when it differs, so confirming an unchanged position does not move the
    // mark.
    if (tick != tempo.GetTick()) {
      tempo.SetTick(tick);
    }
  }
  tempo.SetTempo(args.tempo);
}

CustomSpaceArgs CustomSpaceEditor::GetArgs(CustomSpace& space) const {
  CustomSpaceArgs args;
  args.factor = space.GetFactor();
  args.isRelative = space.GetIsRelative();
  const int appliesTo = space.GetAppliesTo();
  // Only 1 and 2 have a button of their own; any other stored extent is shown as 0.
  args.appliesTo = appliesTo == 1 || appliesTo == 2 ? appliesTo : 0;
  if (const std::shared_ptr<ISong> song = space.GetSong().lock()) {
    args.bar = PositionText(m_context, *song, space.GetTick());
    args.staves.items = StaveNames(*song);
    const std::shared_ptr<IStave> own = space.GetStave();
    const auto& staves = song->GetStaves();
    for (std::size_t i = 0; i < staves.size(); ++i) {
      // Staves are matched by identity, not by name: with two staves called Piano and the space on
      // the second, index 1 is selected. The index is valid for the list only while the names
      // stand in the song's stave order.
      if (own != nullptr && staves[i] == own) {
        args.staves.selected = static_cast<int>(i);
      }
    }
    // Appended after the search, so that it takes the index just past the staves: with three
    // staves it is entry 3. It is selected for a space without a stave, and for one whose stave is
    // not in the song.
    args.staves.items.emplace_back(kAllStaves);
    if (args.staves.selected < 0) {
      args.staves.selected = static_cast<int>(args.staves.items.size()) - 1;
    }
  }
  return args;
}

bool CustomSpaceEditor::ShowDialog(CustomSpaceArgs& args, CustomSpace& /*space*/) const {
  CustomSpaceDlg dialog(&args);
  return RunEditorDialog(m_context, m_windowFactory, dialog, CustomSpaceDlg::kTemplateId);
}

std::string CustomSpaceEditor::GetActionName(CustomSpace& /*space*/) const {
  return EditorResourceText(tempo_editors::kSpaceUndoName, "Edit Custom Space");
}

std::string CustomSpaceEditor::CheckArgs(const CustomSpaceArgs& args, CustomSpace& space) const {
  return ObjectPositionRefusal(m_context, space, args.bar);
}

void CustomSpaceEditor::Apply(const CustomSpaceArgs& args, CustomSpace& space) const {
  const std::shared_ptr<ISong> song = space.GetSong().lock();
  if (song != nullptr) {
    const Tick tick = TickOfPositionText(m_context, *song, args.bar, space.GetTick());
    if (tick != space.GetTick()) {
      space.SetTick(tick);
    }
  }
  space.SetFactor(args.factor);
  space.SetIsRelative(args.isRelative);
  // An extent the radio buttons cannot show stays as it is unless another
  // button is chosen.
  const int shownExtent = space.GetAppliesTo() == 1 || space.GetAppliesTo() == 2 ? space.GetAppliesTo() : 0;
  // With a stored extent of 5 the dialog shows 0: confirming 0 leaves the 5 alone, while choosing
  // 2 stores 2.
  if (args.appliesTo != shownExtent) {
    space.SetAppliesTo(args.appliesTo == 1 || args.appliesTo == 2 ? args.appliesTo : 0);
  }
  // The entry chosen by its place in the list, so that staves of one name
  // stay apart.
  const int chosen = args.staves.selected;
  // Without a song or a valid selection the space keeps its stave. The range test also guards the
  // subscripts below.
  if (song == nullptr || chosen < 0 || chosen >= static_cast<int>(args.staves.items.size())) {
    return;
  }
  const auto& staves = song->GetStaves();
  std::shared_ptr<IStave> stave;
  // The index is trusted only while the name at that place still agrees with the song. As this
  // test comes first, a real stave that bears the same name as the all-staves entry is still
  // chosen as a stave.
  if (chosen < static_cast<int>(staves.size()) &&
      args.staves.items[static_cast<std::size_t>(chosen)] == staves[static_cast<std::size_t>(chosen)]->GetStaveName()) {
    stave = staves[static_cast<std::size_t>(chosen)];
  } else if (args.staves.items[static_cast<std::size_t>(chosen)] != kAllStaves) {
    stave = StaveList::FindByName(staves, args.staves.items[static_cast<std::size_t>(chosen)]);
  }
  if (stave != space.GetStave()) {
    space.SetStave(stave);
  }
}

}  // namespace qv::dlg
