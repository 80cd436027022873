/*
 * Builds the page the tool tests work on: a ruler with four divisions, a current track, and fake
 * MIDI players in place of the installed ones. The constructor adds the ruler marks before it
 * makes the 800 by 600 window; the destructor puts the earlier players back.
 */
#include "tests/qvcore/tools/notetool_fixture.h"

#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"

namespace qv::test {

ToolPageFixture::ToolPageFixture() {
  for (const Tick tick : {0, 960, 1920, 2880}) ruler->AddRuleMark(RuleMark(XOf(tick), tick, RuleMarkType::Division));
  context.stateFactory = &states;
  env.song->SetCurrentTrack(track);
  m_previousPlayers = InstallMidiPlayers(
      {[this](std::int32_t device) -> std::unique_ptr<play::INotePlayer> {
         return std::make_unique<FakeNotePlayer>(players, device);
       },
       nullptr});
  Make(800, 600);
}

ToolPageFixture::~ToolPageFixture() {
  // Ends notes that still sound before the players are exchanged, since a fake note lasts until it
  // is released.
  players.SetRelease(true);
  InstallMidiPlayers(std::move(m_previousPlayers));
}

std::shared_ptr<Note> ToolPageFixture::NotePrototype(Tick duration) {
  return Note::Create(&context, env.song, &env.notifier, &env.undoManager, duration, Orientation::Up, false,
                      HeadType::Normal, Accent::None, Accidental::None, 0);
}

int ToolPageFixture::YOf(int displayPitch) const {
  return layout.GetYFromDisplayPitch(ruler, StavePitch{stave, displayPitch});
}

// Whole divisions only: 1920 gives 1300 + 2 * 150 = 1600, and 1000 rounds down to 1450.
int ToolPageFixture::XOf(Tick tick) { return 1300 + static_cast<int>(tick / 960) * 150; }

ToolWarningCallback ToolPageFixture::Warnings() {
  return [this](const std::string& message, IQVBaseWindow::CanDisableWarning, std::function<bool()>,
                std::function<void(bool)>) {
    warnings.push_back(message);
    return true;
  };
}

}  // namespace qv::test
