#pragma once

// The automatic layout: one run over the selection that tidies its notation
// in fixed steps (joining tied notes, quantising, splitting overlaps, rests,
// clefs, stems and ties, head flips, accidentals, beams). The run edits the
// song from a thread-pool thread while the user-interface thread waits
// behind a progress window; the caller opens the undo step, keeps everyone
// else off the song and refreshes the display afterwards.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/dialogdata/auto_layout_args.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/quantise_options.h"
#include "qvcleancore/song/object_list.h"

namespace qv {

class INotifier;
class IConfig;
class IPersistable;
class ISelectable;
class ISelectList;
class ISong;
class Note;
class NoteDurationNames;
class Stave;
class Track;
enum class BeamWarning : int;

// What one run changed, counter by counter.
struct AutoLayoutStats {
  std::int32_t notesJoined = 0;
  std::int32_t notesAudioQuantised = 0;
  std::int32_t notesVisuallyQuantised = 0;
  std::int32_t notesSplit = 0;
  std::int32_t restsCleared = 0;
  std::int32_t restsAdded = 0;
  std::int32_t stavesReCleffed = 0;
  std::int32_t stemsSet = 0;
  std::int32_t tiesReOriented = 0;
  std::int32_t headsFlipped = 0;
  std::int32_t accidentalsShownOrHidden = 0;
  std::int32_t beamsPlaced = 0;
  std::int32_t beamsReOriented = 0;
  bool stopped = false;
  std::vector<std::int32_t> beamWarnings;

  // The sum of the thirteen counters.
  std::int64_t TotalChanges() const;
};

// Reads and writes the options record under "Dialogs.AutoLayout.*".
struct AutoLayoutOptions {
  static void Read(dlg::AutoLayoutArgs& args, const std::shared_ptr<IConfig>& config);
  static void Write(const dlg::AutoLayoutArgs& args, const std::shared_ptr<IConfig>& config);
};

class IAutoLayout {
 public:
  virtual AutoLayoutStats Execute() = 0;
  virtual void SubscribeProgress(const std::function<void(const std::string&)>& subscriber) = 0;
  virtual void SetStopRequest(std::function<bool()> stopRequest) = 0;

 protected:
  ~IAutoLayout() = default;
};

class AutoLayout final : public IAutoLayout {
 public:
  using RestFactory = std::function<std::shared_ptr<Ornament>(const std::shared_ptr<Track>&,
                                                              const std::shared_ptr<Stave>&, Tick, NotePitch,
                                                              SymbolIndex)>;
  using BeamWarningHandler = std::function<bool(BeamWarning)>;

  static std::shared_ptr<AutoLayout> Create(const std::shared_ptr<ISong>& song, INotifier* notifier, Tick crotchet,
                                            std::int32_t defaultNumerator, std::int32_t defaultDenominator,
                                            const NoteDurationNames* noteNames, const dlg::AutoLayoutArgs* options,
                                            std::int32_t allowDoubleDotted, RestFactory restFactory,
                                            BeamWarningHandler beamWarningHandler);

  AutoLayoutStats Execute() override;
  void SubscribeProgress(const std::function<void(const std::string&)>& subscriber) override;
  void SetStopRequest(std::function<bool()> stopRequest) override;

  // The steps, in run order. Each locks the song first and does nothing
  // when it has gone. They are public so each can be exercised on its own.

  // Joining and splitting notes.
  void CollapseConsecutiveNotes(std::int32_t allowDoubleDotted);
  void SplitOverlaps();

  // Rests.
  void RemoveSelectedRests();
  void AddRests();

  // Clefs.
  void AutoClef();

  // Stems, ties, head flips and beam orientation.
  void AutoOrientation();
  void AutoHeadFlip();
  void AutoBeamOrientation();

  // Accidentals and beams. Before anything moves, a selected note written
  // without an accidental that sounds with one the bar gave it (an earlier
  // onset of the bar on its stave and line; not a note of its own chord)
  // takes that accidental, so that moving it or the notes before it keeps
  // its pitch.
  void SpellSoundingAccidentals();
  // Shows each selected note's accidental where it differs from what the
  // key and the bar's earlier notes give, and hides it where it repeats
  // them. A note written without an accidental sounds as the key where it
  // plays says (the step before made sure of that): where the bar, or a key
  // change it is written after, has changed that, it is given that
  // accidental, a natural included, and shows it. In a chord, a note without
  // an accidental on a line where another has one takes its own; notes that
  // sound differently on one line each show theirs, and so does the next
  // note on that line in the bar.
  // With the accidentals option off both still run when notes may move, to
  // keep every pitch, but a sign either writes is hidden and no other is
  // shown or hidden.
  void AutoAccidentals();
  void AutoBeams();

  // The counters as they stand (the steps add to them).
  const AutoLayoutStats& Stats() const { return m_stats; }

  // Pitches count diatonic steps, with middle C here.
  static constexpr NotePitch kMiddleCPitch = 35;

 private:
  struct CreateKey {};

 public:
  AutoLayout(CreateKey, const std::shared_ptr<ISong>& song, INotifier* notifier, Tick crotchet,
             std::int32_t defaultNumerator, std::int32_t defaultDenominator, const NoteDurationNames* noteNames,
             const dlg::AutoLayoutArgs* options, std::int32_t allowDoubleDotted, RestFactory restFactory,
             BeamWarningHandler beamWarningHandler);

 private:
  struct RunStep;
  static const RunStep kRunSteps[];

  // The steps as the run calls them, with the run's own arguments.
  void JoinTiedNotes();
  void AudioQuantiseSelection();
  void VisualQuantiseSelection();
  void ReplaceRests();
  void BeamAndOrientBeams();

  bool StopRequested();
  void Emit(const std::string& text);
  void SetUseFlagOnSelectedObjects();
  void RebuildSelectionFromUseFlag(std::vector<std::uint64_t>& recordedIds);
  // Notes an object a step filed and whose id it recorded just now.
  void NoteFiled(std::shared_ptr<IPersistable> object);
  // The rebuild without looking the ids up, when the selection is the one
  // the last rebuild made and recorded and the lists have changed only by
  // the objects the steps filed and noted since: they are appended to it.
  // False, with nothing changed, when that cannot be shown.
  bool AppendFiledToSelection(ISong& song, ISelectList& selection, const std::vector<std::uint64_t>& recordedIds);
  // Remembers the selection and the lists as the rebuild leaves them.
  void MarkRebuilt(const ISong& song, const ISelectList& selection);
  // Remembers the ids of the selection's objects, one per entry (none may
  // be null), so that the selection is recorded again without a look at each
  // object while it and the lists stay as they are.
  void RememberSelectionIds(const ISong& song, const ISelectList& selection, std::vector<std::uint64_t> ids);
  // The remembered ids, when the selection and the lists are still as they
  // were; null otherwise.
  const std::vector<std::uint64_t>* RememberedSelectionIds(const ISong& song, const ISelectList& selection) const;

  // Joining and splitting notes: helpers.
  void SplitPendingNotes(std::vector<std::shared_ptr<Note>>& group, Tick nextOnset);

  // Rests: helpers. The grid answers the bar and beat questions of the gap
  // fill from one look at the song's time signatures.
  class RestGrid;
  void FillGapAfterChord(std::vector<std::shared_ptr<Note>>& group, const std::shared_ptr<Note>& lastNote,
                         const std::shared_ptr<Note>& nextNote, RestGrid& grid);
  // Fills the silence from `from` to `to` before `next`, on its track and
  // stave.
  void FillGapWithRests(Tick from, Tick to, const Note& next, RestGrid& grid);

  // Clefs: helpers. The clef's name as the step's logs give it.
  static const char* ClefTypeName(int clefType);
  // What a stave's notes, selected or not, tell the clef choice.
  struct ClefStaveNotes {
    std::vector<NotePitch> pitches;
    bool anySelected = false;
    bool percussion = false;
  };
  using ClefNotes = std::vector<ClefStaveNotes>;
  // Adds the note to what its stave's notes tell.
  static void CountClefNote(ClefStaveNotes& notes, const Note& note, bool selected);
  // The notes of the song's staves, one entry per stave in the song's
  // order, as the kept walk gathered them on its way; null when no kept walk
  // holds or it did not gather them.
  std::shared_ptr<const ClefNotes> KeptClefNotes(ISong& song) const;

  // Stems, ties, head flips and beam orientation: helpers.
  // The song, or null with "attempting to lock song" logged when it has gone.
  std::shared_ptr<ISong> LockSongForStep() const;
  // The selected notes of the note list (the entries SkipUnwalkable lets
  // through under the list name), one group per stave and track in the
  // song's stave order and then track order, each group in list order.
  // While the run keeps walks (from the new rests to the beams: steps that
  // file no notes and select nothing), a walk whose list and selection are
  // unchanged is handed out again instead of walking the list once more.
  using NoteGroups = std::vector<std::vector<std::shared_ptr<Note>>>;
  struct SplitWalk;
  // With `split`, the walk also leaves there what the walk after the split
  // is made from (see SplitWalk).
  std::shared_ptr<const NoteGroups> SelectedNotesByStaveAndTrack(ISong& song, const char* listName,
                                                                 SplitWalk* split = nullptr);
  // The walk after the split made from the split's own walk and the pieces,
  // when the note list and the selection changed only by the pieces since;
  // null otherwise.
  std::shared_ptr<const NoteGroups> WalkAfterSplit(ISong& song);
  // The walk kept for the song as it stands; null when none holds.
  std::shared_ptr<const NoteGroups> KeptWalk(ISong& song) const;
  void FlipChordHeads(std::vector<std::shared_ptr<Note>>& chord);

  // Accidentals and beams: helpers.
  Tick BeamGroupStart(Tick tick) const;
  void BeamPendingNotes(std::vector<std::shared_ptr<Note>>& pending);

  std::weak_ptr<ISong> m_song;
  INotifier* m_notifier;
  const NoteDurationNames* m_noteNames;
  const dlg::AutoLayoutArgs* m_options;
  std::int32_t m_allowDoubleDotted;
  RestFactory m_restFactory;
  BeamWarningHandler m_beamWarningHandler;
  std::function<bool()> m_stopRequest;
  std::vector<std::function<void(const std::string&)>> m_progress;
  Tick m_crotchet;
  std::int32_t m_defaultNumerator;
  std::int32_t m_defaultDenominator;
  std::vector<std::uint64_t> m_recordedIds;
  // The objects noted by NoteFiled since the selection was last recorded,
  // in the order their ids end m_recordedIds.
  std::vector<std::shared_ptr<IPersistable>> m_filed;
  // How many objects the note and extras lists have taken in and given up
  // so far: equal counts mean neither list changed in between.
  struct ListCounts {
    std::uint64_t noteInsertions = 0;
    std::uint64_t noteErasures = 0;
    std::uint64_t extraInsertions = 0;
    std::uint64_t extraErasures = 0;
    static ListCounts Of(const ISong& song);
    friend bool operator==(const ListCounts&, const ListCounts&) = default;
  };
  // The selection and the lists as the last rebuild left them; `recorded`
  // is how many ids the record that followed it took (none recorded yet:
  // kNotRecorded).
  struct RebuiltMark {
    static constexpr std::size_t kNotRecorded = static_cast<std::size_t>(-1);
    bool valid = false;
    std::vector<const ISelectable*> selection;
    std::size_t recorded = kNotRecorded;
    std::uint64_t lastId = 0;
    ListCounts counts;
  };
  RebuiltMark m_rebuilt;
  struct KnownSelection {
    std::vector<const ISelectable*> objects;
    std::vector<std::uint64_t> ids;
    ListCounts counts;
  };
  KnownSelection m_knownSelection;
  // The split step's walk, with each entry's list key, and the pieces the
  // step filed for each of its groups with theirs: the pieces are listed
  // by key after the entries of an equal key that were there before them,
  // so merging the two by key gives the walk after the split without
  // walking the list again. `valid` while no rebuild but the one that
  // appended the pieces to the selection has come between.
  struct SplitWalk {
    bool valid = false;
    bool appended = false;
    std::shared_ptr<const NoteGroups> groups;
    std::vector<std::vector<std::uint64_t>> keys;
    std::vector<std::size_t> staveOfGroup;
    std::vector<std::vector<std::pair<std::uint64_t, std::shared_ptr<Note>>>> pieces;
    std::shared_ptr<const ClefNotes> clefNotes;
    std::vector<const void*> staves;
    std::vector<const void*> tracks;
    std::uint64_t noteInsertions = 0;
    std::uint64_t noteErasures = 0;
  };
  SplitWalk m_splitWalk;
  // The pieces of the group the split is at; null outside it.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Note>>>* m_splitPieces = nullptr;
  AutoLayoutStats m_stats;
  // The quantise parameters of the run, from the options.
  SmartQuantiseOptions m_quantise;
  // The walk kept for the next step, with the note list's generation and
  // the selection's size it was made under.
  bool m_keepWalks = false;
  std::shared_ptr<const NoteGroups> m_keptWalk;
  // Gathered with the kept walk when the clef step is to follow it.
  std::shared_ptr<const ClefNotes> m_keptClefNotes;
  std::uint64_t m_keptGeneration = 0;
  std::size_t m_keptSelected = 0;
};

// True when the object of a song-list entry cannot be walked; logs why with
// the list's name. Every step that walks the note list asks it first.
bool SkipUnwalkable(const ObjectList::value_type& entry, const char* listName);

}  // namespace qv
