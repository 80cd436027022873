/*
 * Checks what a note works out from its own fields and its song: written length, tails, stems,
 * extents, property list, undo copies, quantising and casts. The note's duration is measured
 * against the crotchet length of its song, and dots, tails, stem and beaming depend on the written
 * length found that way. Tests make loose notes for plain calculations and filed ones where an id,
 * undo or the song's list matters. Undo tests open an operation, change the note through its
 * setters and let the song restore it.
 */
#include "qvcleancore/notes/note.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/undo/iundo.h"
#include "tests/qvcleancore/notes/note_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"

namespace qv {
namespace {

class NoteTest : public test::NoteFixture {
 protected:
  // The note starts at tick 0 and is not put in the song's list, so it has no id. That is enough
  // for lengths, stems and extents, which need the song but no entry in it.
  std::shared_ptr<Note> NoteOfDuration(Tick duration, Orientation orientation = Orientation::Up,
                                       Accidental accidental = Accidental::None) {
    return Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, 0, 35,
                        duration, 100, Note::kTrackPatch, 255, 0, orientation, false, HeadType::Normal, Accent::None,
                        true, ObjectAttributes{accidental, true, true, true}, AfterTouchList{}, 0, 0, 0, 0, Links{},
                        0, false);
  }
  // Tests compare two readings around a call, since setting up notes and operations can add
  // records of its own.
  std::uint64_t UndoRecords() const { return m_env.undoManager.GetUndo()->GetUndoCount(); }
};

TEST_F(NoteTest, WrittenLengthsAt240TicksPerCrotchet) {
  // The fixture's song and context use 960 ticks per crotchet. This note belongs to a song with
  // 240, and since 240 must read as a crotchet, the length has to come from the note's own song.
  const auto song = Song::Create(nullptr, &m_env.notifier, &m_env.undoManager, m_env.config, 240);
  const auto note = Note::Create(&m_context, song, &m_env.notifier, &m_env.undoManager, 240, Orientation::Up, false,
                                 HeadType::Normal, Accent::None, Accidental::None, 0);
  // L is duration * 64 / 240 cut to a whole number, so a crotchet is 64. For 200 that is 53: with
  // double dots the double-dotted quaver at 56 is nearest, without them the dotted quaver at 48.
  // For 300 it is 80, midway between 64 and 96, and the longer wins. Zero and negative durations
  // give the shortest type without dots.
  const struct {
    Tick duration;
    bool doubleDots;
    NoteTypeAndDots expected;
  } cases[] = {
      {240, true, {0, NoteType::Crotchet}},
      {240, false, {0, NoteType::Crotchet}},
      {120, false, {0, NoteType::Quaver}},
      {200, true, {2, NoteType::Quaver}},        // L 53, nearest 56
      {200, false, {1, NoteType::Quaver}},       // nearest 48
      {0, true, {0, NoteType::HemiDemiSemiQuaver}},
      {14, false, {0, NoteType::HemiDemiSemiQuaver}},  // L 3, under the table
      {300, false, {1, NoteType::Crotchet}},     // L 80, half-way: the longer
      {3840, true, {2, NoteType::Breve}},        // beyond the table: the longest
      {3840, false, {1, NoteType::Breve}},
      {960, false, {0, NoteType::Semibreve}},
      {-240, false, {0, NoteType::HemiDemiSemiQuaver}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(note->GetNoteTypeFromDuration(c.duration, c.doubleDots), c.expected)
        << c.duration << (c.doubleDots ? " with" : " without") << " double dots";
  }
}

TEST_F(NoteTest, ASongWithoutACrotchetLengthGivesTheShortestTypeInsteadOfDividingByZero) {
  // Only this song has the zero; the context still says 960. The result must be a plain fallback
  // plus a warning, and the note then counts as one that cannot be beamed.
  const auto song = Song::Create(nullptr, &m_env.notifier, &m_env.undoManager, m_env.config, 0);
  const auto note = Note::Create(&m_context, song, &m_env.notifier, &m_env.undoManager, 240, Orientation::Up, false,
                                 HeadType::Normal, Accent::None, Accidental::None, 0);
  test::LogCapture log;
  EXPECT_EQ(note->GetNoteTypeFromDuration(240, true), (NoteTypeAndDots{0, NoteType::HemiDemiSemiQuaver}));
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "crotchet duration 0"));
  EXPECT_FALSE(note->CanBeam());
}

TEST_F(NoteTest, OnlyNotesShorterThanACrotchetCanBeBeamed) {
  EXPECT_FALSE(NoteOfDuration(960)->CanBeam());
  // One tick under a crotchet is enough: the limit is strict and looks at the duration itself, not
  // at the nearest written length, which for 959 is a crotchet.
  EXPECT_TRUE(NoteOfDuration(959)->CanBeam());
  const auto note = NoteOfDuration(480);
  // Both the context and the environment hold the song, so both let go before the note finds that
  // it can no longer lock it. The note is made first because making it needs the song. It would be
  // beamable at 480, so the false below comes from the missing song.
  m_context.song.reset();
  m_env.song.reset();
  test::LogCapture log;
  EXPECT_FALSE(note->CanBeam());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempting to lock song"));
  EXPECT_EQ(note->GetNoteTypeFromDuration(480, false), NoteTypeAndDots{});
}

TEST_F(NoteTest, TailsAndStemsFollowTheWrittenLength) {
  // With a crotchet of 960, each halving below it adds a tail: 480 has one, 60 has four. Stem
  // lengths are positive upwards and negative downwards, and the two sides differ for some
  // lengths, as 35 and -40 at 480. Semibreve and breve, 3840 and 7680, have no stem.
  const struct {
    Tick duration;
    int tails;
    int stemUp;
    int stemDown;
  } cases[] = {
      {60, 4, 50, -55},  {120, 3, 45, -45}, {240, 2, 40, -40}, {480, 1, 35, -40},
      {960, 0, 35, -35}, {1920, 0, 35, -35}, {3840, 0, 0, 0},  {7680, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NoteOfDuration(c.duration)->GetTailCount(), c.tails) << c.duration;
    EXPECT_EQ(NoteOfDuration(c.duration)->GetStemLength(false), c.stemUp) << c.duration;
    EXPECT_EQ(NoteOfDuration(c.duration, Orientation::Down)->GetStemLength(false), c.stemDown) << c.duration;
  }
}

TEST_F(NoteTest, ExtentsCoverStemHeadAccidentalAndDots) {
  using Box = geom::Rect<int>;
  EXPECT_EQ(NoteOfDuration(960)->GetExtents(), (Box{-10, -60, 20, 20}));
  EXPECT_EQ(NoteOfDuration(960, Orientation::Down)->GetExtents(), (Box{-10, -20, 20, 60}));
  // A semibreve has no stem, so the second number falls back from -60 to -20, while the wider head
  // moves the first from -10 to -15.
  EXPECT_EQ(NoteOfDuration(3840)->GetExtents(), (Box{-15, -20, 25, 20}));
  // An accidental moves the first number left, by 20 for a sharp and 40 for a double flat, and the
  // third grows by the same amount.
  EXPECT_EQ(NoteOfDuration(960, Orientation::Up, Accidental::Sharp)->GetExtents(), (Box{-30, -60, 40, 20}));
  EXPECT_EQ(NoteOfDuration(960, Orientation::Up, Accidental::DoubleFlat)->GetExtents(), (Box{-50, -60, 60, 20}));
  // 960 + 480 + 240 = 1680, and the dots raise the third number from 20 to 30.
  EXPECT_EQ(NoteOfDuration(1680)->GetExtents(), (Box{-10, -60, 30, 20})) << "double-dotted crotchet";
  // Without double dots 1680 lies midway between the dotted crotchet (1440) and the minim (1920).
  // The longer is chosen, it has no dots, and the box shrinks back to 20.
  m_context.displayIni.allowDoubleDottedNotes = 0;
  EXPECT_EQ(NoteOfDuration(1680)->GetExtents(), (Box{-10, -60, 20, 20})) << "read as a minim";
}

TEST_F(NoteTest, ThePaletteFormTakesTheSettingsVelocityAndNoPlace) {
  // This form of Create takes no track, stave, tick, pitch or velocity. The last argument is the
  // triplet flag. Never filed, the note keeps id 0 and a last operation count of -1.
  const auto note = Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, 480, Orientation::Down,
                                 true, HeadType::Diamond, Accent::Tenuto, Accidental::Flat, 1);
  EXPECT_EQ(note->GetVelocity(), 96);
  EXPECT_EQ(note->GetPatch(), 0xFFFF);
  EXPECT_EQ(note->GetChannel(), 255);
  EXPECT_EQ(note->GetStatus(), 0x90);
  EXPECT_EQ(note->GetTick(), 0);
  EXPECT_EQ(note->GetTrack(), nullptr);
  EXPECT_EQ(note->GetId(), 0u);
  EXPECT_EQ(note->GetLastOpCount(), -1);
  EXPECT_EQ(note->GetTripletFlag(), 1);
  EXPECT_EQ(note->GetAccidental(), (ObjectAttributes{Accidental::Flat, true, true, true}));
  EXPECT_TRUE(note->GetShowAccidental());
  EXPECT_TRUE(note->IsHeadFlipped());
  EXPECT_EQ(note->GetOrientation(), 0);

  m_context.config->SetInt("Preferences.DefaultNoteVelocity", 70);
  m_context.ReloadControlFlags();
  // The setting is read when a note is made, so a new note is needed to see the 70.
  EXPECT_EQ(Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, 480, Orientation::Up, false,
                         HeadType::Normal, Accent::None, Accidental::None, 0)
                ->GetVelocity(),
            70);
}

TEST_F(NoteTest, ANoteAnswersAsANoteOnEveryFace) {
  const auto note = AddNote(480, 35, 240);
  const ITieable& tieable = *note;
  EXPECT_EQ(note->GetClassId(), 299);
  EXPECT_EQ(tieable.GetClassId(), 299);
  EXPECT_EQ(note->GetTypeName(), "Note");
  EXPECT_EQ(note->GetDisplayName(), "Note");
  EXPECT_EQ(note->GetObjectType(), ObjectType::Note);
  EXPECT_TRUE(note->IsNote() && note->IsMidiObject() && note->IsTieable() && note->CanTie());
  EXPECT_TRUE(tieable.CanBeam());
  EXPECT_EQ(note->GetEditFields(), (std::vector<int>{1, 10, 16, 15}));
  EXPECT_EQ(note->GetDisplayObjectType(), DisplayObjectType::Note);
  EXPECT_EQ(note->GetEndTick(), 720);
  EXPECT_EQ(note->GetTickAndSpace(), (TickAndSpace{480, 1}));
  EXPECT_EQ(note->GetTickForBeat(77), 77);
  EXPECT_EQ(tieable.GetDuration(), 240);
  EXPECT_EQ(tieable.GetStemOrientation(), 1);
  const auto beam = BeamNotes({note});
  // The beam is turned down first and the note set up afterwards, so that the two disagree. The
  // note keeps its own value, while the stem side asked through ITieable comes from the beam.
  beam->SetOrientation(0);
  note->SetOrientation(1);
  EXPECT_EQ(note->GetOrientation(), 1);
  EXPECT_EQ(tieable.GetStemOrientation(), 0) << "the beam's side wins";
}

TEST_F(NoteTest, ThePropertyListHoldsTheCommonAndTheNotesOwnEntries) {
  const auto note = AddNote(480, 35, 240);
  // Aftertouch entries are listed with their tick as the key. Two share tick 120, and the first
  // value, 70, is the one that stays in the map.
  note->SetAfterTouch({AfterTouch(0, 64), AfterTouch(120, 70), AfterTouch(120, 80)});
  const PropertyMap expected{
      {"0", "64"},
      {"120", "70"},
      {"accent", "None"},
      {"accidental", "None"},
      {"accidentalOffset", "0"},
      {"duration", "240"},
      {"graceType", "NormalNote"},
      {"headSymbol", "Undefined"},
      {"headType", "Normal"},
      {"id", std::to_string(note->GetId())},
      {"isEditable", "1"},
      {"isHeadFlipped", "0"},
      {"isObjectChanged", "0"},
      {"isPrintable", "1"},
      {"isTailHidden", "0"},
      {"isVisible", "1"},
      {"links",
       "tieLeft <unknown> tieRight <unknown> slurLeft <unknown> slurRight <unknown> tripletLeft <unknown> "
       "tripletRight <unknown> beam <unknown>"},
      {"objectType", "Note"},
      {"orientation", "Up"},
      {"patch", "65535"},
      {"pitch", "35"},
      {"playDurationTickOffset", "0"},
      {"playTickOffset", "0"},
      {"showAccidental", "1"},
      {"stave", "Upper"},
      {"tick", "480"},
      {"track", "Piano"},
      {"tripletFlag", "0"},
      {"velocity", "100"},
      {"xAdjust", "0"},
  };
  // Comparing the whole map also catches an entry that is added or lost. Patch 65535 is 0xFFFF,
  // the value for a patch taken from the track.
  EXPECT_EQ(note->GetProperties(), expected);
}

TEST_F(NoteTest, ValuesOutsideTheirEnumerationsListAsEmptyTexts) {
  const auto note = Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, 0, 35,
                                 240, 100, 3, 255, 0, Orientation{2}, false, HeadType{12}, Accent{7}, false,
                                 ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
  // The keys must still be present with an empty text: at() throws when a key is missing.
  const PropertyMap properties = note->GetProperties();
  EXPECT_EQ(properties.at("orientation"), "");
  EXPECT_EQ(properties.at("headType"), "");
  EXPECT_EQ(properties.at("accent"), "");
  EXPECT_EQ(properties.at("patch"), "3");
  EXPECT_EQ(properties.at("showAccidental"), "0");
}

TEST_F(NoteTest, OneUndoCopyPerOperationAndNoneBeforeTheNoteHasAnId) {
  const auto loose = MakeNote(0, 35, 240);
  StartOperation();
  const std::uint64_t before = UndoRecords();
  // A loose note has no id, so the call must leave the undo records as they were, even with an
  // operation open.
  loose->BuildUndoObject();
  EXPECT_EQ(UndoRecords(), before);

  const auto note = AddNote(0, 35, 240);
  StartOperation();
  // Read after the note is filed and a new operation opened, so the difference of 1 belongs to the
  // two calls below: the second finds that this operation already has its copy.
  const std::uint64_t filed = UndoRecords();
  note->BuildUndoObject();
  note->BuildUndoObject();
  EXPECT_EQ(UndoRecords(), filed + 1);
}

TEST_F(NoteTest, UndoPutsEveryChangedFieldBackAndFilesTheNoteAgain) {
  const auto note = AddNote(480, 35, 240);
  const auto other = m_env.AddTrack("Bass");
  StartOperation();
  // No undo copy is asked for here, so the setters have to take it themselves, and before the
  // first change, or Undo would bring back a half-edited note.
  note->SetAccent(static_cast<int>(Accent::Staccato));
  note->SetAccidentalOffset(-3);
  note->SetTick(960);
  note->SetTrack(other);
  note->SetAfterTouch({AfterTouch(0, 1)});
  EXPECT_EQ(note->GetAccent(), Accent::Staccato);

  m_env.song->Undo();
  EXPECT_EQ(note->GetAccent(), Accent::None);
  EXPECT_EQ(note->GetAccidentalOffset(), 0);
  EXPECT_EQ(note->GetTick(), 480);
  EXPECT_EQ(note->GetTrack(), m_track);
  EXPECT_EQ(note->GetAfterTouchCount(), 0u);
  const ObjectList& list = m_env.song->GetNoteList();
  // The list is keyed by hashValue(). One entry, under the note's present hash and holding the
  // same object, shows that no entry was left behind under an old key. The reference is used again
  // after Redo.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.begin()->first, note->hashValue());
  EXPECT_EQ(list.begin()->second.get(), note.get());

  m_env.song->Redo();
  EXPECT_EQ(note->GetAccent(), Accent::Staccato);
  EXPECT_EQ(note->GetTick(), 960);
  EXPECT_EQ(note->GetTrack(), other);
  EXPECT_EQ(list.begin()->first, note->hashValue());
}

TEST_F(NoteTest, UndoTellsTheConnectorsOfTheNote) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 35, 240);
  const auto tie = TieNotes(a, b);
  StartOperation();
  a->SetAccent(static_cast<int>(Accent::Marcato));
  // Subscribed after the edit, so a Change for the tie can only come from the Undo. The order and
  // number of other notifications are left open, hence the search.
  test::RecordingSubscriber recorder(m_env.notifier);
  m_env.song->Undo();
  bool tieTold = false;
  for (const auto& action : recorder.Actions()) {
    tieTold = tieTold || (action.type == ActionType::Change && action.object == tie.get());
  }
  EXPECT_TRUE(tieTold);
}

TEST_F(NoteTest, ACopyIsANewNoteWithTheSameFields) {
  const auto note = AddNote(480, 35, 240);
  note->SetAfterTouch({AfterTouch(5, 6)});
  const auto copy = Note::Create(*note);
  EXPECT_NE(copy.get(), note.get());
  // The property list includes the id, so the copy carries the same id as its source.
  EXPECT_EQ(copy->GetProperties(), note->GetProperties());
  // The copy must hand out a pointer to itself; one taken over from the source would lead callers
  // back to the original note.
  EXPECT_EQ(copy->GetSharedThis().get(), copy.get());
  // Clone returns a pointer to const through the undo interface, so constness is removed before
  // the cast down to Note.
  const auto clone = std::dynamic_pointer_cast<Note>(std::const_pointer_cast<IUndoable>(note->Clone()));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetAfterTouchCount(), 1u);
  EXPECT_EQ(clone->GetId(), note->GetId());
}

TEST_F(NoteTest, QuantiseSnapsTheStartAndTheLength) {
  const auto note = AddNote(130, 35, 350);
  StartOperation();
  // On a grid of 240 the start 130 is nearer to 240 than to 0, and the length 350 is nearer to 240
  // than to 480.
  note->Quantise(QuantiseArgs{240, true, 2});
  EXPECT_EQ(note->GetTick(), 240);
  EXPECT_EQ(note->GetDuration(), 240);
  const auto tiny = AddNote(100, 35, 50);
  // With the second argument false the start stays at 100. The length 50 would round to 0 and is
  // raised to one grid step.
  tiny->Quantise(QuantiseArgs{240, false, 2});
  EXPECT_EQ(tiny->GetTick(), 100);
  EXPECT_EQ(tiny->GetDuration(), 240) << "never shorter than the grid";
  const auto odd = AddNote(0, 35, 1000);
  // With 1 as the last argument the length follows the written note lengths and needs no grid.
  // With 2 it follows the grid, and a grid of 0 leaves the note as it is.
  odd->Quantise(QuantiseArgs{0, true, 1});
  EXPECT_EQ(odd->GetDuration(), 960) << "the nearest plain or dotted length";
  odd->Quantise(QuantiseArgs{0, true, 2});
  EXPECT_EQ(odd->GetDuration(), 960) << "no grid: nothing";
}

TEST_F(NoteTest, TheCastsKeptPerClassGiveWhatDynamicCastGives) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 35, 240);
  const auto tie = TieNotes(a, b);
  // The list mixes matching and non-matching classes and a null pointer, so refusals are checked
  // as well as successful casts, for example a tie asked for as a Note.
  const std::vector<std::shared_ptr<IPersistable>> objects{a, tie, m_env.MakeObject(0), nullptr};
  // Asked twice each: the first answer for a class is the full cast's, later
  // ones come from what was kept for the class.
  for (int round = 0; round < 2; ++round) {
    for (const std::shared_ptr<IPersistable>& object : objects) {
      SCOPED_TRACE(object ? object->GetTypeName() : std::string("none"));
      EXPECT_EQ(MusicObjectCast<Note>(object), std::dynamic_pointer_cast<Note>(object));
      EXPECT_EQ(MusicObjectCast<const Tie>(object), std::dynamic_pointer_cast<const Tie>(object));
      const std::shared_ptr<const ISelectable> selectable = SelectableOf(object);
      EXPECT_EQ(selectable, std::dynamic_pointer_cast<const ISelectable>(object));
      // The way back must give the address of the original object. This holds for the null entry
      // too, where both sides are null.
      EXPECT_EQ(PersistableOf(selectable.get()), object.get());
      EXPECT_EQ(MusicObjectCast<const Note>(selectable), std::dynamic_pointer_cast<const Note>(object));
      EXPECT_EQ(UndoableOf(object), std::dynamic_pointer_cast<const IUndoable>(object));
    }
  }
}

}  // namespace
}  // namespace qv
