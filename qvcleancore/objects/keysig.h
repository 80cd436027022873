#pragma once

// A key signature on one stave: from its tick on, until the stave's next key
// signature, the stave is in its key. It has no track and no pitch (-1, and
// SetPitch does nothing); the song keeps it in the key-signature list beside
// the clefs. It is drawn as a row of sharps or flats at stave steps that
// depend on the clef.
//
// A key type outside 1 to 15 is stored as it comes ("Invalid" in the property
// list, accidental count 2147483647, sharp side), but never reaches a key
// table: the rows of steps and the extents hold at most seven accidentals.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/scoreobjectframe.h"
#include "qvcleancore/values/accidental.h"

namespace qv {

class KeySig final : public ScoreObjectFrame<KeySig> {
 public:
  static constexpr int kClassId = 286;
  // The longest row of accidentals.
  static constexpr int kMaxAccidentals = 7;

  KeySig(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
         const std::shared_ptr<IStave>& stave, Tick tick, const KeySigDetails& details, int playTickOffset);
  KeySig(const KeySig& other) = default;

  const KeySigDetails& GetKeySigDetails() const { return m_details; }
  // Guarded; unchanged means the same type and the same mode.
  void SetKeySigDetails(const KeySigDetails& details);

  // Moves the key by a chromatic interval, keeping its side, through
  // SetKeySigDetails (undo copy and notice only when the key changes), then
  // publishes a change in any case. Nothing for 0 semitones or when the
  // track refuses changes.
  void Transpose(int semitones);
  // When apply is set and the track accepts changes: the key moved by the
  // interval (KeySigDetails::TransposeBy) and a change notice. Takes no undo
  // copy and makes no unchanged check: the caller takes the copy before.
  void Transpose(const DeltaKeySig& delta, bool apply);

  // The number of sharps or flats (0 to 7); 2147483647 for a type outside
  // 1 to 15.
  int GetAccidentalCount() const;
  // The accidentals drawn: the count held to 0 to 7, so that a type outside
  // 1 to 15 draws and measures as seven.
  int GetDrawnAccidentalCount() const;
  // Sharp when the key has sharps or none (C major), else Flat.
  Accidental GetAccidentalType() const;

  // The stave steps (from the middle line, negative upwards) of the first
  // count accidentals, in drawing order: the sharp row for Sharp, the flat
  // row for any other accidental, placed for the clef (treble and treble
  // 8vb, bass and bass 8va, alto, tenor; drum and any other value alike).
  // Empty for a count of 0 or less; a count above 7 gives the whole row.
  static std::vector<int> GetAccidentalSteps(Accidental accidental, int count, ClefType clef);
  // The accidentals a change of signature adds: every step when the
  // accidental differs from the previous one; the steps from previousCount
  // up to count when it is the same and the count grew; none otherwise.
  static std::vector<int> GetNewAccidentalSteps(Accidental accidental, int count, Accidental previousAccidental,
                                                int previousCount, ClefType clef);
  // For a line gap g and n accidentals: left -(g / 2), top -4g, right
  // left + g * (n + 1), bottom 4g.
  static geom::Rect<int> ExtentsForLineGap(int lineGap, int accidentalCount);

  // The pitch stays -1.
  void SetPitch(NotePitch pitch) override;

  ListType GetListType() const override { return ListType::KeySigList; }
  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "KeySig"; }
  std::string GetDisplayName() const override { return "Key Signature"; }
  int GetCategory() const override { return 3; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::KeySig; }
  bool OccupiesSpace() const override { return true; }
  int GetSpace() const override { return 12; }
  geom::Rect<int> GetExtents() const override;
  // The common entries, "keySigType" (the key's long name, "Invalid" outside
  // 1 to 15) and "keySigMode" ("Major", "Minor", empty for another value).
  PropertyMap GetProperties() const override;

  // Looks at the undo state first and at the song only when a copy is due:
  // "attempting to lock song" is logged only then (the change goes on).
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // Copies the base fields and the key; std::bad_cast for an object of
  // another class.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Puts the saved state back: a key signature moved in the undone operation
  // returns to its tick (re-filed in the song's list while the song is
  // there) and stave, with the rest of its saved values, base values
  // included, and one change notice. The last-copy number becomes the
  // operation number minus 1.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 private:
  KeySigDetails m_details;
};

}  // namespace qv
