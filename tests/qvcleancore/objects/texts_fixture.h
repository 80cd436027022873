#pragma once

// What the tests of the text, lyric, guitar-tab, ornament and symbol objects
// share: a song with a track and a stave, an application context with a fake
// text measurer, a recorder of the published actions, and the check that a
// class setter keeps the one change protocol (one undo copy per operation, an
// equal value does nothing, a locked track refuses, undo and redo).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/lyric.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_text_measurer.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv::test {

class TextsTest : public ::testing::Test {
 protected:
  TextsTest() {
    m_context.textMeasurer = &m_measurer;
    m_context.lineGap = 8;
    m_context.notifier = &m_env.notifier;
    m_context.undoManager = &m_env.undoManager;
    m_track = m_env.AddTrack("Piano");
    m_stave = m_env.AddStave("Upper");
  }

  IUndo& UndoLists() { return *m_env.undoManager.GetUndo(); }

  std::size_t ChangesOf(const IPersistable* object) const {
    std::size_t changes = 0;
    for (const auto& action : m_recorder.Actions()) {
      if (action.type == ActionType::Change && action.object == object) {
        ++changes;
      }
    }
    return changes;
  }

  // One setter of a class: setSame gives the current value, setNew and
  // setOther two different ones (setOther may be empty, for flags); read
  // shows the value as text.
  template <typename Object>
  struct SetterCase {
    const char* name;
    std::function<void(Object&)> setSame;
    std::function<void(Object&)> setNew;
    std::function<void(Object&)> setOther;
    std::function<std::string(const Object&)> read;
  };

  // The object must be in the song, on m_track.
  template <typename Object>
  void ExpectChangeProtocol(Object& object, const std::vector<SetterCase<Object>>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string before = c.read(object);
      m_env.song->StartNewOperation(c.name, 1);
      m_recorder.Clear();
      const auto records = UndoLists().GetUndoCount();

      c.setSame(object);
      EXPECT_EQ(UndoLists().GetUndoCount(), records) << "an equal value takes no copy";
      EXPECT_EQ(ChangesOf(&object), 0u) << "an equal value publishes nothing";

      c.setNew(object);
      EXPECT_EQ(UndoLists().GetUndoCount(), records + 1);
      EXPECT_EQ(ChangesOf(&object), 1u);
      if (c.setOther) {
        c.setOther(object);
        EXPECT_EQ(UndoLists().GetUndoCount(), records + 1) << "one copy per operation";
        EXPECT_EQ(ChangesOf(&object), 2u);
      }
      const std::string after = c.read(object);
      EXPECT_NE(after, before);

      m_env.song->Undo();
      EXPECT_EQ(c.read(object), before);
      m_env.song->Redo();
      EXPECT_EQ(c.read(object), after);
      m_env.song->Undo();

      m_track->SetEditable(false);
      m_env.song->StartNewOperation(c.name, 1);
      m_recorder.Clear();
      const auto lockedRecords = UndoLists().GetUndoCount();
      c.setNew(object);
      EXPECT_EQ(c.read(object), before) << "a locked track refuses the change";
      EXPECT_EQ(UndoLists().GetUndoCount(), lockedRecords);
      EXPECT_EQ(ChangesOf(&object), 0u);
      m_track->SetEditable(true);
    }
  }

  // A lyric on m_track and m_stave, in the song's note list.
  std::shared_ptr<Lyric> AddLyric(Tick tick, NotePitch line, const std::string& text = "la",
                                  Syllabic syllabic = Syllabic::Single, bool extend = false,
                                  LyricKind kind = LyricKind::Lyric, int extendCount = 0,
                                  const std::shared_ptr<Stave>& stave = nullptr) {
    auto lyric = std::make_shared<Lyric>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                         stave ? stave : m_stave, tick, line, 0, text, SharedFont(m_font),
                                         TextAlignment::Left, syllabic, extend, kind, extendCount);
    m_env.song->AddToList(lyric);
    return lyric;
  }

  FontDescription m_font = [] {
    FontDescription font;
    font.height = -12;
    font.faceName = "Liberation Sans";
    return font;
  }();
  TestSongEnvironment m_env;
  RecordingSubscriber m_recorder{m_env.notifier};
  FakeTextMeasurer m_measurer;
  FakeContext m_context;
  std::shared_ptr<Track> m_track;
  std::shared_ptr<Stave> m_stave;
};

}  // namespace qv::test
