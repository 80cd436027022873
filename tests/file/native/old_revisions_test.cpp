// Documents of the older revisions, built byte by byte as those revisions
// laid them out, read as each revision says.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "tests/file/native/native_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using OldRevisionsTest = NativeFixture;

TEST_F(OldRevisionsTest, Revision24MakesTheTwoDefaultStavesAndPutsEachKeyOnBoth) {
  DocumentBytes doc;
  doc.Signature(24).Text(41, "Old tune").U16(96);  // title, tempo word
  doc.U16(1).U16(96).U16(2).U16(3);                 // key: tick 96, flat side (stored 2), count 3
  doc.U16(2).U16(0).U16(1);                         // time signature code 1 (3/4) at 0
  doc.U16(9).U16(0);                                // unknown: reported, next word follows the tick
  doc.U16(2).U16(48).U16(7);                        // code 7 is not a time signature
  doc.U16(0xFFFF);
  doc.Text(10, "Piano").U16(0xFFFF);  // a 10-byte track header and an empty list

  LogCapture log;
  const auto result = Load(doc.Bytes());
  const auto song = SongOf(result);
  ASSERT_NE(song, nullptr);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "Error loading Load File Invalid Event."));
  EXPECT_EQ(m_context.songTitle, "Old tune");
  ASSERT_EQ(song->GetStaves().size(), 2U);
  EXPECT_EQ(song->GetStaves()[0]->GetStaveName(), "Treble Clef");
  EXPECT_EQ(song->GetStaves()[1]->GetStaveName(), "Bass Clef");
  const auto& counts = std::get<1>(result);
  EXPECT_EQ(counts.at("Stave"), 2U);
  EXPECT_EQ(counts.at("Key"), 1U);
  EXPECT_EQ(counts.at("Time"), 2U);
  const auto keys = All<KeySig>(song->GetKeySigList());
  ASSERT_EQ(keys.size(), 2U);
  for (const auto& key : keys) {
    EXPECT_EQ(key->GetTick(), 96 * 5);  // 48 per crotchet read at 240
    EXPECT_EQ(key->GetKeySigDetails().GetType(), KeySigType::EFlatMajor);
  }
  EXPECT_NE(keys[0]->GetStave(), keys[1]->GetStave());
  const auto times = All<TimeSig>(song->GetGlobalsList());
  ASSERT_EQ(times.size(), 1U);
  EXPECT_EQ(times[0]->GetNumerator(), 3);
  EXPECT_EQ(times[0]->GetDenominator(), 4);
  const auto tempos = All<Tempo>(song->GetGlobalsList());
  ASSERT_EQ(tempos.size(), 1U);
  EXPECT_EQ(tempos[0]->GetTempo(), 96);
  ASSERT_EQ(song->GetTracks().size(), 1U);
  EXPECT_EQ(song->GetTracks()[0]->GetTrackName(), "Piano");
}

TEST_F(OldRevisionsTest, Revision24UsesTheStaveNamesOfTheSettings) {
  m_context.config->SetString("String.TrebleClefTitle", "Oben");
  m_context.config->SetString("String.BassClefTitle", "Unten");
  DocumentBytes doc;
  doc.Signature(24).Text(41, "").U16(120).U16(0xFFFF);
  const auto song = SongOf(Load(doc.Bytes()));
  ASSERT_NE(song, nullptr);
  ASSERT_EQ(song->GetStaves().size(), 2U);
  EXPECT_EQ(song->GetStaves()[0]->GetStaveName(), "Oben");
  EXPECT_EQ(song->GetStaves()[1]->GetStaveName(), "Unten");
}

TEST_F(OldRevisionsTest, Revision44HasFiveTextsAShortHeaderOldStavesAndOldGlobals) {
  DocumentBytes doc;
  doc.Signature(44).Text(256, "Title 44").EmptyTexts(4);
  // 26-byte header without a length word: line gap, width, division (ticks
  // per division at 192 per crotchet), title position, verse, zero, page...
  doc.I16(20).I16(90).I16(48).I16(1).U16(0).U16(0).I16(2).I16(2000).I16(1500).I16(10).I16(11).I16(12).I16(13);
  doc.U16(96);  // division
  // Stave body of revisions 31-50: name, number, clef, 4 bytes.
  doc.U16(0xFFFE).Text(80, "Old").U16(0).U16(1).Zeros(4);
  doc.U16(1).I32(96).U16(1).U16(2);         // key: two sharps at 96
  doc.U16(5).I32(192).U16(3).U16(0);        // clef: tenor at 192
  doc.U16(0xFFFF).U16(0xFFFF);
  // Globals of revisions 30-45: 12 bytes after the old type code.
  doc.U16(2).I32(0).U8(6).U8(8).Zeros(4);   // time signature
  doc.U16(3).I32(96).U16(100).Zeros(4);     // tempo
  doc.U16(4).I32(96).I32(25).Zeros(2);      // pad
  doc.U16(0xFFFF);
  // Track header of revisions 40-52 (103 bytes): flags at 101.
  doc.Text(80, "Flute").U16(3).Text(9, "Fl").U8(0x40).U8(0x50).U8(0x60).U8(0).U16(0x22).U16(80).U16(73).U16(1 | 8);
  doc.U16(0xFFFF);

  const auto song = SongOf(Load(doc.Bytes()));
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(m_context.songTitle, "Title 44");
  EXPECT_EQ(m_context.lineGap, 20);
  EXPECT_EQ(m_context.ticksPerDivision, 240 * 48 / 192);
  EXPECT_EQ(m_context.titlePosition, 1);
  EXPECT_EQ(m_context.currentPage, 2);
  EXPECT_EQ(m_context.pageSetup, (PageSetup{1500, 2000, 12, 10, 13, 11}));
  ASSERT_EQ(song->GetStaves().size(), 1U);
  const auto& stave = song->GetStaves()[0];
  EXPECT_EQ(stave->GetStaveName(), "Old");
  EXPECT_TRUE(stave->IsJoinedToLast());
  const auto keys = All<KeySig>(song->GetKeySigList());
  ASSERT_EQ(keys.size(), 1U);
  EXPECT_EQ(keys[0]->GetTick(), 240);  // a crotchet: division 96 read at 240 per crotchet
  EXPECT_EQ(keys[0]->GetKeySigDetails().GetType(), KeySigType::DMajor);
  const auto clefs = All<Clef>(song->GetKeySigList());
  ASSERT_EQ(clefs.size(), 2U);
  EXPECT_EQ(clefs[0]->GetClef(), ClefType::Bass);
  EXPECT_EQ(clefs[1]->GetClef(), ClefType::Tenor);
  EXPECT_EQ(clefs[1]->GetScalePercent(), 1);
  const auto times = All<TimeSig>(song->GetGlobalsList());
  ASSERT_EQ(times.size(), 1U);
  EXPECT_EQ(times[0]->GetNumerator(), 6);
  EXPECT_EQ(times[0]->GetDenominator(), 8);
  ASSERT_EQ(All<Tempo>(song->GetGlobalsList()).size(), 1U);
  EXPECT_EQ(All<Tempo>(song->GetGlobalsList())[0]->GetTempo(), 100);
  ASSERT_EQ(All<Pad>(song->GetGlobalsList()).size(), 1U);
  EXPECT_EQ(All<Pad>(song->GetGlobalsList())[0]->GetPadSpace(), 25);
  ASSERT_EQ(song->GetTracks().size(), 1U);
  const auto& track = song->GetTracks()[0];
  EXPECT_EQ(track->GetTrackName(), "Flute");
  EXPECT_EQ(track->GetColour().GetArgb(), 0xFF405060u);
  EXPECT_EQ(track->GetPatch(), 73);
  EXPECT_EQ(track->GetPitchOffset(), 0);
  EXPECT_FALSE(track->IsEditable());
  EXPECT_TRUE(track->IsPrintable());
}

// The front of a revision 56-65 document: five texts, the 26-byte header,
// division 240 and both fonts.
DocumentBytes Front(std::int32_t revision) {
  DocumentBytes doc;
  doc.Signature(revision).EmptyTexts(5).I16(30).I16(100).I16(4).I16(0).Zeros(18).U16(240);
  doc.U16(90).Font("Main").Font("Tabs");
  return doc;
}

TEST_F(OldRevisionsTest, Revisions58And60ReadStavesOf102BytesAndClefScalesFrom61) {
  for (std::int32_t revision : {58, 60, 61}) {
    SCOPED_TRACE(revision);
    auto doc = Front(revision);
    // Stave body of revisions 51-63: the table's offsets up to the clef.
    doc.U16(0xFFFE).Text(80, "Mid").I16(7).I16(8).U16(1).U16(0).U16(5).U16(1).U16(0).U16(0).U16(1).Zeros(4);
    doc.U16(5).I32(0).U16(1).U16(80);  // clef record of 10 bytes: bass, scale 80
    doc.U16(0xFFFF).U16(0xFFFF);
    // Globals of revisions 50-62: 12 bytes after the type word.
    doc.U16(2).I32(240).U8(2).U8(2).Zeros(4);
    doc.U16(60).I32(480).I32(120).U16(1);  // custom space: factor, relative
    doc.U16(0xFFFF);
    doc.Text(80, "Track").U16(0).Text(9, "").Zeros(4).U16(0).U16(100).U16(0).I16(5).U16(1 | 4 | 8).U16(0xFFFF);

    const auto song = SongOf(Load(doc.Bytes()));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(m_context.font.faceName, "Main");
    EXPECT_EQ(m_context.tabFont.faceName, "Tabs");
    EXPECT_EQ(m_context.ticksPerDivision, 60);
    ASSERT_EQ(song->GetStaves().size(), 1U);
    const auto& stave = song->GetStaves()[0];
    EXPECT_EQ(stave->GetSpaceAbove(), 7);
    EXPECT_EQ(stave->GetBraceType(), 0);  // above 1 becomes 0
    EXPECT_TRUE(stave->IsVisible());      // the word 1 before revision 70
    EXPECT_FALSE(stave->IsClefHidden());
    const auto clefs = All<Clef>(song->GetKeySigList());
    ASSERT_EQ(clefs.size(), 1U);
    EXPECT_EQ(clefs[0]->GetClef(), ClefType::Bass);
    EXPECT_EQ(clefs[0]->GetScalePercent(), revision > 60 ? 80 : 1);
    const auto times = All<TimeSig>(song->GetGlobalsList());
    ASSERT_EQ(times.size(), 1U);
    EXPECT_EQ(times[0]->GetTick(), 240);
    EXPECT_EQ(times[0]->GetNumerator(), 2);
    ASSERT_EQ(song->GetTracks().size(), 1U);
    EXPECT_EQ(song->GetTracks()[0]->GetPitchOffset(), 5);
  }
}

TEST_F(OldRevisionsTest, Revisions76And77ReadAsTheCurrentOneForSongWideRecords) {
  auto song = NewSong();
  AddStave(*song, "Upper");
  AddTrack(*song, "Piano");
  File(*song, std::make_shared<TimeSig>(&m_context, song, &m_notifier, &m_undoManager, 240, 5, 4, true));
  File(*song, std::make_shared<Tempo>(&m_context, song, &m_notifier, &m_undoManager, 0, 90));
  const auto current = Save(*song);
  for (std::int32_t revision : {76, 77, 200}) {
    SCOPED_TRACE(revision);
    auto bytes = current;
    bytes[20] = static_cast<std::uint8_t>(revision);
    const auto loaded = SongOf(Load(bytes));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(SameBytes(Save(*loaded), current));
  }
}

TEST_F(OldRevisionsTest, Revisions36And37HaveNoHeaderOrATwelveByteOne) {
  DocumentBytes r36;
  r36.Signature(36).Text(256, "Thirty-six").EmptyTexts(4).U16(240);
  r36.U16(0xFFFF).U16(0xFFFF);
  m_context.lineGap = 99;
  ASSERT_NE(SongOf(Load(r36.Bytes())), nullptr);
  EXPECT_EQ(m_context.songTitle, "Thirty-six");
  EXPECT_EQ(m_context.lineGap, 99);

  DocumentBytes r37;
  r37.Signature(37).EmptyTexts(5).I16(8).I16(100).I16(0).I16(3).U16(0).U16(0).U16(240);
  r37.U16(0xFFFF).U16(0xFFFF);
  m_context.titlePosition = 0;
  ASSERT_NE(SongOf(Load(r37.Bytes())), nullptr);
  EXPECT_EQ(m_context.lineGap, 40);       // times 5 below revision 43
  EXPECT_EQ(m_context.titlePosition, 0);  // read from revision 38
}

}  // namespace
}  // namespace qv::test
