/*
 * Fills a record from a clef, key signature or time signature, lets a modal dialog change that
 * record, and writes the confirmed values back to the object. GetArgs, ShowDialog and Apply share
 * nothing but the record, so whatever Apply compares is read afresh from the object. Sizes and
 * beats are forced into fixed ranges on the way back, while the key and the stave travel as
 * entries of lists and are matched by name.
 */
#include "qvcore/editors/signature_editors.h"

#include <algorithm>

#include "qvcleancore/song/istave.h"
#include "qvcleancore/values/key_sig_names.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace signature_editors {
constexpr int kLeastScale = 10;
constexpr int kMostScale = 200;
constexpr int kLeastBeats = 1;
constexpr int kMostBeats = 32;
constexpr int kKeySigUndoName = 41;
constexpr int kTimeSigUndoName = 315;
}  // namespace signature_editors

ClefArgs ClefEditor::GetArgs(Clef& clef) const { return ClefArgs{clef.GetScalePercent()}; }

bool ClefEditor::ShowDialog(ClefArgs& args, Clef& /*clef*/) const {
  ClefDlg dialog(&args);
  return RunEditorDialog(m_context, m_windowFactory, dialog, ClefDlg::kTemplateId);
}

std::string ClefEditor::GetActionName(Clef& /*clef*/) const { return "Edit Clef"; }

void ClefEditor::Apply(const ClefArgs& args, Clef& clef) const {
  // The comparison comes before the clamp: a clef at 250 percent that is confirmed unchanged keeps
  // 250, while 250 entered for a clef at 100 is stored as 200.
  if (args.scalePercent == clef.GetScalePercent()) {
    return;
  }
  clef.SetScalePercent(std::clamp(args.scalePercent, signature_editors::kLeastScale, signature_editors::kMostScale));
}

void ClefEditor::AfterApply(Clef& /*clef*/) const { RefreshWholePage(m_context); }

const std::vector<std::string>& KeyListNames() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    // The order is that of the list, not of the type values: type 8 is at index 0, 15 at index 7,
    // 7 at index 8 and 1 at index 14. Code that needs a type from a list entry must go through the
    // name, never through the index.
    for (const int type : {8, 9, 10, 11, 12, 13, 14, 15, 7, 6, 5, 4, 3, 2, 1}) {
      list.push_back(KeySigTypeName(static_cast<KeySigType>(type)));
    }
    return list;
  }();
  return names;
}

KeySigArgs KeySigEditor::GetArgs(KeySig& keySig) const {
  KeySigArgs args;
  args.playTickOffset = keySig.GetPlayTickOffset();
  args.keySigTypes.items = KeyListNames();
  const auto& names = args.keySigTypes.items;
  const auto found = std::find(names.begin(), names.end(), KeySigTypeName(keySig.GetKeySigDetails().GetType()));
  // A type whose name is not among the fifteen gives -1, no selection, so that Apply leaves that
  // key alone.
  args.keySigTypes.selected = found != names.end() ? static_cast<int>(found - names.begin()) : -1;
  if (const std::shared_ptr<ISong> song = keySig.GetSong().lock()) {
    args.staves = StaveChoice(*song, keySig);
  }
  return args;
}

bool KeySigEditor::ShowDialog(KeySigArgs& args, KeySig& /*keySig*/) const {
  KeySigDlg dialog(&args);
  return RunEditorDialog(m_context, m_windowFactory, dialog, KeySigDlg::kTemplateId);
}

std::string KeySigEditor::GetActionName(KeySig& /*keySig*/) const {
  return EditorResourceText(signature_editors::kKeySigUndoName, "Edit Key Signature");
}

void KeySigEditor::Apply(const KeySigArgs& args, KeySig& keySig) const {
  keySig.SetPlayTickOffset(args.playTickOffset);
  if (const std::string key = SelectedItemText(args.keySigTypes); !key.empty()) {
    // The dialog chooses only the key, so the mode is carried over from the present details.
    keySig.SetKeySigDetails(KeySigDetails(KeySigTypeFromName(key), keySig.GetKeySigDetails().GetMode()));
  }
  const std::string stave = SelectedItemText(args.staves);
  const std::shared_ptr<IStave> own = keySig.GetStave();
  // Staves are compared by name, so confirming the stave already shown does not assign it again. A
  // key signature without a stave takes the chosen one.
  if (!stave.empty() && (own == nullptr || own->GetStaveName() != stave)) {
    keySig.SetStaveFromName(stave);
  }
}

void KeySigEditor::AfterApply(KeySig& /*keySig*/) const { RefreshWholePage(m_context); }

TimeSigArgs TimeSigEditor::GetArgs(TimeSig& timeSig) const {
  return TimeSigArgs{timeSig.GetNumerator(), timeSig.GetDenominator()};
}

bool TimeSigEditor::ShowDialog(TimeSigArgs& args, TimeSig& /*timeSig*/) const {
  TimeSigDlg dialog(&args);
  return RunEditorDialog(m_context, m_windowFactory, dialog, TimeSigDlg::kTemplateId);
}

std::string TimeSigEditor::GetActionName(TimeSig& /*timeSig*/) const {
  return EditorResourceText(signature_editors::kTimeSigUndoName, "Edit Time Signature");
}

void TimeSigEditor::Apply(const TimeSigArgs& args, TimeSig& timeSig) const {
  using signature_editors::kLeastBeats;
  using signature_editors::kMostBeats;
  RunInCurrentEditMode(m_context, [&] {
    // Both numbers are clamped separately: 0 becomes 1 and 40 becomes 32.
    timeSig.SetNumerator(std::clamp(args.numerator, kLeastBeats, kMostBeats));
    timeSig.SetDenominator(std::clamp(args.denominator, kLeastBeats, kMostBeats));
  });
}

void TimeSigEditor::AfterApply(TimeSig& /*timeSig*/) const { RefreshWholePage(m_context); }

}  // namespace qv::dlg
