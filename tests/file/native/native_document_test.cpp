// The container of the native document: the bytes of an empty song, the
// song texts, the header record and the font records, the signature and
// revision checks, and what a damaged file must never do.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "file/native/qv2filereader.h"
#include "file/native/qv2filewriter.h"
#include "file/native/connector_records.h"
#include "qvcleancore/context/page_defaults.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcleancore/symbols/symbol_definition.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/notes/note_types.h"
#include "qvcleancore/objects/notelength.h"
#include "tests/file/native/native_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"

namespace qv::test {
namespace {

// Offsets of the empty song's sections.
constexpr std::size_t kTexts = 21;
// Each of the six texts has a fixed cell of 256 bytes, whatever its length, so the header always
// starts at 21 + 1536 = 1557 and the offsets below can be constants.
constexpr std::size_t kHeader = kTexts + 6 * 256;  // 1557
// The header takes 298 bytes: a length word of two bytes, then the 296 bytes that the word counts.
constexpr std::size_t kDivision = kHeader + 298;   // 1855
// The crotchet division is a single word between header and fonts.
constexpr std::size_t kFonts = kDivision + 2;      // 1857
// One length word serves both font records, main font first and tab font second, at 90 bytes each:
// 1857 + 2 + 180 = 2039. This offset holds only while both fonts are written at that size.
constexpr std::size_t kStaves = kFonts + 2 + 180;  // 2039

// Adds one set of distinctive context values to the shared fixture. Tests call SetUpContext
// themselves, so those that skip it run on the fixture's defaults.
class NativeDocumentTest : public NativeFixture {
 protected:
  // Nearly every value differs from its neighbours, so a field written to or read from the wrong
  // place shows up as a wrong number. The six page values are all different for the same reason.
  // With 240 ticks to the crotchet, 60 ticks per division is stored as 4 divisions.
  void SetUpContext() {
    m_context.songTitle = "Sonatina";
    m_context.composer = "A. Composer";
    m_context.userString1 = "one";
    m_context.userString2 = "two";
    m_context.userString3 = "three";
    m_context.copyright = "(c) 2026";
    m_context.lineGap = 75;
    m_context.widthFactor = 110;
    m_context.ticksPerDivision = 60;
    m_context.titlePosition = 2;
    m_context.currentPage = 3;
    m_context.pageSetup = PageSetup{10500, 14850, 1000, 1200, 900, 1300};
    m_context.font.height = -14;
    m_context.font.weight = 700;
    m_context.font.italic = 1;
    m_context.font.faceName = "Times New Roman";
    m_context.tabFont.faceName = "Arial";
  }
};

// Pins the layout byte by byte for a song with no staves, tracks or globals. A change to the
// writer that moves or resizes a field fails here first, even when the reader was changed to match
// and round trips still pass.
TEST_F(NativeDocumentTest, AnEmptySongSavesToTheLaidOutBytesAndTheSameBytesTwice) {
  SetUpContext();
  auto song = NewSong();
  song->GetSongProperties()->verseNumberType = 2;
  song->GetSongProperties()->customBarNumbers = "1 2 3";
  const auto bytes = Save(*song);
  // A second save must give identical bytes, so saving may neither alter the song nor let anything
  // that varies between runs into the document.
  EXPECT_EQ(Save(*song), bytes);

  // An empty song ends with three section marks of two bytes each, which gives 2039 + 6 = 2045
  // bytes in all.
  ASSERT_EQ(bytes.size(), kStaves + 6);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 11), "quillo tone");
  // The signature has 11 characters; the bytes from there up to the revision byte at 20 must be
  // zero.
  for (std::size_t i = 11; i < 20; ++i) {
    EXPECT_EQ(bytes[i], 0) << i;
  }
  EXPECT_EQ(bytes[20], 78);
  const char* texts[] = {"Sonatina", "A. Composer", "one", "two", "three", "(c) 2026"};
  // Reading from the start of a cell as a C string checks the terminator as well as the text,
  // since stray bytes after the text would lengthen the result. The last byte of the cell must be
  // zero in any case.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[kTexts + 256 * i])), texts[i]);
    EXPECT_EQ(bytes[kTexts + 256 * i + 255], 0);
  }
  // The length word does not count itself, hence 296 here and a distance of 298 to the division.
  EXPECT_EQ(U16At(bytes, kHeader), 296);
  EXPECT_EQ(U16At(bytes, kHeader + 2), 75);        // line gap
  EXPECT_EQ(U16At(bytes, kHeader + 4), 110);       // width factor
  EXPECT_EQ(U16At(bytes, kHeader + 6), 240 / 60);  // divisions per crotchet
  EXPECT_EQ(U16At(bytes, kHeader + 8), 2);         // title position
  EXPECT_EQ(U16At(bytes, kHeader + 10), 3);        // verse number type + 1
  EXPECT_EQ(U16At(bytes, kHeader + 12), 0);
  EXPECT_EQ(U16At(bytes, kHeader + 14), 3);        // current page
  // The record's order is not that of PageSetup: height comes before width, then top, bottom, left
  // and right, while the struct starts with width, height, left and top. Swapping two of these in
  // the writer alone or the reader alone would mix up the margins.
  EXPECT_EQ(U16At(bytes, kHeader + 16), 14850);    // height
  EXPECT_EQ(U16At(bytes, kHeader + 18), 10500);    // width
  EXPECT_EQ(U16At(bytes, kHeader + 20), 1200);     // top
  EXPECT_EQ(U16At(bytes, kHeader + 22), 1300);     // bottom
  EXPECT_EQ(U16At(bytes, kHeader + 24), 1000);     // left
  EXPECT_EQ(U16At(bytes, kHeader + 26), 900);      // right
  // The custom bar numbers are a zero-terminated text at byte 42 of the header, counted from its
  // length word.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[kHeader + 42])), "1 2 3");
  EXPECT_EQ(U16At(bytes, kDivision), 240);
  // The word gives the size of one font record, not of both together.
  EXPECT_EQ(U16At(bytes, kFonts), 90);
  // The height is a signed word: -14 is stored as 0xFFF2 and would read as 65522 without the cast.
  EXPECT_EQ(static_cast<std::int16_t>(U16At(bytes, kFonts + 2)), -14);
  EXPECT_EQ(U16At(bytes, kFonts + 2 + 8), 700);
  EXPECT_EQ(U16At(bytes, kFonts + 2 + 10), 1);
  // The face name begins at byte 26 of the record and uses two bytes per character. That leaves 90
  // - 26 = 64 bytes, or 32 characters.
  EXPECT_EQ(U16At(bytes, kFonts + 2 + 26), 'T');
  // The tab font starts 92 bytes after kFonts: the length word and the 90 bytes of the main font.
  EXPECT_EQ(U16At(bytes, kFonts + 92 + 26), 'A');
  EXPECT_EQ(U16At(bytes, kStaves), 0xFFFF);      // stave section
  EXPECT_EQ(U16At(bytes, kStaves + 2), 0xFFFF);  // globals section
  EXPECT_EQ(U16At(bytes, kStaves + 4), 0xFFFF);  // connector section
}

// Loads a damaged copy first and the whole document second, with the same context. The first load
// must leave the context as it was even though texts, header and fonts had already been read; the
// second must fill in all of them.
TEST_F(NativeDocumentTest, TheHeaderTextsAndFontsComeBackIntoTheContextOnlyWhenTheLoadSucceeds) {
  SetUpContext();
  // A name of 32 characters fills the face name cell completely, so the reader has to stop at the
  // end of the cell and not look for a terminator.
  m_context.font.faceName = std::string(32, 'F');  // no zero cell
  // Longer than its cell: 255 characters and the closing zero are kept, as the check after the
  // second load expects.
  m_context.songTitle = std::string(300, 't');
  auto song = NewSong();
  song->GetSongProperties()->startBarNumber = 5;
  song->GetSongProperties()->showLeftBarLine = true;
  song->GetSongProperties()->barNumberType = 3;
  song->GetSongProperties()->barNumberInterval = 4;
  song->GetSongProperties()->verseNumberType = 2;
  const auto bytes = Save(*song);

  // A damaged copy changes nothing in the context.
  m_context.songTitle = "Open document";
  m_context.pageSetup = PageSetup{};
  m_context.font = FontDescription{};
  m_context.lineGap = 7;
  auto cut = bytes;
  // The song has no staves, so this keeps the header, the fonts and the stave section's end mark
  // and drops the rest. The failure therefore comes after the last context value has been read,
  // where an early write to the context would be noticed.
  cut.resize(kStaves + 2);
  EXPECT_FALSE(std::get<2>(Load(cut)));
  EXPECT_EQ(m_context.songTitle, "Open document");
  EXPECT_EQ(m_context.pageSetup, PageSetup{});
  EXPECT_EQ(m_context.font, FontDescription{});
  EXPECT_EQ(m_context.lineGap, 7);

  const auto loaded = SongOf(Load(bytes));
  ASSERT_NE(loaded, nullptr);
  // These checks come from the bytes saved at the top: the context was given other values in
  // between, so a reader that left title, page setup, font or line gap alone would fail.
  EXPECT_EQ(m_context.songTitle, std::string(255, 't'));
  EXPECT_EQ(m_context.composer, "A. Composer");
  EXPECT_EQ(m_context.copyright, "(c) 2026");
  EXPECT_EQ(m_context.lineGap, 75);
  EXPECT_EQ(m_context.widthFactor, 110);
  EXPECT_EQ(m_context.ticksPerDivision, 60);
  EXPECT_EQ(m_context.titlePosition, 2);
  EXPECT_EQ(m_context.currentPage, 3);
  EXPECT_EQ(m_context.pageSetup, (PageSetup{10500, 14850, 1000, 1200, 900, 1300}));
  EXPECT_EQ(m_context.font.faceName, std::string(32, 'F'));
  EXPECT_EQ(m_context.font.height, -14);
  EXPECT_EQ(m_context.font.italic, 1);
  EXPECT_EQ(m_context.tabFont.faceName, "Arial");
  const SongProperties& properties = *loaded->GetSongProperties();
  EXPECT_EQ(properties.startBarNumber, 5U);
  EXPECT_TRUE(properties.showLeftBarLine);
  EXPECT_EQ(properties.barNumberType, 3);
  EXPECT_EQ(properties.barNumberInterval, 4U);
  EXPECT_EQ(properties.verseNumberType, 2);
}

// Covers three ways of loading into an open document: placed at a tick, at tick 0 with a filter
// that excludes texts, and at tick 0 with no filter. Page setup and fonts stay in all three; the
// title stays only in the second.
TEST_F(NativeDocumentTest, APlacedLoadOrOneWithoutTheTextFlagKeepsTheOpenDocumentsValues) {
  SetUpContext();
  const auto bytes = Save(*NewSong());
  m_context.songTitle = "Open document";
  m_context.pageSetup = PageSetup{1, 2, 3, 4, 5, 6};
  m_context.font.faceName = "Open font";

  // A merge at a tick: texts follow the filter, page setup and fonts stay.
  ASSERT_TRUE(std::get<2>(Load(bytes, 480)));
  EXPECT_EQ(m_context.songTitle, "Sonatina");
  EXPECT_EQ(m_context.pageSetup, (PageSetup{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(m_context.font.faceName, "Open font");

  // A merge or paste at tick 0 keeps them without being told (only an open
  // asks for them); a filter without flag 12 keeps the texts.
  m_context.songTitle = "Open document";
  Filter filter;
  Filter::Flags flags = filter.GetFlags();
  // The flags are copied from a default filter and only flag 12 is cleared, so the texts are the
  // single difference from an ordinary load.
  flags.reset(12);
  const Filter noTexts(flags, filter.GetControlChanges());
  QV2FileReader reader(&m_context, "Quillotone Solivane 5");
  ASSERT_TRUE(std::get<2>(reader.LoadBytes(bytes, "paste.duz", 0, 0, false, &noTexts)));
  EXPECT_EQ(m_context.songTitle, "Open document");
  EXPECT_EQ(m_context.pageSetup, (PageSetup{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(m_context.font.faceName, "Open font");
  // With a null filter nothing is held back, so the title is replaced even though the page setup
  // still is not.
  ASSERT_TRUE(std::get<2>(reader.LoadBytes(bytes, "merge.duz", 0, 0, false, nullptr)));
  EXPECT_EQ(m_context.songTitle, "Sonatina");
  EXPECT_EQ(m_context.pageSetup, (PageSetup{1, 2, 3, 4, 5, 6}));
}

// Failure alone does not tell why a load was refused, so the log decides each case: revision 78 is
// announced as loading, 23 is refused by its number, and an unknown signature is reported as
// revision 0.
TEST_F(NativeDocumentTest, TheSignatureIsComparedWithoutCaseAndOldRevisionsAreRefusedByNumber) {
  const auto capitals = DocumentBytes().Signature(78, "QUILLO TONE").Bytes();
  LogCapture log;
  // The capitalised signature is accepted: what follows is then missing.
  EXPECT_FALSE(std::get<2>(Load(capitals)));
  EXPECT_TRUE(log.Contains(spdlog::level::info, "loading file with revision 78"));

  log.Clear();
  // Revision 23 comes with a correct signature and five texts, so its number is the ground for
  // refusal, not an unknown signature.
  const auto old = DocumentBytes().Signature(23).EmptyTexts(5).Bytes();
  const auto result = Load(old);
  EXPECT_EQ(std::get<0>(result), nullptr);
  EXPECT_FALSE(std::get<2>(result));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempting to load file with invalid revision 23"));

  log.Clear();
  // One extra space after the signature is enough for it not to match. The reported revision is
  // then 0, although 78 was given.
  EXPECT_FALSE(std::get<2>(Load(DocumentBytes().Signature(78, "quillo tone ").Bytes())));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempting to load file with invalid revision 0"));
  // Empty input must be turned down as well, before any byte of the signature is looked at.
  EXPECT_FALSE(std::get<2>(Load({})));
}

// Cuts one good document at chosen places and checks both that no song comes back and that the
// message names the part where the bytes ran out. The uncut bytes are loaded first, so a failure
// can only be due to the cut.
TEST_F(NativeDocumentTest, AFileCutAnywhereIsReportedAsDamagedAndGivesNoSong) {
  auto song = NewSong();
  AddStave(*song, "Upper");
  AddTrack(*song, "Piano");
  AddTrack(*song, "Bass");
  // One tempo gives the globals section a record, so the cuts below fall after real content and
  // not only after end marks.
  File(*song, std::make_shared<Tempo>(&m_context, song, &m_notifier, &m_undoManager, 0, 120));
  const auto bytes = Save(*song);
  ASSERT_TRUE(std::get<2>(Load(bytes)));

  // Counted back from the end: each of the two tracks has no notes and takes a header of 105 bytes
  // plus an end mark of 2, and the connector section is only its end mark. So the globals end 2 *
  // 107 + 2 = 216 bytes before the end. A change in the track header's size has to be made here
  // too.
  const std::size_t globalsEnd = bytes.size() - 2 * (105 + 2) - 2;  // before the connector end mark
  struct Case {
    std::size_t size;
    const char* message;
  };
  // The first case splits the division word. The second stops among the staves, which the reader
  // still reports as an incomplete header. A cut exactly between two sections counts as damage
  // just like one inside a word, because the next end mark is then absent.
  const Case cases[] = {
      {kDivision + 1, "ends before its header is complete"},
      {kStaves + 10, "ends before its header is complete"},
      {globalsEnd, "ends in its connector section"},  // right after the globals
      {globalsEnd + 1, "ends in its connector section"},
      {globalsEnd + 2 + 50, "ends in the middle of a track"},   // inside a track header
      {bytes.size() - 1, "ends in the middle of a track"},      // inside the last end mark
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.size);
    auto cut = bytes;
    cut.resize(test.size);
    // A new capture for each case keeps the message of an earlier cut from satisfying a later
    // check.
    LogCapture log;
    const auto result = Load(cut);
    EXPECT_EQ(std::get<0>(result), nullptr);
    EXPECT_FALSE(std::get<2>(result));
    EXPECT_TRUE(log.Contains(spdlog::level::err, std::string("file is truncated or damaged: test.duz ") + test.message));
  }
}

// The length words come from the file and need not match the sizes the reader knows. Shorter
// records leave the remaining fields as they were, longer ones have their surplus skipped, and a
// length beyond the end of the data fails the load.
TEST_F(NativeDocumentTest, BadHeaderAndFontLengthsAreReadWithinTheirBytes) {
  // Header length word 3 (odd, shorter than its fields), then fonts of 10
  // and of 200 bytes: nothing is read beyond them and the file still loads.
  auto bytes = DocumentBytes().Signature(78).EmptyTexts(6).U16(3).U16(33).U8(1).U16(240);
  // Two fonts of 10 bytes, too short to reach a face name at byte 26. The section marks that
  // follow are found only if the reader advances by the stated length and not by 90.
  bytes.U16(10).Zeros(10).Zeros(10);
  bytes.U16(0xFFFF).U16(0xFFFF).U16(0xFFFF);
  m_context.lineGap = 5;
  m_context.widthFactor = 60;
  EXPECT_TRUE(std::get<2>(Load(bytes.Bytes())));
  // Of the header's 3 bytes the first two give the line gap 33. The third is only half of a width
  // factor, so that field is not read and keeps the 60 set above.
  EXPECT_EQ(m_context.lineGap, 33);
  EXPECT_EQ(m_context.widthFactor, 60);

  // A header length of 0 is accepted, and the division follows at once. Each font states 200
  // bytes: its 90 known ones and 110 more to be passed over. The tab font's name comes out right
  // only if the reader skips exactly that surplus.
  auto longFonts = DocumentBytes().Signature(78).EmptyTexts(6).U16(0).U16(240).U16(200);
  longFonts.Font("Long").Zeros(110).Font("Tab").Zeros(110).U16(0xFFFF).U16(0xFFFF).U16(0xFFFF);
  EXPECT_TRUE(std::get<2>(Load(longFonts.Bytes())));
  EXPECT_EQ(m_context.font.faceName, "Long");
  EXPECT_EQ(m_context.tabFont.faceName, "Tab");

  // The header claims 65535 bytes but only the division word follows.
  auto huge = DocumentBytes().Signature(78).EmptyTexts(6).U16(0xFFFF).U16(240);
  EXPECT_FALSE(std::get<2>(Load(huge.Bytes())));
  // Here the lengths are in order and the division itself is 0. Ticks are scaled by that number
  // when read, so there is no usable result and the load is refused.
  auto zeroDivision = DocumentBytes().Signature(78).EmptyTexts(6).U16(0).U16(0).U16(90).Zeros(180);
  zeroDivision.U16(0xFFFF).U16(0xFFFF).U16(0xFFFF);
  EXPECT_FALSE(std::get<2>(Load(zeroDivision.Bytes())));
}

// Line gap is accepted from 10 to 250 and width factor from 50 to 200, both ends included. A value
// outside becomes 100, and the two are judged separately: -32768 with 150 gives 100 and 150.
TEST_F(NativeDocumentTest, ALineGapOrWidthFactorOutsideItsRangeOpensAsInANewDocumentWithAWarning) {
  struct Case {
    std::int16_t lineGap;
    std::int16_t widthFactor;
    int expectedGap;
    int expectedWidth;
  };
  const Case cases[] = {
      {-5, -100, 100, 100}, {0, 0, 100, 100}, {1, 49, 100, 100},     {9, 201, 100, 100},
      {10, 50, 10, 50},     {250, 200, 250, 200}, {251, 32767, 100, 100}, {-32768, 150, 100, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lineGap << ", " << c.widthFactor);
    // A header of only 4 bytes is enough, since line gap and width factor are its first two words.
    // I16 lets the negative cases be written as they would stand in a document.
    auto bytes = DocumentBytes().Signature(78).EmptyTexts(6).U16(4).I16(c.lineGap).I16(c.widthFactor).U16(240);
    bytes.U16(0).U16(0xFFFF).U16(0xFFFF).U16(0xFFFF);
    // 7 is not expected in any case, so a field that the load left untouched cannot pass for one
    // that was read or replaced.
    m_context.lineGap = 7;
    m_context.widthFactor = 7;
    LogCapture log;
    ASSERT_TRUE(std::get<2>(Load(bytes.Bytes())));
    EXPECT_EQ(m_context.lineGap, c.expectedGap);
    EXPECT_EQ(m_context.widthFactor, c.expectedWidth);
    // The warning must appear exactly when the value was replaced. No case stores 100 itself, so a
    // difference between stored and expected value always means a replacement.
    EXPECT_EQ(log.Contains(spdlog::level::warn, "line gap"), c.expectedGap != c.lineGap);
    EXPECT_EQ(log.Contains(spdlog::level::warn, "width factor"), c.expectedWidth != c.widthFactor);
  }
}

TEST_F(NativeDocumentTest, ADocumentOfTheFixturesOwnSettingsReadsBackWithoutAWarning) {
  // The fixture's context holds the program's defaults: the benchmarks'
  // and probes' documents must read as a new document of the program does.
  const auto bytes = Save(*NewSong());
  // Capturing starts after the save, so only warnings of the load count.
  LogCapture log;
  ASSERT_TRUE(std::get<2>(Load(bytes)));
  // The empty search text matches any warning. The message after the check is evaluated only when
  // the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.Find(spdlog::level::warn, "").empty()) << log.Find(spdlog::level::warn, "").front().message;
  EXPECT_EQ(m_context.lineGap, kDefaultLineGap);
  EXPECT_EQ(m_context.pageSetup, kDefaultPageSetup);
}

// Ticks are stored together with the crotchet they were written at and rescaled on loading. From
// 480 to 240, the note at 1200 (two and a half crotchets) moves to 600 and its length of 120
// becomes 60.
TEST_F(NativeDocumentTest, ADocumentSavedAtOneCrotchetLoadsWithTheSameMusicalTimesAtAnother) {
  // {written at, read at}: finer, coarser and equal resolutions.
  const std::pair<Tick, Tick> cases[] = {{480, 240}, {192, 960}, {240, 240}, {960, 192}, {480, 7}};
  for (const auto& [written, read] : cases) {
    SCOPED_TRACE(testing::Message() << written << " -> " << read);
    m_context.crotchetDuration = written;
    auto song = NewSong();
    auto stave = AddStave(*song, "Upper");
    auto track = AddTrack(*song, "Piano");
    File(*song, Note::Create(&m_context, song, &m_notifier, &m_undoManager, track, stave, 5 * written / 2, 35,
                             written / 4, 100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal,
                             Accent::None, true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false));
    File(*song, std::make_shared<TimeSig>(&m_context, song, &m_notifier, &m_undoManager, 3 * written, 3, 4, false));
    const auto bytes = Save(*song);
    // The context's crotchet is changed between save and load; the document's own division is what
    // tells the reader the original resolution.
    m_context.crotchetDuration = read;
    const auto loaded = SongOf(Load(bytes));
    ASSERT_NE(loaded, nullptr);
    const auto notes = All<Note>(loaded->GetNoteList());
    ASSERT_EQ(notes.size(), 1U);
    // Fractions are dropped: from 480 to 7, tick 1200 would be 17.5 and becomes 17, and the length
    // 120 would be 1.75 and becomes 1. The expected values use the same integer division.
    EXPECT_EQ(notes[0]->GetTick(), 5 * read / 2);
    EXPECT_EQ(notes[0]->GetDuration(), read / 4);
    const auto times = All<TimeSig>(loaded->GetGlobalsList());
    ASSERT_EQ(times.size(), 1U);
    EXPECT_EQ(times[0]->GetTick(), 3 * read);
  }
}

// Runs each field once at its limit and once past it. At the limit the value must return unchanged
// and without a warning; past it a text loses its last character and a number is held at the
// largest one that fits.
TEST_F(NativeDocumentTest, AFieldPastWhatItsRecordHoldsIsCutAtACharacterAndTheSaveWarnsOfIt) {
  // "é" takes two bytes: one byte too many past the limit puts the limit
  // inside it, and the cut must keep the whole character out.
  const auto text = [](std::size_t limit, bool past) {
    // Past the limit means limit - 1 plain letters and a character of two bytes. For the title
    // that is 254 + 2 = 256 bytes, one more than fit; a cut at byte 255 would leave half a
    // character.
    return past ? std::string(limit - 1, 'a') + "\xC3\xA9" : std::string(limit, 'a');
  };
  struct Case {
    const char* field;
    std::size_t limit;  // bytes of a text, or the largest number
    bool isText;
  };
  const Case cases[] = {{"title", 255, true},        {"track name", 79, true},        {"stave name", 79, true},
                        {"instrument name", 8, true}, {"velocity", 255, false},        {"page height", 32767, false},
                        {"start bar number", 32767, false}};
  for (const Case& test : cases) {
    for (const bool past : {false, true}) {
      SCOPED_TRACE(testing::Message() << test.field << (past ? " past" : " at") << " its limit");
      const std::string value = text(test.limit, past);
      // 45 past the limit: velocity 300 must be stored as 255, and page height or start bar number
      // 32812 as 32767. Merely dropping the high byte would turn 300 into 44.
      const std::int64_t number = past ? static_cast<std::int64_t>(test.limit) + 45 : test.limit;
      const std::string field = test.field;
      // Fields not under test get ordinary values, so that only the field named by the case can be
      // cut or clamped.
      m_context.songTitle = field == "title" ? value : "";
      m_context.pageSetup = PageSetup{21000, field == "page height" ? static_cast<int>(number) : 29700, 0, 0, 0, 0};
      auto song = NewSong();
      song->GetSongProperties()->startBarNumber = field == "start bar number" ? static_cast<std::uint32_t>(number) : 1;
      auto stave = AddStave(*song, field == "stave name" ? value : "Upper");
      auto track = AddTrack(*song, field == "track name" ? value : "Piano");
      track->SetInstrumentName(field == "instrument name" ? value : "Piano");
      const auto velocity = static_cast<std::uint16_t>(field == "velocity" ? number : 100);
      File(*song, Note::Create(&m_context, song, &m_notifier, &m_undoManager, track, stave, 0, 35, 240, velocity,
                               Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                               ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false));

      LogCapture log;
      const auto bytes = Save(*song);
      // The search is for the field's own name, so the warning has to say which field lost
      // something.
      const bool warned = !log.Find(spdlog::level::warn, test.field).empty();
      EXPECT_EQ(warned, past) << "a cut or clamp must be reported, and only then";
      const auto loaded = SongOf(Load(bytes));
      ASSERT_NE(loaded, nullptr);
      ASSERT_EQ(loaded->GetTracks().size(), 1U);
      const auto notes = All<Note>(loaded->GetNoteList());
      ASSERT_EQ(notes.size(), 1U);
      std::string read;
      if (field == "title") {
        read = m_context.songTitle;
      } else if (field == "track name") {
        read = loaded->GetTracks()[0]->GetTrackName();
      } else if (field == "stave name") {
        read = notes[0]->GetStave()->GetStaveName();
      } else if (field == "instrument name") {
        read = loaded->GetTracks()[0]->GetInstrumentName();
      } else if (field == "velocity") {
        read = std::to_string(notes[0]->GetVelocity());
      } else if (field == "page height") {
        read = std::to_string(m_context.pageSetup.height);
      } else {
        read = std::to_string(loaded->GetSongProperties()->startBarNumber);
      }
      // A text past its limit comes back one byte shorter than the limit, 254 letters for the
      // title, because the two-byte character is left out whole.
      const std::string expected =
          test.isText ? std::string(past ? test.limit - 1 : test.limit, 'a') : std::to_string(test.limit);
      EXPECT_EQ(read, expected);
    }
  }
}

// Feeds stored divisions straight to the reader, in the revision 78 form and the older one, and
// checks the ticks per division they give. A result of 0 ticks must not come out, since a ruler
// division needs some length.
TEST_F(NativeDocumentTest, AHeaderDivisionThatGivesNoWholeTickIsHeldAtOneTickPerDivision) {
  // Revision 78 stores divisions per crotchet, or ticks per division at 192
  // negated; below 52 ticks per division at 192.
  struct Case {
    std::int32_t revision;
    std::int16_t stored;
    Tick expected;
  };
  // With 240 ticks to the crotchet: 1000 divisions would give 0 ticks and are held at 1; -5 means
  // 5 ticks at 192, so 5 * 240 / 192 = 6.25, taken as 6; 0 stands for a whole crotchet. In
  // revision 51 the number is ticks at 192, so 96 gives 120, while 0 and -20 are held at 1.
  const Case cases[] = {{78, 1000, 1}, {78, -5, 6}, {78, 0, 240}, {78, 4, 60}, {51, 0, 1}, {51, -20, 1}, {51, 96, 120}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.revision << " " << test.stored);
    // The copyright text arrived at revision 67.
    auto bytes = DocumentBytes().Signature(test.revision).EmptyTexts(test.revision > 66 ? 6 : 5);
    // The newer header has a length word and 296 bytes: 4 before the division value, 2 for it and
    // 290 after. The older one has no length word and is a fixed 26 bytes, with the value at the
    // same distance of 4.
    if (test.revision > 65) {
      bytes.U16(296).Zeros(4).I16(test.stored).Zeros(290);
    } else {
      bytes.Zeros(4).I16(test.stored).Zeros(20);
    }
    // Division, then the main font and, from revision 57, the tab font.
    bytes.U16(240).U16(90).Zeros(test.revision >= 57 ? 180 : 90).U16(0xFFFF).U16(0xFFFF);
    // Only newer documents have a connector section, so revision 51 ends after the marks for
    // staves and globals.
    if (test.revision > 67) {
      bytes.U16(0xFFFF);
    }
    m_context.ticksPerDivision = 7;
    ASSERT_TRUE(std::get<2>(Load(bytes.Bytes())));
    EXPECT_EQ(m_context.ticksPerDivision, test.expected);
  }
}

// Every ruler division a note value gives, plain or as a triplet, and so
// the Layout dialog's (an eighth of a crotchet up to a minim), reads back as
// the one saved, also at another crotchet duration: a minim or a semibreve is
// no crotchet, and a triplet crotchet no crotchet either.
TEST_F(NativeDocumentTest, EveryRulerDivisionReadsBackAsTheOneSaved) {
  const std::pair<Tick, Tick> crotchets[] = {{240, 240}, {960, 960}, {192, 192}, {240, 480}, {960, 240}};
  for (const auto& [written, read] : crotchets) {
    for (int type = static_cast<int>(NoteType::HemiDemiSemiQuaver); type <= static_cast<int>(NoteType::Breve);
         ++type) {
      // Asks the ruler's own class for the ticks of a note type, so the tested divisions are those
      // the program can offer and not a list kept by hand.
      const Tick plain = RulerDivision(written, false, 1.0).GetTicksOfType(type, 0);
      // The second value is the triplet, two thirds of the plain one. At 240 the triplet crotchet
      // has 160 ticks, which does not divide the crotchet evenly, so it must be stored as -128,
      // its length at 192. Read at 480 it becomes 128 * 480 / 192 = 320.
      for (const Tick chosen : {plain, plain * 2 / 3}) {
        SCOPED_TRACE(testing::Message() << "crotchet " << written << " -> " << read << ", type " << type << ", "
                                        << chosen << " ticks");
        m_context.crotchetDuration = written;
        m_context.ticksPerDivision = chosen;
        const auto bytes = Save(*NewSong());
        m_context.crotchetDuration = read;
        m_context.ticksPerDivision = 7;
        ASSERT_NE(SongOf(Load(bytes)), nullptr);
        // The division must keep its musical length, so it scales with the crotchet just as the
        // notes do.
        EXPECT_EQ(m_context.ticksPerDivision, chosen * read / written);
      }
    }
  }
  // A division the ruler takes for a crotchet reads back as one.
  m_context.crotchetDuration = 240;
  // Zero ticks per division is the ruler's way of saying a crotchet. It returns as the explicit
  // 240, not as 0.
  m_context.ticksPerDivision = 0;
  const auto bytes = Save(*NewSong());
  ASSERT_NE(SongOf(Load(bytes)), nullptr);
  EXPECT_EQ(m_context.ticksPerDivision, 240);
}

// Symbols name their definitions, so both travel in the document. Definitions read from a document
// that then fails must not remain in the context, and names past 127 bytes must survive the single
// length byte.
TEST_F(NativeDocumentTest, SymbolDefinitionsJoinTheContextOnlyWhenTheLoadSucceedsAndLongNamesSurvive) {
  // Names of 128 to 255 bytes need the unsigned length byte; a longer one is
  // kept cut rather than the symbol lost.
  const std::string longName(200, 'n');
  const std::string tooLong(300, 'x');
  m_context.symbols = {std::make_shared<SymbolDefinition>("forte", "Bravura", 24, u"\uE522", SymbolDefinition::Offset{}),
                       std::make_shared<SymbolDefinition>(longName, std::string(140, 'f'), 20, u"\uE534",
                                                          SymbolDefinition::Offset{1, 2})};
  auto song = NewSong();
  auto stave = AddStave(*song, "Upper");
  auto track = AddTrack(*song, "Piano");
  // The third name has no definition in the context. Its symbol must still be saved and loaded,
  // with 255 of its 300 letters.
  for (const std::string& name : {std::string("forte"), longName, tooLong}) {
    File(*song, std::make_shared<Symbol>(&m_context, song, &m_notifier, &m_undoManager, track, stave, 240, 44, name,
                                         ObjectType::Symbol, 0));
  }
  LogCapture saveLog;
  const auto bytes = Save(*song);
  EXPECT_TRUE(saveLog.Contains(spdlog::level::warn, "symbol name of object id"));
  // Copies the list of pointers, so the original definitions outlive the clear below and can be
  // compared at the end.
  const auto saved = m_context.symbols;

  m_context.symbols.clear();
  auto cut = bytes;
  // Dropping only the last byte makes the load fail as late as possible, when everything before it
  // has been read.
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(std::get<2>(Load(cut)));
  EXPECT_TRUE(m_context.symbols.empty());

  const auto loaded = SongOf(Load(bytes));
  ASSERT_NE(loaded, nullptr);
  const auto symbols = All<Symbol>(loaded->GetNoteList());
  ASSERT_EQ(symbols.size(), 3U);
  // The three symbols stand at the same tick and line, so these indices rely on their coming back
  // in the order they were filed.
  EXPECT_EQ(symbols[1]->GetSymbolName(), longName);
  EXPECT_EQ(symbols[2]->GetSymbolName(), std::string(255, 'x'));
  ASSERT_EQ(m_context.symbols.size(), 2U);
  // Compares the definitions by value; the loaded one is a new object, so the pointers would
  // differ.
  EXPECT_EQ(*m_context.symbols[1], *saved[1]);
}

// Uses a song with staves, tracks, notes, beams and a symbol, so that a stray notice or undo
// record from any of these paths would be seen. The same subscriber then watches a single edit and
// a failed load.
TEST_F(NativeDocumentTest, ALoadPublishesOnceWhatChangedAndLeavesTheUndoHistoryAlone) {
  m_context.symbols = {std::make_shared<SymbolDefinition>("forte", "Bravura", 24, u"\uE522", SymbolDefinition::Offset{})};
  auto song = NewSong();
  auto upper = AddStave(*song, "Upper");
  auto lower = AddStave(*song, "Lower", ClefType::Bass);
  auto piano = AddTrack(*song, "Piano");
  AddTrack(*song, "Bass");
  std::shared_ptr<Beam> beam;
  for (int i = 0; i < 6; ++i) {
    auto note = Note::Create(&m_context, song, &m_notifier, &m_undoManager, piano, i < 3 ? upper : lower, i * 120,
                             40 + i, 120, 100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal,
                             Accent::None, true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
    File(*song, note);
    // A new beam starts at every even note, giving three beams of two notes. The middle one joins
    // note 2 on the upper stave with note 3 on the lower, so a beam across staves is loaded too.
    if (i % 2 == 0) {
      beam = Beam::Create(&m_context, song, &m_notifier, &m_undoManager, piano, upper, 40, 40, 1);
      File(*song, beam);
    }
    Beam::AttachNote(note, beam);
  }
  File(*song, std::make_shared<Symbol>(&m_context, song, &m_notifier, &m_undoManager, piano, upper, 240, 44, "forte",
                                       ObjectType::Symbol, 0));
  const auto bytes = Save(*song);
  // With the definition gone from the context, the load has to add it again, which is what makes
  // SymbolsChanged due.
  m_context.symbols.clear();
  // Leaves a named operation open before the load. Records made by the load would join it or start
  // another, and the count and name checked below would show that.
  song->StartNewOperation("Before the load", 1);
  IUndo& undo = *m_undoManager.GetUndo();
  const auto undoCount = undo.GetUndoCount();

  // Subscribing only now keeps the notices from building and saving the song out of the counts.
  RecordingSubscriber subscriber(m_notifier);
  // GuitarTabsChanged is watched although the song has no guitar tabs: a signal for a list that
  // did not change must not appear in the result.
  for (const SignalType type : {SignalType::StavesChanged, SignalType::TracksChanged, SignalType::SymbolsChanged,
                                SignalType::GuitarTabsChanged}) {
    subscriber.WatchSignal(type);
  }
  const auto loaded = SongOf(Load(bytes));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(All<Note>(loaded->GetNoteList()).size(), 6U);
  EXPECT_EQ(All<Beam>(loaded->GetExtrasList()).size(), 3U);
  EXPECT_EQ(loaded->GetStaves().size(), 2U);
  // Nobody holds the new song yet: it is announced by one signal for each
  // of its lists and the context's symbols, not by a notice per object.
  EXPECT_THAT(subscriber.Actions(), ::testing::IsEmpty());
  // ElementsAre fixes number and order: staves, then tracks, then symbols, once each.
  EXPECT_THAT(subscriber.Signals(), ::testing::ElementsAre(SignalType::StavesChanged, SignalType::TracksChanged,
                                                           SignalType::SymbolsChanged));
  // No record joins the open operation, and recording is on as before.
  EXPECT_EQ(undo.GetUndoCount(), undoCount);
  EXPECT_EQ(undo.UndoName(), "Before the load");
  EXPECT_TRUE(m_undoManager.IsUndoEnabled());
  // After the load every object publishes its own changes again.
  All<Note>(loaded->GetNoteList())[0]->SetVelocity(90);
  EXPECT_EQ(subscriber.Actions().size(), 1U);

  // A load that fails announces nothing.
  subscriber.Clear();
  // Counted again here, because the velocity change above may have added a record of its own.
  const auto countBeforeFailure = undo.GetUndoCount();
  auto cut = bytes;
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(std::get<2>(Load(cut)));
  EXPECT_EQ(subscriber.Count(), 0U);
  EXPECT_EQ(undo.GetUndoCount(), countBeforeFailure);
}

// Connectors are linked to their notes by number, and there are only so many numbers. A song with
// too many must fail to save as a whole, since leaving some connectors out would lose music
// without the user knowing.
TEST_F(NativeDocumentTest, ASongWithMoreConnectorsThanLinkNumbersIsRefusedNotCut) {
  auto song = NewSong();
  auto stave = AddStave(*song, "Upper");
  auto track = AddTrack(*song, "Piano");
  // The loop includes the limit itself, so it adds one beam more than kMaxLinkNumbers, the
  // smallest number that must be refused.
  for (int i = 0; i <= native::kMaxLinkNumbers; ++i) {
    song->AddToList(Beam::Create(&m_context, song, &m_notifier, &m_undoManager, track, stave, 40, 40, 1));
  }
  // The target already exists with known contents, so the last check can show that the refusal
  // came before the old document was replaced.
  const auto target = m_temp.WriteFile("beams.duz", "old contents");
  QV2FileWriter writer(&m_context, "Quillotone Solivane 5");
  LogCapture log;
  EXPECT_FALSE(writer.SaveFile(*song, target, 0, 78, true, nullptr));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "than a document can hold (65534); nothing was saved"));
  EXPECT_EQ(TempFolder::ReadFile(target), "old contents");
}

TEST_F(NativeDocumentTest, AFileThatOpensButCannotBeReadIsRefusedWithoutThrowing) {
  // A folder stands for a file whose read fails part-way: it may open, but
  // never reads.
  QV2FileReader reader(&m_context, "Quillotone Solivane 5");
  // Declared outside the macro so that the result can still be examined after the call.
  LoadResult result;
  EXPECT_NO_THROW(result = reader.LoadFile(m_temp.Path(), 0, 0, false, nullptr));
  EXPECT_FALSE(std::get<2>(result));
  EXPECT_EQ(std::get<0>(result), nullptr);
}

// Two ways for a save to fail: a revision the writer does not write, and a target that cannot be
// opened. The first must leave neither the target nor its temporary file behind, and SaveBytes
// must return no bytes for it.
TEST_F(NativeDocumentTest, SavingWithRevision23WritesNothingAndAFailedOpenIsReported) {
  auto song = NewSong();
  QV2FileWriter writer(&m_context, "Quillotone Solivane 5");
  const auto target = m_temp / "old.duz";
  EXPECT_FALSE(writer.SaveFile(*song, target, 0, 23, true, nullptr));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(m_temp / "old.duz.tmp"));
  EXPECT_FALSE(writer.SaveBytes(*song, 0, 23, true, nullptr).has_value());

  LogCapture log;
  // The parent folder does not exist, so opening the file for writing fails whatever rights the
  // test runs with.
  const auto missing = m_temp / "no such folder" / "song.duz";
  EXPECT_FALSE(writer.SaveFile(*song, missing, 0, 78, true, nullptr));
  EXPECT_FALSE(log.Find(spdlog::level::err, "Error saving").empty());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "the file could not be opened for writing"));
}

TEST_F(NativeDocumentTest, SaveFileReplacesTheTargetAndLoadFileReadsItBack) {
  m_context.songTitle = "On disk";
  auto song = NewSong();
  AddStave(*song, "Upper");
  const auto target = m_temp / "song.duz";
  {
    // The inner block closes the stream, so the old contents are on disk and the file is no longer
    // held open when the save replaces it.
    std::ofstream old(target, std::ios::binary);
    old << "old contents";
  }
  QV2FileWriter writer(&m_context, "Quillotone Solivane 5");
  ASSERT_TRUE(writer.SaveFile(*song, target, 0, 78, true, nullptr));
  // The temporary file beside the target must be gone after a successful save.
  EXPECT_FALSE(std::filesystem::exists(m_temp / "song.duz.tmp"));
  // Equal sizes show that the old contents were replaced, not added to, and that saving to disk
  // gives as many bytes as saving to memory.
  EXPECT_EQ(std::filesystem::file_size(target), Save(*song).size());

  QV2FileReader reader(&m_context, "Quillotone Solivane 5");
  const auto result = reader.LoadFile(target, 0, 0, false, nullptr);
  ASSERT_TRUE(std::get<2>(result));
  // The second part of the result counts the loaded objects by type name.
  EXPECT_EQ(std::get<1>(result).at("Stave"), 1U);
  EXPECT_FALSE(std::get<2>(reader.LoadFile(m_temp / "missing.duz", 0, 0, false, nullptr)));
}


TEST_F(NativeDocumentTest, NotesAndEventsOfManyTracksLoadInKeyOrderWithEqualKeysInFileOrder) {
  // The notes of a document come track by track; filed together after the
  // last track, the list must be the one that filing each as read gives:
  // by key, and objects of equal keys in file order (track by track).
  auto song = NewSong();
  auto upper = AddStave(*song, "Upper");
  const std::vector<std::shared_ptr<Track>> tracks = {AddTrack(*song, "One"), AddTrack(*song, "Two"),
                                                      AddTrack(*song, "Three")};
  // Two passes share each tick, as i / 2 is 0, 0, 1, 1 and so on, so with three tracks there are
  // six notes at every tick. Events are added at every fourth pass, which gives 90 notes and 24
  // events in all.
  for (int i = 0; i < 30; ++i) {
    // Every tick on every track, filed last track first, so that the song's
    // own order of equal keys is not the file's.
    for (auto track = tracks.rbegin(); track != tracks.rend(); ++track) {
      File(*song, Note::Create(&m_context, song, &m_notifier, &m_undoManager, *track, upper, (i / 2) * 120,
                               40 + i % 3, 120, 100, Note::kTrackPatch, 255, 0, Orientation::Up, false,
                               HeadType::Normal, Accent::None, true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0,
                               Links{}, 0, false));
      if (i % 4 == 0) {
        File(*song, std::make_shared<Event>(&m_context, song, &m_notifier, &m_undoManager, *track, upper,
                                            (i / 2) * 120, 2, Event::kStatus, EventImpl::Data{7, 100}));
      }
    }
  }
  using Entry = std::tuple<std::uint64_t, std::size_t, std::string, ObjectType, Tick>;
  // Describes a song's note list as comparable values: key, place of the track in file order,
  // track name, type and tick. Pointers would not do, as the loaded objects are new ones.
  const auto entries = [&](const Song& from) {
    std::vector<Entry> out;
    for (const auto& [key, object] : from.GetNoteList()) {
      const auto* music = dynamic_cast<const IMusicObjectBase*>(object.get());
      const std::string track = music->GetTrack()->GetTrackName();
      // Tracks are matched by name because the loaded song has its own track objects. The index
      // found is the track's place in the document.
      const auto position = static_cast<std::size_t>(
          std::find_if(tracks.begin(), tracks.end(), [&](const auto& t) { return t->GetTrackName() == track; }) -
          tracks.begin());
      out.emplace_back(key, position, track, object->GetObjectType(), music->GetTick());
    }
    return out;
  };
  std::vector<Entry> expected = entries(*song);
  // Sorts by key, then by track, which is the order the document gives. The sort must be stable:
  // objects with the same key on the same track have to keep the order they had in the song.
  std::stable_sort(expected.begin(), expected.end(), [](const Entry& left, const Entry& right) {
    return std::tie(std::get<0>(left), std::get<1>(left)) < std::tie(std::get<0>(right), std::get<1>(right));
  });
  const auto bytes = Save(*song);
  const auto loaded = SongOf(Load(bytes));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(entries(*loaded), expected);
  // Saving the loaded song must give the same bytes again, so the order after loading is one that
  // further saves no longer change.
  EXPECT_EQ(Save(*loaded), bytes);
}

}  // namespace
}  // namespace qv::test
