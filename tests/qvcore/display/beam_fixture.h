#pragma once

// A treble stave in two systems, with notes and beams to put on it.
//
// System 1 (ruler top 1000) runs from tick 0 to 3840 and system 2 (ruler
// top 3000) from 3840 to 7680; in both, x = 1000 + tick / 4 of the
// system's own ticks, so a quaver (480) is 120 wide and a semiquaver 60.
// The stave's top line lies 400 below the ruler's top (1400 in system 1),
// its middle line, pitch 41, at 1600 and middle C (35) at 1900. The line
// gap is 100, the head width 130, the track's colour red; the current page
// holds ticks 0 to 7680.

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/song/track.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {

class BeamFixture : public LayoutFixture {
 protected:
  static constexpr Colour kRed{0xFFFF0000u};
  static constexpr Tick kQuaver = 480;
  static constexpr Tick kSemiquaver = 240;
  static constexpr auto kScreen = graphics::OutputDeviceType::Screen;

  BeamFixture() {
    stave = AddStave("Piano");
    track = env.AddTrack("Piano");
    track->SetColour(kRed);
    system1 = MakeRuler(1000, 2200, stave, stave,
                        {RuleMark(1000, 0, RuleMarkType::Bar), RuleMark(1960, 3840, RuleMarkType::Bar)}, 0, 3840);
    system2 = MakeRuler(3000, 4200, stave, stave,
                        {RuleMark(1000, 3840, RuleMarkType::Bar), RuleMark(1960, 7680, RuleMarkType::Bar)}, 3840,
                        7680);
    layout.AddRuler(system1);
    layout.AddRuler(system2);
    layout.SetCurrentRuler(system1);
    pageDetails->SetPageTicks(1, 0, 7680);
  }

  std::shared_ptr<Note> MakeNote(Tick tick, NotePitch pitch, Tick duration, Accidental accidental = Accidental::None,
                                 Accent accent = Accent::None) {
    ObjectAttributes attributes;
    attributes.accidental = accidental;
    auto note = Note::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, tick, pitch, duration,
                             100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, accent, true,
                             attributes, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
    env.song->AddToList(note);
    return note;
  }

  // A beam over the notes, its ends at the two pitches.
  std::shared_ptr<Beam> MakeBeam(const std::vector<std::shared_ptr<Note>>& notes, NotePitch left, NotePitch right,
                                 int orientation = Beam::kOrientationUp) {
    auto beam = Beam::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, left, right,
                             orientation);
    env.song->AddToList(beam);
    for (const auto& note : notes) Beam::AttachNote(note, beam);
    return beam;
  }

  // The y of a pitch on the stave in system 1.
  static int PitchY(NotePitch pitch) { return 1900 - 50 * (pitch - 35); }

  std::shared_ptr<Stave> stave;
  std::shared_ptr<Track> track;
  std::shared_ptr<Ruler> system1;
  std::shared_ptr<Ruler> system2;
  RecordingRenderer renderer;
};

}  // namespace qv::test
