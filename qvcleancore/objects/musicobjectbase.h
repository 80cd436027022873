#pragma once

// The common base of every score object: identity, tick and pitch, flags,
// play offsets, weak references to song, track and stave, the seven connector
// links and the undo bookkeeping.
//
// Every change goes through a guarded setter: the object's track must be
// editable (a track that has gone allows the change), an unchanged value does
// nothing, otherwise the object takes its undo copy (once per operation,
// BuildUndoObject), stores the value and publishes ActionType::Change. A
// change of tick or pitch also takes the object out of its song list and
// files it again under its new key, publishing Remove, Change and Add in this
// order.
//
// A concrete score class derives from std::enable_shared_from_this of itself
// and from MusicObjectBase (and from ITieable when it is note-like); it is
// only ever made owned by a shared pointer. It defines the class constants
// (class id, names, hashValue), GetSharedThis, NotifyRemoved, GetProperties
// (starting from GetBaseProperties), Clone, CopyFrom (calling the base
// CopyFrom and publishing the change), RestoreUndoData (normally through
// RestoreFromCopy) and BuildUndoObject (locking the song and calling
// RegisterUndoCopy). When an object's song has gone, its operations change
// nothing and log.

#include <cstdint>
#include <limits>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/objects/links.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/objects/object_attributes.h"
#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/objects/quantise_options.h"
#include "qvcleancore/values/accidental.h"

namespace qv {

class INotifier;
class IUndoManager;
struct BarBeatTick;
struct NoteEditValues;
struct SelectCriteria;
namespace dlg {
struct EditSelectedValues;
}

class MusicObjectBase : public IPersistable, public IMusicObjectBase {
 public:
  // Links start empty, the id and the last-copy number at 0.
  MusicObjectBase(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier, IUndoManager* undoManager,
                  std::weak_ptr<ITrack> track, std::weak_ptr<IStave> stave, Tick tick, NotePitch pitch,
                  ObjectType objectType, ObjectAttributes attributes, int tripletFlag, int graceType,
                  int playTickOffset, int playDurationTickOffset, int xAdjust, bool isTailHidden);
  // Everything zero or empty, accidental None and the three flags true.
  MusicObjectBase();
  // Copies every field, the id, the weak references and the links (shared,
  // not deep): what Clone uses.
  MusicObjectBase(const MusicObjectBase& other) = default;
  ~MusicObjectBase() override;

  // The score objects' common edit fields (10 to 17).
  static const std::vector<int>& SharedEditFields();
  // "tieLeft <id> tieRight <id> slurLeft ... beam <id>", "<unknown>" for an
  // empty link.
  static std::string LinksToString(const Links& links);

  // IPersistable (the class constants, NotifyRemoved and GetProperties stay
  // with the concrete class). The operations that more than one interface
  // declares are declared once more here, so that one definition serves all.
  int GetClassId() const override = 0;
  std::uint64_t hashValue() const override = 0;
  void NotifyRemoved() const override = 0;
  ListType GetListType() const override;  // the note list
  ObjectType GetObjectType() const override;
  bool IsSameObject(const IPersistable& other) const override;
  std::uint64_t GetId() const override;
  void SetId(std::uint64_t id) override;
  std::int64_t GetLastOpCount() const override;
  bool IsLastOpCount(int operationNumber) const override;
  // The song took the object as a new one (it had no id) in the operation:
  // changes within that operation take no undo copy, since undoing the
  // operation takes the object out whole and redo puts it back as it ended.
  void MarkAddedAsNew(int operationNumber) { m_addedAsNewIn = operationNumber; }

  // ISelectable.
  void GatherEditValues(EditSelectedValues& values) const override;
  bool IsGroupSelection() const override;

  // IMusicObjectBase (category, edit fields, extents and display type stay
  // with the concrete class).
  Tick GetTick() const override;
  Tick GetPlayTick() const override;
  std::shared_ptr<IStave> GetStave() const override;
  std::shared_ptr<ITrack> GetTrack() const override;
  NotePitch GetPitch() const override;
  bool IsHidden() const override;
  bool IsMidiObject() const override;
  bool IsNote() const override;
  bool IsTieable() const override;
  IQVContext* GetContext() const override;
  std::weak_ptr<ISong> GetSong() const override;
  bool OccupiesSpace() const override;
  bool CanTie() const override;
  bool CanBeam() const override;
  bool IsText() const override;
  Link GetTieLeft() const override;
  Link GetTieRight() const override;
  Link GetSlurLeft() const override;
  Link GetSlurRight() const override;
  Link GetTripletLeft() const override;
  Link GetTripletRight() const override;
  Link GetBeam() const override;
  void SetTieLeft(const Link& link) override;
  void SetTieRight(const Link& link) override;
  void SetSlurLeft(const Link& link) override;
  void SetSlurRight(const Link& link) override;
  // The triplet link setters also keep the triplet flag (1 while linked).
  void SetTripletLeft(const Link& link) override;
  void SetTripletRight(const Link& link) override;
  void SetBeam(const Link& link) override;

  // Guarded; only objects of the note list, connectors and texts change
  // track.
  virtual void SetTrack(const std::shared_ptr<ITrack>& track);
  virtual void SetStave(const std::shared_ptr<IStave>& stave);
  // Guarded; re-files the object. Logs "unable to lock song." when the song
  // has gone.
  virtual void SetTick(Tick tick);
  // The undo copy, SetPitch, then the accidental (stored without a notice of
  // its own).
  virtual void SetPitchAndAccidental(NotePitch pitch, Accidental accidental);
  // The accidental alone, through the guarded-setter protocol, for every
  // class (the pitch-and-accidental setter is a no-op for some of them).
  void SetAccidental(Accidental accidental);
  // Guarded; re-files the object. Objects of the globals list keep their
  // pitch (they have none). Logs "attempting to lock song" when the
  // song has gone (after the undo copy).
  virtual void SetPitch(NotePitch pitch);
  // Moves by a bar position delta: the object's bar:beat:tick position plus
  // the delta, field by field, turned back into a tick (the time signatures
  // of the song, the default one before the first); a result before tick 0
  // becomes 0. Logs "attempting to lock song" when the song has gone.
  virtual void Shift(const BarBeatTick& delta);
  // Moves by whole bars (never before bar 0), beats of the length in force
  // at the old tick and ticks, keeping the offset inside the bar; a result
  // before tick 0 becomes 0. Logs "attempting to lock song" when the song
  // has gone.
  virtual void Shift(int bars, int beats, Tick ticks);
  // Moves in time by delta, carrying the tie on the chosen side along
  // (direction 1 the right tie, any other value the left one) and announcing
  // the tie on the other side as changed. Does nothing at all while the
  // context drags only the selected notes.
  virtual void ShiftTick(Tick delta, int direction);
  // Moves in pitch (stave); direction 1 carries the right tie along, any
  // other value the left one; the tie on the other side is announced as
  // changed.
  virtual void ShiftPitch(int delta, int direction);
  virtual void ShiftStave(const std::shared_ptr<IStave>& stave, int direction);
  // Takes the object's undo copy once per operation. The base only logs a
  // warning; every concrete class overrides it.
  virtual void BuildUndoObject();
  // Unlinks the object's connectors before it leaves the song; nothing here.
  virtual void Disconnect();
  // The tick (a note adds its duration).
  virtual Tick GetEndTick() const;
  virtual TickAndSpace GetTickAndSpace() const;
  // The MIDI pitch of the stave position and accidental in the key in force
  // at the tick on the object's stave (C major when none). 0 when the song
  // has gone (logged at debug level) or the stave has gone (logged as an
  // error).
  virtual int GetMidiPitch() const;
  // Quantising hooks: nothing here; a note snaps itself.
  virtual void Quantise(const QuantiseArgs& args);
  virtual void AutoQuantise(const SmartQuantiseOptions& options, Tick crotchet);
  virtual void VisualQuantise(const SmartQuantiseOptions& options, Tick crotchet, std::vector<std::uint64_t>& ids);
  // The note edit dialog's apply: nothing here (note-like objects apply it).
  virtual void EditNote(const NoteEditValues& values, int allowDoubleDots);
  // The edit-selected dialog's apply: the time (absolute or relative), the
  // track and the stave, each unless its text is "[multiple]"; objects of
  // type Invalid or Track are left alone. allowDoubleDots is for note-like
  // objects. Logs "attempting to lock song" when the song has gone.
  virtual void EditSelected(const dlg::EditSelectedValues& values, int allowDoubleDots);
  // Sets the pitch from the edit-selected dialog's texts: nothing here.
  virtual void UpdatePitchFrom(const dlg::EditSelectedValues& values);
  // Adds the object to the song's selection when it matches; nothing here.
  virtual void SelectSpecial(const SelectCriteria& criteria);
  virtual int GetOrientation() const;
  virtual void SetOrientation(int orientation);
  virtual void NotifyLinkedObjects();
  virtual int GetSpace() const;
  // Stores the tick only: no check, no undo copy, no notice, no re-filing.
  virtual void SetTickValue(Tick tick);
  // The object as owned by its shared pointer (std::bad_weak_ptr when none
  // owns it).
  virtual std::shared_ptr<MusicObjectBase> GetSharedThis() = 0;
  virtual void LinksChanged();
  // Publishes ActionType::Change with the object.
  virtual void NotifyChanged() const;
  virtual INotifier* GetNotifier() const;
  virtual IUndoManager* GetUndoManager() const;
  virtual ObjectAttributes GetAccidental() const;
  virtual int GetXAdjust() const;
  virtual int GetGraceType() const;
  virtual bool IsTailHidden() const;

  // Guarded setters (the editable check is skipped by SetHidden, SetPrintable
  // and SetEditable).
  void SetGraceType(int graceType);
  void SetObjectType(ObjectType objectType);
  void SetPlayTickOffset(int offset);
  void SetPlayDurationTickOffset(int offset);
  // Stores the value rounded half away from zero; a value that is not finite
  // changes nothing, one beyond the 32-bit range is held at its end.
  void SetXAdjust(double xAdjust);
  void SetTripletFlag(int tripletFlag);
  void SetTailHidden(bool hidden);
  void SetHidden(bool hidden);
  void SetPrintable(bool printable);
  void SetEditable(bool editable);
  // Moves the object to the song's first stave (track) of that name, ignoring
  // case; an empty name finds no stave. No match changes nothing.
  void SetStaveFromName(const std::string& name);
  void SetTrackFromName(const std::string& name);

  int GetPlayTickOffset() const { return m_playTickOffset; }
  int GetPlayDurationTickOffset() const { return m_playDurationTickOffset; }
  int GetTripletFlag() const { return m_tripletFlag; }
  bool IsPrintable() const { return m_isPrintable; }
  bool IsEditable() const { return m_isEditable; }
  const Links& GetLinks() const { return m_links; }

  using IUndoable::CopyFrom;
  // Assigns every field of the other object's base part.
  void CopyFrom(const MusicObjectBase& other);

  // A count that grows whenever a score object's tick, object type or stave
  // changes where it stands instead of by leaving its list and coming back
  // (SetStave, SetObjectType, SetTickValue, CopyFrom): the lists' indexes
  // of equivalent objects are good only while it stays the same.
  static std::uint64_t PlacementGeneration();

 protected:
  MusicObjectBase& operator=(const MusicObjectBase& other) = default;

  // The 18 entries that begin every score object's property list.
  PropertyMap GetBaseProperties() const;
  // Steps of BuildUndoObject after the song was locked: when undo recording
  // is on, the object has an id, no copy was taken in this operation and
  // the song did not take it as new in this operation, registers the object
  // with a Clone and notes the operation number.
  // Returns whether a copy was registered.
  bool RegisterUndoCopy();
  // Whether the song is still there: what locking it would tell, without
  // taking (and at once dropping) a reference to it.
  bool SongAlive() const { return !m_song.expired(); }
  // The whole of BuildUndoObject for most classes: locks the song (when it
  // has gone, logs "attempting to lock song" under the caller's name and
  // takes no copy), then RegisterUndoCopy.
  void TakeUndoCopy(std::source_location where = std::source_location::current());
  // The restore of every score class. A copy of another class restores
  // nothing. Objects of the globals and key-signature lists restore their
  // values with or without their song; every other object needs its song
  // (when it has gone, "unable to lock song." is logged under the caller's
  // name and nothing changes). CopyFrom copies the fields back (and publishes
  // the change); while the song is there, an object in a list whose key or
  // track the restore changes is filed again under its restored key. Last,
  // the last-copy number becomes the operation number minus 1, so the next
  // change in the current operation takes a fresh copy.
  void RestoreFromCopy(const std::shared_ptr<const IUndoable>& copy,
                       std::source_location where = std::source_location::current());
  // False when the object's track exists and refuses changes.
  bool IsTrackEditable() const;
  // For classes whose restore does not go through RestoreFromCopy.
  void SetLastOpCount(std::int64_t count) { m_lastOpCount = count; }
  // Stores the accidental code only: no check, no undo copy, no notice.
  void SetAccidentalField(Accidental accidental) { m_accidental = accidental; }
  // Stores the links only (for constructors that receive them): no check,
  // no undo copy, no notice.
  void SetLinksField(const Links& links) { m_links = links; }
  // Tells every reader that collected objects' placements (list indices,
  // ruler lookups) to collect them again.
  static void PlacementChanged();

 public:
  // Forgets every link to the connector: no check, no undo copy, no notice.
  // For the repair after a load, which removes connectors outside any undo
  // step while the tracks may already be locked.
  void DropLinksTo(const MusicObjectBase* connector);

 private:
  class ReinsertGuard;

  // Re-files the object around store(): detaches it (undo recording off),
  // stores, publishes the change, LinksChanged, and puts it back under its
  // new key.
  template <typename Store>
  void Refile(const std::shared_ptr<ISong>& song, Store store);
  static void ReinsertIntoSong(const std::shared_ptr<MusicObjectBase>& object,
                               const std::shared_ptr<ISong>& song) noexcept;
  // A guarded link setter; triplet links also keep the triplet flag.
  void SetLink(const Link& current, const Link& link, void (Links::*setter)(Link), bool triplet);

  std::weak_ptr<ISong> m_song;
  INotifier* m_notifier = nullptr;
  IUndoManager* m_undoManager = nullptr;
  Links m_links;
  std::uint64_t m_id = 0;
  std::int64_t m_lastOpCount = 0;
  Accidental m_accidental = Accidental::None;
  bool m_isVisible = true;
  bool m_isPrintable = true;
  bool m_isEditable = true;
  IQVContext* m_context = nullptr;
  Tick m_tick = 0;
  int m_playTickOffset = 0;
  int m_playDurationTickOffset = 0;
  int m_graceType = 0;
  int m_xAdjust = 0;
  NotePitch m_pitch = 0;
  ObjectType m_objectType = ObjectType::Invalid;
  bool m_isObjectChanged = false;
  std::weak_ptr<ITrack> m_track;
  std::weak_ptr<IStave> m_stave;
  int m_tripletFlag = 0;
  bool m_isTailHidden = false;
  // The operation in which the song took the object as new, or none.
  static constexpr int kNotAddedAsNew = std::numeric_limits<int>::min();
  int m_addedAsNewIn = kNotAddedAsNew;
};

}  // namespace qv
