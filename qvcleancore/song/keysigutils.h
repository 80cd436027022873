#pragma once

// Lookups over a song's key-signature list (the clefs and key signatures of
// every stave, ordered by tick): the clef or key signature in force on a
// stave at a tick, the ruler space that the clef or key signature at a tick
// needs, the box a key signature covers and where middle C lies on a stave.
//
// "At or before" is the last accepted object in list order whose tick is not
// greater than the tick asked for (of several at one tick, the latest in the
// list); "at or after" the first accepted object whose tick is not less.
// Ticks compare as signed numbers. A filter sees the object's
// IMusicObjectBase face and answers whether it counts; the usual one accepts
// the objects of one stave. An empty filter accepts every object.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gsl/pointers>

#include "common/error.h"
#include "common/geom.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/object_list.h"

namespace qv {

class Stave;

namespace bl {

class KeySigUtils {
 public:
  using Filter = std::function<bool(const IMusicObjectBase*)>;
  using KeySigLookup = std::function<Expected<std::shared_ptr<KeySig>>(Tick)>;
  using ClefLookup = std::function<Expected<std::shared_ptr<Clef>>(Tick)>;

  // The clef in force on the stave. Walks the list from its start up to the
  // first clef of the stave beyond the tick, logging "ClefForTick tick ..
  // listSize .. examined .." at debug level. A tick of -1 counts as 0.
  // Errors (code 0): "... but clefs is empty" when the stave has no clef,
  // "... but first clefs is not at tick 0" when its first clef is elsewhere
  // (for every tick), "... but found none at or before it" for a tick below
  // -1.
  static Expected<std::shared_ptr<Clef>> ClefForTick(const ObjectList& list, Tick tick,
                                                     gsl::not_null<const Stave*> stave);
  // The error ClefForTick gives for the tick, with the reason (", but clefs
  // is empty" and the like) appended; for lookups that answer as it does.
  static Error ClefForTickError(Tick tick, const char* reason);
  // The last accepted clef at or before the tick; error (code 0) "Expected to
  // find clef for tick {} in KeySigUtils::ClefForTick" when none.
  static Expected<std::shared_ptr<Clef>> ClefForTick(const ObjectList& list, Tick tick, const Filter& filter);

  // The stave's key signature at or before the tick; empty when none.
  static std::shared_ptr<KeySig> KeySigForTick(const ObjectList& list, Tick tick, gsl::not_null<const Stave*> stave);
  static std::shared_ptr<KeySig> FindKeySigAtOrBefore(const ObjectList& list, Tick tick);
  static std::shared_ptr<KeySig> FindKeySigAtOrBefore(const ObjectList& list, Tick tick, const Filter& filter);
  static std::shared_ptr<Clef> FindClefAtOrAfter(const ObjectList& list, Tick tick, const Filter& filter);
  static std::shared_ptr<KeySig> FindKeySigAtOrAfter(const ObjectList& list, Tick tick, const Filter& filter);
  // The (accepted) key signatures at exactly the tick, in list order.
  static std::vector<std::shared_ptr<KeySig>> KeySigsAtTick(const ObjectList& list, Tick tick);
  static std::vector<std::shared_ptr<KeySig>> KeySigsAtTick(const ObjectList& list, Tick tick, const Filter& filter);

  // The tick of ClefForTick (filter form) with space 1, or its error.
  static Expected<TickAndSpace> GetSizeOfClefForTick(const ObjectList& list, Tick tick, const Filter& filter);
  // The first accepted clef at or after the tick with space 1; empty if none.
  static std::optional<TickAndSpace> GetSizeOfNextClefForTick(const ObjectList& list, Tick tick, const Filter& filter);
  // The tick of the clef the lookup finds with space 1, or its error.
  static Expected<TickAndSpace> GetSizeOfClef(Tick tick, const ClefLookup& lookup);

  // The ruler space of the key signatures standing where the lookup's key
  // signature stands: of the accepted ones at that tick, the one with the
  // most accidentals (plus, with cancel, those of the key each replaces on
  // its stave), at least 1; the first in list order among equals.
  // Errors (general): "Expected to find keySig for tick {} in
  // KeySigUtils::GetSizeOfKeySig, but found none" when the lookup fails,
  // "expected keysig to get size of at tick {}" when the filter admits none.
  static Expected<TickAndSpace> GetSizeOfKeySig(const ObjectList& list, Tick tick, bool cancel, const Filter& filter,
                                                const KeySigLookup& lookup);
  // The ruler space of the key signatures that stand at one tick, as
  // GetSizeOfKeySig measures it; `replaced` gives the key signature that one
  // replaces on its stave (null for none). Empty for no key signature.
  using ReplacedLookup = std::function<const KeySig*(const KeySig&)>;
  static std::optional<TickAndSpace> GetSizeOfKeySigsAtTick(const std::vector<const KeySig*>& atTick, bool cancel,
                                                            const ReplacedLookup& replaced);
  // GetSizeOfKeySig with the accepted key signature at or before the tick
  // (the lookup's error reads "No keysig found for tick {}").
  static Expected<TickAndSpace> GetSizeOfKeySigForTick(const ObjectList& list, Tick tick, bool cancel,
                                                       const Filter& filter);
  // GetSizeOfKeySig with the accepted key signature at or after the tick;
  // empty where that fails.
  static std::optional<TickAndSpace> GetSizeOfNextKeySigForTick(const ObjectList& list, Tick tick, bool cancel,
                                                                const Filter& filter);

  // The box of the key signature's accidentals around its position, with the
  // line gap and the cancel setting of its context. Logs "attempting to lock
  // song" and answers the empty box when its song has gone.
  static geom::Rect<int> GetDisplayExtents(const KeySig& keySig);
  // The same with a given cancel setting and line gap: with cancel, the
  // accidentals of the key the signature replaces on its stave count too.
  static geom::Rect<int> GetDisplayExtents(const KeySig& keySig, bool cancelKeySignatures, int lineGap);

  // ClefMidCOffset of the clef type; the treble clef's for tick -1, and
  // (with "attempting to lock song" logged) when the stave's song has gone.
  static int MidCOffset(const Stave& stave, ClefType clef, Tick tick);
  // The treble clef's middle-C offset, 6, whatever the stave.
  static int DefaultMidCOffset(const Stave& stave);
};

}  // namespace bl
}  // namespace qv
