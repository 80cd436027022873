/*
 * Gives the selection tests a second stave and helpers that build an object, add it to the song
 * and hand it back. The objects use the environment, track and first stave of the base fixture.
 */
#pragma once

// The song operations fixture with what the selection operations add: a
// second stave, spelled notes, ties and lyrics.

#include <memory>
#include <string>

#include "qvcleancore/objects/lyric.h"
#include "tests/qvcleancore/song/song_ops_fixture.h"

namespace qv::test {

class SelectionOpsFixture : public SongOpsFixture {
 protected:
  SelectionOpsFixture() { m_lower = m_env.AddStave("Lower"); }

  // The spelling is set before the note joins the song, so the song receives it with its final
  // pitch and accidental.
  std::shared_ptr<Note> AddSpelledNote(Tick tick, NotePitch pitch, Tick duration, Accidental accidental) {
    auto note = MakeNote(tick, pitch, duration);
    note->SetPitchAndAccidental(pitch, accidental);
    m_env.song->AddToList(note);
    return note;
  }
  std::shared_ptr<Lyric> AddLyric(Tick tick, NotePitch line, const std::string& text,
                                  Syllabic syllabic = Syllabic::Single, bool extend = false,
                                  LyricKind kind = LyricKind::Lyric, std::shared_ptr<Stave> stave = nullptr) {
    // A null stave falls back to the fixture's first stave, so a caller names one only to place
    // the lyric elsewhere.
    auto lyric = std::make_shared<Lyric>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                         stave ? stave : m_stave, tick, line, 0, text, SharedFont{},
                                         TextAlignment::Left, syllabic, extend, kind, 0);
    m_env.song->AddToList(lyric);
    return lyric;
  }

  // Filled in the constructor body, once the base fixture has built the environment that creates
  // it.
  std::shared_ptr<Stave> m_lower;
};

}  // namespace qv::test
