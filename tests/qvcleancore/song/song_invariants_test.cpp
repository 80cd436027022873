// The invariants every edit of a song keeps, checked for every whole-song
// operation, every connector operation, the setters of every kind of object
// and the patch map, on one song that holds every kind of object, on an
// editable and on a locked track:
// - undo gives back the song's whole dump exactly, and redo the edited one;
// - nothing on the locked track changes;
// - an operation that answers success changed something;
// - a connector in the song is linked from its notes, and a note links only
//   connectors that are in the song.
//
// To cover another operation, add one row to Operations().

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/dialogdata/compress_args.h"
#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/dialogdata/selected_lyrics_args.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/regions.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/song/song_merge.h"
#include "qvcleancore/values/bar_beat_tick.h"
#include "tests/qvcleancore/song/every_kind_song.h"
#include "tests/qvcleancore/song/song_ops_fixture.h"
#include "tests/support/fake_text_measurer.h"

namespace qv {
namespace {

// Names the track when it is built, finds its lines in a dump and serves as the target of the rows
// that try to move objects onto it, so these uses have to agree.
constexpr const char* kLockedTrack = "Locked";

// Operation takes this fixture by reference in its function, while the fixture is parameterised by
// Operation, so one of the two has to be declared ahead.
class SongInvariants;

// One operation: it edits the song (starting its own operation, or inside
// the one the harness starts) and answers whether it reports success, when
// it reports anything.
struct Operation {
  // Becomes the last part of the test's name, so it must be unique among the rows and hold only
  // letters, digits and underscores.
  std::string name;
  // No value means the operation reports nothing, and false means it did nothing. Both skip the
  // check for a change. Only true obliges the song's dump to differ.
  std::function<std::optional<bool>(SongInvariants&)> run;
  // Whether a locked track keeps its objects as they are. Visibility and
  // printing are no part of the music: they may change on a locked track,
  // as the document readers rely on.
  bool keepsLockedTrack = true;

  // GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages,
  // where it would otherwise print the raw bytes of the structure.
  friend void PrintTo(const Operation& operation, std::ostream* os) { *os << operation.name; }
};

class SongInvariants : public test::SongOpsFixture, public ::testing::WithParamInterface<Operation> {
 public:
  SongInvariants() {
    // The context is given the address of a member, which has to stay in place for as long as
    // objects of the song may measure text.
    m_context.textMeasurer = &m_measurer;
    m_context.lineGap = 8;
    m_lower = m_env.AddStave("Lower");
    m_locked = m_env.AddTrack(kLockedTrack);
    // Both tracks are filled by the same builder, so each operation meets the same kinds of object
    // on an editable and on a locked track.
    for (const auto& track : {m_track, m_locked}) {
      BuildTrack(track);
    }
    BuildGlobals();
    m_bass = m_env.AddTrack("Bass");
    // Locking comes after the track is filled, because a locked track takes nothing in.
    m_locked->SetEditable(false);
    // A new step is opened once everything is built, so that the single Undo of the test takes
    // back the edit and not the building of the song.
    m_env.song->StartNewOperation("Built", 2);
  }

  using test::SongOpsFixture::Select;
  Song& S() { return TheSong(); }
  const std::shared_ptr<Stave>& Lower() const { return m_lower; }
  const std::shared_ptr<Track>& Piano() const { return m_track; }
  const std::shared_ptr<Track>& Bass() const { return m_bass; }
  const std::shared_ptr<Track>& Locked() const { return m_locked; }
  // The bracket built on the track: its first and last note.
  std::pair<std::shared_ptr<Note>, std::shared_ptr<Note>> TupletEnds(const std::shared_ptr<Track>& track) {
    // The notes are looked up by their present track and tick, so ask for them before an edit
    // moves them. Either one may be null when no note is found there.
    return {NoteAt(track, kBar), NoteAt(track, kBar + 320)};
  }
  test::FakeContext& Context() { return m_context; }
  void StartOperation(const std::string& name) { TheSong().StartNewOperation(name, 1); }

  // Every object of the song's four lists and texts.
  std::vector<std::shared_ptr<MusicObjectBase>> AllObjects() {
    // Returns a copy of owning pointers. A setter may file an object under another key or take it
    // out of the song, which would upset a loop running over the song's own lists.
    std::vector<std::shared_ptr<MusicObjectBase>> objects;
    for (const ObjectList* list : {&S().GetNoteList(), &S().GetExtrasList(), &S().GetKeySigList(),
                                   &S().GetGlobalsList()}) {
      for (const auto& [key, object] : *list) {
        // An entry that is null or no MusicObjectBase is passed over, so callers need not test the
        // pointers they receive.
        if (auto music = std::dynamic_pointer_cast<MusicObjectBase>(object)) {
          objects.push_back(std::move(music));
        }
      }
    }
    for (const auto& text : S().GetTextList()) {
      if (auto music = std::dynamic_pointer_cast<MusicObjectBase>(text)) {
        objects.push_back(std::move(music));
      }
    }
    return objects;
  }

  // Every object of the song in one selection.
  void SelectEverything() { S().SelectAll(); }
  // The selected notes on both tracks at the tick.
  void SelectNotesAt(std::initializer_list<Tick> ticks) {
    // Adds to the selection without clearing it. Both filled tracks are searched, so rows using
    // this also offer notes of the locked track to the operation. Notes on the lower stave are
    // left out even at a matching tick, and a tick without notes is passed over silently.
    for (const auto& object : AllObjects()) {
      if (object->GetObjectType() == ObjectType::Note &&
          std::find(ticks.begin(), ticks.end(), object->GetTick()) != ticks.end() &&
          object->GetStave() == m_stave) {
        Select(std::dynamic_pointer_cast<const ISelectable>(object));
      }
    }
  }
  std::shared_ptr<Note> NoteAt(const std::shared_ptr<Track>& track, Tick tick) {
    for (const auto& object : AllObjects()) {
      // Gives the first match in list order, so of several notes of a chord at one tick only one
      // is returned.
      if (auto note = std::dynamic_pointer_cast<Note>(object);
          note && note->GetTrack() == track && note->GetTick() == tick && note->GetStave() == m_stave) {
        return note;
      }
    }
    return nullptr;
  }

  // The dump lines of everything on the locked track, and its own line.
  static std::vector<std::string> LockedLines(const std::vector<std::string>& dump) {
    std::vector<std::string> lines;
    // The leading space and the closing semicolon make the search match a whole field of the dump:
    // " track=Locked;" is not found in a line with "track=Locked2;" or "oldtrack=Locked;".
    const std::string onTrack = std::string(" track=") + kLockedTrack + ";";
    const std::string ownName = std::string(" name=") + kLockedTrack + ";";
    for (const std::string& line : dump) {
      if (line.find(onTrack) != std::string::npos ||
          (line.rfind("track ", 0) == 0 && line.find(ownName) != std::string::npos)) {
        lines.push_back(line);
      }
    }
    return lines;
  }

  // The connector links of the song agree both ways; the text names what
  // does not.
  std::vector<std::string> LinkFaults() {
    // Checks the links from both sides: first that each connector in the song is linked by its
    // notes, then that each object links only what is in the song. Faults are returned as text, so
    // the same check serves the built song, the edit, undo and redo.
    std::vector<std::string> faults;
    // A null pointer counts as not in the song, so a connector with a missing end is reported
    // without a test of its own.
    const auto inSong = [this](const MusicObjectBase::Link& object) { return object && S().IsInList(object); };
    for (const auto& object : AllObjects()) {
      const std::string what = object->GetTypeName() + " " + std::to_string(object->GetId());
      if (const auto connector = std::dynamic_pointer_cast<TieImpl>(object)) {
        const auto from = std::dynamic_pointer_cast<MusicObjectBase>(connector->GetTieFrom());
        const auto to = std::dynamic_pointer_cast<MusicObjectBase>(connector->GetTieTo());
        // Both stay null when an end is missing. They then differ from the connector in the
        // comparison below, which reports the fault.
        MusicObjectBase::Link fromLink;
        MusicObjectBase::Link toLink;
        if (from && to) {
          // A connector runs from the right link of its first note to the left link of its last. A
          // tie between notes a and b must therefore be both a's right tie and b's left tie. Other
          // kinds built on TieImpl fall to the default and are checked as tuplets, so a new kind
          // with links of its own needs a case here.
          switch (connector->GetObjectType()) {
            case ObjectType::Tie:
              fromLink = from->GetTieRight();
              toLink = to->GetTieLeft();
              break;
            case ObjectType::Slur:
              fromLink = from->GetSlurRight();
              toLink = to->GetSlurLeft();
              break;
            default:
              fromLink = from->GetTripletRight();
              toLink = to->GetTripletLeft();
              break;
          }
        }
        if (fromLink != connector || toLink != connector || !inSong(from) || !inSong(to)) {
          faults.push_back(what + " is not linked from notes in the song");
        }
      } else if (const auto beam = std::dynamic_pointer_cast<Beam>(object)) {
        // The beam refers to its notes weakly. A note that no longer exists locks to null and is
        // reported like one that links another beam or has left the song.
        for (const auto& weak : beam->GetNotes()) {
          const auto note = std::dynamic_pointer_cast<MusicObjectBase>(weak.lock());
          if (!note || note->GetBeam() != beam || !inSong(note)) {
            faults.push_back(what + " holds a note that does not link it");
          }
        }
      }
      // The other direction: a connector taken out of the song is no longer among the objects
      // walked here, so a link left behind on a note can only be noticed from the note.
      const auto& links = object->GetLinks();
      for (const MusicObjectBase::Link& link : {links.tieLeft(), links.tieRight(), links.slurLeft(), links.slurRight(),
                                                links.tripletLeft(), links.tripletRight(), links.beam()}) {
        if (link && !S().IsInList(link)) {
          faults.push_back(what + " links " + link->GetTypeName() + " " + std::to_string(link->GetId()) +
                           ", which is not in the song");
        }
      }
    }
    return faults;
  }

 private:
  void BuildTrack(const std::shared_ptr<Track>& track) {
    // The last argument is the only difference between the two tracks: 35 for the editable one and
    // 42 for the other.
    test::EveryKindSong(m_context, m_env, kCrotchet).FileTrack(track, m_stave, m_lower, track == m_track ? 35 : 42);
  }
  void BuildGlobals() { test::EveryKindSong(m_context, m_env, kCrotchet).FileGlobals(m_stave, m_lower); }

  test::FakeTextMeasurer m_measurer;
  std::shared_ptr<Stave> m_lower;
  std::shared_ptr<Track> m_locked;
  // Gets no objects while the song is built, and serves as the editable track that the SetTrack
  // row moves objects to.
  std::shared_ptr<Track> m_bass;
};

// The lines that only one of two dumps has, marked - and +; empty when the
// dumps are equal.
std::string DumpDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  // Each loop asks only whether a line occurs at all in the other dump. For {A, A, B} against {A,
  // B, B} neither finds a difference, although the dumps are not equal.
  std::string text;
  for (const std::string& line : expected) {
    if (std::find(actual.begin(), actual.end(), line) == actual.end()) {
      text += "\n- " + line;
    }
  }
  for (const std::string& line : actual) {
    if (std::find(expected.begin(), expected.end(), line) == expected.end()) {
      text += "\n+ " + line;
    }
  }
  // Catches the case the loops cannot see. Dumps are sorted within each list, so the same lines in
  // unequal vectors mean that one of them occurs a different number of times. Without this the
  // empty text would pass for equality.
  if (text.empty() && expected != actual) {
    text = "\n(the same lines, another count)";
  }
  return text;
}

// One setter applied to every object of the song, inside one operation.
Operation ForEveryObject(const std::string& name, std::function<void(MusicObjectBase&, SongInvariants&)> set,
                         bool keepsLockedTrack = true) {
  // Name and setter are captured by value, because the row is kept and run long after this
  // function has returned.
  return {name,
          [name, set](SongInvariants& f) -> std::optional<bool> {
            // One step is opened for the whole loop, so a single Undo has to take back what the
            // setter did to all the objects together.
            f.StartOperation(name);
            // The loop includes the objects of the locked track. The setter is called on them too,
            // and the comparison of that track's lines shows whether they held still.
            for (const auto& object : f.AllObjects()) {
              set(*object, f);
            }
            // Makes no claim of success, since a setter may have no effect on some kinds of object
            // or on any of them.
            return std::nullopt;
          },
          keepsLockedTrack};
}

// The same for the objects of one class.
template <typename T>
Operation ForEvery(const std::string& name, std::function<void(T&)> set) {
  return ForEveryObject(name, [set](MusicObjectBase& object, SongInvariants&) {
    // The cast also accepts classes derived from T, so a row for a base such as RegionImpl or
    // EventImpl reaches all its kinds. Objects of other classes are left alone.
    if (auto* typed = dynamic_cast<T*>(&object)) {
      set(*typed);
    }
  });
}

// The rows are built while GoogleTest sets up its tests, before any song exists. A row can
// therefore capture only plain values and must reach the song through the fixture passed to it.
std::vector<Operation> Operations() {
  // Both answer true to whatever warning they are given, so no row depends on a user's reply.
  const auto ignoreTie = [](const TieWarning&) { return true; };
  const auto ignoreBeam = [](const BeamWarning&) { return true; };
  std::vector<Operation> operations = {
      // Whole-song operations on the whole selection.
      {"Quantise",
       [](SongInvariants& f) {
         // Quantise takes the name of the undo step itself, so this row opens none. AudioQuantise
         // below takes no name, and its row starts the operation first.
         f.SelectEverything();
         f.S().Quantise(320, true, 2, false, "Quantise");
         return std::nullopt;
       }},
      {"AudioQuantise",
       [](SongInvariants& f) {
         f.SelectEverything();
         f.StartOperation("Audio");
         SmartQuantiseOptions options;
         f.S().AudioQuantise(&options, 480);
         return std::nullopt;
       }},
      {"VisualQuantise",
       [](SongInvariants& f) {
         f.SelectEverything();
         f.StartOperation("Visual");
         SmartQuantiseOptions options;
         int changed = 0;
         f.S().VisualQuantise(&options, 480, nullptr, &changed, nullptr);
         return std::nullopt;
       }},
      {"ShiftSelected",
       [](SongInvariants& f) {
         f.SelectEverything();
         f.S().ShiftSelected(0, 1, 10, "Shift");
         return std::nullopt;
       }},
      {"DeleteTime",
       [](SongInvariants& f) {
         // Works on a stretch of time and not on the selection, so nothing is selected here. The
         // same holds for the insertion that follows.
         f.S().DeleteTime(BarBeatTick(1, 0, 0, false, 1), 1920, nullptr, "Delete Region");
         return std::nullopt;
       }},
      {"InsertTime",
       [](SongInvariants& f) {
         f.S().InsertTime(BarBeatTick(1, 0, 0, false, 1), 960, nullptr, "Insert Region");
         return std::nullopt;
       }},
      {"Compress",
       [](SongInvariants& f) {
         f.SelectEverything();
         f.StartOperation("Compress");
         data::CompressArgs args;
         // One value lies below 100 and the other above it, so the beats and the pitches are
         // changed in opposite directions within the same run.
         args.beatPercent = 50;
         args.pitchPercent = 150;
         f.S().Compress(&args, false);
         return std::nullopt;
       }},
      {"Transpose",
       [](SongInvariants& f) {
         f.SelectEverything();
         f.S().Transpose(DeltaKeySig(2, KeySigMode::Major, true), true, TransposeType::Scalar, "Transpose");
         return std::nullopt;
       }},
      {"RemapPatches",
       [](SongInvariants& f) {
         // The list belongs to the context and not to the song, so it appears in no dump and stays
         // set while the edit is undone and redone.
         f.Context().recordPatchList[0] = 40;
         f.Context().recordPatchList[1] = 41;
         f.S().RemapPatches("Translate Patches");
         return std::nullopt;
       }},
      {"EditSelectedMovesToTheLowerStave",
       [](SongInvariants& f) {
         // The ticks also match notes of the locked track, which are asked to move with the others
         // and have to stay where they are.
         f.SelectNotesAt({0, 240, 960});
         dlg::EditSelectedArgs args = test::UntouchedEditArgs();
         args.stave = "Lower";
         f.S().EditSelected(args, false, "Edit Selected");
         return std::nullopt;
       }},
      {"EditSelectedChangesPitchAndVelocity",
       [](SongInvariants& f) {
         f.SelectEverything();
         dlg::EditSelectedArgs args = test::UntouchedEditArgs();
         args.velocity = "+5";
         args.pitch = "+1";
         args.octave = "0";
         f.S().EditSelected(args, false, "Edit Selected");
         return std::nullopt;
       }},
      {"DeleteSelection",
       [](SongInvariants& f) {
         // Some of these notes are joined to notes that remain. The link check after the edit
         // fails if a remaining note still points to a connector that has gone, or a connector to
         // a deleted note.
         f.SelectNotesAt({0, 240, 960, 1920});
         f.StartOperation("Clear");
         f.S().GetSelectList()->ClearObjects();
         return std::nullopt;
       }},
      {"EditLyrics",
       [](SongInvariants& f) {
         f.SelectEverything();
         f.StartOperation("Lyrics");
         dlg::SelectedLyricsArgs args;
         args.alignment = 2;
         args.text = "new";
         args.yPosition = -9;
         f.S().EditLyrics(args);
         return std::nullopt;
       }},
      {"AlignAllLyrics",
       [](SongInvariants& f) {
         f.StartOperation("Align");
         f.S().AlignAllLyrics();
         return std::nullopt;
       }},
      {"SetLyricAlignment",
       [](SongInvariants& f) {
         // The call answers with a count. Zero becomes false and claims nothing, while a positive
         // count must be borne out by a change in the dump. The two rows below follow the same
         // rule.
         const int changed = f.S().SetLyricAlignment(f.S().GetStaves().front(), 0, 2);
         return std::optional<bool>(changed > 0);
       }},
      {"SnapLyricsToNotes",
       [](SongInvariants& f) {
         const int changed = f.S().SnapLyricsToNotes(f.S().GetStaves().front(), 0);
         return std::optional<bool>(changed > 0);
       }},
      {"SplitLyricText",
       [](SongInvariants& f) {
         const int changed = f.S().SplitLyricText(f.S().GetStaves().front(), 0);
         return std::optional<bool>(changed > 0);
       }},
      {"DetachStave",
       [](SongInvariants& f) {
         f.StartOperation("Delete Stave");
         f.S().DetachFromList(f.Lower(), ShouldDelete::Delete);
         // The stave is detached a second time within the same step. The repeat must not disturb
         // what the first call recorded, as one Undo has to bring back the stave and everything on
         // it.
         const int again = f.S().DetachFromList(f.Lower(), ShouldDelete::Delete);
         return std::optional<bool>(again == 1);
       }},
      {"DetachTrack",
       [](SongInvariants& f) {
         f.StartOperation("Delete Track");
         return std::optional<bool>(f.S().DetachFromList(f.Piano(), ShouldDelete::Delete) == 1);
       }},
      {"MergeTheSongIntoItsCopy",
       [](SongInvariants& f) {
         // A second song with one note, merged in with this song's bus and
         // undo lists: undo takes the merged objects out again.
         test::TestSongEnvironment other;
         other.AddTrack("Piano");
         const auto stave = other.AddStave("Upper");
         auto note = Note::Create(nullptr, other.song, &other.notifier, &other.undoManager, other.song->GetTracks()[0],
                                  stave, 0, 40, 480, 100, Note::kTrackPatch, 255, 0, Orientation::Up, false,
                                  HeadType::Normal, Accent::None, true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0,
                                  Links{}, 0, false);
         other.song->AddToList(note);
         f.StartOperation("Paste");
         // The other song ends with this function, while undo and redo follow later in the test.
         // The merged objects therefore have to work with the notifier and undo manager handed
         // over here.
         MergeObjects(f.Context().song, other.song.get(), 3840, 0, f.Context().notifier, f.Context().undoManager);
         return std::nullopt;
       }},
      {"MergeOntoTheLockedTrackGoesToAnEditableOne",
       [](SongInvariants& f) {
         // Notes of a track named as the locked one land on the first track
         // that takes them; the locked track gains nothing.
         test::TestSongEnvironment other;
         // Shares only its name with the locked track. This one belongs to the other song and was
         // not locked, so its note can be filed before the merge.
         const auto track = other.AddTrack(kLockedTrack);
         const auto stave = other.AddStave("Upper");
         auto note = Note::Create(nullptr, other.song, &other.notifier, &other.undoManager, track, stave, 0, 40, 480,
                                  100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal,
                                  Accent::None, true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0,
                                  false);
         other.song->AddToList(note);
         f.StartOperation("Merge Song");
         const auto merged = MergeObjects(f.Context().song, other.song.get(), 3840, 0, f.Context().notifier,
                                          f.Context().undoManager);
         // Asks the merged note itself, in addition to the comparison of the locked track's dump
         // lines made for the row afterwards.
         EXPECT_NE(note->GetTrack(), f.Locked());
         return std::optional<bool>(merged != nullptr);
       }},
      {"MergeClefsOntoAStaveThatHasOne",
       [](SongInvariants& f) {
         // Two clefs of another song land on the lower stave at the tick of
         // its own bass clef: all three stay, and redo must put back the
         // two merged ones themselves, not fold them into the one there.
         test::TestSongEnvironment other;
         // The names differ only in their case, yet both clefs are expected on the one lower stave
         // of the target, so the merge has to match stave names without regard to case.
         for (const char* name : {"Lower", "lower"}) {
           const auto stave = other.AddStave(name);
           other.song->AddToList(std::make_shared<Clef>(nullptr, other.song, &other.notifier, &other.undoManager,
                                                        stave, 0, ClefType::Treble, 100));
         }
         f.StartOperation("Merge Song");
         MergeObjects(f.Context().song, other.song.get(), 0, 0, f.Context().notifier, f.Context().undoManager);
         return std::nullopt;
       }},
      // Connector operations.
      {"BeamSelected",
       [ignoreBeam](SongInvariants& f) {
         f.SelectNotesAt({0, 240, 480, 720});
         f.S().BeamSelected(0, ignoreBeam, "Beam");
         return std::nullopt;
       }},
      {"BeamSelectedInverted",
       [ignoreBeam](SongInvariants& f) {
         f.SelectNotesAt({960, 1440});
         f.S().BeamSelected(1, ignoreBeam, "Beam");
         return std::nullopt;
       }},
      {"TieSelected",
       [ignoreTie](SongInvariants& f) {
         f.SelectNotesAt({0, 240, 480, 720});
         f.S().TieSelected(1, ignoreTie, "Tie");
         return std::nullopt;
       }},
      {"SlurSelected",
       [ignoreTie](SongInvariants& f) {
         f.SelectNotesAt({960, 1440});
         f.S().SlurSelected(0, ignoreTie, "Slur");
         return std::nullopt;
       }},
      {"TupletSelected",
       [ignoreTie](SongInvariants& f) {
         f.SelectNotesAt({960, 1440});
         f.StartOperation("Tripletise Selected Notes");
         const auto bracket = Triplet::Create(nullptr, f.Context().song, f.Context().notifier,
                                              f.Context().undoManager, nullptr, nullptr, nullptr, nullptr,
                                              ObjectAttributes{}, 1, 15, 15, 20, 3);
         bracket->SetSpan(2);
         // The bracket was made apart from the song. Its answer decides what is reported: if the
         // selection is accepted, the dump has to show a difference.
         return std::optional<bool>(
             f.S().TupletSelected(0, bracket, *f.S().GetSelectList(), 0, ignoreTie));
       }},
      {"TupletSelectedOverATupletIsRefused",
       [ignoreTie](SongInvariants& f) {
         f.SelectNotesAt({1920, 2240});
         f.StartOperation("Tripletise Selected Notes");
         const auto bracket = Triplet::Create(nullptr, f.Context().song, f.Context().notifier,
                                              f.Context().undoManager, nullptr, nullptr, nullptr, nullptr,
                                              ObjectAttributes{}, 1, 15, 15, 20, 3);
         // False is a valid answer here and skips the check for a change, but the link, undo and
         // redo checks still apply, so a refusal must leave no half-linked bracket behind.
         return std::optional<bool>(
             f.S().TupletSelected(0, bracket, *f.S().GetSelectList(), 0, ignoreTie));
       }},
      {"UpdateTupletOnTheEditableTrack",
       [](SongInvariants& f) {
         f.StartOperation("Delete Bracket");
         const auto [first, last] = f.TupletEnds(f.Piano());
         return std::optional<bool>(f.S().UpdateTuplet(first, last, false));
       }},
      {"UpdateTupletOnTheLockedTrack",
       [](SongInvariants& f) {
         f.StartOperation("Delete Bracket");
         // Both ends lie on the locked track. An answer of true would demand a changed song while
         // the track's own lines must stay equal, so in practice the call has to refuse.
         const auto [first, last] = f.TupletEnds(f.Locked());
         return std::optional<bool>(f.S().UpdateTuplet(first, last, false));
       }},
      {"DeleteEveryConnector",
       [](SongInvariants& f) {
         // Collects the connectors of both filled tracks but none of the notes. The notes outlive
         // the deletion, so each has to lose its link to a removed connector and regain it on
         // undo.
         for (const auto& object : f.AllObjects()) {
           const ObjectType type = object->GetObjectType();
           if (type == ObjectType::Tie || type == ObjectType::Slur || type == ObjectType::Beam ||
               type == ObjectType::Triplet) {
             f.Select(std::dynamic_pointer_cast<const ISelectable>(object));
           }
         }
         f.StartOperation("Clear");
         f.S().GetSelectList()->ClearObjects();
         return std::nullopt;
       }},
      {"SplitAttachments",
       [](SongInvariants& f) {
         f.SelectNotesAt({0, 960});
         f.StartOperation("Move");
         for (const auto& entry : f.S().GetSelectList()->GetObjects()) {
           if (auto note = std::dynamic_pointer_cast<const Note>(entry)) {
             // The selection hands out const notes, hence the cast. The notes are moved first,
             // without the notes they are joined to, because SplitAttachments has to find the
             // connectors already stretched between two staves.
             std::const_pointer_cast<Note>(note)->SetStave(f.Lower());
           }
         }
         f.S().SplitAttachments();
         return std::nullopt;
       }},
      // The common setters of every object.
      ForEveryObject("ShiftTick", [](MusicObjectBase& o, SongInvariants&) { o.ShiftTick(30, 1); }),
      ForEveryObject("ShiftPitch", [](MusicObjectBase& o, SongInvariants&) { o.ShiftPitch(1, 1); }),
      ForEveryObject("SetTick", [](MusicObjectBase& o, SongInvariants&) { o.SetTick(o.GetTick() + 7); }),
      ForEveryObject("SetPitch", [](MusicObjectBase& o, SongInvariants&) { o.SetPitch(o.GetPitch() + 250); }),
      ForEveryObject("SetAccidental", [](MusicObjectBase& o, SongInvariants&) { o.SetAccidental(Accidental::Sharp); }),
      ForEveryObject("SetPitchAndAccidental",
                     [](MusicObjectBase& o, SongInvariants&) { o.SetPitchAndAccidental(o.GetPitch(), Accidental::Flat); }),
      ForEveryObject("SetStave", [](MusicObjectBase& o, SongInvariants& f) { o.SetStave(f.Lower()); }),
      ForEveryObject("SetTrack", [](MusicObjectBase& o, SongInvariants& f) { o.SetTrack(f.Bass()); }),
      // Every way onto the locked track: it takes nothing in.
      ForEveryObject("SetTrackOntoTheLockedTrack",
                     [](MusicObjectBase& o, SongInvariants& f) { o.SetTrack(f.Locked()); }),
      ForEveryObject("SetTrackFromNameOntoTheLockedTrack",
                     [](MusicObjectBase& o, SongInvariants&) { o.SetTrackFromName("LOCKED"); }),
      ForEveryObject("EditSelectedValuesOntoTheLockedTrack",
                     [](MusicObjectBase& o, SongInvariants&) {
                       // Hands the values straight to each object, without the song's own
                       // EditSelected. The lock therefore has to hold in the object as well as in
                       // the operation on the whole selection.
                       dlg::EditSelectedValues values = test::UntouchedEditArgs();
                       values.track = kLockedTrack;
                       o.EditSelected(values, 0);
                     }),
      {"EditSelectedMovesToTheLockedTrack",
       [](SongInvariants& f) {
         f.SelectEverything();
         dlg::EditSelectedArgs args = test::UntouchedEditArgs();
         args.track = kLockedTrack;
         // Marks the track as altered in the record, next to the name itself. This is the way
         // through the whole selection, where joined notes move together or not at all onto the
         // named track.
         args.trackHasChanged = true;
         f.S().EditSelected(args, false, "Edit Selected");
         return std::nullopt;
       }},
      {"EditLyricsOntoTheLockedTrack",
       [](SongInvariants& f) {
         f.SelectEverything();
         f.StartOperation("Lyrics");
         dlg::SelectedLyricsArgs args;
         args.trackName = kLockedTrack;
         f.S().EditLyrics(args);
         return std::nullopt;
       }},
      ForEveryObject("SetXAdjust", [](MusicObjectBase& o, SongInvariants&) { o.SetXAdjust(12.0); }),
      ForEveryObject("SetHidden", [](MusicObjectBase& o, SongInvariants&) { o.SetHidden(true); }, false),
      ForEveryObject("SetPrintable", [](MusicObjectBase& o, SongInvariants&) { o.SetPrintable(false); }, false),
      ForEveryObject("SetPlayOffsets",
                     [](MusicObjectBase& o, SongInvariants&) {
                       o.SetPlayTickOffset(5);
                       o.SetPlayDurationTickOffset(-5);
                     }),
      ForEveryObject("SetTripletFlagAndGrace",
                     [](MusicObjectBase& o, SongInvariants&) {
                       // Switches between 0 and 1 instead of setting a fixed value, so the setter
                       // is given a new value both for objects inside a tuplet and for those
                       // outside.
                       o.SetTripletFlag(o.GetTripletFlag() == 0 ? 1 : 0);
                       o.SetGraceType(1);
                       o.SetTailHidden(true);
                     }),
      ForEveryObject("SetOrientation", [](MusicObjectBase& o, SongInvariants&) { o.SetOrientation(1 - o.GetOrientation()); }),
      ForEveryObject("EditSelectedValues",
                     [](MusicObjectBase& o, SongInvariants&) {
                       dlg::EditSelectedValues values = test::UntouchedEditArgs();
                       values.beatValue = "+0:1:0";
                       values.track = "Piano";
                       values.stave = "Lower";
                       o.EditSelected(values, 0);
                     }),
      // Class setters.
      ForEvery<Note>("NoteSetters",
                     [](Note& n) {
                       // Doubling asks for a new length whatever the note had, unless it was zero,
                       // where a fixed length could equal the old one. All the setters here fall
                       // into one step and have to be undone together.
                       n.SetDuration(n.GetDuration() * 2, 0);
                       n.SetVelocity(20);
                       n.SetPatch(3);
                       n.SetHeadType(HeadType::Diamond);
                       n.SetShowAccidental(false);
                       n.SetChannel(3);
                       n.SetPitch("+1", "0", Accidental::None);
                     }),
      ForEvery<Lyric>("LyricSetters", [](Lyric& l) { l.SetText(l.GetText() + "-x"); }),
      ForEvery<Text>("TextSetters",
                     [](Text& t) {
                       t.SetWhere(geom::Point<int>{5, 6});
                       t.SetOnPages(2);
                       t.SetText("changed");
                     }),
      ForEvery<Pad>("PadSetters", [](Pad& p) { p.SetPadSpace(7); }),
      ForEvery<CustomSpace>("CustomSpaceSetters",
                            [](CustomSpace& c) {
                              c.SetFactor(50);
                              c.SetIsRelative(true);
                              c.SetAppliesTo(1);
                            }),
      ForEvery<EndOfSong>("EndOfSongSetters",
                          [](EndOfSong& e) {
                            e.SetIgnore(true);
                            e.SetJustify(false);
                          }),
      ForEvery<Tempo>("TempoSetters", [](Tempo& t) { t.SetTempo(90); }),
      ForEvery<TimeSig>("TimeSigSetters",
                        [](TimeSig& t) {
                          // The two parts are set one after the other, so the song passes through
                          // a signature in between: 4/4, for example, would become 3/4 and then
                          // 3/8. Undo has to return past both changes.
                          t.SetNumerator(3);
                          t.SetDenominator(8);
                        }),
      ForEvery<KeySig>("KeySigSetters",
                       [](KeySig& k) { k.SetKeySigDetails(KeySigDetails(KeySigType::DMajor, KeySigMode::Major)); }),
      ForEvery<Clef>("ClefSetters",
                     [](Clef& c) {
                       c.SetClef(ClefType::Treble);
                       c.SetScalePercent(80);
                     }),
      ForEvery<Triplet>("TripletSetters", [](Triplet& t) { t.SetNumberToShow(5); }),
      ForEvery<Beam>("BeamSetters", [](Beam& b) { b.AutoBeam(); }),
      ForEvery<RegionImpl>("RegionSetters", [](RegionImpl& r) { r.SetEndTick(r.GetRegionEndTick() + 480); }),
      ForEvery<EventImpl>("EventSetters", [](EventImpl& e) { e.SetChannel(5); }),
      // The patch map of every track.
      {"PatchMap",
       [](SongInvariants& f) {
         f.StartOperation("Patch map");
         // The braces set all entries to zero, so this is no identity table: entry 0 holds 9 and
         // entries 1 to 127 hold 0.
         std::array<std::int32_t, 128> table{};
         table[0] = 9;
         // The locked track is offered the table like the others, and its own line in the dump has
         // to stay the same.
         for (const auto& track : f.S().GetTracks()) {
           track->ApplyPatchMap(table);
         }
         return std::nullopt;
       }},
  };
  return operations;
}

TEST_P(SongInvariants, UndoRedoAndLockedTracksHold) {
  const Operation& operation = GetParam();
  // Stops the test at once, since faults in the built song would be reported again after every
  // step. The message is only evaluated on failure, so front() is not called on an empty list.
  ASSERT_TRUE(LinkFaults().empty()) << "the built song: " << LinkFaults().front();
  const std::vector<std::string> before = Dump();

  const std::optional<bool> reported = operation.run(*this);
  const std::vector<std::string> after = Dump();

  if (operation.keepsLockedTrack) {
    EXPECT_EQ(DumpDifference(LockedLines(before), LockedLines(after)), "") << "the locked track changed";
  }
  // A missing answer and an answer of false are treated alike; neither says that the song changed.
  if (reported.value_or(false)) {
    EXPECT_NE(after, before) << "success was reported for no change";
  }
  // The links are checked apart from the dump after every step, because this check follows the
  // pointers themselves and not their text.
  for (const std::string& fault : LinkFaults()) {
    ADD_FAILURE() << "after the edit: " << fault;
  }

  // Undo is called exactly once, so a row whose edit is spread over two steps fails here with the
  // remains of the first.
  TheSong().Undo();
  EXPECT_EQ(DumpDifference(before, Dump()), "") << "undo";
  for (const std::string& fault : LinkFaults()) {
    ADD_FAILURE() << "after undo: " << fault;
  }
  TheSong().Redo();
  // Compared with the dump taken right after the edit, so redo has to reproduce that very state,
  // including objects the edit had added.
  EXPECT_EQ(DumpDifference(after, Dump()), "") << "redo";
  for (const std::string& fault : LinkFaults()) {
    ADD_FAILURE() << "after redo: " << fault;
  }
}

// Names each test after its row, so a failure reads .../UndoRedoAndLockedTracksHold/Quantise and a
// filter can run one operation alone. Without the function the tests would be numbered, and the
// numbers would shift with each added row.
INSTANTIATE_TEST_SUITE_P(Operations, SongInvariants, ::testing::ValuesIn(Operations()),
                         [](const ::testing::TestParamInfo<Operation>& info) { return info.param.name; });

}  // namespace
}  // namespace qv
