#pragma once

// The song fixture with an automatic layout run over it: the options record
// (defaults unless a test changes them), a rest factory that files a rest
// ornament as the frame window's does, and a beam-warning handler that
// answers yes. Runs are made after the test has set the options.

#include <memory>
#include <vector>

#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/dialogdata/auto_layout_args.h"
#include "qvcleancore/objects/clef.h"
#include "tests/qvcleancore/song/song_ops_fixture.h"

namespace qv::test {

class AutoLayoutFixture : public SongOpsFixture {
 protected:
  // Every step switched off; a test turns on the ones it exercises.
  static dlg::AutoLayoutArgs NoSteps() {
    dlg::AutoLayoutArgs args;
    args.concatenateNotes = args.audioQuantise = args.visualQuantise = args.autoResolution = false;
    args.autoSplit = args.autoRest = args.autoClef = args.autoOrient = args.autoFlip = args.autoAccident =
        args.autoBeam = false;
    return args;
  }

  std::shared_ptr<AutoLayout> MakeRun(std::int32_t numerator = 4, std::int32_t denominator = 4) {
    return AutoLayout::Create(
        m_env.song, &m_env.notifier, kCrotchet, numerator, denominator, &m_context.noteNames, &m_args, 0,
        [this](const std::shared_ptr<Track>& track, const std::shared_ptr<Stave>& stave, Tick tick, NotePitch pitch,
               SymbolIndex symbol) {
          auto rest = std::make_shared<Ornament>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, track,
                                                 stave, tick, pitch, symbol, 0, Links{}, ObjectType::Ornament);
          m_env.song->AddToList(rest);
          m_madeRests.push_back(rest);
          return rest;
        },
        [](BeamWarning) { return true; });
  }

  // Selects every object of the song's note list.
  void SelectAllNotes() {
    for (const auto& [key, object] : m_env.song->GetNoteList()) {
      if (auto selectable = std::dynamic_pointer_cast<ISelectable>(object)) {
        m_env.song->GetSelectList()->AddObject(selectable);
      }
    }
  }

  dlg::AutoLayoutArgs m_args;
  std::vector<std::shared_ptr<Ornament>> m_madeRests;

  // A run whose song has gone before it starts.
  std::shared_ptr<AutoLayout> MakeRunOverGoneSong() {
    auto gone = Song::Create(&m_context, &m_env.notifier, &m_env.undoManager, m_env.config, kCrotchet);
    return AutoLayout::Create(gone, &m_env.notifier, kCrotchet, 4, 4, &m_context.noteNames, &m_args, 0, nullptr,
                              nullptr);
  }
  // A clef of the type on the stave (the fixture's stave by default), filed.
  std::shared_ptr<Clef> AddClefOf(Tick tick, ClefType type, const std::shared_ptr<Stave>& stave = nullptr) {
    auto clef = std::make_shared<Clef>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager,
                                       stave ? stave : m_stave, tick, type, 100);
    m_env.song->AddToList(clef);
    return clef;
  }
  // A note on the track and stave given (the fixture's by default), filed.
  std::shared_ptr<Note> AddNoteIn(Tick tick, NotePitch pitch, Tick duration, const std::shared_ptr<Track>& track,
                                  const std::shared_ptr<Stave>& stave) {
    const std::shared_ptr<Track> usual = m_track;
    if (track) {
      m_track = track;
    }
    auto note = AddNoteOn(stave ? stave : m_stave, tick, pitch, duration);
    m_track = usual;
    return note;
  }
  // A key signature of the type, filed.
  std::shared_ptr<KeySig> AddKeySigOf(Tick tick, KeySigType type, const std::shared_ptr<Stave>& stave) {
    auto keySig = std::make_shared<KeySig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, stave, tick,
                                           KeySigDetails(type, KeySigMode::Major), 0);
    m_env.song->AddToList(keySig, 0);
    return keySig;
  }
};

}  // namespace qv::test
