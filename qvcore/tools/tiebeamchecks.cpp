/*
 * Turns the findings of a join into user messages and a yes-or-no answer. Each handler looks up
 * the text of its finding and passes it to the warning callback. For ties, an empty settings key
 * separates plain errors, which refuse, from questions, whose answer comes from the callback.
 */
#include "qvcore/tools/tiebeamchecks.h"

#include <memory>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcore/commands/beam_warning_text.h"

namespace qv {

std::string TieWarningText(TieWarning warning) {
  switch (warning) {
    case TieWarning::LaterAlreadyEnds:
      return "Left note already tied.";
    case TieWarning::EarlierAlreadyStarts:
      return "Right note already tied.";
    case TieWarning::DifferentTracks:
      return "All objects must be on the same track.";
    case TieWarning::DifferentStaves:
      return "All objects must be on the same stave.";
    case TieWarning::PitchesDiffer:
      return "Notes have different pitches. The second note will play as a tied note and its pitch ignored. Tie "
             "anyway?";
    case TieWarning::AccidentalsDiffer:
      return "Notes have same position on scale, but different pitch. The second note will play as a tied note and "
             "its pitch ignored. Tie anyway?";
    case TieWarning::NotAdjacent:
      return "Notes are not consecutive. Tie anyway?";
    case TieWarning::SameObject:
      return "A note cannot be tied to itself.";
  }
  // Reached only by a value outside the enumerators; the empty text makes the tie handler refuse
  // without a message.
  return {};
}

// A finding becomes a question only through a key here. One whose text asks "Tie anyway?" but has
// no key would be shown as an error and refused.
std::string TieWarningSettingKey(TieWarning warning) {
  switch (warning) {
    case TieWarning::PitchesDiffer:
      return "Warnings.TieDifferentPitchNotes";
    case TieWarning::AccidentalsDiffer:
      return "Warnings.TieDifferentSharpOrFlatNotes";
    case TieWarning::NotAdjacent:
      return "Warnings.TieUnconsecutiveNotes";
    default:
      return {};
  }
}

namespace {

// The enabled test is constantly true and the setter discards its value, so the message cannot be
// switched off. The callback's answer is ignored.
bool ShowPlainWarning(const ToolWarningCallback& warning, const std::string& text) {
  warning(text, IQVBaseWindow::kCannotDisable, [] { return true; }, [](bool) {});
  return false;
}

}  // namespace

// The handler copies the callback but keeps the context as a bare pointer, so a non-null context
// must outlive it. The configuration is fetched anew at each finding.
TieOperations::TieHandler MakeTieWarningHandler(IQVCoreContext* context, const ToolWarningCallback& warning) {
  return [context, warning](const TieWarning& finding) {
    const std::string text = TieWarningText(finding);
    if (text.empty()) return false;
    const std::string key = TieWarningSettingKey(finding);
    if (key.empty()) return ShowPlainWarning(warning, text);
    const std::shared_ptr<IConfig> config = context != nullptr ? context->GetConfig() : nullptr;
    // A missing key reads as true, so the question is asked until a stored false disables it.
    // Without a configuration it stays enabled and a changed choice is not stored.
    return warning(
        text, IQVBaseWindow::kCanDisable, [config, key] { return !config || config->GetBool(key, true); },
        [config, key](bool value) {
          if (config) config->SetBool(key, value);
        });
  };
}

TieOperations::BeamHandler MakeBeamWarningHandler(IQVCoreContext* /*context*/, const ToolWarningCallback& warning) {
  return [warning](const BeamWarning& finding) { return ShowPlainWarning(warning, BeamWarningText(finding)); };
}

}  // namespace qv
