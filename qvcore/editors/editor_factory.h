#pragma once

// Picks the editor of a score object by the object's type and by the part
// of the object that was hit (the display-object type through which it was
// reached). Each editor is one row of a table; a row with a part serves only
// that part, a row without one every part that has no row of its own.

#include <memory>
#include <optional>
#include <span>

#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/values/display_object_type.h"
#include "qvcore/editors/editor.h"

namespace qv::dlg {

struct EditorFactory {
  IQVCoreContext* context = nullptr;
  INotifier* notifier = nullptr;
  IWindowFactory* windowFactory = nullptr;

  // A new editor for the type and part; empty when no editor serves them.
  std::unique_ptr<IEditor> Create(ObjectType type, DisplayObjectType part) const;
};

struct EditorRegistration {
  ObjectType type;
  // Empty: every part of the type without a row of its own.
  std::optional<DisplayObjectType> part;
  std::unique_ptr<IEditor> (*make)(const EditorFactory& factory);
};

// Every row, in no particular order.
std::span<const EditorRegistration> EditorRegistrations();

}  // namespace qv::dlg
