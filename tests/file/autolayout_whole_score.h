#pragma once

// Auto Layout Whole Score as the frame window runs it, on a song read from a
// file: everything selected, the options at their defaults, rests filed as
// the frame's rest factory files them, beam warnings answered yes, all in
// one undo step.

#include <memory>

#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/dialogdata/auto_layout_args.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/values/note_duration_names.h"

namespace qv::test {

inline AutoLayoutStats AutoLayoutWholeScore(IQVContext& context, const std::shared_ptr<ISong>& song) {
  INotifier* notifier = context.GetNotifier();
  IUndoManager* undoManager = context.GetUndoManager();
  const Tick crotchet = song->GetCrotchetDuration();
  const NoteDurationNames names(crotchet, "");
  const dlg::AutoLayoutArgs args;
  song->SelectAll();
  song->StartNewOperation("Auto Layout", 1);
  const auto run = AutoLayout::Create(
      song, notifier, crotchet, 4, 4, &names, &args, 0,
      [&context, song, notifier, undoManager](const std::shared_ptr<Track>& track, const std::shared_ptr<Stave>& stave,
                                              Tick tick, NotePitch pitch, SymbolIndex symbol) {
        auto rest = std::make_shared<Ornament>(&context, song, notifier, undoManager, track, stave, tick, pitch, symbol,
                                               0, Links{}, ObjectType::Ornament);
        song->AddToList(rest);
        return rest;
      },
      [](BeamWarning) { return true; });
  return run->Execute();
}

}  // namespace qv::test
