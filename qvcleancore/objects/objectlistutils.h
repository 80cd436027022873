#pragma once

// Helpers over score objects that several parts of the program share.
//
// ObjectCreator makes a new stave together with the two objects every stave
// begins with: a clef and a C major key signature at tick 0. Nothing is
// added to the song: the caller adds the stave and files the clef and key
// signature.
//
// TextUtils::GetMaxOnPages gives the highest page that a free text of the
// song's text list is placed on, so that printing and the view can extend
// the page count beyond the music.

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keysig.h"

namespace qv {

class Stave;

// The result of ObjectCreator::CreateStave.
struct NewStaveObjects {
  std::shared_ptr<KeySig> keySig;
  std::shared_ptr<Clef> clef;
  std::shared_ptr<Stave> stave;
};

// What the new objects are made with; built by the caller on its stack.
struct ObjectCreator {
  IQVContext* context = nullptr;
  std::shared_ptr<ISong> song;
  INotifier* notifier = nullptr;
  IUndoManager* undoManager = nullptr;

  // A stave made with the creator's context, song, notifier and undo
  // manager and the caller's values (the clef type is also the stave's
  // initial clef kind), its first clef (the given type, scale 100) and its
  // first key signature (C major, Major, no play offset), both at tick 0 on
  // the new stave.
  NewStaveObjects CreateStave(ClefType clef, int spaceAbove, int spaceBelow, const std::string& name, bool joinToLast,
                              bool braceToLast, int braceType, int staveNumber, bool isVisible, bool isPrintable,
                              bool clefHidden, bool linesHidden) const;
};

namespace TextUtils {

// The largest page selection (Text::GetOnPages) among the texts, the first
// of equal values winning, when it is 1 or more; 0 for an empty list or when
// no text is placed on one page only. An element that is not a text (or is
// empty) is passed over.
int GetMaxOnPages(const std::vector<std::shared_ptr<IPersistable>>& texts);

}  // namespace TextUtils

}  // namespace qv
