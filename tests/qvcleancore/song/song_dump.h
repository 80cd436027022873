#pragma once

// The whole state of a song as text, for tests that edit a song, undo the
// edit and expect the song exactly as it was: every stave, track, object of
// the four object lists and text, one line each ("list: key=value;..."),
// built from the objects' property lists. Within a list the lines are sorted,
// so that objects filed again under an equal key in another order still
// compare equal; every field still counts.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/undo/iundo.h"

namespace qv::test {

// "lastOpCount" (of staves and tracks) is left out: it is the undo lists'
// own bookkeeping, which a restore moves on purpose so that the next change
// takes a fresh copy.
inline std::string DumpObject(const IPersistable& object) {
  std::string line = object.GetTypeName() + ":";
  for (const auto& [key, value] : object.GetProperties()) {
    if (key != "lastOpCount") {
      line += " " + key + "=" + value + ";";
    }
  }
  return line;
}

inline std::vector<std::string> DumpSong(const ISong& song) {
  std::vector<std::string> lines;
  const auto section = [&lines](const std::string& name, const auto& objects, auto toObject) {
    std::vector<std::string> part;
    for (const auto& entry : objects) {
      const IPersistable* object = toObject(entry);
      part.push_back(name + " " + (object != nullptr ? DumpObject(*object) : std::string("<null>")));
    }
    std::sort(part.begin(), part.end());
    lines.insert(lines.end(), part.begin(), part.end());
  };
  const auto fromPointer = [](const auto& pointer) -> const IPersistable* { return pointer.get(); };
  const auto fromListNode = [](const auto& node) -> const IPersistable* { return node.second.get(); };
  section("stave", song.GetStaves(), fromPointer);
  section("track", song.GetTracks(), fromPointer);
  section("notes", song.GetNoteList(), fromListNode);
  section("extras", song.GetExtrasList(), fromListNode);
  section("keys", song.GetKeySigList(), fromListNode);
  section("globals", song.GetGlobalsList(), fromListNode);
  section("texts", song.GetTextList(), fromPointer);
  return lines;
}

// The edit just made changed the song; undo gives back `before` exactly and
// redo the edited song.
inline void ExpectUndoThenRedo(ISong& song, const std::vector<std::string>& before) {
  const std::vector<std::string> after = DumpSong(song);
  EXPECT_NE(after, before);
  song.Undo();
  EXPECT_EQ(DumpSong(song), before);
  song.Redo();
  EXPECT_EQ(DumpSong(song), after);
}

// Every undo step recorded after the step named `mark` (which the test
// opens before the edit), undone newest first: each changes the song, its
// undo gives back exactly the song before it and its redo the song after
// it. The steps are left undone, so the song ends as it was before the edit.
// Returns how many steps there were.
inline int ExpectEveryUndoStepChangesTheSong(ISong& song, const IUndo& undo, const std::string& mark) {
  constexpr int kMostSteps = 100;
  int steps = 0;
  while (undo.UndoName() != mark && steps < kMostSteps) {
    ++steps;
    SCOPED_TRACE("undo step " + std::to_string(steps) + " from the newest, \"" + undo.UndoName() + "\"");
    const std::vector<std::string> after = DumpSong(song);
    song.Undo();
    const std::vector<std::string> before = DumpSong(song);
    EXPECT_NE(before, after) << "the step changed nothing";
    song.Redo();
    EXPECT_EQ(DumpSong(song), after) << "redo gives back the edited song";
    song.Undo();
    EXPECT_EQ(DumpSong(song), before) << "undo gives back the song before the step";
  }
  EXPECT_LT(steps, kMostSteps) << "the step \"" << mark << "\" was never reached";
  return steps;
}

}  // namespace qv::test
