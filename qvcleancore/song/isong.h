#pragma once

// The song document as the rest of the program sees it. Score objects keep a
// weak reference to it. Its own persistable face answers list type Song,
// class id 351, object type Song, "song", "Song", id 0 and key 0 whatever is
// done to it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/object_list.h"

namespace qv {

class IQVContext;
class ITieable;
class Lyric;
class Triplet;
struct DeltaKeySig;
enum class TransposeType : std::int32_t;
enum class BeamWarning : int;
enum class TieWarning : int;
namespace dlg {
struct EditSelectedArgs;
struct SelectedLyricsArgs;
}  // namespace dlg
class ISelectList;
class PlayMarkerSet;
class IStave;
class ITrack;
class Stave;
class Track;
struct SongProperties;
struct BarBeatTick;
struct SmartQuantiseOptions;
namespace data {
struct CompressArgs;
}

class ISong : public IPersistable {
 public:
  using StaveVector = std::vector<std::shared_ptr<Stave>>;
  using TrackVector = std::vector<std::shared_ptr<Track>>;
  using TextList = std::vector<std::shared_ptr<IPersistable>>;

  ~ISong() override = default;

  // The first object of the song with this id, looked for in the note,
  // extras, key-signature and globals lists, the staves, the tracks and the
  // texts, in this order; empty when none has it.
  virtual std::shared_ptr<IPersistable> GetObjectById(std::uint64_t id) const = 0;

  // Begins an editing operation. kind 1: an undoable change named name (the
  // song counts as changed); kind 2: the history is reset and the song counts
  // as saved; any other kind only moves the operation number on. Every kind
  // drops the redo list and publishes the property "StartNewOperation".
  virtual void StartNewOperation(const std::string& name, int kind) = 0;
  virtual SongProperties* GetSongProperties() = 0;
  virtual const SongProperties* GetSongProperties() const = 0;
  // Undoes the newest operation; nothing when fewer than two records are
  // there. Throws std::bad_weak_ptr when the song is not owned by a shared
  // pointer (made without Song::Create).
  virtual void Undo() = 0;
  // Redoes the newest undone operation; nothing with fewer than three records
  // to redo. Throws as Undo.
  virtual void Redo() = 0;
  // Empties both lists; the modified state stays.
  virtual void FlushUndo() = 0;
  virtual void FinishOperation() = 0;

  // Selects the objects of the four object lists and the texts (no staves,
  // no tracks), with one notice.
  virtual void SelectAll() = 0;
  virtual void DeselectAll() = 0;
  // Adds the objects of the four object lists that match to the selection.
  virtual void SelectSpecial(int lowTick, int highTick, int lowPitch, int highPitch,
                             const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave, int duration,
                             int patch) = 0;
  // Selects (deselects) the note-list objects on the stave.
  virtual void SelectAllOnStave(const std::shared_ptr<IStave>& stave) = 0;
  virtual void DeselectAllOnStave(const std::shared_ptr<IStave>& stave) = 0;
  // Save flags mark the tracks and staves that a save of the selection
  // writes. They publish nothing and record no undo data.
  virtual void ClearSaveFlags() = 0;
  virtual void SetSaveFlagsOfSelectedTracksAndStaves() = 0;
  virtual void SetTrackSaveFlagsFromSelection() = 0;
  virtual void ClearTrackSaveFlagsOfUnselected() = 0;
  virtual void SetStaveSaveFlagsFromSelection() = 0;
  virtual void ClearStaveSaveFlagsOfUnselected() = 0;

  // Whether the object is in the container of its list type. A stave counts
  // as in the song when a stave of the same name (ignoring case) is.
  virtual bool IsInList(const std::shared_ptr<const IPersistable>& object) const = 0;
  // Files the object into the container of its list type; mode 2 merges it
  // into an equivalent object of the four object lists, any other mode
  // inserts.
  virtual void AddToList(const std::shared_ptr<IPersistable>& object, int mode) = 0;
  // Files the object; key signatures, clefs and globals merge into an
  // equivalent object already there.
  virtual void AddToList(const std::shared_ptr<IPersistable>& object) = 0;
  // Takes the object out of its container. Returns 1 when it was in the song
  // and was taken out (a node of the four object lists, a text, a stave, a
  // track or a placed play marker), else 0.
  virtual int DetachFromList(const std::shared_ptr<const IPersistable>& object, ShouldDelete shouldDelete) = 0;

  // Score objects of the note and extras lists on the stave (track); an
  // empty filter counts all.
  virtual std::size_t CountObjects(const std::shared_ptr<IStave>& stave) const = 0;
  virtual std::size_t CountObjects(const std::shared_ptr<ITrack>& track) const = 0;
  // Objects of the type; staves, tracks and texts are counted whatever the
  // filters say.
  virtual std::size_t CountObjectsOfType(ObjectType type, const std::shared_ptr<IStave>& stave,
                                         const std::shared_ptr<ITrack>& track) const = 0;
  virtual std::size_t CountObjectsOfType(ObjectType type, const std::shared_ptr<ITrack>& track) const = 0;
  virtual std::size_t CountObjectsOfType(ObjectType type, const std::shared_ptr<IStave>& stave) const = 0;
  virtual std::size_t CountObjectsOfType(ObjectType type) const = 0;
  // Notes and MIDI events of the note list on the stave (track).
  virtual std::size_t CountPlayableObjects(const std::shared_ptr<IStave>& stave) const = 0;
  virtual std::size_t CountPlayableObjects(const std::shared_ptr<ITrack>& track) const = 0;
  virtual std::size_t CountSelected() const = 0;

  // The latest end tick of the note list's objects; 0 for an empty list.
  virtual Tick GetHighestNoteTick() const = 0;
  // The four play and record markers, owned by the song for its whole life.
  virtual PlayMarkerSet* GetPlayMarkers() = 0;
  virtual const PlayMarkerSet* GetPlayMarkers() const = 0;
  // The largest of the highest note tick and the placed markers' ticks.
  virtual Tick GetHighestTick() const = 0;
  // The larger of the highest note tick and the tick of the last end-of-song
  // mark that ends the song.
  virtual Tick GetEndTick() const = 0;
  // The earliest tick of the note, globals and key-signature lists (initial
  // clefs at tick 0 or before do not count); empty when there is none.
  virtual std::optional<Tick> GetLowestTick() const = 0;
  // The highest and the lowest sounding MIDI pitch of the track's notes (the
  // key in force on each note's stave, the track's pitch offset added);
  // empty when the track has no notes.
  virtual std::optional<std::pair<int, int>> GetTrackPitchRange(const std::shared_ptr<ITrack>& track) const = 0;
  // The highest start tick of the selected music objects; 0 when none.
  virtual Tick GetMaxSelectedTick() const = 0;

  virtual ObjectList& GetGlobalsList() = 0;
  virtual const ObjectList& GetGlobalsList() const = 0;
  // In stave-number order; numbers equal positions.
  virtual StaveVector& GetStaves() = 0;
  virtual const StaveVector& GetStaves() const = 0;
  // In the order of adding.
  virtual TrackVector& GetTracks() = 0;
  virtual const TrackVector& GetTracks() const = 0;
  virtual std::weak_ptr<Track> GetCurrentTrack() const = 0;
  // Publishes "CurrentTrack" with the track's name (empty for no track) when
  // the track is not already current.
  virtual void SetCurrentTrack(const std::shared_ptr<Track>& track) = 0;
  virtual ObjectList& GetNoteList() = 0;
  virtual const ObjectList& GetNoteList() const = 0;
  virtual ObjectList& GetExtrasList() = 0;
  virtual const ObjectList& GetExtrasList() const = 0;
  virtual ObjectList& GetKeySigList() = 0;
  virtual const ObjectList& GetKeySigList() const = 0;
  virtual TextList& GetTextList() = 0;
  virtual const TextList& GetTextList() const = 0;
  // The song's selection; null until one is set.
  virtual ISelectList* GetSelectList() = 0;
  virtual const ISelectList* GetSelectList() const = 0;
  virtual Tick GetCrotchetDuration() const = 0;
  virtual IQVContext* GetContext() const = 0;

  // Quantising the selection. Quantise is one undo step named name: every
  // selected note is snapped to the grid (lengthMode a QuantiseLengthMode).
  // It starts nothing when there is no selection list and, unless lengthMode
  // is RoundToNearestNote, when grid is 0 or less or when neither the start
  // nor the length would change.
  virtual void Quantise(Tick grid, bool adjustPosition, int lengthMode, bool allowDoubleDotted,
                        const std::string& name) = 0;
  // Steps of the automatic layout inside its own operation: every selected
  // note is snapped to a resolution (fixed, or derived from its length).
  virtual void AudioQuantise(const SmartQuantiseOptions* settings, Tick crotchet) = 0;
  // Re-notates every selected note into standard lengths. ids (may be null)
  // receives the ids of the resulting notes; changed (may be null) the
  // number of walked objects that did not stay one unchanged note. stop (may
  // be null) is asked before each object; true ends the walk (an empty
  // callable throws std::bad_function_call).
  virtual void VisualQuantise(const SmartQuantiseOptions* settings, Tick crotchet, std::vector<std::uint64_t>* ids,
                              int* changed, const std::function<bool()>* stop) = 0;

  // Time operations. ShiftSelected is one undo step named name: every
  // selected score object at tick 0 or later moves by whole bars, beats and
  // ticks (never before tick 0); nothing when all three are 0 or there is no
  // selection list.
  virtual void ShiftSelected(int bars, int beats, int ticks, const std::string& name) = 0;
  // One undo step named name: the objects of the note, key-signature and
  // globals lists in [start, start + length) go and later ones move back by
  // length (measured in bars and beats from start). An empty stave means
  // every stave, otherwise only objects of that very stave count. Nothing
  // for an empty length.
  virtual void DeleteTime(const BarBeatTick& length, Tick start, const std::shared_ptr<IStave>& stave,
                          const std::string& name) = 0;
  // One undo step named name: the objects from start on move later by
  // length; stave as for DeleteTime. Nothing for an empty length.
  virtual void InsertTime(const BarBeatTick& length, Tick start, const std::shared_ptr<IStave>& stave,
                          const std::string& name) = 0;
  // Does nothing.
  virtual void Reserved55() = 0;
  // Compresses or expands the selection in the caller's operation.
  // std::bad_weak_ptr when no shared pointer owns the song.
  virtual void Compress(const data::CompressArgs* args, bool allowDoubleDotted) = 0;

  // Connectors on the selection. Mode 1 flips the orientation of each
  // connector made. Beam, tie and slur open the named operation only when at
  // least two notes qualify, and empty the selection afterwards. Each handler
  // hears only the first refused pair, the other refused pairs being left
  // out silently; the tie handler is asked each of its questions once, and
  // its answer stands for every later pair of the same question.
  using BeamWarningHandler = std::function<bool(const BeamWarning&)>;
  using TieWarningHandler = std::function<bool(const TieWarning&)>;
  virtual void BeamSelected(int mode, const BeamWarningHandler& warning, const std::string& name) = 0;
  virtual void TieSelected(int mode, const TieWarningHandler& warning, const std::string& name) = 0;
  virtual void SlurSelected(int mode, const TieWarningHandler& warning, const std::string& name) = 0;
  // Re-times the selected run of notes into the template's ratio and
  // brackets it, inside the caller's operation. False when fewer than two
  // objects are selected or the run has no note-like ends.
  virtual bool TupletSelected(int step, const std::shared_ptr<Triplet>& tuplet, ISelectList& selection, int mode,
                              const TieWarningHandler& warning) = 0;
  // Takes the notes from first to last out of tuplet timing (rescaling their
  // ticks unless keepTicks); false when no note was found. Notes on locked
  // tracks are left as they are and not counted.
  virtual bool UpdateTuplet(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& last,
                            bool keepTicks) = 0;
  // Keeps the selected notes' connectors with their start notes and removes
  // those that no longer join notes of one stave and track.
  virtual void SplitAttachments() = 0;

  // Lyrics. A line is the lyrics' pitch value on a stave.
  virtual void EditLyrics(const dlg::SelectedLyricsArgs& args) = 0;
  virtual void AlignAllLyrics() = 0;
  // The number of lyrics changed; 0 opens no operation.
  virtual int SetLyricAlignment(const std::shared_ptr<IStave>& stave, int line, int alignment) = 0;
  // Empty when the line has no lyric.
  virtual std::optional<int> GetLyricAlignment(const std::shared_ptr<IStave>& stave, int line) const = 0;
  // The number of lyrics moved onto notes.
  virtual int SnapLyricsToNotes(const std::shared_ptr<IStave>& stave, int line) = 0;
  // The number of lyrics made by splitting texts into syllables.
  virtual int SplitLyricText(const std::shared_ptr<IStave>& stave, int line) = 0;
  // Empty when no lyric of the stave lies within maxDistance of position.
  virtual std::optional<int> NearestLyricLine(const IStave* stave, int position, int maxDistance) const = 0;
  // Empty when none is there.
  virtual std::shared_ptr<Lyric> FindLyric(const std::shared_ptr<IStave>& stave, int line, Tick tick,
                                           int kind) const = 0;

  // Transposition of the selection (nothing for an interval of 0) and the
  // remapping of every patch through the context's record patch table.
  using TransposeType = ::qv::TransposeType;
  virtual void Transpose(const DeltaKeySig& interval, bool transposeKeySigs, TransposeType type,
                         const std::string& name) = 0;
  virtual void RemapPatches(const std::string& name) = 0;

  // Editing the selection: the question to ask before notes joined to
  // unselected notes change stave or track (empty when none is needed), the
  // named operation, and its body for callers that opened one.
  virtual std::string GetDetachQuestion(const dlg::EditSelectedArgs& args) const = 0;
  virtual void EditSelected(const dlg::EditSelectedArgs& args, bool allowDoubleDotted, const std::string& name) = 0;
  virtual void EditSelected_(const dlg::EditSelectedArgs& args, bool allowDoubleDotted) = 0;
};

}  // namespace qv
