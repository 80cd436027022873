#pragma once

// A beam: the score object that joins a group of notes under one bar. It
// keeps its notes weakly, sorted by tick and then pitch (a note that has gone
// sorts first and stays until removed), the side of the stems (1 Up: beam
// above the notes; any other value counts as Down) and the stave positions of
// its two ends. Each beamed note holds the beam strongly through its beam
// link. It lives in the song's extras list, has no position of its own (tick
// and pitch -1, list key 99) and draws nothing itself.
//
// The operations that re-beam call AutoBeam, which sets both end heights
// from the notes (see there). Changes are guarded: a beam whose track exists
// and refuses changes ignores SetLeftPitch, SetRightPitch, SetOrientation,
// SetStave, SetTrack, ResortNote and TransferNotesTo.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "qvcleancore/connectors/beamnotes.h"
#include "qvcleancore/objects/itieable.h"
#include "qvcleancore/objects/musicobjectbase.h"

namespace qv {

class ISelectList;

class Beam final : public std::enable_shared_from_this<Beam>, public MusicObjectBase {
  struct CreateKey {};

 public:
  static constexpr int kClassId = 262;
  static constexpr int kOrientationDown = 0;
  static constexpr int kOrientationUp = 1;

  // An empty beam; the three numbers are stored as given (no clamping). The
  // song, track and stave are kept weakly. Nothing is wired or filed.
  static std::shared_ptr<Beam> Create(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                                      IUndoManager* undoManager, const std::shared_ptr<ITrack>& track,
                                      const std::shared_ptr<IStave>& stave, NotePitch leftPitch, NotePitch rightPitch,
                                      int orientation);
  Beam(CreateKey, IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
       IUndoManager* undoManager, const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
       NotePitch leftPitch, NotePitch rightPitch, int orientation);
  // The base part (id, links, weak references), the same note references in
  // the same order, the orientation and both ends: what Clone uses.
  Beam(const Beam& other);
  ~Beam() override;

  // --- Notes ---
  // The undo copy, then the note is appended and the list re-sorted. No
  // re-beaming and no notice: the caller has set the note's beam link.
  void AddNote(const std::shared_ptr<ITieable>& note);
  // The undo copy; every entry of the note goes (entries of notes that have
  // gone stay). When the edit mode is Selected, every remaining note is
  // selected and entries remain, that is all. Otherwise AutoBeam when entries
  // remain, and a change notice of the beam in every case. The caller clears
  // the note's own link.
  void RemoveNote(const std::shared_ptr<ITieable>& note);
  // Links the note to the beam and files it there (the beam's undo copy, the
  // append, the re-sort) and announces the note's change. Nothing when the
  // beam is null or the note is already linked to it. No re-beaming.
  static void AttachNote(const std::shared_ptr<ITieable>& note, const std::shared_ptr<Beam>& beam);
  // After the note's tick changed: files it again, AutoBeam, change notice.
  void ResortNote(const std::shared_ptr<ITieable>& note);
  // Attaches every note that still exists to target, empties this beam (with
  // its undo copy) and re-beams target. This beam announces nothing: the
  // caller removes it.
  void TransferNotesTo(const std::shared_ptr<Beam>& target);
  // Clears the note's beam link and, unless a large clear is in progress,
  // announces the note's change.
  static void RemoveNoteLink(const std::shared_ptr<ITieable>& note);
  // Before the beam leaves the song: every note that still exists loses its
  // beam link (RemoveNoteLink). The note list itself stays.
  void Disconnect() override;

  const BeamNoteList& GetNotes() const { return m_notes; }
  // The first note that still exists; empty when none.
  std::shared_ptr<ITieable> GetFirstNote() const;
  // The first existing note with a tie on either side; empty when none.
  std::shared_ptr<ITieable> FindNote() const;
  // Entries, whether their notes exist or not.
  bool IsEmpty() const { return m_notes.empty(); }
  std::size_t GetNoteCount() const { return m_notes.size(); }
  // True when there are no entries, when the first or the last entry's note
  // has gone, or when the first and the last note share tick and xAdjust.
  bool IsZeroLength() const;
  // True when no existing note is on another stave (track) than the first
  // existing note, compared by identity; true without notes.
  bool CheckAllNotesOnSameStave() const;
  bool CheckAllNotesOnSameTrack() const;

  // --- Repair after notes changed stave or track ---
  // The bits RepairAfterSplit answers.
  static constexpr int kRepairMovedToStave = 1;    // all notes on one stave, the beam moved to it
  static constexpr int kRepairSetTrack = 2;        // the beam took the track of its first note
  static constexpr int kRepairTooFewOnStave = 4;   // notes on other staves let go, fewer than two left
  static constexpr int kRepairTooFewOnTrack = 8;   // notes on other tracks let go, fewer than two left
  static constexpr int kRepairNoNoteLeft = 16;     // no note left, the beam disconnected
  static constexpr int kRepairMustGo = kRepairTooFewOnStave | kRepairTooFewOnTrack | kRepairNoNoteLeft;
  // Keeps the notes that share the stave and the track of the first note,
  // lets the others go and puts the beam itself on that stave and track
  // (the beam's own place only: the notes it keeps are there already).
  // Answers the bits above; a beam with any of kRepairMustGo is for the
  // caller to remove, any other is to be re-beamed.
  int RepairAfterSplit();
  // Lets go of the beamable notes on another stave (another track): each
  // loses its beam link and announces its change, the others keep their
  // order; entries of notes that have gone are kept. Answers
  // kRepairTooFewOnStave (kRepairTooFewOnTrack) when fewer than two notes
  // remain, else 0.
  int KeepNotesOnStave(const std::shared_ptr<IStave>& stave);
  int KeepNotesOnTrack(const std::shared_ptr<ITrack>& track);

  // --- Ends, orientation, moves ---
  NotePitch GetLeftPitch() const { return m_leftPitch; }
  NotePitch GetRightPitch() const { return m_rightPitch; }
  // Clamped to 0..127; returns whether the beam changed (the undo copy, the
  // store and a change notice). False on a track that refuses changes.
  bool SetLeftPitch(NotePitch pitch);
  bool SetRightPitch(NotePitch pitch);
  int GetOrientation() const override { return m_orientation; }
  // A new value re-beams, re-orients the Note members (each announcing its
  // change), announces the beam's change and tells each note's other
  // connectors.
  void SetOrientation(int orientation) override;
  // As SetOrientation, also when the value stays: the beam is placed again
  // and its notes take the orientation.
  void ApplyOrientation(int orientation);
  // Move the beam, then every note that still exists.
  void SetStave(const std::shared_ptr<IStave>& stave) override;
  void SetTrack(const std::shared_ptr<ITrack>& track) override;

  // Sets both end heights from the notes: one beam extension
  // ("Display.DefaultBeamExtension", halved when the first note is a grace
  // note; 8 when the beam has no context) beyond the note that stands
  // furthest out on the stem side, along the slope from the first chord to
  // the last, the ends at most 2 steps apart. A beam whose notes all share a
  // tick is flat: Up at that height - 1, Down at that height, 2 further out
  // when the first note is no longer than a demisemiquaver (crotchet / 8).
  // Stores through SetLeftPitch and SetRightPitch, so it announces at most
  // two changes and none when the ends stay. The undo copy is taken first,
  // also for an empty beam, which is otherwise left alone. A flat beam whose
  // song has gone logs "attempting to lock song" and keeps its ends.
  void AutoBeam();
  // The end heights AutoBeam would give under `orientation`, the beam left
  // as it is; none where AutoBeam keeps the ends.
  std::optional<std::pair<NotePitch, NotePitch>> EndsFor(int orientation) const;

  // --- Selection (through the song's selection) ---
  // Select (deselect) every existing note; the beam itself is untouched.
  void SelectAttachedNotes();
  void DeSelectAttachedNotes();
  // True when no existing note is missing from the selection (so true for a
  // beam without notes); false when the song has gone.
  bool CheckIfAllNotesSelected() const;
  // Selects the beam when one of its notes is selected.
  void SelectSpecial(const SelectCriteria& criteria) override;

  // --- Notices ---
  void NotifyRemoved() const override;
  // Each existing note announces its connectors other than this beam.
  void NotifyLinkedObjects() override;
  void LinksChanged() override;

  // --- Identity and interfaces ---
  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "Beam"; }
  std::string GetDisplayName() const override { return "Beam"; }
  ListType GetListType() const override { return ListType::ExtrasList; }
  std::uint64_t hashValue() const override;
  int GetCategory() const override { return 0; }
  std::vector<int> GetEditFields() const override { return SharedEditFields(); }
  geom::Rect<int> GetExtents() const override { return {}; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::Beam; }
  std::shared_ptr<MusicObjectBase> GetSharedThis() override { return shared_from_this(); }

  // --- Undo and properties ---
  // Logs "unable to lock song." when the song has gone.
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // Logs "unable to lock song." when the song has gone; a copy that is not a
  // beam restores nothing; the last-copy number becomes the operation number
  // minus 1 in both cases.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;
  // std::bad_cast when other is not a beam; announces the change.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // The common entries and "leftPitch", "notes" (the ids joined by ",", "0"
  // for a note that has gone), "orientation" ("Down", "Up" or empty) and
  // "rightPitch".
  PropertyMap GetProperties() const override;

 private:
  void SortNotes();
  // Whether the entries are in order and `note` sorts after (or with) the
  // last live one, so that appending it leaves the list sorted.
  bool SortsLast(const ITieable& note) const;
  // Appends the note and keeps the entries sorted.
  void InsertNote(const std::shared_ptr<ITieable>& note);
  // Steps of the two end setters.
  bool SetEnd(NotePitch& field, NotePitch pitch);
  // The notes that still exist, in order.
  std::vector<std::shared_ptr<ITieable>> LiveNotes() const;
  // Lets go of the live notes `keep` refuses (the undo copy first); answers
  // whether two or more live notes remain.
  bool KeepNotesWhere(const std::function<bool(const ITieable&)>& keep);
  ISelectList* LockedSelection(std::shared_ptr<ISong>& song) const;

  BeamNoteList m_notes;
  int m_orientation = 0;
  NotePitch m_leftPitch = 0;
  NotePitch m_rightPitch = 0;
};

}  // namespace qv
