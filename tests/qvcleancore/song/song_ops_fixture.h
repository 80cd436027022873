#pragma once

// A song (crotchet 480, bars of 1920 ticks) made with a fake context, one
// track and one stave, with makers of notes, rests, key and time signatures
// and beams, the selection, and the song's whole state as text, so that an
// edit can be undone and the song compared with what it was.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/undo/undo.h"
#include "qvcleancore/undo/undoobject.h"
#include "tests/qvcleancore/notes/note_fixture.h"
#include "tests/qvcleancore/song/song_dump.h"

namespace qv::test {

// What the edit-selected dialog hands back when the user changed nothing.
inline dlg::EditSelectedArgs UntouchedEditArgs() {
  dlg::EditSelectedArgs args;
  const std::string multiple(dlg::kMultiple);
  args.beatValue = args.velocity = args.channel = args.track = args.stave = multiple;
  args.patch = args.type = args.accent = args.octave = args.pitch = multiple;
  args.horizontalOffset = args.playStartOffset = args.durationOffset = multiple;
  return args;
}

// The note fixture over a song of its own, whose crotchet is 480.
class SongOpsFixture : public NoteFixture {
 protected:
  static constexpr Tick kCrotchet = 480;
  static constexpr Tick kBar = 4 * kCrotchet;

  SongOpsFixture() {
    m_env.song = Song::Create(&m_context, &m_env.notifier, &m_env.undoManager, m_env.config, kCrotchet);
    m_context.song = m_env.song;
    m_context.crotchetDuration = kCrotchet;
    m_context.noteNames = NoteDurationNames(kCrotchet, "");
    m_track = m_env.AddTrack("Piano");
    m_stave = m_env.AddStave("Upper");
  }

  Song& TheSong() { return *m_env.song; }

  // A note of the song on the stave, not yet filed.
  std::shared_ptr<Note> MakeNote(Tick tick, NotePitch pitch, Tick duration,
                                 const std::shared_ptr<Stave>& stave = nullptr) {
    return Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                        stave ? stave : m_stave, tick, pitch, duration, 100, Note::kTrackPatch, 255, 0,
                        Orientation::Up, false, HeadType::Normal, Accent::None, true, ObjectAttributes{},
                        AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
  }
  using NoteFixture::AddNote;
  std::shared_ptr<Note> AddNoteOn(const std::shared_ptr<Stave>& stave, Tick tick, NotePitch pitch, Tick duration) {
    auto note = MakeNote(tick, pitch, duration, stave);
    m_env.song->AddToList(note);
    return note;
  }
  // A crotchet rest (an ornament with a rest code), filed.
  std::shared_ptr<Ornament> AddRest(Tick tick, const std::shared_ptr<Stave>& stave) {
    auto rest = std::make_shared<Ornament>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                           stave, tick, 35, 116, 0, Links{}, ObjectType::Ornament);
    m_env.song->AddToList(rest);
    return rest;
  }
  // A C major key signature, filed.
  std::shared_ptr<KeySig> AddKeySig(Tick tick, const std::shared_ptr<Stave>& stave) {
    auto keySig = std::make_shared<KeySig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, stave, tick,
                                           KeySigDetails(KeySigType::CMajor, KeySigMode::Major), 0);
    m_env.song->AddToList(keySig, 0);
    return keySig;
  }
  // A four-four time signature, filed.
  std::shared_ptr<TimeSig> AddTimeSig(Tick tick) {
    auto timeSig =
        std::make_shared<TimeSig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, tick, 4, 4, false);
    m_env.song->AddToList(timeSig, 0);
    return timeSig;
  }
  // The operations (undo steps) on the undo list; the newest may still be
  // open, with only its opening marker.
  std::size_t UndoCount() const {
    const auto* undo = dynamic_cast<const ::Undo*>(m_env.undoManager.GetUndo());
    if (undo == nullptr) {
      return 0;
    }
    std::size_t markers = 0;
    for (const ::UndoObject& record : undo->UndoRecords()) {
      markers += record.IsMarker() ? 1 : 0;
    }
    return (markers + 1) / 2;
  }
  std::string UndoName() const { return m_env.undoManager.GetUndo()->UndoName(); }
  std::vector<std::string> Dump() const { return DumpSong(*m_env.song); }
};

}  // namespace qv::test
