/*
 * Builds the score's note objects, copies and restores them for undo, and works out their type,
 * size and stem from their duration. The factories end in one of two constructors, which pass the
 * shared data to the base and keep the note's own fields. Type, tail count, stem length and
 * extents come from looking the duration up against the song's crotchet length, so they need a
 * song that is still alive. A setter first checks that the track is editable and the value
 * differs, then registers the undo copy, changes the field and publishes the change, in that
 * order.
 */
#include "qvcleancore/notes/note.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/log.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/notelength.h"
#include "qvcleancore/objects/scoreobjectframe.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/symbols/symbol_names.h"
#include "qvcleancore/undo/iundomanager.h"

namespace qv {
namespace {

// Applies only to a note made without a context; with one, the velocity comes from the control
// flags.
constexpr std::uint16_t kFallbackVelocity = 96;

// The note's own copy of the list; none for an empty list.
std::unique_ptr<AfterTouchList> CopyOfAfterTouch(const AfterTouchList& afterTouch) {
  // The list is copied, so two notes never share one. GetAfterTouch turns the null pointer back
  // into an empty list, which spares most callers a null test.
  return afterTouch.empty() ? nullptr : std::make_unique<AfterTouchList>(afterTouch);
}

std::uint16_t DefaultVelocity(const IQVContext* context) {
  if (context == nullptr) {
    return kFallbackVelocity;
  }
  const std::int32_t velocity = context->GetControlFlags().defaultNoteVelocity;
  // Clamping comes before the narrowing cast because the cast alone would wrap: a setting of 70000
  // gives 65535 rather than 4464, and -5 gives 0 rather than 65531.
  return static_cast<std::uint16_t>(std::clamp<std::int32_t>(velocity, 0, std::numeric_limits<std::uint16_t>::max()));
}

// "Undefined" for 0, the upper-case name of a known symbol code, empty text
// for any other code.
std::string HeadSymbolName(std::int32_t code) {
  // Code 0 has to be caught before the lookup, where an id of 0 stands for a code that is not
  // known and leads to empty text.
  if (code == 0) {
    return SymbolUpperName(0);
  }
  const int id = SymbolIdFromCode(code);
  return id == 0 ? std::string() : SymbolUpperName(id);
}

// GetExtents and the GetTailCount without arguments both ask here, so they classify a duration by
// the same dot rule. Without a context double dots are off.
bool AllowDoubleDotsForDisplay(const IQVContext* context) {
  return context != nullptr && context->GetDisplayIni().allowDoubleDottedNotes == 1;
}

}  // namespace

// Makes a note that is not yet placed: no track or stave, tick and pitch 0, no links and no
// after-touch. The patch and channel are set to the values that refer to the track.
std::shared_ptr<Note> Note::Create(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier,
                                   IUndoManager* undoManager, Tick duration, Orientation orientation,
                                   bool isHeadFlipped, HeadType headType, Accent accent, Accidental accidental,
                                   int tripletFlag) {
  // The arguments go by position. The two zeros after the stave are tick and pitch; the four after
  // the after-touch list are grace type, play tick offset, play duration offset and horizontal
  // offset; the zero after the links is the accidental offset.
  return std::make_shared<Note>(Key{}, context, std::move(song), notifier, undoManager, std::weak_ptr<ITrack>(),
                                std::weak_ptr<IStave>(), 0, 0, duration, DefaultVelocity(context), kTrackPatch,
                                kTrackChannel, tripletFlag, orientation, isHeadFlipped, headType, accent, true,
                                ObjectAttributes{accidental, true, true, true}, AfterTouchList{}, 0, 0, 0, 0, Links{},
                                0, false);
}

std::shared_ptr<Note> Note::Create(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier,
                                   IUndoManager* undoManager, std::weak_ptr<ITrack> track,
                                   std::weak_ptr<IStave> stave, Tick tick, NotePitch pitch, Tick duration,
                                   std::uint16_t velocity, std::uint16_t patch, std::uint8_t channel, Link tieLeft,
                                   Link tieRight, Link slurLeft, Link slurRight, Link tripletLeft, Link tripletRight,
                                   int tripletFlag, Link beam, Orientation orientation, bool isHeadFlipped,
                                   HeadType headType, Accent accent, bool showAccidental, ObjectAttributes attributes,
                                   const AfterTouchList& afterTouch, int graceType, int playTickOffset,
                                   int playDurationTickOffset, int xAdjust, int accidentalOffset, bool isTailHidden) {
  // The order is tie, slur, triplet, each left before right, then beam. All seven have the same
  // type, so the compiler would not notice two of them swapped.
  const Links links(std::move(tieLeft), std::move(tieRight), std::move(slurLeft), std::move(slurRight),
                    std::move(tripletLeft), std::move(tripletRight), std::move(beam));
  return std::make_shared<Note>(Key{}, context, std::move(song), notifier, undoManager, std::move(track),
                                std::move(stave), tick, pitch, duration, velocity, patch, channel, tripletFlag,
                                orientation, isHeadFlipped, headType, accent, showAccidental, attributes, afterTouch,
                                graceType, playTickOffset, playDurationTickOffset, xAdjust, links, accidentalOffset,
                                isTailHidden);
}

// Differs from the overload above only in taking the links already bundled.
std::shared_ptr<Note> Note::Create(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier,
                                   IUndoManager* undoManager, std::weak_ptr<ITrack> track,
                                   std::weak_ptr<IStave> stave, Tick tick, NotePitch pitch, Tick duration,
                                   std::uint16_t velocity, std::uint16_t patch, std::uint8_t channel, int tripletFlag,
                                   Orientation orientation, bool isHeadFlipped, HeadType headType, Accent accent,
                                   bool showAccidental, ObjectAttributes attributes, const AfterTouchList& afterTouch,
                                   int graceType, int playTickOffset, int playDurationTickOffset, int xAdjust,
                                   const Links& links, int accidentalOffset, bool isTailHidden) {
  return std::make_shared<Note>(Key{}, context, std::move(song), notifier, undoManager, std::move(track),
                                std::move(stave), tick, pitch, duration, velocity, patch, channel, tripletFlag,
                                orientation, isHeadFlipped, headType, accent, showAccidental, attributes, afterTouch,
                                graceType, playTickOffset, playDurationTickOffset, xAdjust, links, accidentalOffset,
                                isTailHidden);
}

std::shared_ptr<Note> Note::Create(const Note& other) { return std::make_shared<Note>(Key{}, other); }

// The head symbol is not among the arguments; in this code only the copy constructor and CopyFrom
// carry one over from another note.
Note::Note(Key /*key*/, IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier,
           IUndoManager* undoManager, std::weak_ptr<ITrack> track, std::weak_ptr<IStave> stave, Tick tick,
           NotePitch pitch, Tick duration, std::uint16_t velocity, std::uint16_t patch, std::uint8_t channel,
           int tripletFlag, Orientation orientation, bool isHeadFlipped, HeadType headType, Accent accent,
           bool showAccidental, ObjectAttributes attributes, const AfterTouchList& afterTouch, int graceType,
           int playTickOffset, int playDurationTickOffset, int xAdjust, const Links& links, int accidentalOffset,
           bool isTailHidden)
    : BaseNoteImpl(context, std::move(song), notifier, undoManager, std::move(track), std::move(stave), tick, pitch,
                   channel, ObjectType::Note, kNoteOnStatus, attributes, tripletFlag, graceType, playTickOffset,
                   playDurationTickOffset, xAdjust, links, isTailHidden),
      m_isHeadFlipped(isHeadFlipped),
      m_showAccidental(showAccidental),
      m_duration(duration),
      m_velocity(velocity),
      m_patch(patch),
      m_orientation(orientation),
      m_headType(headType),
      m_accent(accent),
      m_accidentalOffset(accidentalOffset),
      m_afterTouch(CopyOfAfterTouch(afterTouch)) {}

// Clone and the copying Create both rely on this constructor. A field added to the class must be
// added here and in CopyFrom, or a copied or restored note loses it.
Note::Note(Key /*key*/, const Note& other)
    : BaseNoteImpl(other),
      m_isHeadFlipped(other.m_isHeadFlipped),
      m_showAccidental(other.m_showAccidental),
      m_duration(other.m_duration),
      m_velocity(other.m_velocity),
      m_patch(other.m_patch),
      m_orientation(other.m_orientation),
      m_headType(other.m_headType),
      m_headSymbol(other.m_headSymbol),
      m_accent(other.m_accent),
      m_accidentalOffset(other.m_accidentalOffset),
      m_afterTouch(CopyOfAfterTouch(other.GetAfterTouch())) {}

Note::~Note() = default;

// The reference points into the note's own list, or to a shared empty one when there is none. It
// must not be kept across SetAfterTouch or CopyFrom, which replace the list.
const AfterTouchList& Note::GetAfterTouch() const {
  static const AfterTouchList kNone;
  return m_afterTouch ? *m_afterTouch : kNone;
}

int Note::GetClassId() const { return kClassId; }

std::string Note::GetTypeName() const { return "Note"; }

std::string Note::GetDisplayName() const { return "Note"; }

// Merges the note's own entries with the common ones, then adds one entry for each after-touch
// sample. The samples come last so that none can displace a class property.
PropertyMap Note::GetProperties() const {
  PropertyMap own;
  own["duration"] = std::to_string(m_duration);
  own["velocity"] = std::to_string(m_velocity);
  own["patch"] = std::to_string(m_patch);
  own["orientation"] = OrientationName(m_orientation);
  own["isHeadFlipped"] = FlagText(m_isHeadFlipped);
  own["headType"] = HeadTypeName(m_headType);
  own["headSymbol"] = HeadSymbolName(m_headSymbol);
  own["accent"] = AccentName(m_accent);
  own["showAccidental"] = FlagText(m_showAccidental);
  own["accidentalOffset"] = std::to_string(m_accidentalOffset);
  PropertyMap properties = MergeClassProperties(BaseNoteImpl::GetProperties(), own);
  // insert keeps the entry already there: a later sample at a tick already
  // listed (or a tick equal to another key) adds nothing.
  for (const AfterTouch& sample : GetAfterTouch()) {
    properties.insert(AfterTouch::ToProperty(sample));
  }
  return properties;
}

std::shared_ptr<IUndoable> Note::Clone() const { return std::make_shared<Note>(Key{}, *this); }

// Throws std::bad_cast when the other object is not a Note, leaving this note as it was.
IPersistable& Note::CopyFrom(const IPersistable& other) {
  // The class is checked before anything changes.
  const auto& source = dynamic_cast<const Note&>(other);
  // Copying a note onto itself skips the fields, but the base part below still runs and publishes.
  if (&source != this) {
    // The note's own fields go first, so that the change the base part
    // publishes already shows the whole restored note.
    m_duration = source.m_duration;
    m_velocity = source.m_velocity;
    m_patch = source.m_patch;
    m_orientation = source.m_orientation;
    m_isHeadFlipped = source.m_isHeadFlipped;
    m_headType = source.m_headType;
    m_headSymbol = source.m_headSymbol;
    m_accent = source.m_accent;
    m_showAccidental = source.m_showAccidental;
    // Makes a fresh copy, so later changes to the source's list do not reach this note.
    m_afterTouch = CopyOfAfterTouch(source.GetAfterTouch());
    m_accidentalOffset = source.m_accidentalOffset;
  }
  return BaseNoteImpl::CopyFrom(other);
}

void Note::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) {
  // The lock is only a test that the song exists; the pointer is not held during the restore. When
  // the song has gone, nothing is restored.
  if (!GetSong().lock()) {
    QV_LOG_ERROR("unable to lock song.");
    return;
  }
  RestoreFromCopy(copy);
  const IUndoManager* undoManager = GetUndoManager();
  // The linked objects are told only while the undo manager reports an undo in progress, and after
  // the restore, so that they see the restored values.
  if (undoManager != nullptr && undoManager->IsUndoing()) {
    NotifyLinkedObjects(this);
  }
}

int Note::GetCategory() const { return 0; }

bool Note::IsMidiObject() const { return true; }

bool Note::IsNote() const { return true; }

bool Note::IsTieable() const { return true; }

std::vector<int> Note::GetEditFields() const { return {1, 10, 16, 15}; }

// Up is towards smaller values, so an upward stem extends the top and a downward one the bottom.
// With a line gap of 10, a crotchet with its stem up gives -10, -60, 20, 20; a sharp widens that
// to -30, -60, 40, 20.
geom::Rect<int> Note::GetExtents() const {
  const IQVContext* context = GetContext();
  const auto gap = [context] { return FrameLineGap(context); };
  geom::Rect<int> box{-gap(), -6 * gap(), 2 * gap(), 2 * gap()};
  if (m_orientation == Orientation::Down) {
    box.top = -2 * gap();
    box.bottom = 6 * gap();
  }
  const NoteTypeAndDots written = GetNoteTypeFromDuration(m_duration, AllowDoubleDotsForDisplay(context));
  // These types have no stem, so the box is the same height above and below whatever the
  // orientation. The right edge is reckoned from the rounded left one, which keeps the width at
  // exactly four gaps: with a gap of 5, left is -7 and right is 13.
  if (written.type == NoteType::Semibreve || written.type == NoteType::Breve) {
    box.left = -3 * gap() / 2;
    box.top = -2 * gap();
    box.right = box.left + 4 * gap();
    box.bottom = 2 * gap();
  }
  // The accidental widens whichever box was chosen above, by the same amount on both sides, and
  // twice as much for a double one.
  switch (GetAccidental().accidental) {
    case Accidental::Flat:
    case Accidental::Sharp:
    case Accidental::Natural:
      box.left -= 2 * gap();
      box.right += 2 * gap();
      break;
    case Accidental::DoubleFlat:
    case Accidental::DoubleSharp:
      box.left -= 4 * gap();
      box.right += 4 * gap();
      break;
    case Accidental::None:
      break;
  }
  // Only a second dot needs extra room; a single dot leaves the box unchanged.
  if (written.dots == 2) {
    box.right += gap();
  }
  return box;
}

DisplayObjectType Note::GetDisplayObjectType() const { return DisplayObjectType::Note; }

bool Note::CanTie() const { return true; }

bool Note::CanBeam() const {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return false;
  }
  // The comparison is strict: with a crotchet of 480 ticks, a note of 360 can be beamed and one of
  // 480 cannot.
  return m_duration < song->GetCrotchetDuration();
}

Tick Note::GetDuration() const { return m_duration; }

// The beam's orientation takes precedence, so beamed notes agree on their stem direction.
// GetOrientation still answers the note's own value.
int Note::GetStemOrientation() const {
  if (const Link beam = GetBeam()) {
    return beam->GetOrientation();
  }
  return static_cast<int>(m_orientation);
}

bool Note::IsHeadFlipped() const { return m_isHeadFlipped; }

int Note::GetTailCount() const { return GetTailCount(AllowDoubleDotsForDisplay(GetContext())); }

// The flag selects the length table, so it can change which type a duration is matched to, and
// with it the count. Crotchets and longer notes have no tails.
int Note::GetTailCount(bool allowDoubleDots) const {
  switch (GetNoteTypeFromDuration(m_duration, allowDoubleDots).type) {
    case NoteType::HemiDemiSemiQuaver:
      return 4;
    case NoteType::DemiSemiQuaver:
      return 3;
    case NoteType::SemiQuaver:
      return 2;
    case NoteType::Quaver:
      return 1;
    default:
      return 0;
  }
}

int Note::GetOrientation() const { return static_cast<int>(m_orientation); }

// Must be called before a field changes, since the copy records the note as it stands. Returning
// early does not stop the calling setter: the change goes ahead without an undo step.
void Note::BuildUndoObject() {
  const IUndoManager* undoManager = GetUndoManager();
  // Id 0 is what the constructor gives, so a note that has not received an id yet leaves no undo
  // copies.
  if (undoManager == nullptr || !undoManager->IsUndoEnabled() || GetId() == 0) {
    return;
  }
  if (!SongAlive()) {
    QV_LOG_ERROR("unable to lock song.");
    return;
  }
  RegisterUndoCopy();
}

Tick Note::GetEndTick() const {
  // Adds in 64 bits and then clamps, so a sum beyond the Tick range stops at the limit instead of
  // overflowing. The written duration counts, not the play duration: a tuplet note at 960 with
  // duration 480 ends at 1440, although it may sound for only 320 ticks.
  const std::int64_t end = static_cast<std::int64_t>(GetTick()) + m_duration;
  return static_cast<Tick>(
      std::clamp<std::int64_t>(end, std::numeric_limits<Tick>::min(), std::numeric_limits<Tick>::max()));
}

TickAndSpace Note::GetTickAndSpace() const { return TickAndSpace{GetTick(), 1}; }

Tick Note::GetTickForBeat(Tick beat) const { return beat; }

// Extents, tail count and stem length all classify through here. When the song has gone or its
// crotchet length is not above 0, the answer is a default-constructed value, so callers must cope
// with that.
NoteTypeAndDots Note::GetNoteTypeFromDuration(Tick duration, bool allowDoubleDots) const {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return {};
  }
  const Tick crotchet = song->GetCrotchetDuration();
  if (crotchet <= 0) {
    // A song without a crotchet length has no note lengths to compare with.
    QV_LOG_WARN("crotchet duration {} is not above 0: note {} taken as the shortest type", crotchet, GetId());
    return {};
  }
  // The shared tables, not copies: this runs for every note drawn.
  const NoteLength::LengthTable& table =
      allowDoubleDots ? NoteLength::GetDottedLengthTable() : NoteLength::GetSingleDotLengthTable();
  // The crotchet length goes in too because a tick count alone names no note type: 240 ticks is
  // half a crotchet in a song with 480 to the crotchet, but a whole one in a song with 240.
  const NoteLengthEntry entry = NoteLength::LookupNoteType(table, crotchet, duration);
  return NoteTypeAndDots{entry.dots, entry.type};
}

// The result is signed, positive for a stem up and negative for a stem down, which is the reverse
// of the direction used in GetExtents. Halves are truncated towards zero: a crotchet with a gap of
// 5 gives 17 or -17.
int Note::GetStemLength(bool allowDoubleDots) const {
  const int gap = FrameLineGap(GetContext());
  // Any orientation other than Down counts as up. This is the note's own orientation, not that of
  // its beam.
  const bool up = m_orientation != Orientation::Down;
  switch (GetNoteTypeFromDuration(m_duration, allowDoubleDots).type) {
    case NoteType::DemiSemiQuaver:
      return up ? 9 * gap / 2 : -9 * gap / 2;
    case NoteType::SemiQuaver:
      return up ? 4 * gap : -4 * gap;
    case NoteType::Quaver:
      return up ? 7 * gap / 2 : -4 * gap;
    case NoteType::Crotchet:
    case NoteType::Minim:
      return up ? 7 * gap / 2 : -7 * gap / 2;
    case NoteType::Semibreve:
    case NoteType::Breve:
      return 0;
    case NoteType::HemiDemiSemiQuaver:
    case NoteType::Invalid:
      break;
  }
  // Reached by the shortest type and by Invalid. With a gap of 10 this is 50 upwards and -55
  // downwards.
  return up ? 5 * gap : -11 * gap / 2;
}

// The number is cast to Accent without a range check, so the caller must pass a valid code. An
// unchanged value leaves neither an undo step nor a notice.
void Note::SetAccent(int accent) {
  const auto value = static_cast<Accent>(accent);
  if (!IsTrackEditable() || value == m_accent) {
    return;
  }
  // Comes before the assignment so that the undo copy holds the old accent.
  BuildUndoObject();
  m_accent = value;
  NotifyChanged();
}

void Note::SetAccidentalOffset(int offset) {
  if (!IsTrackEditable() || offset == m_accidentalOffset) {
    return;
  }
  BuildUndoObject();
  m_accidentalOffset = offset;
  NotifyChanged();
}

void Note::SetAfterTouch(const AfterTouchList& afterTouch) {
  if (!IsTrackEditable()) {
    return;
  }
  const AfterTouchList& current = GetAfterTouch();
  // Passing both end iterators makes lists of different length unequal, so a list that merely
  // begins like the current one still counts as a change. Order matters too.
  const bool same = std::equal(afterTouch.begin(), afterTouch.end(), current.begin(), current.end(),
                               [](const AfterTouch& a, const AfterTouch& b) {
                                 return a.GetTick() == b.GetTick() && a.GetPressure() == b.GetPressure();
                               });
  if (same) {
    return;
  }
  BuildUndoObject();
  if (&afterTouch != &current) {
    // An empty list leaves the note with no list at all. The old list is freed here, so the
    // reference taken above must not be used afterwards.
    m_afterTouch = CopyOfAfterTouch(afterTouch);
  }
  NotifyChanged();
}

}  // namespace qv
