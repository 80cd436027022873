// The Select command over a song of the MIDI corpus: each criterion of the
// dialog selects exactly the notes that meet it, "[all]" leaves a criterion
// unrestricted, and the beats and the add flag come back in the next run.

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/notes/note.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/values/bar_beat_tick.h"
#include "qvcore/dlg/selectdlg.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/qvcore/dlg/editor_dialog_templates.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"

namespace qv::test {
namespace {

using SelectIds = dlg::SelectDlg;

// Loads a real song and opens a frame window on it. A test queues a script for the dialog, sends
// the Select command to the frame, and compares the notes in the song's select list with those a
// predicate picks from the whole song. The song stays null when no corpus file qualifies, so each
// test asserts it first.
class FrameSelectCommandTest : public MidiReaderTest {
 protected:
  FrameSelectCommandTest() {
    for (const std::filesystem::path& file : MidiCorpusFiles()) {
      MidiFileReader reader(&m_context, "Quillotone Solivane 5");
      std::shared_ptr<ISong> loaded = std::get<0>(reader.LoadFile(file, 0, 0, false, nullptr));
      // Takes the first file with enough variety: the tests read the second track by index, and
      // with 50 notes or more the criteria have something to divide.
      if (loaded != nullptr && loaded->GetTracks().size() >= 2 && loaded->GetStaves().size() >= 2 &&
          NotesOf(*loaded).size() >= 50) {
        song = std::move(loaded);
        break;
      }
    }
    m_context.song = song;
    if (song != nullptr) {
      // The durations depend on the song's own crotchet length, so the names offered by the dialog
      // are built from the same value.
      m_context.crotchetDuration = song->GetCrotchetDuration();
      m_context.noteNames = NoteDurationNames(song->GetCrotchetDuration(), "");
    }
    m_context.patchList = {"Piano", "Organ"};
    DefineEditorDialogTemplates(dialogs);
    frame = new QVFrameWindow(&m_context, {}, &factory);
    factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
  }

  static std::vector<std::shared_ptr<Note>> NotesOf(const ISong& of) {
    std::vector<std::shared_ptr<Note>> notes;
    for (const auto& entry : of.GetNoteList()) {
      // The list also yields objects that are not notes; the cast gives null for those and they
      // are skipped.
      if (auto note = std::dynamic_pointer_cast<Note>(entry.second)) notes.push_back(std::move(note));
    }
    return notes;
  }
  // Notes are compared by address, so neither the order of the select list nor other kinds of
  // selected objects affect the result.
  std::set<const Note*> Selected() const {
    std::set<const Note*> selected;
    for (const auto& entry : song->GetSelectList()->GetObjects()) {
      if (const auto* note = dynamic_cast<const Note*>(entry.get())) selected.insert(note);
    }
    return selected;
  }
  std::set<const Note*> Expected(const std::function<bool(const Note&)>& meets) const {
    std::set<const Note*> expected;
    for (const auto& note : NotesOf(*song)) {
      // The raw pointer stays valid after the temporary vector is gone, because the song still
      // holds the note.
      if (meets(*note)) expected.insert(note.get());
    }
    return expected;
  }
  static void Choose(FakeDialogPeer& p, int id, const std::string& text) {
    const auto& items = p.Control(id).combo.items;
    const auto found = std::find(items.begin(), items.end(), text);
    // A failed ASSERT returns from Choose only; the calling script goes on without the choice.
    ASSERT_NE(found, items.end()) << text;
    p.ChooseItem(id, static_cast<int>(found - items.begin()));
  }
  Tick BarTick(int bar) const {
    // The bar goes through the same kind of text a user types, so bar 2 is parsed from "2" with no
    // beat or tick given.
    return BarPositionToTick(song->GetGlobalsList(), BarBeatTick::Parse(std::to_string(bar)),
                             static_cast<int>(song->GetCrotchetDuration()), 4, 4);
  }

  std::shared_ptr<ISong> song;
  FakeWindowFactory factory;
  // Must follow factory, which its initializer uses.
  FakeDialogs dialogs{factory};
  QVFrameWindow* frame = nullptr;  // owned by its peer
};

TEST_F(FrameSelectCommandTest, EachCriterionSelectsExactlyTheNotesThatMeetIt) {
  ASSERT_NE(song, nullptr) << "no corpus song with two tracks, two staves and 50 notes";
  const std::string secondTrack = song->GetTracks()[1]->GetTrackName();
  const std::string firstStave = NotesOf(*song).front()->GetStave()->GetStaveName();
  const Tick crotchet = song->GetCrotchetDuration();
  const Tick lowTick = BarTick(2);
  const Tick highTick = BarTick(4);
  struct Case {
    const char* name;
    std::function<void(FakeDialogPeer&)> choose;
    std::function<bool(const Note&)> meets;
  };
  // Each case pairs what the user does in the dialog with a predicate that works on the notes
  // alone, so the expected set does not depend on the dialog's code. Both beat limits are
  // inclusive: a note exactly on the tick of bar 4 belongs to the selection, a later one does not.
  const Case cases[] = {
      {"[all] everywhere", [](FakeDialogPeer&) {}, [](const Note&) { return true; }},
      {"beats",
       [](FakeDialogPeer& p) {
         p.Type(SelectIds::kLowBeat, "2");
         p.Type(SelectIds::kHighBeat, "4");
       },
       [&](const Note& n) { return n.GetTick() >= lowTick && n.GetTick() <= highTick; }},
      {"lowest pitch",
       [](FakeDialogPeer& p) {
         // The octave comes first because the pitch box is disabled while the octave is "[all]".
         // GetPitch counts note names, seven to an octave: C of octave 4 is 35.
         Choose(p, SelectIds::kLowOctave, "4");
         Choose(p, SelectIds::kLowPitch, "C");
       },
       [](const Note& n) { return n.GetPitch() >= 35; }},
      {"highest pitch by MIDI value",
       [](FakeDialogPeer& p) {
         // MIDI 60 is the C of octave 4, so 67 is the G above it, four note names higher: 35 + 4 =
         // 39. Leaving the box is what carries a typed value over to the pitch fields.
         p.Type(SelectIds::kHighMidi, "67");
         p.dialog.OnComboBoxKillFocus(SelectIds::kHighMidi);
       },
       [](const Note& n) { return n.GetPitch() <= 39; }},
      // Enter presses OK with the focus still in the box.
      {"highest pitch by MIDI value confirmed with Enter",
       [](FakeDialogPeer& p) { p.Type(SelectIds::kHighMidi, "67"); },
       [](const Note& n) { return n.GetPitch() <= 39; }},
      {"track", [&](FakeDialogPeer& p) { Choose(p, SelectIds::kTracks, secondTrack); },
       [&](const Note& n) { return n.GetTrack() != nullptr && n.GetTrack()->GetTrackName() == secondTrack; }},
      {"stave", [&](FakeDialogPeer& p) { Choose(p, SelectIds::kStaves, firstStave); },
       [&](const Note& n) { return n.GetStave() != nullptr && n.GetStave()->GetStaveName() == firstStave; }},
      {"duration", [](FakeDialogPeer& p) { Choose(p, SelectIds::kDurations, "Crotchet"); },
       [&](const Note& n) { return n.GetDuration() == crotchet; }},
      {"patch of the track", [](FakeDialogPeer& p) { Choose(p, SelectIds::kPatches, "[Use Patch from Layer]"); },
       [](const Note& n) { return n.GetPatch() == Note::kTrackPatch; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The context remembers the arguments of the last run, so they are cleared to keep one case
    // from restricting the next.
    m_context.SetSelectArgs({});
    // Starting with everything selected means a command that did nothing fails each case whose
    // predicate leaves out a note.
    song->SelectAll();
    // The script is queued first because the dialog runs inside OnCommand.
    dialogs.Then(SelectIds::kTemplateId, [&c](FakeDialogPeer& p) {
      c.choose(p);
      p.PressOk();
      EXPECT_TRUE(p.ended) << (p.messages.empty() ? std::string() : p.messages.back());
    });
    frame->OnCommand(cmd::kSelect);
    const std::set<const Note*> expected = Expected(c.meets);
    // Without this check a predicate that no note meets would agree with an empty selection and
    // prove nothing.
    EXPECT_FALSE(expected.empty()) << "the case selects nothing in this song";
    EXPECT_EQ(Selected(), expected);
  }
}

TEST_F(FrameSelectCommandTest, AddingToTheSelectionKeepsWhatWasSelectedBefore) {
  ASSERT_NE(song, nullptr);
  const std::string secondTrack = song->GetTracks()[1]->GetTrackName();
  const std::shared_ptr<Note> kept = NotesOf(*song).front();
  // The kept note must lie outside the chosen track, or the replacing and the adding run would
  // expect the same set.
  ASSERT_NE(kept->GetTrack()->GetTrackName(), secondTrack);
  for (const bool add : {false, true}) {
    SCOPED_TRACE(add ? "added" : "replaced");
    // Also clears a remembered add flag, so the box starts unchecked and one click sets it.
    m_context.SetSelectArgs({});
    song->GetSelectList()->ClearObjects();
    song->GetSelectList()->AddObject(kept);
    dialogs.Then(SelectIds::kTemplateId, [&](FakeDialogPeer& p) {
      Choose(p, SelectIds::kTracks, secondTrack);
      if (add) p.Click(SelectIds::kAddToSelection);
      p.PressOk();
    });
    frame->OnCommand(cmd::kSelect);
    std::set<const Note*> expected =
        Expected([&](const Note& n) { return n.GetTrack() != nullptr && n.GetTrack()->GetTrackName() == secondTrack; });
    if (add) expected.insert(kept.get());
    EXPECT_EQ(Selected(), expected);
  }
}

TEST_F(FrameSelectCommandTest, TheMidiValueAndThePitchFieldsFollowEachOther) {
  ASSERT_NE(song, nullptr);
  dialogs.Then(SelectIds::kTemplateId, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3438).check, 1) << "natural";
    EXPECT_FALSE(p.Control(SelectIds::kLowPitch).enabled) << "octave [all]";
    // 61 is one semitone above the C at 60, so it splits into octave 4, C and the sharp button.
    p.Type(SelectIds::kLowMidi, "61");
    p.dialog.OnComboBoxKillFocus(SelectIds::kLowMidi);
    EXPECT_EQ(p.Control(SelectIds::kLowOctave).text, "4");
    EXPECT_EQ(p.Control(SelectIds::kLowPitch).text, "C");
    EXPECT_EQ(p.Control(3437).check, 1) << "sharp";
    EXPECT_TRUE(p.Control(SelectIds::kLowPitch).enabled);
    // The sharp from 61 is still set, so D of octave 5 gives 74 + 1 = 75.
    Choose(p, SelectIds::kLowOctave, "5");
    Choose(p, SelectIds::kLowPitch, "D");
    EXPECT_EQ(p.Control(SelectIds::kLowMidi).text, "75");
    Choose(p, SelectIds::kLowOctave, "[all]");
    EXPECT_EQ(p.Control(SelectIds::kLowMidi).text, "[all]");
    EXPECT_FALSE(p.Control(3436).enabled);
    // One above the highest MIDI value, 127, this still shows octave 9, whose C is 120.
    p.Type(SelectIds::kHighMidi, "128");
    p.dialog.OnComboBoxKillFocus(SelectIds::kHighMidi);
    EXPECT_EQ(p.Control(SelectIds::kHighOctave).text, "9");
    // An accepted text has to be in place first: a refused edit falls back to it, just as the
    // refused "x" below leaves an empty box.
    p.Type(SelectIds::kLowBeat, "12:3:4");
    p.Type(SelectIds::kLowBeat, "12:3:4:");
    EXPECT_EQ(p.Control(SelectIds::kLowBeat).text, "12:3:4") << "a third colon is refused";
    p.Type(SelectIds::kHighBeat, "x");
    EXPECT_EQ(p.Control(SelectIds::kHighBeat).text, "");
    p.Click(SelectIds::kAddToSelection);
    p.PressOk();
  });
  frame->OnCommand(cmd::kSelect);
  // Read after OK has closed the dialog; the second run then shows that the dialog is filled from
  // these arguments.
  const dlg::SelectArgs remembered = m_context.GetSelectArgs();
  EXPECT_EQ(remembered.lowBeat, "12:3:4");
  EXPECT_TRUE(remembered.addToExistingSelection);
  dialogs.Then(SelectIds::kTemplateId, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(SelectIds::kLowBeat).text, "12:3:4");
    EXPECT_EQ(p.Control(SelectIds::kAddToSelection).check, 1);
    EXPECT_EQ(p.Control(SelectIds::kLowOctave).text, "[all]");
    EXPECT_EQ(p.Control(3451).check, 1) << "natural again";
    p.PressCancel();
  });
  frame->OnCommand(cmd::kSelect);
}

}  // namespace
}  // namespace qv::test
