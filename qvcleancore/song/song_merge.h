#pragma once

// Whole-song operations over the song's object lists: merging one song into
// another (pasting, merging a song file into the open song), removing the
// score objects a predicate accepts (the MIDI file reader, before it drops
// tracks or staves), and the signals that make the user interface take up a
// new or changed song. They run on the user-interface thread and take no
// lock.

#include <functional>
#include <memory>

#include "qvcleancore/objects/model_values.h"

namespace qv {

class INotifier;
class ISong;
class IUndoManager;
class MusicObjectBase;

// Moves every object of the source song into the target at the tick: the
// source's lowest tick lands on `at` (the offset is `at` itself when the
// source has no lowest tick). The objects themselves move, no copies are
// made; the source keeps its entries and is to be discarded by the caller.
//
// Each object of the note, extras, globals and key-signature lists (in this
// order, then the texts) takes a new id and the target as its song; its tick
// moves by the offset (a tick of -1 stays); its stave becomes the target's
// stave of the same name ignoring case, else the target's stave numbered 0;
// for objects of the note, extras and text lists its track becomes the
// target's track of the same name ignoring case, else the target's first
// track (a reference left empty when the target has no such stave or track);
// when that track is locked, the first track that is not.
// It publishes with the given notifier and records with the given undo
// manager from then on. A text bound to one page is bound to `page`.
//
// A global or key signature of the source replaces the first target object
// of its type at the tick where it lands with the same stave object (or both
// none). Every object that enters or leaves the target is published (added or
// removed) and, while undo recording is on, recorded, so the caller's
// operation undoes the whole merge.
//
// Returns the target; empty for an empty target, and empty with nothing
// merged when the source has objects on tracks and every track of the target
// is locked. A missing source, or a source that is the target itself, leaves
// the target untouched.
std::shared_ptr<ISong> MergeObjects(std::shared_ptr<ISong> target, ISong* source, Tick at, int page,
                                    INotifier* notifier, IUndoManager* undoManager);

// Removes from the note, extras, key-signature and globals lists and then
// from the texts every score object that the predicate accepts (called once
// for each score object, in list order; other entries are skipped). Nothing
// is published or recorded for undo and no id changes. Nothing for an empty
// song or predicate. A caller that knows the predicate accepts nothing of
// the note list, the song's largest by far, passes Skip to leave it unwalked.
enum class NoteListWalk { Include, Skip };
void RemoveObjectsIf(const std::shared_ptr<ISong>& song,
                     const std::function<bool(const std::shared_ptr<MusicObjectBase>&)>& predicate,
                     NoteListWalk notes = NoteListWalk::Include);

// Publishes the signals TracksChanged and then StavesChanged when both the
// song and the notifier are given; otherwise nothing.
void RefreshNotifier(const ISong* song, INotifier* notifier);

}  // namespace qv
