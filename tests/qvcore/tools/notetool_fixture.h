#pragma once

// A page window on one stave of one system (divisions every crotchet), a
// current track, and the tools made as the program makes them.

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/notes/note.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/panes/mididevicehelpers.h"
#include "qvcore/tools/musictoolbase.h"
#include "tests/qvcore/page/page_window_fixture.h"
#include "tests/support/fake_click_players.h"

namespace qv::test {

class ToolPageFixture : public PageWindowFixture {
 protected:
  ToolPageFixture();
  ~ToolPageFixture() override;

  // A crotchet as the note palette makes one: no track, stave or tick.
  std::shared_ptr<Note> NotePrototype(Tick duration = kCrotchet);
  // The page y of a display pitch on the stave.
  int YOf(int displayPitch) const;
  // The page x of the division at the tick (0, 960, 1920, 2880).
  static int XOf(Tick tick);
  // Every warning the tools gave.
  ToolWarningCallback Warnings();

  StateFactory states;
  ClickPlayerLog players;
  std::vector<std::string> warnings;

 private:
  MidiPlayers m_previousPlayers;
};

}  // namespace qv::test
