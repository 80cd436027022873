#pragma once

// The three whole-stave edits that the stave palette, the stave editor and
// the frame window share: adding a stave with a clef, deleting a stave with
// everything on it, and making a stave match the stave dialog's record.
// Adding opens its own undo operation; the other two join the operation
// the caller has opened. Each ends by publishing StavesChanged, on which the
// stave palette refills its list. User-interface thread only.

#include <memory>
#include <string>

#include "qvcleancore/dialogdata/add_stave_args.h"
#include "qvcleancore/objects/clef.h"

namespace qv {

class INotifier;
class IQVCoreContext;
class ISong;
class ITrack;
class IUndoManager;
class IWindow;
class Stave;

// What the operations work with; filled by the caller for one call. The
// notifier and the undo manager must be set.
struct StaveOperations {
  IQVCoreContext* context = nullptr;
  std::shared_ptr<ISong> song;
  INotifier* notifier = nullptr;
  IUndoManager* undoManager = nullptr;
};

// 1 to 6 name the clef of that number; anything else is a treble clef.
ClefType ClefTypeOfIndex(int index);

// A new stave at the end of the song, joined and braced (square bracket) to
// the one before, with a clef of the type at its start and the space above
// and below of the context's stave defaults, named "Untitled Stave" or the
// first free numbered name; one undo operation of that name. Nothing while
// the player plays (the result is then empty).
std::shared_ptr<Stave> AddStave(IQVCoreContext* context, INotifier* notifier, int clefType,
                                const std::string& undoName);

// The first locked track that holds an object on the stave; empty when none
// does. A locked track keeps its objects, so such a stave cannot go.
std::shared_ptr<ITrack> LockedTrackOnStave(const ISong& song, const Stave& stave);
// When a locked track holds objects on the stave, tells the user which one
// and answers true; otherwise shows nothing and answers false. The delete
// commands ask this before they open their undo step.
bool RefuseStaveDeletion(IWindow* owner, const ISong& song, const Stave& stave);

// Removes the stave with every object that names it (ObjectsOnStave: its
// clefs, key signatures, notes, connectors, marks, custom spaces and the
// rest), renumbers the others and moves the marker off it. The song-wide
// marks on it (IsSongWideMark: tempos, time signatures, repeats...) stay,
// moved to the first remaining shown stave, else the first remaining one,
// else to no stave. False, changing nothing, when a locked track holds
// objects on the stave; else true.
bool DeleteStaveFromSong(const StaveOperations& operations, const std::shared_ptr<ISong>& song,
                         const std::shared_ptr<Stave>& stave);

// Makes the stave match the record: its clef at tick 0 (made when missing),
// brace type, selection, visibility (a hidden marker stave hands the marker
// on), printing, hidden clefs and bar lines, the selection of its notes,
// spaces, title, join and brace. Always true.
bool ApplyStaveArgs(const StaveOperations& operations, const std::shared_ptr<ISong>& song,
                    const data::AddStaveArgs& args, const std::shared_ptr<Stave>& stave);

// The first clef at tick 0 on the stave in the song's key-signature list;
// empty when there is none.
std::shared_ptr<Clef> FindStartClef(const ISong& song, const Stave& stave);

}  // namespace qv
