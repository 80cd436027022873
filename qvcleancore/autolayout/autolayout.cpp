#include "qvcleancore/autolayout/autolayout.h"

#include <utility>

#include "common/log.h"
#include "qvcleancore/song/isong.h"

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

}  // namespace qv
