// Staves, key signatures, clefs, the globals records and track headers of
// the native document, written and read back field by field.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "file/native/song_records.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/filter.h"
#include "tests/file/native/native_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

// Builds songs in memory or documents byte by byte, passes them through the fixture's Save and
// Load, and checks the song that comes back. RichSong supplies the song that the round-trip,
// offset, origin and filter tests share, while DocumentBytes spells out input directly, without
// the writer. WithFlags derives a filter from the default one, setting bits first and clearing
// second, so a bit named in both lists ends up clear. NamesOf turns track and stave lists into
// names in list order, so comparing them checks the order as well.
Filter WithFlags(std::initializer_list<int> set, std::initializer_list<int> clear) {
  const Filter defaults;
  Filter::Flags flags = defaults.GetFlags();
  for (int bit : set) {
    flags.set(static_cast<std::size_t>(bit));
  }
  for (int bit : clear) {
    flags.reset(static_cast<std::size_t>(bit));
  }
  return Filter(flags, defaults.GetControlChanges());
}

std::vector<std::string> NamesOf(const ISong::TrackVector& tracks) {
  std::vector<std::string> names;
  for (const auto& track : tracks) {
    names.push_back(track->GetTrackName());
  }
  return names;
}

std::vector<std::string> NamesOf(const ISong::StaveVector& staves) {
  std::vector<std::string> names;
  for (const auto& stave : staves) {
    names.push_back(stave->GetStaveName());
  }
  return names;
}

class SongRecordsTest : public NativeFixture {
 protected:
  // Two staves, three flats, a clef change, every globals kind and a track
  // with colour; one note.
  std::shared_ptr<Song> RichSong() {
    auto song = NewSong();
    // The name is longer than its field: of the 100 characters, 79 come back.
    upper = AddStave(*song, std::string(100, 'S'));
    lower = AddStave(*song, "Bass", ClefType::Bass);
    // The lower stave has its settings changed one by one while the upper keeps what it was made
    // with, so values read onto the wrong stave would show.
    lower->SetSpaceAbove(-5);
    lower->SetSpaceBelow(30);
    lower->SetJoinToLast(true);
    lower->SetBraceToLast(true);
    lower->SetBraceType(1);
    lower->SetHideClef(true);
    lower->SetHideLines(true);
    lower->SetHidden(true);
    lower->SetPrintable(false);
    // The minor mode is there to be lost: the document keeps only the signature, and E flat major
    // comes back in the major mode. The play offset of 12 is kept.
    File(*song, std::make_shared<KeySig>(&m_context, song, &m_notifier, &m_undoManager, upper, 480,
                                         KeySigDetails(KeySigType::EFlatMajor, KeySigMode::Minor), 12));
    File(*song, std::make_shared<Clef>(&m_context, song, &m_notifier, &m_undoManager, lower, 960, ClefType::Tenor, 80));
    File(*song, std::make_shared<Tempo>(&m_context, song, &m_notifier, &m_undoManager, 0, 132));
    File(*song, std::make_shared<TimeSig>(&m_context, song, &m_notifier, &m_undoManager, 0, 3, 4, false));
    File(*song, std::make_shared<TimeSig>(&m_context, song, &m_notifier, &m_undoManager, 960, 6, 8, true));
    auto end = std::make_shared<EndOfSong>(&m_context, song, &m_notifier, &m_undoManager, 1920);
    end->SetTreatAsEnd(false);
    end->SetTreatAsPart(true);
    end->SetIgnore(true);
    end->SetJustify(false);
    File(*song, end);
    File(*song, std::make_shared<RepeatStart>(&m_context, song, &m_notifier, &m_undoManager, 240));
    File(*song, std::make_shared<RepeatEnd>(&m_context, song, &m_notifier, &m_undoManager, 480));
    auto doubleBar = std::make_shared<DoubleBar>(&m_context, song, &m_notifier, &m_undoManager, 720);
    doubleBar->SetHidden(true);
    File(*song, doubleBar);
    File(*song, std::make_shared<Pad>(&m_context, song, &m_notifier, &m_undoManager, 240, 100));
    File(*song, std::make_shared<CustomSpace>(&m_context, song, &m_notifier, &m_undoManager, lower, 1200, 150, true, 2,
                                              ObjectType::CustomSpace));
    // A custom space may belong to no stave. The null stave must survive the round trip as null,
    // and not turn into the first stave.
    File(*song, std::make_shared<CustomSpace>(&m_context, song, &m_notifier, &m_undoManager, nullptr, 1440, 90,
                                              false, 0, ObjectType::CustomSpace));
    // Several arguments probe what the header can hold. The nine characters of "Violins!!" come
    // back as the eight of "Violins!", the sharp accidental is not stored, and the mixed true and
    // false flags would reveal two of them being swapped where they differ.
    track = Track::Create(&m_context, song, &m_notifier, &m_undoManager, "Strings", 9, 33, "Violins!!",
                          Colour(0xFF102030u), 0x12, 90, TrackFlags{Accidental::Sharp, true, false, true}, -12);
    File(*song, track);
    File(*song, Note::Create(&m_context, song, &m_notifier, &m_undoManager, track, upper, 240, 35, 240, 100,
                             Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                             ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false));
    return song;
  }

  std::shared_ptr<Stave> upper;
  std::shared_ptr<Stave> lower;
  std::shared_ptr<Track> track;
};

TEST_F(SongRecordsTest, StavesKeysClefsGlobalsAndTracksRoundTripFieldByField) {
  auto song = RichSong();
  const auto bytes = Save(*song);
  // The result is a tuple: the song first, then the number of records read under each kind's name,
  // then whether the document was accepted.
  const auto result = Load(bytes);
  const auto loaded = SongOf(result);
  ASSERT_NE(loaded, nullptr);

  const auto& counts = std::get<1>(result);
  EXPECT_EQ(counts.at("Stave"), 2U);
  // RichSong files one key signature and one clef itself. The other two of each come with the
  // staves, one per stave at tick 0.
  EXPECT_EQ(counts.at("Key"), 3U);
  EXPECT_EQ(counts.at("Clef"), 3U);
  EXPECT_EQ(counts.at("Time"), 2U);
  EXPECT_EQ(counts.at("Tempo"), 1U);
  EXPECT_EQ(counts.at("Track"), 1U);

  ASSERT_EQ(loaded->GetStaves().size(), 2U);
  const auto& a = loaded->GetStaves()[0];
  const auto& b = loaded->GetStaves()[1];
  EXPECT_EQ(a->GetStaveName(), std::string(79, 'S'));
  EXPECT_EQ(b->GetStaveName(), "Bass");
  EXPECT_EQ(b->GetSpaceAbove(), -5);
  EXPECT_EQ(b->GetSpaceBelow(), 30);
  EXPECT_TRUE(b->IsJoinedToLast());
  EXPECT_TRUE(b->IsBracedToLast());
  EXPECT_EQ(b->GetBraceType(), 1);
  EXPECT_TRUE(b->IsClefHidden());
  EXPECT_TRUE(b->AreLinesHidden());
  EXPECT_FALSE(b->IsVisible());
  EXPECT_FALSE(b->IsPrintable());
  EXPECT_TRUE(a->IsVisible());

  // The key-signature list holds what was saved, no second clef at tick 0.
  EXPECT_EQ(loaded->GetKeySigList().size(), song->GetKeySigList().size());
  const auto keys = All<KeySig>(loaded->GetKeySigList());
  ASSERT_EQ(keys.size(), 3U);
  const auto flats = keys.back();
  EXPECT_EQ(flats->GetTick(), 480);
  // GetStave returns the interface, so the concrete pointer is cast to IStave before comparing.
  // The test is for identity with the loaded stave, not for an equal name.
  EXPECT_EQ(flats->GetStave().get(), static_cast<IStave*>(a.get()));
  EXPECT_EQ(flats->GetKeySigDetails().GetType(), KeySigType::EFlatMajor);
  EXPECT_EQ(flats->GetKeySigDetails().GetMode(), KeySigMode::Major);  // the mode is not stored
  EXPECT_EQ(flats->GetPlayTickOffset(), 12);
  const auto clefs = All<Clef>(loaded->GetKeySigList());
  ASSERT_EQ(clefs.size(), 3U);
  EXPECT_EQ(clefs[0]->GetClef(), ClefType::Treble);
  EXPECT_EQ(clefs[1]->GetClef(), ClefType::Bass);
  EXPECT_EQ(clefs[2]->GetClef(), ClefType::Tenor);
  EXPECT_EQ(clefs[2]->GetTick(), 960);
  EXPECT_EQ(clefs[2]->GetScalePercent(), 80);

  const auto tempos = All<Tempo>(loaded->GetGlobalsList());
  ASSERT_EQ(tempos.size(), 1U);
  EXPECT_EQ(tempos[0]->GetTempo(), 132);
  const auto times = All<TimeSig>(loaded->GetGlobalsList());
  ASSERT_EQ(times.size(), 2U);
  EXPECT_EQ(times[1]->GetNumerator(), 6);
  EXPECT_EQ(times[1]->GetDenominator(), 8);
  EXPECT_TRUE(times[1]->IsAlternateDisplay());
  EXPECT_FALSE(times[0]->IsAlternateDisplay());
  const auto ends = All<EndOfSong>(loaded->GetGlobalsList());
  ASSERT_EQ(ends.size(), 1U);
  EXPECT_EQ(ends[0]->GetTick(), 1920);
  EXPECT_FALSE(ends[0]->GetTreatAsEnd());
  EXPECT_TRUE(ends[0]->GetTreatAsPart());
  EXPECT_TRUE(ends[0]->GetIgnore());
  EXPECT_FALSE(ends[0]->GetJustify());
  EXPECT_EQ(All<RepeatStart>(loaded->GetGlobalsList()).size(), 1U);
  EXPECT_EQ(All<RepeatEnd>(loaded->GetGlobalsList()).size(), 1U);
  const auto bars = All<DoubleBar>(loaded->GetGlobalsList());
  ASSERT_EQ(bars.size(), 1U);
  EXPECT_FALSE(bars[0]->GetAccidental().isVisible);
  const auto pads = All<Pad>(loaded->GetGlobalsList());
  ASSERT_EQ(pads.size(), 1U);
  EXPECT_EQ(pads[0]->GetPadSpace(), 100);
  const auto spaces = All<CustomSpace>(loaded->GetGlobalsList());
  ASSERT_EQ(spaces.size(), 2U);
  EXPECT_EQ(spaces[0]->GetFactor(), 150);
  EXPECT_TRUE(spaces[0]->GetIsRelative());
  EXPECT_EQ(spaces[0]->GetAppliesTo(), 2);
  EXPECT_EQ(spaces[0]->GetStave().get(), static_cast<IStave*>(b.get()));
  EXPECT_EQ(spaces[1]->GetStave(), nullptr);

  ASSERT_EQ(loaded->GetTracks().size(), 1U);
  const auto& t = loaded->GetTracks()[0];
  EXPECT_EQ(t->GetTrackName(), "Strings");
  EXPECT_EQ(t->GetChannel(), 9);
  EXPECT_EQ(t->GetPatch(), 33);
  EXPECT_EQ(t->GetInstrumentName(), "Violins!");
  EXPECT_EQ(t->GetColour().GetArgb(), 0xFF102030u);
  EXPECT_EQ(t->GetStatus(), 0x12);
  EXPECT_EQ(t->GetVelocity(), 90);
  EXPECT_EQ(t->GetPitchOffset(), -12);
  EXPECT_TRUE(t->IsVisible());
  EXPECT_FALSE(t->IsPrintable());
  EXPECT_TRUE(t->IsEditable());
  EXPECT_EQ(t->GetAccidental(), Accidental::None);  // not stored

  // The colour bytes of the header.
  const std::size_t header = bytes.size() - 2 - 60 - 105;
  // The colour 0xFF102030 is stored as 0x10, 0x20, 0x30 and then a zero. The 0xFF in its top byte
  // is not in the document, yet the loaded colour has it again.
  EXPECT_EQ(bytes[header + 91], 0x10);
  EXPECT_EQ(bytes[header + 92], 0x20);
  EXPECT_EQ(bytes[header + 93], 0x30);
  EXPECT_EQ(bytes[header + 94], 0x00);
  // C major is stored with sharp side 1 and count 0, three flats with 0xFFFF and -3.
  EXPECT_TRUE(SameBytes(Save(*loaded), bytes));
}

TEST_F(SongRecordsTest, ValuesBeyondTheirFieldsAreHeldAtTheLimitWithAWarning) {
  auto song = NewSong();
  auto stave = AddStave(*song, "Upper");
  File(*song, std::make_shared<KeySig>(&m_context, song, &m_notifier, &m_undoManager, stave, 480,
                                       KeySigDetails(KeySigType::DMajor, KeySigMode::Major), -10));
  // Tempo 70000 exceeds the 16-bit limit and comes back as 65535. The numerator 300 below exceeds
  // 8 bits and comes back as 255, and the play offset of -10 above comes back as 0.
  File(*song, std::make_shared<Tempo>(&m_context, song, &m_notifier, &m_undoManager, 0, 70000));
  File(*song, std::make_shared<TimeSig>(&m_context, song, &m_notifier, &m_undoManager, 0, 300, 4, false));
  // Must exist before the save, because the warnings about values that cannot be stored are raised
  // during the statement that follows.
  LogCapture log;
  const auto loaded = SongOf(Load(Save(*song)));
  ASSERT_NE(loaded, nullptr);
  const auto keys = All<KeySig>(loaded->GetKeySigList());
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back()->GetPlayTickOffset(), 0);
  const auto tempos = All<Tempo>(loaded->GetGlobalsList());
  ASSERT_EQ(tempos.size(), 1U);
  EXPECT_EQ(tempos[0]->GetTempo(), 65535);
  const auto times = All<TimeSig>(loaded->GetGlobalsList());
  ASSERT_EQ(times.size(), 1U);
  EXPECT_EQ(times[0]->GetNumerator(), 255);
  for (const char* text : {"cannot store play offset -10 of object id", "cannot store tempo 70000 of object id",
                           "in 8 bits; stored as 255"}) {
    EXPECT_TRUE(log.Contains(spdlog::level::warn, text)) << text;
  }
}

TEST_F(SongRecordsTest, ATickOffsetLandsEveryObject480Later) {
  auto song = RichSong();
  const auto result = Load(Save(*song), 480);
  const auto loaded = SongOf(result);
  ASSERT_NE(loaded, nullptr);
  // Collects ticks in a multiset, so objects that share a tick are each counted and their order in
  // the list does not matter. The tempo and the first time signature, both at 0, must give 480
  // twice.
  const auto ticksOf = [](const ObjectList& list) {
    std::multiset<Tick> ticks;
    for (const auto& [key, object] : list) {
      ticks.insert(std::dynamic_pointer_cast<MusicObjectBase>(object)->GetTick());
    }
    return ticks;
  };
  std::multiset<Tick> expected;
  for (Tick tick : ticksOf(song->GetGlobalsList())) {
    expected.insert(tick + 480);
  }
  EXPECT_EQ(ticksOf(loaded->GetGlobalsList()), expected);
  const auto notes = All<Note>(loaded->GetNoteList());
  ASSERT_EQ(notes.size(), 1U);
  EXPECT_EQ(notes[0]->GetTick(), 240 + 480);
  // Key signatures and clefs move too; each stave keeps the clef it starts with at 0.
  for (const auto& key : All<KeySig>(loaded->GetKeySigList())) {
    EXPECT_GE(key->GetTick(), 480);
  }
  // Three saved clefs, moved by 480, plus the starting clef at tick 0 that each of the two staves
  // receives on loading.
  EXPECT_EQ(All<Clef>(loaded->GetKeySigList()).size(), 5U);
}

TEST_F(SongRecordsTest, AnOriginSubtractsFromEveryTickAndEarlierTicksAreStoredAsZero) {
  auto song = RichSong();
  // With origin 600 the time signature at 960 is stored at 360. The one at 0 would become -600 and
  // is held at 0 instead of being dropped.
  const auto loaded = SongOf(Load(Save(*song, 600)));
  ASSERT_NE(loaded, nullptr);
  const auto times = All<TimeSig>(loaded->GetGlobalsList());
  ASSERT_EQ(times.size(), 2U);
  EXPECT_EQ(times[0]->GetTick(), 0);
  EXPECT_EQ(times[1]->GetTick(), 360);
}

TEST_F(SongRecordsTest, FiltersDecideWhatIsWrittenAndRead) {
  auto song = RichSong();
  // Written without key signatures and tempo: only time signatures, clefs gone.
  const Filter noKeys = WithFlags({}, {6, 7});
  // This filter goes to Save, so the records are absent from the document itself. The two filters
  // further down go to Load and act on a complete document.
  const auto loadedWithout = SongOf(Load(Save(*song, 0, 78, true, &noKeys)));
  ASSERT_NE(loadedWithout, nullptr);
  EXPECT_EQ(All<KeySig>(loadedWithout->GetKeySigList()).size(), 0U);
  EXPECT_EQ(All<Tempo>(loadedWithout->GetGlobalsList()).size(), 0U);
  EXPECT_EQ(All<TimeSig>(loadedWithout->GetGlobalsList()).size(), 2U);

  // Read onto the current stave: no stave is made.
  auto open = NewSong();
  auto current = AddStave(*open, "Current");
  // Has to be set before loading, since the reader takes the target stave from the context. The
  // stave belongs to another song, and the loaded key signatures point to it while the loaded song
  // lists no staves.
  m_context.currentStave = current;
  const Filter onCurrent = WithFlags({1}, {3});
  const auto result = Load(Save(*song), 0, &onCurrent);
  const auto loaded = SongOf(result);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->GetStaves().empty());
  EXPECT_EQ(std::get<1>(result).count("Stave"), 0U);
  for (const auto& key : All<KeySig>(loaded->GetKeySigList())) {
    EXPECT_EQ(key->GetStave().get(), static_cast<IStave*>(current.get()));
  }

  // Without the stave choice nothing lands on a stave.
  const Filter noStaves = WithFlags({}, {1, 3});
  const auto none = SongOf(Load(Save(*song), 0, &noStaves));
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->GetStaves().empty());
  EXPECT_TRUE(none->GetKeySigList().empty());
  EXPECT_TRUE(All<Tempo>(none->GetGlobalsList()).empty());
}

// A revision 78 document with one stave entry (given its number, clef code
// and what follows the body), a globals section and no tracks.
DocumentBytes StaveDocument(std::uint16_t number) {
  DocumentBytes doc;
  doc.Signature(78).EmptyTexts(6).U16(0).U16(240).U16(90).Zeros(180);
  // 0xFFFE opens a stave record, and the 80-byte name follows. The builder stops after the stave's
  // body, so the caller must add the entries of the stave's list, the 0xFFFF that closes it and
  // whatever sections come next.
  doc.U16(0xFFFE).Text(80, "Odd").I16(0).I16(0).U16(0).U16(0).U16(0).U16(0).U16(1).U16(number).U16(9).U16(0).U16(0);
  doc.Zeros(4);
  return doc;
}

TEST_F(SongRecordsTest, StrangeNumbersAndCodesNeverReadOutOfBounds) {
  // Stave number 300 and clef 9: the stave is made (treble clef) without
  // indexing the stave table; its key signature still lands on it.
  auto doc = StaveDocument(300);
  // A key signature entry at tick 0. 0xFFFF with -2 means two flats, hence B flat major. Of the
  // two closing marks, the first ends this stave's list and the second ends the staves.
  doc.U16(1).I32(0).U16(0).U16(0xFFFF).I16(-2).U16(0xFFFF).U16(0xFFFF);
  // Globals: an unknown type 99 and a 0/4 time signature are dropped.
  doc.U16(99).Zeros(18).U16(2).I32(0).U8(0).U8(4).Zeros(12).U16(0xFFFF).U16(0xFFFF);
  const auto result = Load(doc.Bytes());
  const auto loaded = SongOf(result);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->GetStaves().size(), 1U);
  const auto keys = All<KeySig>(loaded->GetKeySigList());
  ASSERT_EQ(keys.size(), 1U);
  EXPECT_EQ(keys[0]->GetKeySigDetails().GetType(), KeySigType::BFlatMajor);
  const auto clefs = All<Clef>(loaded->GetKeySigList());
  ASSERT_EQ(clefs.size(), 1U);
  EXPECT_EQ(clefs[0]->GetClef(), ClefType::Treble);
  EXPECT_TRUE(loaded->GetGlobalsList().empty());

  // An unknown code inside a stave's list refuses the file.
  auto bad = StaveDocument(0);
  // Bytes remain after code 7, so the reader meets the code itself before it reaches the end of
  // the data.
  bad.U16(7).Zeros(40);
  LogCapture log;
  EXPECT_FALSE(std::get<2>(Load(bad.Bytes())));
  EXPECT_EQ(std::get<0>(Load(bad.Bytes())), nullptr);
}

// A document may hold two stave or track records of one name (an earlier
// version wrote them so): each is a part of its own, and reading the second
// as the first would put two parts on one stave or track.
TEST_F(SongRecordsTest, RecordsOfOneNameOpenAsPartsOfTheirOwnTheLaterRenamedAndReported) {
  // Byte by byte: two stave records named "Same", each with its own settings.
  auto doc = DocumentBytes();
  doc.Signature(78).EmptyTexts(6).U16(0).U16(240).U16(90).Zeros(180);
  for (std::uint16_t number : {0, 1}) {
    // Same body as in StaveDocument, with the space above set to 5 or 50. These values show that
    // each record keeps its own settings when the names are equal.
    doc.U16(0xFFFE).Text(80, "Same").I16(number == 0 ? 5 : 50).I16(0).Zeros(8).U16(1).U16(number).U16(0).Zeros(8);
    doc.U16(0xFFFF);
  }
  // The mark inside the loop closes each stave's own list. These three close the staves, the empty
  // globals and the empty tracks.
  doc.U16(0xFFFF).U16(0xFFFF).U16(0xFFFF);
  const auto staves = SongOf(Load(doc.Bytes()));
  ASSERT_NE(staves, nullptr);
  ASSERT_EQ(staves->GetStaves().size(), 2U);
  EXPECT_EQ(staves->GetStaves()[0]->GetStaveName(), "Same");
  EXPECT_EQ(staves->GetStaves()[0]->GetSpaceAbove(), 5);
  EXPECT_EQ(staves->GetStaves()[1]->GetStaveName(), "Same 2");
  EXPECT_EQ(staves->GetStaves()[1]->GetSpaceAbove(), 50);
  EXPECT_EQ(m_notices, std::vector<std::string>{"Stave \"Same\" is now \"Same 2\""});

  // Through the writer, which stores what the song holds: names alike
  // without regard to case, and names alike in the 79 bytes that are saved.
  auto song = NewSong();
  const std::string longName(79, 'L');
  struct Part {
    std::string track;
    std::string stave;
  };
  // "FLUTE" equals "Flute" when case is ignored, and the long name plus "x" is cut to 79
  // characters and then equals the one before it. "Flute 2" is unique as written, but the renamed
  // second part has already taken that name, so it becomes "Flute 2 2".
  const Part parts[] = {{"Flute", "Flute"}, {"FLUTE", "flute"}, {longName, "Oboe"}, {longName + "x", "Oboe"},
                        {"Flute 2", "Flute 2"}};
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    const auto stave = AddStave(*song, parts[i].stave);
    const auto track = AddTrack(*song, parts[i].track);
    // The patch and the pitch both carry the part's index, so a part can still be recognised after
    // its name has changed.
    track->SetPatch(static_cast<int>(i));
    File(*song, Note::Create(&m_context, song, &m_notifier, &m_undoManager, track, stave, 0, 30 + static_cast<int>(i),
                             240, 100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal,
                             Accent::None, true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false));
  }
  const auto loaded = SongOf(Load(Save(*song)));
  ASSERT_NE(loaded, nullptr);
  // The name is shortened to make room for the number: 67 letters and " 2" are 69 characters,
  // which fit within the 79 that are saved.
  const std::string longTwo = std::string(67, 'L') + " 2";
  EXPECT_EQ(NamesOf(loaded->GetTracks()),
            (std::vector<std::string>{"Flute", "FLUTE 2", longName, longTwo, "Flute 2 2"}));
  EXPECT_EQ(NamesOf(loaded->GetStaves()), (std::vector<std::string>{"Flute", "flute 2", "Oboe", "Oboe 2", "Flute 2 2"}));
  // Stave notices come before track notices, each in document order. The notice from the first
  // document is not in the list, so m_notices covers the latest load only.
  EXPECT_EQ(m_notices, (std::vector<std::string>{
                           "Stave \"flute\" is now \"flute 2\"", "Stave \"Oboe\" is now \"Oboe 2\"",
                           "Stave \"Flute 2\" is now \"Flute 2 2\"", "Track \"FLUTE\" is now \"FLUTE 2\"",
                           "Track \"" + longName + "\" is now \"" + longTwo + "\"",
                           "Track \"Flute 2\" is now \"Flute 2 2\""}));
  // Each note is on the track and stave of its own part.
  const auto notes = All<Note>(loaded->GetNoteList());
  ASSERT_EQ(notes.size(), std::size(parts));
  for (const auto& note : notes) {
    // Recovers the index from the pitch, so 32 means part 2, and the order of the notes in the
    // list does not matter. A pitch below 30 would wrap to a huge number, which the next check
    // stops before it is used as an index.
    const auto part = static_cast<std::size_t>(note->GetPitch() - 30);
    ASSERT_LT(part, std::size(parts));
    EXPECT_EQ(note->GetTrack().get(), static_cast<ITrack*>(loaded->GetTracks()[part].get())) << part;
    EXPECT_EQ(note->GetStave().get(), static_cast<IStave*>(loaded->GetStaves()[part].get())) << part;
    EXPECT_EQ(loaded->GetTracks()[part]->GetPatch(), static_cast<int>(part));
  }
  // The new names are saved whole: the next open changes nothing.
  const auto again = SongOf(Load(Save(*loaded)));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(NamesOf(again->GetTracks()), NamesOf(loaded->GetTracks()));
  EXPECT_EQ(NamesOf(again->GetStaves()), NamesOf(loaded->GetStaves()));
  EXPECT_TRUE(m_notices.empty());
}

}  // namespace
}  // namespace qv::test
