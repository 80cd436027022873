#pragma once

// Two systems of one treble stave for ties, slurs and tuplet brackets.
// System 1: top 1000, ticks 0 to 3840, x = 1000 + tick / 4; its middle line
// (pitch 41) at 1600. System 2: top 3000, ticks 3840 to 7680, x = 1000 +
// (tick - 3840) / 4; middle line at 3600. Line gap 100, head width 130 (the
// program's own music font, so a plain head is 130 wide), A4 page with 25 mm
// margins (printable right edge 9250), page 1 holding both systems. The undo
// names of the connector edits are installed as string resources.

#include <map>
#include <memory>
#include <string>

#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/resources/resource_platform.h"
#include "tests/qvcore/layout/layout_fixture.h"

namespace qv::test {

class TieDisplayFixture : public LayoutFixture {
 protected:
  static constexpr int kPrintableRight = 10500 - 1250;
  // Where the first system's closing bar line stands.
  static constexpr int kFirstSystemEnd = 1960;

  TieDisplayFixture() {
    stave = AddStave("Piano");
    track = env.AddTrack("Piano");
    first = MakeRuler(1000, 2200, stave, stave,
                      {RuleMark(1000, 0, RuleMarkType::Bar), RuleMark(1960, 3840, RuleMarkType::Bar)}, 0, 3840);
    second = MakeRuler(3000, 4200, stave, stave,
                       {RuleMark(1000, 3840, RuleMarkType::Bar), RuleMark(1960, 7680, RuleMarkType::Bar)}, 3840, 7680);
    layout.AddRuler(first);
    layout.AddRuler(second);
    layout.SetCurrentRuler(first);
    pageDetails->SetPageTicks(1, 0, 7680);
    context.currentPage = 1;
    m_previousLoader = SetResourceStringLoader([](int id) {
      static const std::map<int, std::string> texts = {
          {36, "Edit Tie"}, {37, "Edit Slur"}, {38, "Edit Triplet"}, {375, "Flip Tie"}};
      const auto found = texts.find(id);
      return found != texts.end() ? found->second : std::string();
    });
  }
  ~TieDisplayFixture() override { SetResourceStringLoader(m_previousLoader); }

  std::shared_ptr<Note> AddNote(Tick tick, NotePitch pitch, Orientation stem = Orientation::Up, bool flipped = false,
                                Tick duration = 960) {
    auto note = Note::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, tick, pitch, duration,
                             100, Note::kTrackPatch, 255, 0, stem, flipped, HeadType::Normal, Accent::None, true,
                             ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
    env.song->AddToList(note);
    return note;
  }

  // Connectors wired to their ends and filed in the song, as the connector
  // commands make them.
  std::shared_ptr<Tie> AddTie(const std::shared_ptr<Note>& from, const std::shared_ptr<Note>& to, int orientation,
                              int startGap = 0, int endGap = 0, int midOffset = 20) {
    auto tie = Tie::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, from, to, orientation,
                           startGap, endGap, midOffset);
    env.song->AddToList(tie);
    from->SetTieRight(tie);
    to->SetTieLeft(tie);
    return tie;
  }
  std::shared_ptr<Slur> AddSlur(const std::shared_ptr<Note>& from, const std::shared_ptr<Note>& to, int orientation,
                                int startGap = 0, int endGap = 0, int midOffset = 20) {
    auto slur = Slur::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, from, to, orientation,
                             startGap, endGap, midOffset);
    env.song->AddToList(slur);
    from->SetSlurRight(slur);
    to->SetSlurLeft(slur);
    return slur;
  }
  std::shared_ptr<Triplet> AddTriplet(const std::shared_ptr<Note>& from, const std::shared_ptr<Note>& to,
                                      int orientation, int number = 3, int midOffset = 20) {
    auto bracket = Triplet::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, from, to,
                                   ObjectAttributes{}, orientation, 0, 0, midOffset, number);
    env.song->AddToList(bracket);
    from->SetTripletRight(bracket);
    to->SetTripletLeft(bracket);
    return bracket;
  }

  std::shared_ptr<Stave> stave;
  std::shared_ptr<Track> track;
  std::shared_ptr<Ruler> first;
  std::shared_ptr<Ruler> second;

 private:
  ResourceStringLoader m_previousLoader;
};

}  // namespace qv::test
