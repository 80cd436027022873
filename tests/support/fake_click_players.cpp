/*
 * Turns requests to play notes and clicks into text in the shared ClickPlayerLog, where a test can
 * compare them. PlayNote writes the note, then holds its calling thread on the log's condition
 * variable until a stop, a release or the time limit, and writes how the note ended. The metronome
 * calls only write and return. The log's mutex guards the lists and the flags that end a note.
 */
#include "tests/support/fake_click_players.h"

namespace qv::test {

namespace {

std::string ClickNoteText(const play::ClickNote& c) {
  return std::to_string(c.channel) + " " + std::to_string(c.program) + " " + std::to_string(c.note) + " " +
         std::to_string(c.velocity) + " " + std::to_string(c.durationMs);
}

}  // namespace

// The flag stays set, so later notes end at once too until it is cleared.
void ClickPlayerLog::SetRelease(bool value) {
  const std::lock_guard lock(mutex);
  release = value;
  changed.notify_all();
}

std::vector<std::string> ClickPlayerLog::Notes() {
  const std::lock_guard lock(mutex);
  return notes;
}

std::vector<std::string> ClickPlayerLog::Ended() {
  const std::lock_guard lock(mutex);
  return ended;
}

void FakeNotePlayer::PlayNote(std::uint16_t channel, std::uint16_t program, std::uint16_t note,
                              std::uint16_t velocity, std::int64_t durationMs) {
  std::unique_lock lock(m_log.mutex);
  m_log.notes.push_back(std::to_string(m_device) + ": " + std::to_string(channel) + " " + std::to_string(program) +
                        " " + std::to_string(note) + " " + std::to_string(velocity) + " " +
                        std::to_string(durationMs));
  m_log.changed.notify_all();
  // The wait gives up the mutex while it sleeps, which lets StopNotes and SetRelease in.
  const bool ended =
      m_log.changed.wait_for(lock, ClickPlayerLog::kPatience, [this] { return m_stopped || m_log.release; });
  // A stop wins over a release when both are set.
  m_log.ended.push_back(m_stopped ? "stopped" : ended ? "released" : "never ended");
  m_log.changed.notify_all();
}

void FakeNotePlayer::StopNotes() {
  const std::lock_guard lock(m_log.mutex);
  m_stopped = true;
  m_log.changed.notify_all();
}

int FakeMetronomePlayer::Start(const play::MetronomeClicks& clicks) {
  const std::lock_guard lock(m_log.mutex);
  m_log.clicks.push_back("start " + std::to_string(clicks.device) + ": " + ClickNoteText(clicks.accented) + " / " +
                         ClickNoteText(clicks.normal) + " every " + std::to_string(clicks.beatsPerBar));
  return m_log.startResult;
}

int FakeMetronomePlayer::Stop() {
  const std::lock_guard lock(m_log.mutex);
  m_log.clicks.push_back("stop");
  return 0;
}

}  // namespace qv::test
