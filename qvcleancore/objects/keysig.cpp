/*
 * Holds the key of a key signature and works out the accidentals drawn for it. The key type gives
 * a side (sharps or flats) and a count; side and clef pick a fixed row of stave steps, and the
 * count cuts that row. One Transpose overload stores the moved key through SetKeySigDetails, the
 * other writes the stored key directly and sends the notice itself. The undo and copy methods at
 * the end carry the key along with the base fields.
 */
#include "qvcleancore/objects/keysig.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "common/log.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcleancore/values/key_sig_names.h"

namespace qv {
namespace {

using StepRow = std::array<int, KeySig::kMaxAccidentals>;

// Drawing order of the accidentals, in stave steps from the middle line.
const StepRow& SharpRow(ClefType clef) {
  // The index in a row is the order of drawing, so a key with n sharps takes the first n entries:
  // three sharps in the treble clef give -4, -1, -5. Sorting a row would break both that and
  // GetNewAccidentalSteps, which skips the entries already in force.
  static constexpr StepRow kTreble = {-4, -1, -5, -2, 1, -3, 0};
  static constexpr StepRow kBass = {-2, 1, -3, 0, 3, -1, 2};
  static constexpr StepRow kAlto = {-3, 0, -4, -1, 2, -2, 1};
  static constexpr StepRow kTenor = {2, -2, 1, -3, 0, -4, -1};
  static constexpr StepRow kDrum = {0, 3, -1, 2, 5, 1, 4};
  switch (clef) {
    case ClefType::Treble:
    case ClefType::Treble8vb:
      return kTreble;
    case ClefType::Bass:
    case ClefType::Bass8va:
      return kBass;
    case ClefType::Alto:
      return kAlto;
    case ClefType::Tenor:
      return kTenor;
    default:
      return kDrum;
  }
}

const StepRow& FlatRow(ClefType clef) {
  static constexpr StepRow kTreble = {0, -3, 1, -2, 2, -1, 3};
  static constexpr StepRow kBass = {2, -1, 3, 0, 4, 1, 5};
  static constexpr StepRow kAlto = {1, -2, 2, -1, 3, 0, 4};
  static constexpr StepRow kTenor = {-1, -4, 0, -3, 1, -2, 2};
  switch (clef) {
    case ClefType::Treble:
    case ClefType::Treble8vb:
      return kTreble;
    case ClefType::Bass:
    case ClefType::Bass8va:
      return kBass;
    case ClefType::Alto:
      return kAlto;
    case ClefType::Tenor:
      return kTenor;
    default:
      // The drum clef writes flats where the treble clef does.
      return kTreble;
  }
}

const StepRow& RowFor(Accidental accidental, ClefType clef) {
  return accidental == Accidental::Sharp ? SharpRow(clef) : FlatRow(clef);
}

// A count held to what a row holds.
int ClampCount(int count) { return std::clamp(count, 0, KeySig::kMaxAccidentals); }

// Gives the entries from first up to, but not including, last. Both ends are held to 0 to 7, and
// the end is never allowed before the start, so a reversed range gives an empty list instead of an
// invalid iterator pair.
std::vector<int> RowSlice(const StepRow& row, int first, int last) {
  return std::vector<int>(row.begin() + ClampCount(first), row.begin() + std::max(ClampCount(first), ClampCount(last)));
}

std::string ModeName(KeySigMode mode) {
  switch (mode) {
    case KeySigMode::Major:
      return "Major";
    case KeySigMode::Minor:
      return "Minor";
  }
  return "";
}

}  // namespace

KeySig::KeySig(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
               const std::shared_ptr<IStave>& stave, Tick tick, const KeySigDetails& details, int playTickOffset)
    : ScoreObjectFrame<KeySig>(context, song, notifier, undoManager, std::weak_ptr<ITrack>(), stave, tick, -1,
                               ObjectType::KeySig, ObjectAttributes{}, 0, 0, playTickOffset, 0, 0, false),
      m_details(details) {}

void KeySig::SetKeySigDetails(const KeySigDetails& details) { SetField(m_details, details); }

void KeySig::Transpose(int semitones) {
  if (!IsTrackEditable() || semitones == 0) {
    return;
  }
  // The move is made on a copy because SetKeySigDetails compares the new key with the stored one;
  // changing m_details here would leave it no difference to see. D major (10) moved by 2 becomes E
  // major (12).
  KeySigDetails moved = m_details;
  moved.Transpose(semitones);
  SetKeySigDetails(moved);
  NotifyChanged();
}

void KeySig::Transpose(const DeltaKeySig& delta, bool apply) {
  if (!IsTrackEditable() || !apply) {
    return;
  }
  // An interval of 0 semitones is not turned away here, unlike in the other overload: it still
  // reaches TransposeBy and sends the notice.
  m_details.TransposeBy(delta);
  NotifyChanged();
}

int KeySig::GetAccidentalCount() const {
  const int sharps = SharpsInKeySig(m_details.GetType());
  // Flat keys count as negative sharps, so A flat major gives -4 and is returned as 4.
  return sharps < 0 ? -sharps : sharps;
}

int KeySig::GetDrawnAccidentalCount() const { return ClampCount(GetAccidentalCount()); }

Accidental KeySig::GetAccidentalType() const {
  return IsSharpKeySig(m_details.GetType()) ? Accidental::Sharp : Accidental::Flat;
}

std::vector<int> KeySig::GetAccidentalSteps(Accidental accidental, int count, ClefType clef) {
  return RowSlice(RowFor(accidental, clef), 0, count);
}

std::vector<int> KeySig::GetNewAccidentalSteps(Accidental accidental, int count, Accidental previousAccidental,
                                               int previousCount, ClefType clef) {
  if (accidental != previousAccidental) {
    return GetAccidentalSteps(accidental, count, clef);
  }
  // Going from two to four sharps in the treble clef returns entries 2 and 3 of the row, -5 and
  // -2. The same side with an equal or smaller count adds nothing.
  if (count > previousCount) {
    return RowSlice(RowFor(accidental, clef), previousCount, count);
  }
  return {};
}

geom::Rect<int> KeySig::ExtentsForLineGap(int lineGap, int accidentalCount) {
  // With a gap of 8 and three accidentals the box is left -4, top -32, right 28, bottom 32. The
  // halving is integer division, so a gap of 5 puts the left edge at -2.
  const int left = -(lineGap / 2);
  const int top = -4 * lineGap;
  return {left, top, left + lineGap * (accidentalCount + 1), top + 8 * lineGap};
}

void KeySig::SetPitch(NotePitch /*pitch*/) {}

geom::Rect<int> KeySig::GetExtents() const {
  return ExtentsForLineGap(FrameLineGap(GetContext()), GetDrawnAccidentalCount());
}

PropertyMap KeySig::GetProperties() const {
  PropertyMap own;
  own["keySigType"] = KeySigTypeName(m_details.GetType());
  own["keySigMode"] = ModeName(m_details.GetMode());
  return MergeClassProperties(GetBaseProperties(), own);
}

void KeySig::BuildUndoObject() {
  IUndoManager* undoManager = GetUndoManager();
  // The null test must come first, since the later tests call the manager. The last one stops a
  // second copy within the same operation.
  if (undoManager == nullptr || !undoManager->IsUndoEnabled() || GetId() == 0 ||
      IsLastOpCount(undoManager->GetOperationNumber())) {
    return;
  }
  if (!GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  RegisterUndoCopy();
}

std::shared_ptr<IUndoable> KeySig::Clone() const { return std::make_shared<KeySig>(*this); }

IPersistable& KeySig::CopyFrom(const IPersistable& other) {
  // The cast throws before anything is written, so an object of another class leaves this one
  // unchanged. The notice comes last, when the key is already the new one.
  const auto& source = dynamic_cast<const KeySig&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  m_details = source.m_details;
  NotifyChanged();
  return *this;
}

void KeySig::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
