#pragma once

// The document: staves, tracks, four ordered object lists (notes, extras,
// key signatures and clefs, globals), the texts, the selection, the song
// properties and the ticks per crotchet. Every object enters and leaves the
// song through AddToList and DetachFromList; every edit is framed by
// StartNewOperation, so that one user action is one undo step.
//
// The song has no lock: it is used by one thread at a time (the
// user-interface thread, or the automatic layout's background task while the
// page window holds back). Adds and detaches log a line whenever the calling
// thread changes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"

namespace qv {

class IConfig;
class INotifier;
class IUndoManager;

class Song final : public ISong, public std::enable_shared_from_this<Song> {
  struct CreateKey {};

 public:
  static constexpr int kClassId = 351;

  // A new, empty song whose properties come from the settings, with its own
  // full selection (SelectList) and its four play markers, none placed. The
  // notifier and the undo manager are required (std::invalid_argument
  // otherwise); the context may be null.
  static std::shared_ptr<Song> Create(IQVContext* context, INotifier* notifier, IUndoManager* undoManager,
                                      const IConfig& config, int crotchetDuration);
  Song(CreateKey, IQVContext* context, INotifier* notifier, IUndoManager* undoManager, const IConfig& config,
       int crotchetDuration);
  // Empties the selection without a notice before anything is released;
  // then the play markers go, then the properties and the selection.
  ~Song() override;
  Song(const Song&) = delete;
  Song& operator=(const Song&) = delete;

  // Replaces the selection; the old one is destroyed.
  void SetSelectList(std::unique_ptr<ISelectList> selectList);

  // The four play and record markers, owned by the song for its whole life.
  PlayMarkerSet* GetPlayMarkers() override;
  const PlayMarkerSet* GetPlayMarkers() const override;
  // The largest of the highest note tick and the four markers' ticks (-1 for
  // a marker that is not placed).
  Tick GetHighestTick() const override;
  // The larger of the highest note tick and the tick of the last end-of-song
  // mark of the globals list that ends the song.
  Tick GetEndTick() const override;

  // IPersistable: the song's own constant identity.
  ListType GetListType() const override;
  int GetClassId() const override;
  ObjectType GetObjectType() const override;
  std::string GetTypeName() const override;
  std::string GetDisplayName() const override;
  std::uint64_t hashValue() const override;
  bool IsSameObject(const IPersistable& other) const override;
  std::uint64_t GetId() const override;
  void SetId(std::uint64_t id) override;
  std::int64_t GetLastOpCount() const override;
  void NotifyRemoved() const override;
  PropertyMap GetProperties() const override;
  bool IsLastOpCount(int operationNumber) const override;

  std::shared_ptr<IPersistable> GetObjectById(std::uint64_t id) const override;
  void StartNewOperation(const std::string& name, int kind) override;
  SongProperties* GetSongProperties() override;
  const SongProperties* GetSongProperties() const override;
  void Undo() override;
  void Redo() override;
  void FlushUndo() override;
  void FinishOperation() override;

  void SelectAll() override;
  void DeselectAll() override;
  void SelectSpecial(int lowTick, int highTick, int lowPitch, int highPitch, const std::shared_ptr<ITrack>& track,
                     const std::shared_ptr<IStave>& stave, int duration, int patch) override;
  void SelectAllOnStave(const std::shared_ptr<IStave>& stave) override;
  void DeselectAllOnStave(const std::shared_ptr<IStave>& stave) override;
  void ClearSaveFlags() override;
  void SetSaveFlagsOfSelectedTracksAndStaves() override;
  void SetTrackSaveFlagsFromSelection() override;
  void ClearTrackSaveFlagsOfUnselected() override;
  void SetStaveSaveFlagsFromSelection() override;
  void ClearStaveSaveFlagsOfUnselected() override;

  // A play marker is never inserted anywhere: adding one places the set's
  // marker of its id (publishing Add with the object given), detaching one
  // unplaces it (publishing Remove with the set's marker) and answers 1 when
  // it was placed, and it is in the song while its kind is placed.
  bool IsInList(const std::shared_ptr<const IPersistable>& object) const override;
  void AddToList(const std::shared_ptr<IPersistable>& object, int mode) override;
  void AddToList(const std::shared_ptr<IPersistable>& object) override;
  int DetachFromList(const std::shared_ptr<const IPersistable>& object, ShouldDelete shouldDelete) override;

  std::size_t CountObjects(const std::shared_ptr<IStave>& stave) const override;
  std::size_t CountObjects(const std::shared_ptr<ITrack>& track) const override;
  std::size_t CountObjectsOfType(ObjectType type, const std::shared_ptr<IStave>& stave,
                                 const std::shared_ptr<ITrack>& track) const override;
  std::size_t CountObjectsOfType(ObjectType type, const std::shared_ptr<ITrack>& track) const override;
  std::size_t CountObjectsOfType(ObjectType type, const std::shared_ptr<IStave>& stave) const override;
  std::size_t CountObjectsOfType(ObjectType type) const override;
  std::size_t CountPlayableObjects(const std::shared_ptr<IStave>& stave) const override;
  std::size_t CountPlayableObjects(const std::shared_ptr<ITrack>& track) const override;
  std::size_t CountSelected() const override;

  Tick GetHighestNoteTick() const override;
  std::optional<Tick> GetLowestTick() const override;
  std::optional<std::pair<int, int>> GetTrackPitchRange(const std::shared_ptr<ITrack>& track) const override;
  Tick GetMaxSelectedTick() const override;

  ObjectList& GetGlobalsList() override;
  const ObjectList& GetGlobalsList() const override;
  StaveVector& GetStaves() override;
  const StaveVector& GetStaves() const override;
  TrackVector& GetTracks() override;
  const TrackVector& GetTracks() const override;
  std::weak_ptr<Track> GetCurrentTrack() const override;
  void SetCurrentTrack(const std::shared_ptr<Track>& track) override;
  ObjectList& GetNoteList() override;
  const ObjectList& GetNoteList() const override;
  ObjectList& GetExtrasList() override;
  const ObjectList& GetExtrasList() const override;
  ObjectList& GetKeySigList() override;
  const ObjectList& GetKeySigList() const override;
  TextList& GetTextList() override;
  const TextList& GetTextList() const override;
  ISelectList* GetSelectList() override;
  const ISelectList* GetSelectList() const override;
  Tick GetCrotchetDuration() const override;
  IQVContext* GetContext() const override;

  void Quantise(Tick grid, bool adjustPosition, int lengthMode, bool allowDoubleDotted,
                const std::string& name) override;
  void AudioQuantise(const SmartQuantiseOptions* settings, Tick crotchet) override;
  void VisualQuantise(const SmartQuantiseOptions* settings, Tick crotchet, std::vector<std::uint64_t>* ids,
                      int* changed, const std::function<bool()>* stop) override;
  void ShiftSelected(int bars, int beats, int ticks, const std::string& name) override;
  void DeleteTime(const BarBeatTick& length, Tick start, const std::shared_ptr<IStave>& stave,
                  const std::string& name) override;
  void InsertTime(const BarBeatTick& length, Tick start, const std::shared_ptr<IStave>& stave,
                  const std::string& name) override;
  void Reserved55() override;
  void Compress(const data::CompressArgs* args, bool allowDoubleDotted) override;

  void BeamSelected(int mode, const BeamWarningHandler& warning, const std::string& name) override;
  void TieSelected(int mode, const TieWarningHandler& warning, const std::string& name) override;
  void SlurSelected(int mode, const TieWarningHandler& warning, const std::string& name) override;
  bool TupletSelected(int step, const std::shared_ptr<Triplet>& tuplet, ISelectList& selection, int mode,
                      const TieWarningHandler& warning) override;
  bool UpdateTuplet(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& last,
                    bool keepTicks) override;
  void SplitAttachments() override;

  void EditLyrics(const dlg::SelectedLyricsArgs& args) override;
  void AlignAllLyrics() override;
  int SetLyricAlignment(const std::shared_ptr<IStave>& stave, int line, int alignment) override;
  std::optional<int> GetLyricAlignment(const std::shared_ptr<IStave>& stave, int line) const override;
  int SnapLyricsToNotes(const std::shared_ptr<IStave>& stave, int line) override;
  int SplitLyricText(const std::shared_ptr<IStave>& stave, int line) override;
  std::optional<int> NearestLyricLine(const IStave* stave, int position, int maxDistance) const override;
  std::shared_ptr<Lyric> FindLyric(const std::shared_ptr<IStave>& stave, int line, Tick tick,
                                   int kind) const override;

  void Transpose(const DeltaKeySig& interval, bool transposeKeySigs, TransposeType type,
                 const std::string& name) override;
  void RemapPatches(const std::string& name) override;

  std::string GetDetachQuestion(const dlg::EditSelectedArgs& args) const override;
  void EditSelected(const dlg::EditSelectedArgs& args, bool allowDoubleDotted, const std::string& name) override;
  void EditSelected_(const dlg::EditSelectedArgs& args, bool allowDoubleDotted) override;

 private:
  ObjectList* ListOfType(ListType type);
  const ObjectList* ListOfType(ListType type) const;
  void AddText(const std::shared_ptr<IPersistable>& object);
  void AddStave(const std::shared_ptr<IPersistable>& object);
  // Each answers whether the object was in the song and is now out of it.
  bool DetachText(const std::shared_ptr<const IPersistable>& object);
  bool DetachStave(const std::shared_ptr<const IPersistable>& object);
  bool DetachTrack(const std::shared_ptr<const IPersistable>& object);
  // Registers an undo action that moves the re-added object back to its old
  // position in the stave or track vector.
  template <typename T>
  void RegisterPutBack(std::vector<std::shared_ptr<T>> Song::*vector, std::size_t position,
                       const std::shared_ptr<T>& object);
  void AddPlayMarker(const std::shared_ptr<IPersistable>& object);
  int DetachPlayMarker(const std::shared_ptr<const IPersistable>& object);
  void RegisterAddedIfDue(const std::shared_ptr<IPersistable>& object);

  // Declared in the order in which the song's parts go last to first when it
  // is destroyed: the play markers, the properties and the selection, then
  // the texts and the four lists, then the current track, the tracks and the
  // staves.
  IQVContext* m_context;
  INotifier* m_notifier;
  IUndoManager* m_undoManager;
  StaveVector m_staves;
  TrackVector m_tracks;
  std::weak_ptr<Track> m_currentTrack;
  ObjectList m_noteList;
  ObjectList m_extrasList;
  ObjectList m_keySigList;
  ObjectList m_globalsList;
  TextList m_textList;
  std::unique_ptr<ISelectList> m_selectList;
  std::unique_ptr<SongProperties> m_properties;
  std::unique_ptr<PlayMarkerSet> m_playMarkers;
  Tick m_crotchetDuration;
};

}  // namespace qv
