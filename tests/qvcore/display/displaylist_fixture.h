#pragma once

// A display list wired to a context with one treble stave on one track, laid
// out in one system from y 1000 to 2200 (the middle line at y 1600): at tick
// 0 the marks of a bar line (x 1000), a clef (1050), a key signature (1150)
// and a time signature (1250); the next bar line at tick 3840 (x 1900).

#include <memory>
#include <vector>

#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/notes/note.h"
#include "qvcore/display/displaylist.h"
#include "tests/qvcore/layout/layout_fixture.h"

namespace qv::test {

class DisplayListFixture : public LayoutFixture {
 protected:
  DisplayListFixture() {
    stave = AddStave("Piano");
    track = env.AddTrack("Piano");
    ruler = MakeRuler(1000, 2200, stave, stave,
                      {RuleMark(1000, 0, RuleMarkType::Bar), RuleMark(1050, 0, RuleMarkType::Clef),
                       RuleMark(1150, 0, RuleMarkType::KeySig), RuleMark(1250, 0, RuleMarkType::TimeSig),
                       RuleMark(1900, 3840, RuleMarkType::Bar)},
                      0, 3840);
    layout.AddRuler(ruler);
    layout.SetCurrentRuler(ruler);
    context.displayList = &list;
  }

  std::shared_ptr<Note> AddNote(Tick tick, NotePitch pitch = 41, Tick duration = 960) {
    auto note = Note::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, tick, pitch, duration,
                             100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None,
                             true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
    env.song->AddToList(note);
    return note;
  }

  // A tie from a to b, filed and linked at both ends.
  std::shared_ptr<Tie> TieNotes(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
    auto tie = Tie::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, a, b, 1, 0, 0, 0);
    env.song->AddToList(tie);
    a->SetTieRight(tie);
    b->SetTieLeft(tie);
    return tie;
  }
  std::shared_ptr<Beam> BeamNotes(const std::vector<std::shared_ptr<Note>>& notes) {
    auto beam = Beam::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, 40, 40, 1);
    env.song->AddToList(beam);
    for (const auto& note : notes) Beam::AttachNote(note, beam);
    return beam;
  }

  // The score objects of the list's entries, in list order (null for none).
  std::vector<const IMusicObjectBase*> Owners() const {
    std::vector<const IMusicObjectBase*> owners;
    for (const DisplayablePtr& d : list.GetObjects()) owners.push_back(d->GetMusicObject().get());
    return owners;
  }
  std::size_t CountOf(const std::shared_ptr<IMusicObjectBase>& object) const {
    std::size_t count = 0;
    for (const DisplayablePtr& d : list.GetObjects()) count += d->GetMusicObject() == object ? 1 : 0;
    return count;
  }

  std::shared_ptr<Stave> stave;
  std::shared_ptr<Track> track;
  std::shared_ptr<Ruler> ruler;
  DisplayList list{&context, &env.notifier};
};

}  // namespace qv::test
