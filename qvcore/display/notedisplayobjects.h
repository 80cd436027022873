#pragma once

// The display objects of one note: ledger lines, head, accidental (two
// objects for a double flat, and for a double sharp drawn as two sharps),
// dots, stem, tail and accent, in that order, each placed from the layout
// and the note's properties. Empty when the note's tick has no ruler or its
// position cannot be found (the error is logged).

#include <memory>
#include <vector>

#include "qvcleancore/graphics/output_device_type.h"
#include "qvcore/display/displayable.h"

namespace qv {

class IQVCoreContext;
class Note;

// A grace note is made at half the line gap and head width; the context's
// values are changed for the call and restored however it ends.
std::vector<DisplayablePtr> NoteCreateDisplayObjects(IQVCoreContext& context, const std::shared_ptr<Note>& note,
                                                     graphics::OutputDeviceType device);

}  // namespace qv
