// The order of a document's records does not depend on the order the song's
// lists happen to hold their objects in: a song saved, reopened and saved
// again gives the same bytes, and so does a song whose edit was undone.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file/midifilereader.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/track.h"
#include "tests/file/autolayout_whole_score.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/file/native/native_fixture.h"

namespace qv::test {
namespace {

// Builds scores whose objects are filed in an awkward order and compares the bytes of successive
// saves. The helpers create an object on the current m_song, m_track and m_stave and file it
// there, so those members must be set first. One test compares a save with that of the reopened
// song. The undo tests save, edit, check that the bytes changed, undo once and save again.
class SavedOrderTest : public NativeFixture {
 protected:
  SavedOrderTest() {
    m_song = NewSong();
    m_stave = AddStave(*m_song, "Voice");
    m_track = AddTrack(*m_song, "Voice");
  }

  std::shared_ptr<Note> AddNote(Tick tick, NotePitch pitch) {
    auto note = Note::Create(&m_context, m_song, &m_notifier, &m_undoManager, m_track, m_stave, tick, pitch, 240, 100,
                             Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                             ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
    File(*m_song, note);
    return note;
  }
  std::shared_ptr<Lyric> AddLyric(Tick tick, const std::string& text) {
    FontDescription font;
    font.faceName = "Liberation Serif";
    auto lyric = std::make_shared<Lyric>(&m_context, m_song, &m_notifier, &m_undoManager, m_track, m_stave, tick, 2, 0,
                                         text, SharedFont(font), TextAlignment::Centred, Syllabic::Single, false,
                                         LyricKind::Lyric, 0);
    File(*m_song, lyric);
    return lyric;
  }
  // Links both ways: Create gives the connector its two notes, then the starting note takes it on
  // its right side and the ending note on its left. Whatever is neither a Triplet nor a Tie is set
  // as a slur.
  template <typename T>
  std::shared_ptr<T> Join(const std::shared_ptr<Note>& from, const std::shared_ptr<Note>& to) {
    std::shared_ptr<T> connector;
    if constexpr (std::is_same_v<T, Triplet>) {
      connector = Triplet::Create(&m_context, m_song, &m_notifier, &m_undoManager, m_track, m_stave, from, to,
                                  ObjectAttributes{}, 1, 15, 15, 20, 3);
      from->SetTripletRight(connector);
      to->SetTripletLeft(connector);
    } else {
      connector = T::Create(&m_context, m_song, &m_notifier, &m_undoManager, m_track, m_stave, from, to, 1, 15, 15, 20);
      if constexpr (std::is_same_v<T, Tie>) {
        from->SetTieRight(connector);
        to->SetTieLeft(connector);
      } else {
        from->SetSlurRight(connector);
        to->SetSlurLeft(connector);
      }
    }
    File(*m_song, connector);
    return connector;
  }
  std::shared_ptr<Beam> BeamOver(const std::vector<std::shared_ptr<Note>>& notes) {
    auto beam = Beam::Create(&m_context, m_song, &m_notifier, &m_undoManager, m_track, m_stave, 40, 40, 1);
    File(*m_song, beam);
    for (const auto& note : notes) {
      Beam::AttachNote(note, beam);
    }
    return beam;
  }

  // Every kind of connector, made in an order no reader files them in: the
  // slur before the tie that starts on the same note, the beam before the
  // triplet inside it; and lyrics of equal keys.
  void BuildSong() {
    std::vector<std::shared_ptr<Note>> notes;
    // Ticks run 0, 240 and so on to 1680, with pitches cycling through 40, 41 and 42.
    for (int i = 0; i < 8; ++i) {
      notes.push_back(AddNote(i * 240, 40 + i % 3));
    }
    // Shares tick 0 with the first note, at pitch 44 beside 40. It stays out of the vector, so no
    // connector is joined to it.
    AddNote(0, 44);
    m_slur = Join<Slur>(notes[0], notes[2]);
    m_tie = Join<Tie>(notes[0], notes[1]);
    BeamOver({notes[4], notes[5], notes[6], notes[7]});
    Join<Triplet>(notes[5], notes[7]);
    // Starts at tick 720, before the beam's first note at 960, yet is filed after the beam and
    // ends on a note under it.
    Join<Slur>(notes[3], notes[6]);
    // This lyric and the next differ only in their text, so neither the tick nor any other
    // argument can decide which is saved first.
    m_verse = AddLyric(0, "la");
    AddLyric(0, "lo");
    AddLyric(480, "li");
    m_timeSig = std::make_shared<TimeSig>(&m_context, m_song, &m_notifier, &m_undoManager, 0, 3, 4, false);
    File(*m_song, m_timeSig);
    File(*m_song, std::make_shared<Tempo>(&m_context, m_song, &m_notifier, &m_undoManager, 0, 96));
  }

  std::shared_ptr<Song> m_song;
  std::shared_ptr<Stave> m_stave;
  std::shared_ptr<Track> m_track;
  std::shared_ptr<Slur> m_slur;
  std::shared_ptr<Tie> m_tie;
  std::shared_ptr<Lyric> m_verse;
  std::shared_ptr<TimeSig> m_timeSig;
};

TEST_F(SavedOrderTest, ASongSavedReopenedAndSavedAgainGivesTheSameBytes) {
  BuildSong();
  const auto bytes = Save(*m_song);
  const auto reopened = SongOf(Load(bytes));
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(SameBytes(Save(*reopened), bytes));
}

TEST_F(SavedOrderTest, AnUndoneEditSavesTheBytesOfTheSongBeforeIt) {
  BuildSong();
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  // The cases run in turn on one song, so each relies on the undo of the one before. m_verse
  // serves two of them: once its deletion is undone the same object must be back in the song, or
  // moving it to tick 960 would not change the bytes.
  const Case cases[] = {
      {"delete the tie", [this] { m_song->DetachFromList(m_tie, ShouldDelete::Delete); }},
      {"delete the slur", [this] { m_song->DetachFromList(m_slur, ShouldDelete::Delete); }},
      {"delete a lyric of two at one tick", [this] { m_song->DetachFromList(m_verse, ShouldDelete::Delete); }},
      {"move a lyric of two at one tick", [this] { m_verse->SetTick(960); }},
      // A paste over them replaces both objects of a tick; a deleted stave
      // takes its clef and key signature.
      {"delete the clef beside the key signature of its tick",
       [this] { m_song->DetachFromList(All<Clef>(m_song->GetKeySigList()).front(), ShouldDelete::Delete); }},
      {"delete the time signature beside the tempo of its tick",
       [this] { m_song->DetachFromList(m_timeSig, ShouldDelete::Delete); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Save(*m_song);
    m_song->StartNewOperation(c.name, 1);
    c.edit();
    // Without this check an edit that changed nothing would pass, as the bytes would match with or
    // without the undo.
    ASSERT_NE(Save(*m_song), before);
    m_song->Undo();
    EXPECT_TRUE(SameBytes(Save(*m_song), before));
  }
}

// Auto Layout with its defaults on a real file to which a tie, a slur and
// lyrics were added (lyrics of one tick too), undone.
TEST_F(SavedOrderTest, AnUndoneAutoLayoutOfARealFileSavesTheBytesOfTheSongBeforeIt) {
  MidiFileReader reader(&m_context, "Quillotone Solivane 5");
  const auto loaded = std::dynamic_pointer_cast<Song>(
      std::get<0>(reader.LoadFile(MidiCorpusFolder() / "fur-elise.mid", 0, 0, false, nullptr)));
  ASSERT_NE(loaded, nullptr);
  m_song = loaded;
  std::vector<std::shared_ptr<Note>> notes;
  for (const auto& [key, object] : m_song->GetNoteList()) {
    if (auto note = std::dynamic_pointer_cast<Note>(object); note && notes.size() < 40) {
      notes.push_back(note);
    }
  }
  ASSERT_EQ(notes.size(), 40u);
  // The helpers put what they make on m_track and m_stave, so both must now come from the loaded
  // song. The first note's pair serves all the additions.
  m_track = std::dynamic_pointer_cast<Track>(notes[0]->GetTrack());
  m_stave = std::dynamic_pointer_cast<Stave>(notes[0]->GetStave());
  // Groups of four: i runs from 0 to 36, where i + 3 is 39, the last index. Each of the ten groups
  // gets a slur from its first note to its fourth, a tie from its first to its second and two
  // lyrics at the first note's tick.
  for (std::size_t i = 0; i + 3 < notes.size(); i += 4) {
    Join<Slur>(notes[i], notes[i + 3]);
    Join<Tie>(notes[i], notes[i + 1]);
    AddLyric(notes[i]->GetTick(), "la");
    AddLyric(notes[i]->GetTick(), "-");
  }
  // Saved after the additions, so the undo must take back the layout and leave the added
  // connectors and lyrics in place.
  const auto before = Save(*m_song);

  AutoLayoutWholeScore(m_context, m_song);
  ASSERT_NE(Save(*m_song), before);
  m_song->Undo();
  EXPECT_TRUE(SameBytes(Save(*m_song), before));
}

}  // namespace
}  // namespace qv::test
