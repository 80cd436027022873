/*
 * Maps an object type and the part that was hit to a newly made editor. A constant table pairs
 * each combination with a function that builds the editor, and Create scans that table, preferring
 * a row for the exact part over the type's general row. The factory's context, notifier and window
 * factory are handed on to the editor as plain pointers, so they must outlive it.
 */
#include "qvcore/editors/editor_factory.h"

#include <array>

#include "qvcore/editors/note_editor.h"
#include "qvcore/editors/guitartab_editor.h"
#include "qvcore/editors/lyric_editor.h"
#include "qvcore/editors/midi_event_editors.h"
#include "qvcore/editors/notemark_editors.h"
#include "qvcore/editors/ornament_editors.h"
#include "qvcore/editors/region_editors.h"
#include "qvcore/editors/signature_editors.h"
#include "qvcore/editors/sysex_editor.h"
#include "qvcore/editors/tempo_editors.h"
#include "qvcore/editors/text_editor.h"
#include "qvcore/editors/stave_editor.h"
#include "qvcore/editors/stavetitle_editor.h"

namespace qv::dlg {

namespace editor_factory {

// Gives every editor class a function of the same signature, so that its address fits the make
// field of a row. The class must have the three-argument constructor of EditorBase, which it can
// inherit with a using declaration.
template <class Editor>
std::unique_ptr<IEditor> MakeEditor(const EditorFactory& factory) {
  return std::make_unique<Editor>(factory.context, factory.notifier, factory.windowFactory);
}

// A new editor needs a row here, or Create does not find it. Keep one row for each pair of type
// and part: of two rows with the same part the first is used, of two without a part the last.
const std::array kRegistrations{
    EditorRegistration{ObjectType::Note, std::nullopt, &MakeEditor<NoteEditor>},
    EditorRegistration{ObjectType::Note, DisplayObjectType::NoteAccident, &MakeEditor<AccidentEditor>},
    EditorRegistration{ObjectType::KeySig, std::nullopt, &MakeEditor<KeySigEditor>},
    EditorRegistration{ObjectType::TimeSig, std::nullopt, &MakeEditor<TimeSigEditor>},
    EditorRegistration{ObjectType::Clef, std::nullopt, &MakeEditor<ClefEditor>},
    EditorRegistration{ObjectType::Tempo, std::nullopt, &MakeEditor<TempoEditor>},
    EditorRegistration{ObjectType::CustomSpace, std::nullopt, &MakeEditor<CustomSpaceEditor>},
    EditorRegistration{ObjectType::Text, std::nullopt, &MakeEditor<TextEditor>},
    EditorRegistration{ObjectType::Lyric, std::nullopt, &MakeEditor<LyricEditor>},
    EditorRegistration{ObjectType::Ornament, std::nullopt, &MakeEditor<OrnamentEditor>},
    EditorRegistration{ObjectType::Symbol, std::nullopt, &MakeEditor<SymbolEditor>},
    EditorRegistration{ObjectType::Triplet, std::nullopt, &MakeEditor<TripletEditor>},
    EditorRegistration{ObjectType::GuitarTab, std::nullopt, &MakeEditor<GuitarTabEditor>},
    EditorRegistration{ObjectType::MultiBarRestRegion, std::nullopt, &MakeEditor<MultiBarRestRegionEditor>},
    EditorRegistration{ObjectType::EndMark, std::nullopt, &MakeEditor<EndOfSongEditor>},
    EditorRegistration{ObjectType::PlayMarker, std::nullopt, &MakeEditor<PlayMarkerEditor>},
    EditorRegistration{ObjectType::RepeatRegion, std::nullopt, &MakeEditor<RepeatRegionEditor>},
    EditorRegistration{ObjectType::RepeatContinue, std::nullopt, &MakeEditor<RepeatContinueEditor>},
    EditorRegistration{ObjectType::Event, std::nullopt, &MakeEditor<EventEditor>},
    EditorRegistration{ObjectType::ChannelPressure, std::nullopt, &MakeEditor<ChannelPressureEditor>},
    EditorRegistration{ObjectType::PitchWheel, std::nullopt, &MakeEditor<PitchWheelEditor>},
    EditorRegistration{ObjectType::SysEx, std::nullopt, &MakeEditor<SysExEditor>},
    EditorRegistration{ObjectType::Stave, std::nullopt, &MakeEditor<StaveEditor>},
    EditorRegistration{ObjectType::Stave, DisplayObjectType::StaveTitle, &MakeEditor<StaveTitleEditor>},
    EditorRegistration{ObjectType::Stave, DisplayObjectType::StaveShortTitle, &MakeEditor<StaveTitleEditor>},
};

}  // namespace editor_factory

std::span<const EditorRegistration> EditorRegistrations() { return editor_factory::kRegistrations; }

// For a Note hit on its NoteAccident, the general row is remembered first and the second row then
// returns the AccidentEditor; any other part of a Note runs through the whole table and gets the
// NoteEditor.
std::unique_ptr<IEditor> EditorFactory::Create(ObjectType type, DisplayObjectType part) const {
  const EditorRegistration* anyPart = nullptr;
  for (const EditorRegistration& row : EditorRegistrations()) {
    if (row.type != type) {
      continue;
    }
    // An empty part never equals a value, so a general row cannot match here.
    if (row.part == part) {
      return row.make(*this);
    }
    if (!row.part.has_value()) {
      anyPart = &row;
    }
  }
  return anyPart != nullptr ? anyPart->make(*this) : nullptr;
}

}  // namespace qv::dlg
