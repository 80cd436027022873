#pragma once

// The templates of the score objects' editors: what each editor's dialog
// code reads and writes.

#include <vector>

#include "tests/qvsolivane/dialog_template_spec.h"

namespace qv::test {

inline std::vector<DialogTemplateSpec> EditorDialogTemplates() { return {}; }

}  // namespace qv::test
