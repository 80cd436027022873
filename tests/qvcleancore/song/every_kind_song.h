#pragma once

// Files one object of every kind a song holds: on a track, beamed quavers, a
// tie, a slur, a triplet bracket, rests, ornaments, symbols, a guitar tab,
// lyrics, a text, MIDI events and a region (most on an upper stave, two
// notes on a lower one); and the key-signature and globals lists' objects
// (key signatures, a clef, a time signature, a tempo, a pad, a custom space,
// a double bar, repeats and the end of the song). For tests that edit the
// song's structure or check an invariant over every kind of object.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/regions.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/objects/timesig.h"
#include "tests/support/fake_context.h"
#include "tests/support/test_score_object.h"

namespace qv::test {

class EveryKindSong {
 public:
  // Bars of four crotchets of `crotchet` ticks.
  EveryKindSong(FakeContext& context, TestSongEnvironment& env, Tick crotchet)
      : m_context(context), m_env(env), m_bar(4 * crotchet) {}

  // The track's objects; `base` is the pitch its notes start from.
  void FileTrack(const std::shared_ptr<Track>& track, const std::shared_ptr<Stave>& upper,
                 const std::shared_ptr<Stave>& lower, NotePitch base) {
    std::vector<std::shared_ptr<Note>> quavers;
    for (int i = 0; i < 4; ++i) {
      quavers.push_back(FileNote(track, upper, i * 240, base + i, 240));
    }
    for (std::size_t i = 0; i < 4; i += 2) {
      auto beam = Beam::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, track, upper, 40, 40, 1);
      m_env.song->AddToList(beam);
      Beam::AttachNote(quavers[i], beam);
      Beam::AttachNote(quavers[i + 1], beam);
    }
    const auto tiedA = FileNote(track, upper, 960, base, 480);
    const auto tiedB = FileNote(track, upper, 1440, base, 480);
    auto tie = Tie::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, track, upper, tiedA, tiedB, 1,
                           0, 0, 0);
    m_env.song->AddToList(tie);
    tiedA->SetTieRight(tie);
    tiedB->SetTieLeft(tie);
    const auto slur = Slur::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, track, upper,
                                   quavers[0], quavers[3], 0, 15, 15, 20);
    m_env.song->AddToList(slur);
    quavers[0]->SetSlurRight(slur);
    quavers[3]->SetSlurLeft(slur);
    std::vector<std::shared_ptr<Note>> triplet;
    for (int i = 0; i < 3; ++i) {
      auto note = FileNote(track, upper, m_bar + i * 160, base + 2, 240);
      note->SetPlayDurationTickOffset(-80);
      note->SetTripletFlag(1);
      triplet.push_back(std::move(note));
    }
    const auto bracket = Triplet::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, track, upper,
                                         triplet.front(), triplet.back(), ObjectAttributes{}, 1, 15, 15, 20, 3);
    m_env.song->AddToList(bracket);
    triplet.front()->SetTripletRight(bracket);
    triplet.back()->SetTripletLeft(bracket);
    FileNote(track, lower, 0, base - 14, 960);
    FileNote(track, lower, 960, base - 12, 960);
    File<Ornament>(track, upper, m_bar + 480, 30, 116, 0, Links{}, ObjectType::Ornament);
    File<Ornament>(track, upper, 0, base + 8, 130, 0, Links{}, ObjectType::Ornament);
    File<Symbol>(track, upper, 480, base + 9, "staccato", ObjectType::Symbol, 0);
    File<GuitarTab>(track, upper, 960, base + 10, "C", true, true, ObjectType::GuitarTab);
    File<Lyric>(track, upper, 0, 0, 0, "la", SharedFont(), TextAlignment::Left, Syllabic::Single, false,
                LyricKind::Lyric, 0);
    File<Lyric>(track, upper, 240, 0, 0, "lo", SharedFont(), TextAlignment::Left, Syllabic::Single, false,
                LyricKind::Lyric, 0);
    File<Text>(track, geom::Point<int>{100, 100}, 0, "Title of " + track->GetTrackName(), SharedFont(),
               TextAlignment::Centred);
    File<Event>(track, upper, 480, 0, Event::kStatus, EventImpl::Data{7, 100});
    File<ChannelPressure>(track, upper, 720, 0, ChannelPressure::kStatus, EventImpl::Data{64});
    File<CrescendoRegion>(track, upper, 0, 960, base + 12);
  }

  // The key-signature and globals lists' objects; the custom space stands
  // on `upper`, the bass clef on `lower`.
  void FileGlobals(const std::shared_ptr<Stave>& upper, const std::shared_ptr<Stave>& lower) {
    for (const auto& stave : {upper, lower}) {
      auto keySig = std::make_shared<KeySig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, stave, 0,
                                             KeySigDetails(KeySigType::CMajor, KeySigMode::Major), 0);
      m_env.song->AddToList(keySig, 0);
    }
    auto timeSig =
        std::make_shared<TimeSig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 4, 4, false);
    m_env.song->AddToList(timeSig, 0);
    File<Clef>(lower, 0, ClefType::Bass, 100);
    File<Tempo>(0, 120);
    File<Pad>(m_bar, 2);
    File<CustomSpace>(upper, m_bar, 120, false, 0, ObjectType::CustomSpace);
    File<DoubleBar>(2 * m_bar);
    File<RepeatStart>(m_bar);
    File<RepeatEnd>(2 * m_bar);
    File<EndOfSong>(3 * m_bar);
  }

 private:
  std::shared_ptr<Note> FileNote(const std::shared_ptr<Track>& track, const std::shared_ptr<Stave>& stave, Tick tick,
                                 NotePitch pitch, Tick duration) {
    auto note = Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, track, stave, tick, pitch,
                             duration, 100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal,
                             Accent::None, true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
    m_env.song->AddToList(note);
    return note;
  }
  template <typename T, typename... Args>
  std::shared_ptr<T> File(Args&&... args) {
    auto object =
        std::make_shared<T>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, std::forward<Args>(args)...);
    m_env.song->AddToList(object);
    return object;
  }

  FakeContext& m_context;
  TestSongEnvironment& m_env;
  Tick m_bar;
};

}  // namespace qv::test
