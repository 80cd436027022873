#pragma once

// A sounding note of the song: a note-like score object with a written
// length, the MIDI values it is played with (velocity, patch), the way it is
// drawn (stem direction, head shape, articulation, accidental display) and
// the after-touch samples recorded with it. The only class whose IsNote is
// true. Made only through Note::Create (owned by a shared pointer from the
// start: it needs its own shared pointer for undo copies and re-filing).
//
// Every setter is guarded (the track must be editable, an unchanged value
// does nothing, one undo copy per operation, then ActionType::Change). When
// the note's song has gone its operations log and change nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/notes/aftertouch.h"
#include "qvcleancore/notes/basenoteimpl.h"
#include "qvcleancore/notes/note_types.h"

namespace qv {

struct EditSelectedValues;
struct NoteEditValues;
struct SelectCriteria;
namespace dlg {
struct EditSelectedValues;
}

class Note final : public BaseNoteImpl {
 public:
  static constexpr int kClassId = 299;
  // m_patch of a note that plays its track's patch.
  static constexpr std::uint16_t kTrackPatch = 0xFFFF;

  // The note palette's form: no track, no stave, tick 0, pitch 0, channel
  // 255, the three flags true, the settings' default velocity, patch 0xFFFF,
  // the accidental shown, no after-touch.
  static std::shared_ptr<Note> Create(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier,
                                      IUndoManager* undoManager, Tick duration, Orientation orientation,
                                      bool isHeadFlipped, HeadType headType, Accent accent, Accidental accidental,
                                      int tripletFlag);
  // The full form (note builder, MIDI writer, metronome settings); head
  // symbol 0.
  static std::shared_ptr<Note> Create(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier,
                                      IUndoManager* undoManager, std::weak_ptr<ITrack> track,
                                      std::weak_ptr<IStave> stave, Tick tick, NotePitch pitch, Tick duration,
                                      std::uint16_t velocity, std::uint16_t patch, std::uint8_t channel,
                                      Link tieLeft, Link tieRight, Link slurLeft, Link slurRight, Link tripletLeft,
                                      Link tripletRight, int tripletFlag, Link beam, Orientation orientation,
                                      bool isHeadFlipped, HeadType headType, Accent accent, bool showAccidental,
                                      ObjectAttributes attributes, const AfterTouchList& afterTouch, int graceType,
                                      int playTickOffset, int playDurationTickOffset, int xAdjust,
                                      int accidentalOffset, bool isTailHidden);
  // The native reader's form: one Links record in place of the seven links.
  static std::shared_ptr<Note> Create(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier,
                                      IUndoManager* undoManager, std::weak_ptr<ITrack> track,
                                      std::weak_ptr<IStave> stave, Tick tick, NotePitch pitch, Tick duration,
                                      std::uint16_t velocity, std::uint16_t patch, std::uint8_t channel,
                                      int tripletFlag, Orientation orientation, bool isHeadFlipped,
                                      HeadType headType, Accent accent, bool showAccidental,
                                      ObjectAttributes attributes, const AfterTouchList& afterTouch, int graceType,
                                      int playTickOffset, int playDurationTickOffset, int xAdjust,
                                      const Links& links, int accidentalOffset, bool isTailHidden);
  // A copy of every field, the after-touch list included, with its own
  // empty self-reference.
  static std::shared_ptr<Note> Create(const Note& other);

  // Use Create; public only so that the note and its count share one
  // allocation.
  struct Key {
   private:
    Key() = default;
    friend class Note;
  };
  Note(Key key, IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier, IUndoManager* undoManager,
       std::weak_ptr<ITrack> track, std::weak_ptr<IStave> stave, Tick tick, NotePitch pitch, Tick duration,
       std::uint16_t velocity, std::uint16_t patch, std::uint8_t channel, int tripletFlag,
       Orientation orientation, bool isHeadFlipped, HeadType headType, Accent accent, bool showAccidental,
       ObjectAttributes attributes, const AfterTouchList& afterTouch, int graceType, int playTickOffset,
       int playDurationTickOffset, int xAdjust, const Links& links, int accidentalOffset, bool isTailHidden);
  Note(Key key, const Note& other);
  ~Note() override;

  // ---- IPersistable
  int GetClassId() const override;              // 299
  std::string GetTypeName() const override;     // "Note"
  std::string GetDisplayName() const override;  // "Note"
  // The base entries plus the note's own and one entry per after-touch
  // sample (a key already present keeps its first value).
  PropertyMap GetProperties() const override;

  // ---- IUndoable
  std::shared_ptr<IUndoable> Clone() const override;
  // The base part first (with its change notice), then every note field.
  // std::bad_cast when the other object is no Note.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Copies the saved state back (re-filing the note when its track or key
  // changes), sets the last-copy number to the operation number - 1 and,
  // during an undo or redo, tells every linked connector. Logs "unable to
  // lock song." when the song has gone.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

  // ---- IMusicObjectBase / ISelectable
  // Adds the note's values to the nineteen sets (a patch beyond the patch
  // list adds its number; a note without a stave adds no key).
  void GatherEditValues(EditSelectedValues& values) const override;
  int GetCategory() const override;  // 0
  bool IsMidiObject() const override;  // true
  bool IsNote() const override;        // true
  bool IsTieable() const override;     // true
  std::vector<int> GetEditFields() const override;  // {1, 10, 16, 15}
  // The note's box around its position (stem, head, accidental, dots).
  geom::Rect<int> GetExtents() const override;
  DisplayObjectType GetDisplayObjectType() const override;  // Note (10)
  bool CanTie() const override;  // true
  // True when the duration is shorter than the song's crotchet; false (and
  // "attempting to lock song") when the song has gone.
  bool CanBeam() const override;

  // ---- ITieable
  Tick GetDuration() const override;
  // The beam's orientation when the note is beamed, else its own.
  int GetStemOrientation() const override;
  bool IsHeadFlipped() const override;
  // Tails of the note type (4 hemidemisemiquaver ... 1 quaver, else 0), the
  // type read with the display setting for double-dotted notes.
  int GetTailCount() const override;
  int GetOrientation() const override;

  // ---- MusicObjectBase operations
  // Takes one undo copy per operation (not before the note has an id). Logs
  // "unable to lock song." when the song has gone.
  void BuildUndoObject() override;
  // Detaches the note's ties, slurs and tuplet brackets (clearing the
  // neighbours' links and taking the connectors out of the song) and takes
  // the note out of its beam.
  void Disconnect() override;
  Tick GetEndTick() const override;  // tick + duration
  TickAndSpace GetTickAndSpace() const override;
  // Adds the note to the song's selection when it meets the criteria; a note
  // that does not is left as it is.
  void SelectSpecial(const SelectCriteria& criteria) override;
  // Tells every linked connector (the base form, used after a tick or pitch
  // change).
  void NotifyLinkedObjects() override;

  // ---- BaseNoteImpl operations
  Tick GetTickForBeat(Tick beat) const override;  // the beat unchanged
  void EditSelected_(const dlg::EditSelectedValues& values, int allowDoubleDots) override;
  void EditNote_(const NoteEditValues& values, int allowDoubleDots) override;

  // ---- Note
  // Publishes ActionType::Change for each linked connector (beam, ties,
  // slurs, tuplet brackets, in this order) except leaveOut.
  void NotifyLinkedObjects(const IPersistable* leaveOut);
  // The written length of a duration at the song's crotchet: the nearest
  // length of the plain, dotted (and, when allowed, double-dotted) types; a
  // tie goes to the longer. Dots 0 and a hemidemisemiquaver when the song
  // has gone ("attempting to lock song") or its crotchet is not above 0.
  NoteTypeAndDots GetNoteTypeFromDuration(Tick duration, bool allowDoubleDots) const;
  int GetTailCount(bool allowDoubleDots) const;
  // The stem offset in page units, positive when the stem is up.
  int GetStemLength(bool allowDoubleDots) const;
  // Snaps the start and/or the duration (see QuantiseArgs).
  void Quantise(const QuantiseArgs& args) override;

  // Adds (removes) the note, the tie chain through it, their right ties and
  // their beams with the beams' notes to (from) the song's selection.
  void SelectAttachedNotes();
  void DeSelectAttachedNotes();
  // The Accent of the name ("Invalid", "None", "Staccato", ...); Invalid for
  // any other text.
  static Accent AccentFromName(const std::string& name);

  std::uint16_t GetVelocity() const { return m_velocity; }
  std::uint16_t GetPatch() const { return m_patch; }
  HeadType GetHeadType() const { return m_headType; }
  std::int32_t GetHeadSymbol() const { return m_headSymbol; }
  Accent GetAccent() const { return m_accent; }
  bool GetShowAccidental() const { return m_showAccidental; }
  int GetAccidentalOffset() const { return m_accidentalOffset; }
  std::size_t GetAfterTouchCount() const { return m_afterTouch ? m_afterTouch->size() : 0; }
  const AfterTouchList& GetAfterTouch() const;

  // Guarded setters.
  void SetAccent(int accent);
  void SetAccidentalOffset(int offset);
  // Replaces the list when a sample differs in tick or pressure (or the
  // count differs).
  void SetAfterTouch(const AfterTouchList& afterTouch);

  // -- placing, duration, velocity, splitting and quantising (note_timing.cpp) --
  // The options of AutoQuantise and VisualQuantise (shared with the base).
  using SmartQuantiseOptions = qv::SmartQuantiseOptions;

  // Moves the note to the tick and repairs what the move breaks: a tie,
  // slur or tuplet bracket whose far end now lies on the wrong side (an
  // equal tick counts as wrong) exchanges the two notes' places in its chain,
  // unless the far end is selected on an editable track (it moves with the
  // same operation); the note is re-sorted in its beam; every linked
  // connector is announced. A negative tick is stored, compared as 0.
  // Nothing on a track that refuses changes; logs "attempting to lock song"
  // when the song has gone.
  void SetBeatAndFixTiesAndBeams(Tick tick) override;
  // Guarded. A note that becomes a crotchet or longer leaves its beam; a
  // beam left empty or with one note is dissolved and leaves the song,
  // otherwise it is re-beamed and announced. Logs "attempting to lock song"
  // when the song has gone.
  void SetDuration(Tick ticks, int allowDoubleDots);
  // "+n" / "-n" change the duration by n, a note-length name gives its
  // length, any other text is a number of ticks. A text that is no number
  // throws std::invalid_argument (std::out_of_range beyond 32 bits); a
  // result of 0 ticks or less is refused (logged, nothing stored).
  void SetDurationFromText(const std::string& text, int allowDoubleDots);
  // Guarded; no range check (the text form limits the range).
  virtual void SetVelocity(std::uint16_t velocity);
  // Empty: nothing. With variable velocity (the settings' default): "+n" and
  // "-n" change the velocity, "a-b", "a:b" after a leading sign and the like
  // ramp from a at the selection's earliest tick to b at its latest (a when
  // those ticks are equal), any other text is the value (no digits: 0).
  // Without: "+n", "-n" or a number read by the standard conversion, whose
  // failure throws. The result is held to 0..127.
  void SetVelocity(const std::string& text);
  // Guarded setters.
  void SetHeadFlipped(bool flipped);
  // Only 0 or a symbol code from 260 to 352 is taken; others are ignored.
  void SetHeadSymbol(std::int32_t symbol);
  // Also clears the head symbol; nothing only when the type is unchanged and
  // no head symbol is set.
  void SetHeadType(HeadType type);
  void SetOrientation(int orientation) override;
  void SetPatch(std::uint16_t patch);
  void SetShowAccidental(bool show);
  // The pitch from the edit-selected record: its octave text, its pitch text
  // and its accidental index.
  void UpdatePitchFrom(const dlg::EditSelectedValues& values) override;
  // Cuts the note at the tick, strictly inside it, into two notes joined by
  // a new tie; the second half takes over the note's right tie. Appends the
  // new note's id and the new tie's id to ids and answers the new note;
  // empty (nothing changed) when the tick is not inside the note, the track
  // refuses changes or the song has gone ("attempting to lock song").
  std::shared_ptr<Note> SplitAtBeat(Tick tick, int allowDoubleDots, std::vector<std::uint64_t>& ids);
  // Snaps the start (halves up) and the duration (at least one grid step)
  // to a grid chosen from the options (at least 1 tick).
  void AutoQuantise(const SmartQuantiseOptions& options, Tick crotchet) override;
  // Replaces the note by a chain of tied notes of writable lengths that
  // starts on the grid and respects bar lines, moving the difference between
  // written and played position and length into the pieces' play offsets.
  // The ids of the new notes and ties are appended to ids in creation order;
  // the note leaves the song (its connectors are not carried over). Nothing
  // on a track that refuses changes; logs "attempting to lock song" when the
  // song has gone.
  void VisualQuantise(const SmartQuantiseOptions& options, Tick crotchet, std::vector<std::uint64_t>& ids) override;
  // The grid VisualQuantise writes the note with: the options' resolution,
  // or the longest fraction of a crotchet (from c/16, doubling, at most half
  // a crotchet) that the written length fills; at least 1 tick. The
  // crotchet must be above 0.
  std::int64_t VisualGrid(const SmartQuantiseOptions& options, Tick crotchet) const;
  // A sounding start rounded to the nearest multiple of the grid (halves
  // up), never before tick 0.
  static std::int64_t RoundedStart(std::int64_t sounding, std::int64_t grid);
  // The written length VisualQuantise gives the note written at the start:
  // its sound and the staccato allowance rounded to its grid, and with the
  // options' onsets, up to where the next note of its part is written. The
  // crotchet must be above 0.
  std::int64_t WrittenLength(const SmartQuantiseOptions& options, Tick crotchet, std::int64_t start) const;

 private:
  // The guarded-setter steps for a field of the note.
  template <typename T>
  void StoreGuarded(T& field, T value);
  // A new note like this one (track, stave, pitch, sounding and drawing
  // values) at the tick, with no links, id 0 and no after-touch.
  std::shared_ptr<Note> MakePiece(Tick tick, Tick duration, int playTickOffset, int playDurationTickOffset) const;

 public:
  // -- end of note_timing.cpp block --

 private:
  // Leaves the beam: the beam forgets the note, the note its beam, and a beam
  // left with fewer than 2 notes is dissolved and taken out of the song.
  void LeaveBeam(const std::shared_ptr<ISong>& song);
  void SelectAttached(bool select);
  // The stem direction of the note and of its beam.
  void SetStemAndBeamOrientation(bool stemDown);
  // Drum or plain head, for notes with a plain or drum head and no head
  // symbol.
  void SetDrumHead(bool drum);

  // Laid out without holes (the two flags fill the end of the base part): a
  // large document holds a hundred thousand notes, each its own block.
  bool m_isHeadFlipped = false;
  bool m_showAccidental = true;
  Tick m_duration = 0;
  std::uint16_t m_velocity = 0;
  std::uint16_t m_patch = kTrackPatch;
  Orientation m_orientation = Orientation::Down;
  HeadType m_headType = HeadType::Normal;
  std::int32_t m_headSymbol = 0;
  Accent m_accent = Accent::None;
  int m_accidentalOffset = 0;
  // Null while the note has no after-touch, as almost every note has none.
  std::unique_ptr<AfterTouchList> m_afterTouch;
};

}  // namespace qv
