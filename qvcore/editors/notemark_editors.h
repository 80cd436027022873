#pragma once

// The editors of a note's accidental (reached through a hit on the
// accidental) and of a tuplet bracket.

#include <string>

#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/notes/note.h"
#include "qvcore/dlg/notemarkdlgs.h"
#include "qvcore/editors/editor.h"

namespace qv::dlg {

class AccidentEditor final : public EditorBase<Note, AccidentArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  AccidentArgs GetArgs(Note& note) const override;
  bool ShowDialog(AccidentArgs& args, Note& note) const override;
  std::string GetActionName(Note& note) const override;
  std::string CheckArgs(const AccidentArgs& args, Note& note) const override;
  // An offset left as shown keeps the note's exact offset; a typed one is
  // truncated to internal units.
  void Apply(const AccidentArgs& args, Note& note) const override;
};

class TripletEditor final : public EditorBase<Triplet, TupletArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  TupletArgs GetArgs(Triplet& tuplet) const override;
  bool ShowDialog(TupletArgs& args, Triplet& tuplet) const override;
  std::string GetActionName(Triplet& tuplet) const override;
  // Both numbers must be whole numbers from 1 up.
  std::string CheckArgs(const TupletArgs& args, Triplet& tuplet) const override;
  void Apply(const TupletArgs& args, Triplet& tuplet) const override;
};

}  // namespace qv::dlg
