/*
 * Edits a note's accidental (its display setting and offset) and a tuplet's shown number, span and
 * visibility. Numbers travel as text: GetArgs formats them, CheckArgs refuses what cannot be read,
 * and Apply reads the same text again and dereferences the result, so it depends on CheckArgs
 * having passed. The accidental's offset is shown in the active unit and stored in whole internal
 * units.
 */
#include "qvcore/editors/notemark_editors.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>

#include "qvcleancore/song/tuplet_math.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace notemark_editors {

constexpr int kAccidentalUndoName = 26;

// Default stream formatting keeps six significant digits, so 1.23456789 becomes "1.23457". The
// text can therefore differ from the exact value, and InternalUnitsOf compares texts before it
// reads a number.
std::string StreamText(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// A whole number from 1 up, the whole text; empty otherwise.
std::optional<int> CountOf(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing characters such as "3x". Leading spaces, a plus sign and numbers
  // too large for int are refused by from_chars itself.
  if (error != std::errc() || end != text.data() + text.size() || value < 1) {
    return std::nullopt;
  }
  return value;
}

}  // namespace notemark_editors

AccidentArgs AccidentEditor::GetArgs(Note& note) const {
  AccidentArgs args;
  args.showAccidental = note.GetShowAccidental();
  args.offset = notemark_editors::StreamText(note.GetAccidentalOffset() / ActiveUnitFactor(m_context));
  args.unitName = m_context != nullptr ? m_context->GetActiveUnitName() : std::string();
  return args;
}

bool AccidentEditor::ShowDialog(AccidentArgs& args, Note& /*note*/) const {
  AccidentDlg dialog(&args);
  return RunEditorDialog(m_context, m_windowFactory, dialog, AccidentDlg::kTemplateId);
}

std::string AccidentEditor::GetActionName(Note& /*note*/) const {
  return EditorResourceText(notemark_editors::kAccidentalUndoName, "Edit Accidental");
}

std::string AccidentEditor::CheckArgs(const AccidentArgs& args, Note& note) const {
  const std::optional<double> offset =
      InternalUnitsOf(args.offset, GetArgs(note).offset, note.GetAccidentalOffset(), m_context);
  // Keeps the value within the range of int, because Apply casts it and an out-of-range cast from
  // double is undefined.
  if (!offset || std::abs(*offset) > 2147483647.0) {
    return "Give the offset as a number in the active unit.";
  }
  return {};
}

void AccidentEditor::Apply(const AccidentArgs& args, Note& note) const {
  // The shown text is rebuilt from the note, so this has to happen before SetAccidentalOffset
  // changes it.
  const double offset = *InternalUnitsOf(args.offset, GetArgs(note).offset, note.GetAccidentalOffset(), m_context);
  note.SetAccidentalOffset(static_cast<int>(std::trunc(offset)));
  note.SetShowAccidental(args.showAccidental);
}

TupletArgs TripletEditor::GetArgs(Triplet& tuplet) const {
  TupletArgs args;
  const int shown = tuplet.GetNumberToShow();
  args.noOfNotes = std::to_string(shown);
  if (tuplet.GetSpan().has_value()) {
    args.span = std::to_string(*tuplet.GetSpan());
  } else {
    const std::shared_ptr<ITieable> first = tuplet.GetTieFrom();
    const std::shared_ptr<ITieable> last = tuplet.GetTieTo();
    // Without a stored span one is estimated from a note length: the first note's, else the last
    // note's, else the context's crotchet. A length of 0 counts as unknown.
    Tick length = first != nullptr ? first->GetDuration() : 0;
    if (length == 0 && last != nullptr) {
      length = last->GetDuration();
    }
    if (length == 0 && m_context != nullptr) {
      length = m_context->GetCrotchetDuration();
    }
    args.span = std::to_string(ScaledTupletLength(static_cast<int>(length), shown, first));
  }
  args.visible = !tuplet.IsHidden();
  return args;
}

bool TripletEditor::ShowDialog(TupletArgs& args, Triplet& /*tuplet*/) const {
  TupletDlg dialog(&args);
  return RunEditorDialog(m_context, m_windowFactory, dialog, TupletDlg::kTemplateId);
}

std::string TripletEditor::GetActionName(Triplet& /*tuplet*/) const { return "Edit tuplet"; }

std::string TripletEditor::CheckArgs(const TupletArgs& args, Triplet& /*tuplet*/) const {
  if (!notemark_editors::CountOf(args.noOfNotes) || !notemark_editors::CountOf(args.span)) {
    return "Give the number of notes and the span as whole numbers from 1 up.";
  }
  return {};
}

void TripletEditor::Apply(const TupletArgs& args, Triplet& tuplet) const {
  tuplet.SetNumberToShow(*notemark_editors::CountOf(args.noOfNotes));
  // An estimated span that the user left as shown is passed on as well, just like a typed one.
  tuplet.SetSpan(*notemark_editors::CountOf(args.span));
  tuplet.SetHidden(!args.visible);
}

}  // namespace qv::dlg
