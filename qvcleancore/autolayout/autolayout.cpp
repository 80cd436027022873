#include "qvcleancore/autolayout/autolayout.h"

#include <unordered_map>
#include <utility>

#include "common/log.h"
#include "qvcleancore/autolayout/census.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/quantise_options.h"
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

AutoLayoutStats AutoLayout::Execute() {
  m_stats = AutoLayoutStats{};
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return m_stats;
  }
  CensusLists(*song, "at the start of the run");
  m_recordedIds.clear();
  SetUseFlagOnSelectedObjects();
  if (StopRequested()) {
    return m_stats;
  }
  if (m_options->concatenateNotes) {
    Emit("Concatenating tied notes...");
    CollapseConsecutiveNotes(m_allowDoubleDotted);
    m_recordedIds.clear();
    SetUseFlagOnSelectedObjects();
  }
  const std::int32_t resolution = m_noteNames != nullptr ? m_noteNames->GetDuration(m_options->resolution) : 0;
  if (StopRequested()) {
    return m_stats;
  }
  const SmartQuantiseOptions quantise{m_options->autoResolution, resolution, m_options->dotsOrTiesIndex,
                                      m_options->staccatoIndex};
  if (m_options->audioQuantise) {
    Emit("Audio quantising...");
    std::unordered_map<std::uint64_t, std::pair<Tick, Tick>> before;
    if (const ISelectList* selection = song->GetSelectList()) {
      for (const ISelectList::Entry& entry : selection->GetObjects()) {
        if (const auto* note = dynamic_cast<const Note*>(entry.get())) {
          before.try_emplace(note->GetId(), note->GetTick(), note->GetDuration());
        }
      }
    }
    song->AudioQuantise(&quantise, m_crotchet);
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
  if (StopRequested()) {
    return m_stats;
  }
  if (m_options->visualQuantise) {
    Emit("Visual quantising...");
    int changed = 0;
    const std::function<bool()> neverStop = [] { return false; };
    song->VisualQuantise(&quantise, m_crotchet, &m_recordedIds, &changed, &neverStop);
    m_stats.notesVisuallyQuantised = changed;
    RebuildSelectionFromUseFlag(m_recordedIds);
    m_recordedIds.clear();
    SetUseFlagOnSelectedObjects();
  }
  if (StopRequested()) {
    return m_stats;
  }
  if (m_options->autoSplit) {
    Emit("Splitting overlapping notes...");
    SplitOverlaps();
    RebuildSelectionFromUseFlag(m_recordedIds);
    m_recordedIds.clear();
    SetUseFlagOnSelectedObjects();
  }
  if (StopRequested()) {
    return m_stats;
  }
  if (m_options->autoRest) {
    Emit("Clearing old rests...");
    RemoveSelectedRests();
    Emit("Generating new rests...");
    AddRests();
  }
  if (StopRequested()) {
    return m_stats;
  }
  if (m_options->autoClef) {
    Emit("Choosing clefs...");
    AutoClef();
  }
  if (StopRequested()) {
    return m_stats;
  }
  if (m_options->autoOrient) {
    Emit("Setting stem orientations...");
    AutoOrientation();
  }
  if (StopRequested()) {
    return m_stats;
  }
  {
    // Head flips and accidentals change notes in place, so the walk of the
    // selected notes made for the first of the next steps serves the others.
    struct KeptWalks {
      explicit KeptWalks(AutoLayout& owner) : run(owner) { run.m_keepWalks = true; }
      ~KeptWalks() {
        run.m_keepWalks = false;
        run.m_keptWalk.reset();
      }
      KeptWalks(const KeptWalks&) = delete;
      KeptWalks& operator=(const KeptWalks&) = delete;
      AutoLayout& run;
    } const keptWalks(*this);
    if (m_options->autoFlip) {
      Emit("Flipping note heads...");
      AutoHeadFlip();
    }
    if (StopRequested()) {
      return m_stats;
    }
    if (m_options->autoAccident) {
      Emit("Setting note accidentals...");
      AutoAccidentals();
    }
    if (StopRequested()) {
      return m_stats;
    }
    if (m_options->autoBeam) {
      Emit("Beaming notes...");
      AutoBeams();
    }
  }
  if (m_options->autoBeam) {
    RebuildSelectionFromUseFlag(m_recordedIds);
    m_recordedIds.clear();
    if (m_options->autoOrient) {
      Emit("Setting beam orientations...");
      AutoBeamOrientation();
    }
  }
  return m_stats;
}

}  // namespace qv
