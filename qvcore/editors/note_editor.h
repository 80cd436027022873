#pragma once

// The editor of one note in the Edit Note dialog. It gathers what the
// dialog shows from the note, the song and the context, and on OK hands the
// values to the note's own edit operation. What the user left as shown
// keeps the note's exact value: an OK without a change changes nothing.

#include <string>

#include "qvcleancore/notes/note.h"
#include "qvcore/dlg/editnotedlg.h"
#include "qvcore/editors/editor.h"

namespace qv::dlg {

class NoteEditor final : public EditorBase<Note, EditNoteArgs> {
 public:
  using EditorBase::EditorBase;

  EditNoteArgs GetArgs(Note& note) const override;
  bool ShowDialog(EditNoteArgs& args, Note& note) const override;
  std::string GetActionName(Note& note) const override;
  // A locked track chosen for the note, a position or after-touch text that
  // cannot be read, and a missing length are refused.
  std::string CheckArgs(const EditNoteArgs& args, Note& note) const override;
  void Apply(const EditNoteArgs& args, Note& note) const override;
  // The horizontal offset as the dialog shows it: a read-back of the shown
  // text is no change, nor is the drum the dialog picks for the pitch.
  bool IsUnchanged(const EditNoteArgs& loaded, const EditNoteArgs& confirmed, const Note& note) const override;

 private:
  // The patch chosen in the list: the note's own when the choice is the one
  // shown, the layer's, or the chosen entry's index (the list's length, with
  // an error logged, for a name the list does not hold).
  std::int32_t ChosenPatch(const std::string& chosen, const std::string& shown, const Note& note) const;
};

}  // namespace qv::dlg
