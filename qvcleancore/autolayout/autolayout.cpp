#include "qvcleancore/autolayout/autolayout.h"

#include <unordered_map>
#include <utility>

#include "common/log.h"
#include "qvcleancore/autolayout/census.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/written_onsets.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/values/note_duration_names.h"

namespace qv {

std::int64_t AutoLayoutStats::TotalChanges() const {
  return std::int64_t{notesJoined} + notesAudioQuantised + notesVisuallyQuantised + notesSplit + restsCleared +
         restsAdded + stavesReCleffed + stemsSet + tiesReOriented + headsFlipped + accidentalsShownOrHidden +
         beamsPlaced + beamsReOriented;
}

std::shared_ptr<AutoLayout> AutoLayout::Create(const std::shared_ptr<ISong>& song, INotifier* notifier, Tick crotchet,
                                               std::int32_t defaultNumerator, std::int32_t defaultDenominator,
                                               const NoteDurationNames* noteNames,
                                               const dlg::AutoLayoutArgs* options, std::int32_t allowDoubleDotted,
                                               RestFactory restFactory, BeamWarningHandler beamWarningHandler) {
  return std::make_shared<AutoLayout>(CreateKey{}, song, notifier, crotchet, defaultNumerator, defaultDenominator,
                                      noteNames, options, allowDoubleDotted, std::move(restFactory),
                                      std::move(beamWarningHandler));
}

AutoLayout::AutoLayout(CreateKey, const std::shared_ptr<ISong>& song, INotifier* notifier, Tick crotchet,
                       std::int32_t defaultNumerator, std::int32_t defaultDenominator,
                       const NoteDurationNames* noteNames, const dlg::AutoLayoutArgs* options,
                       std::int32_t allowDoubleDotted, RestFactory restFactory, BeamWarningHandler beamWarningHandler)
    : m_song(song),
      m_notifier(notifier),
      m_noteNames(noteNames),
      m_options(options),
      m_allowDoubleDotted(allowDoubleDotted),
      m_restFactory(std::move(restFactory)),
      m_beamWarningHandler(std::move(beamWarningHandler)),
      m_crotchet(crotchet),
      m_defaultNumerator(defaultNumerator),
      m_defaultDenominator(defaultDenominator) {}

void AutoLayout::SubscribeProgress(const std::function<void(const std::string&)>& subscriber) {
  m_progress.push_back(subscriber);
}

void AutoLayout::SetStopRequest(std::function<bool()> stopRequest) { m_stopRequest = std::move(stopRequest); }

void AutoLayout::Emit(const std::string& text) {
  for (const auto& subscriber : m_progress) {
    subscriber(text);
  }
}

bool AutoLayout::StopRequested() {
  if (!m_stopRequest || !m_stopRequest()) {
    return false;
  }
  if (!m_stats.stopped) {
    m_stats.stopped = true;
    QV_LOG_INFO("autolayout: stopped on request before the run finished ({} change(s) so far)",
                m_stats.TotalChanges());
  }
  return true;
}

// The steps in run order. Each is switched on by its option, emits its
// progress text first and leaves the selection as the later steps need it:
// a step that may replace or remove selected objects records the selection
// again, and one whose replacements were recorded by id selects them first.
struct AutoLayout::RunStep {
  enum class Then { Nothing, Record, Reselect, ReselectAndRecord };
  bool dlg::AutoLayoutArgs::*option;
  const char* progress;
  void (AutoLayout::*action)();
  Then then;
  // From the new rests to the beams the steps change notes in place and
  // file no notes and select nothing: the walk of the selected notes made
  // for the first of them serves the others (the rests' walk is made after
  // the old rests are cleared, and says itself when the new ones leave it
  // standing).
  bool sharesWalk;
  // Keeps every note's pitch where the steps that move notes would change
  // it: runs, quietly, with its option off too whenever one of them is on.
  bool keepsPitch;
};

namespace {

// Whether a step may move, join or cut a note, so that it plays in another
// order with the notes of its line around it.
bool MovesNotes(const dlg::AutoLayoutArgs& options) {
  return options.concatenateNotes || options.audioQuantise || options.visualQuantise || options.autoSplit;
}

}  // namespace

const AutoLayout::RunStep AutoLayout::kRunSteps[] = {
    // Quietly, before any note moves.
    {&dlg::AutoLayoutArgs::autoAccident, nullptr, &AutoLayout::SpellSoundingAccidentals, RunStep::Then::Nothing, false,
     true},
    {&dlg::AutoLayoutArgs::concatenateNotes, "Concatenating tied notes...", &AutoLayout::JoinTiedNotes,
     RunStep::Then::Record, false, false},
    {&dlg::AutoLayoutArgs::audioQuantise, "Audio quantising...", &AutoLayout::AudioQuantiseSelection,
     RunStep::Then::Nothing, false, false},
    {&dlg::AutoLayoutArgs::visualQuantise, "Visual quantising...", &AutoLayout::VisualQuantiseSelection,
     RunStep::Then::ReselectAndRecord, false, false},
    {&dlg::AutoLayoutArgs::autoSplit, "Splitting overlapping notes...", &AutoLayout::SplitOverlaps,
     RunStep::Then::ReselectAndRecord, false, false},
    // The new rests are selected with the beams, after beaming.
    {&dlg::AutoLayoutArgs::autoRest, "Clearing old rests...", &AutoLayout::ReplaceRests, RunStep::Then::Nothing, true,
     false},
    {&dlg::AutoLayoutArgs::autoClef, "Choosing clefs...", &AutoLayout::AutoClef, RunStep::Then::Nothing, true, false},
    {&dlg::AutoLayoutArgs::autoOrient, "Setting stem orientations...", &AutoLayout::AutoOrientation,
     RunStep::Then::Nothing, true, false},
    {&dlg::AutoLayoutArgs::autoFlip, "Flipping note heads...", &AutoLayout::AutoHeadFlip, RunStep::Then::Nothing, true,
     false},
    {&dlg::AutoLayoutArgs::autoAccident, "Setting note accidentals...", &AutoLayout::AutoAccidentals,
     RunStep::Then::Nothing, true, true},
    {&dlg::AutoLayoutArgs::autoBeam, "Beaming notes...", &AutoLayout::BeamAndOrientBeams, RunStep::Then::Nothing, true,
     false},
};

AutoLayoutStats AutoLayout::Execute() {
  m_stats = AutoLayoutStats{};
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return m_stats;
  }
  CensusLists(*song, "at the start of the run");
  m_recordedIds.clear();
  m_filed.clear();
  m_rebuilt = RebuiltMark{};
  m_knownSelection = KnownSelection{};
  m_splitWalk = SplitWalk{};
  SetUseFlagOnSelectedObjects();
  const std::int32_t resolution = m_noteNames != nullptr ? m_noteNames->GetDuration(m_options->resolution) : 0;
  m_quantise = SmartQuantiseOptions{m_options->autoResolution, resolution, m_options->dotsOrTiesIndex,
                                    m_options->staccatoIndex};
  // A walk is kept only while the steps that share it run, and never past
  // the run.
  struct KeptWalkScope {
    explicit KeptWalkScope(AutoLayout& owner) : run(owner) {}
    ~KeptWalkScope() {
      run.m_keepWalks = false;
      run.m_keptWalk.reset();
      run.m_keptClefNotes.reset();
    }
    KeptWalkScope(const KeptWalkScope&) = delete;
    KeptWalkScope& operator=(const KeptWalkScope&) = delete;
    AutoLayout& run;
  } const keptWalks(*this);
  for (const RunStep& step : kRunSteps) {
    if (StopRequested()) {
      return m_stats;
    }
    const bool on = m_options->*step.option;
    if (!on && !(step.keepsPitch && MovesNotes(*m_options))) {
      continue;
    }
    m_keepWalks = step.sharesWalk;
    if (!m_keepWalks) {
      m_keptWalk.reset();
      m_keptClefNotes.reset();
    }
    if (on && step.progress != nullptr) {
      Emit(step.progress);
    }
    (this->*step.action)();
    const bool reselect = step.then == RunStep::Then::Reselect || step.then == RunStep::Then::ReselectAndRecord;
    if (reselect) {
      RebuildSelectionFromUseFlag(m_recordedIds);
    }
    if (step.then == RunStep::Then::Record || step.then == RunStep::Then::ReselectAndRecord) {
      m_recordedIds.clear();
      m_filed.clear();
      SetUseFlagOnSelectedObjects();
      // Recorded straight from the selection the rebuild made: the next
      // rebuild may start from it.
      if (reselect && m_rebuilt.valid) {
        m_rebuilt.recorded = m_recordedIds.size();
      } else {
        m_rebuilt.valid = false;
      }
    }
  }
  return m_stats;
}

void AutoLayout::JoinTiedNotes() { CollapseConsecutiveNotes(m_allowDoubleDotted); }

void AutoLayout::AudioQuantiseSelection() {
  const std::shared_ptr<ISong> song = LockSongForStep();
  if (!song) {
    return;
  }
  std::unordered_map<std::uint64_t, std::pair<Tick, Tick>> before;
  if (const ISelectList* selection = song->GetSelectList()) {
    for (const ISelectList::Entry& entry : selection->GetObjects()) {
      if (const auto* note = dynamic_cast<const Note*>(entry.get())) {
        before.try_emplace(note->GetId(), note->GetTick(), note->GetDuration());
      }
    }
  }
  song->AudioQuantise(&m_quantise, m_crotchet);
  for (const ObjectList::value_type& entry : song->GetNoteList()) {
    if (SkipUnwalkable(entry, "AudioQuantise")) {
      continue;
    }
    const auto* note = dynamic_cast<const Note*>(entry.second.get());
    if (note == nullptr) {
      continue;
    }
    if (const auto it = before.find(note->GetId()); it != before.end()) {
      if (note->GetTick() != it->second.first || note->GetDuration() != it->second.second) {
        ++m_stats.notesAudioQuantised;
      }
    }
  }
}

void AutoLayout::VisualQuantiseSelection() {
  const std::shared_ptr<ISong> song = LockSongForStep();
  if (!song) {
    return;
  }
  int changed = 0;
  const std::function<bool()> neverStop = [] { return false; };
  // Where every note of each part will start, known before the first is
  // replaced, so each note can end where the next of its part is written.
  const WrittenOnsets onsets = WrittenOnsets::Of(*song, m_quantise, m_crotchet);
  SmartQuantiseOptions options = m_quantise;
  options.onsets = &onsets;
  song->VisualQuantise(&options, m_crotchet, &m_recordedIds, &changed, &neverStop);
  m_stats.notesVisuallyQuantised = changed;
}

void AutoLayout::ReplaceRests() {
  RemoveSelectedRests();
  Emit("Generating new rests...");
  AddRests();
}

void AutoLayout::BeamAndOrientBeams() {
  AutoBeams();
  // The beams and the new rests join the selection; no stop check lies
  // between beaming and orienting the beams.
  RebuildSelectionFromUseFlag(m_recordedIds);
  m_recordedIds.clear();
  m_rebuilt.valid = false;
  if (m_options->autoOrient) {
    Emit("Setting beam orientations...");
    AutoBeamOrientation();
  }
}

}  // namespace qv
