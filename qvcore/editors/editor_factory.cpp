#include "qvcore/editors/editor_factory.h"

#include <array>

#include "qvcore/editors/note_editor.h"
#include "qvcore/editors/stave_editor.h"
#include "qvcore/editors/stavetitle_editor.h"

namespace qv::dlg {

namespace editor_factory {

template <class Editor>
std::unique_ptr<IEditor> MakeEditor(const EditorFactory& factory) {
  return std::make_unique<Editor>(factory.context, factory.notifier, factory.windowFactory);
}

const std::array kRegistrations{
    EditorRegistration{ObjectType::Note, std::nullopt, &MakeEditor<NoteEditor>},
    EditorRegistration{ObjectType::Stave, std::nullopt, &MakeEditor<StaveEditor>},
    EditorRegistration{ObjectType::Stave, DisplayObjectType::StaveTitle, &MakeEditor<StaveTitleEditor>},
    EditorRegistration{ObjectType::Stave, DisplayObjectType::StaveShortTitle, &MakeEditor<StaveTitleEditor>},
};

}  // namespace editor_factory

std::span<const EditorRegistration> EditorRegistrations() { return editor_factory::kRegistrations; }

std::unique_ptr<IEditor> EditorFactory::Create(ObjectType type, DisplayObjectType part) const {
  const EditorRegistration* anyPart = nullptr;
  for (const EditorRegistration& row : EditorRegistrations()) {
    if (row.type != type) {
      continue;
    }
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
