// The whole run with the default options over a song that gives every step
// work, its result pinned: any change to what the run writes (not only to
// how fast it writes it) changes the dump's fingerprint. When the result is
// meant to change, check the new dump by eye and pin its new fingerprint.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/objects/object_id.h"
#include "tests/qvcleancore/autolayout/autolayout_fixture.h"

namespace qv::test {
namespace {

// Ids come from a counter shared by every test of the program: the fields
// that hold ids are written relative to the smallest id of the song before
// the run, so the fingerprint does not depend on the tests run before.
std::vector<std::string> WholeRunRelativeIds(const std::vector<std::string>& lines, std::uint64_t base) {
  static const std::regex field("(^|; | )(id|tieFrom|tieTo|links|notes)=([^;]*);");
  static const std::regex number("[0-9]+");
  std::vector<std::string> relative;
  for (const std::string& line : lines) {
    std::string out;
    auto from = line.cbegin();
    for (std::sregex_iterator it(line.begin(), line.end(), field), end; it != end; ++it) {
      const std::smatch& match = *it;
      out.append(from, match[3].first);
      std::string value = match[3].str();
      std::string renumbered;
      auto at = value.cbegin();
      for (std::sregex_iterator n(value.begin(), value.end(), number); n != std::sregex_iterator(); ++n) {
        renumbered.append(at, (*n)[0].first);
        renumbered += std::to_string(std::stoull(n->str()) - base);
        at = (*n)[0].second;
      }
      renumbered.append(at, value.cend());
      out += renumbered;
      from = match[3].second;
    }
    out.append(from, line.cend());
    relative.push_back(out);
  }
  return relative;
}

std::uint64_t SmallestId(const std::vector<std::string>& lines) {
  static const std::regex id("(^|; | )id=([0-9]+);");
  std::uint64_t smallest = UINT64_MAX;
  for (const std::string& line : lines) {
    std::smatch match;
    if (std::regex_search(line, match, id)) {
      smallest = std::min<std::uint64_t>(smallest, std::stoull(match[2].str()));
    }
  }
  return smallest;
}

std::uint64_t WholeRunFingerprint(const std::vector<std::string>& lines) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::string& line : lines) {
    for (const char c : line + "\n") {
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
  }
  return hash;
}

std::string WholeRunCounters(const AutoLayoutStats& stats) {
  std::string text;
  for (const std::int32_t count :
       {stats.notesJoined, stats.notesAudioQuantised, stats.notesVisuallyQuantised, stats.notesSplit,
        stats.restsCleared, stats.restsAdded, stats.stavesReCleffed, stats.stemsSet, stats.tiesReOriented,
        stats.headsFlipped, stats.accidentalsShownOrHidden, stats.beamsPlaced, stats.beamsReOriented}) {
    text += std::to_string(count) + " ";
  }
  for (const std::int32_t warning : stats.beamWarnings) {
    text += "w" + std::to_string(warning) + " ";
  }
  return text;
}

class AutoLayoutWholeRun : public AutoLayoutFixture {
 protected:
  // Two tracks on two staves (treble and bass), a key change and a change to
  // three-four: notes a little off the grid in quavers, semiquavers and
  // crotchets, chords with seconds, notes held too long, notes with written
  // accidentals, tied pairs, a few rests and a beamless run of crotchets.
  // `spreadIds`: the second part's objects get ids far above the first's, as
  // in a song edited over a long session.
  void MakeSong(bool spreadIds = false) {
    const auto lower = m_env.AddStave("Lower");
    const auto left = m_env.AddTrack("Left");
    AddClefOf(0, ClefType::Treble);
    AddClefOf(0, ClefType::Bass, lower);
    AddKeySig(0, m_stave);
    AddKeySig(0, lower);
    AddKeySigOf(4 * kBar, KeySigType::DMajor, m_stave);
    AddKeySigOf(4 * kBar, KeySigType::DMajor, lower);
    AddTimeSig(0);
    TheSong().AddToList(
        std::make_shared<TimeSig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, 4 * kBar, 3, 4, false),
        0);
    const Tick lengths[] = {kCrotchet / 2, kCrotchet / 2, kCrotchet / 4, kCrotchet / 4,
                            kCrotchet / 2, kCrotchet,     kCrotchet / 4, kCrotchet / 4};
    for (int part = 0; part < 2; ++part) {
      const auto& stave = part == 0 ? m_stave : lower;
      const auto& track = part == 0 ? m_track : left;
      if (spreadIds && part == 1) {
        ReserveObjectId(GetLastObjectId() + 1'000'000);
      }
      Tick tick = 0;
      std::shared_ptr<Note> previous;
      for (int i = 0; i < 90; ++i) {
        const Tick length = lengths[(i + 3 * part) % 8];
        const Tick jitter = static_cast<Tick>(i % 5) - 2;
        const auto pitch = static_cast<NotePitch>((part == 0 ? 30 : 14) + (i * 7) % 17);
        if (i % 11 == 10) {
          AddNoteIn(std::max<Tick>(tick - length, 0), static_cast<NotePitch>(pitch + 1), length, track, stave);
          continue;
        }
        if (i % 29 == 28) {
          AddRest(tick, stave);
          tick += kCrotchet;
          continue;
        }
        auto note = AddNoteIn(std::max<Tick>(tick + jitter, 0), pitch, i % 13 == 12 ? length + kCrotchet / 3 : length,
                              track, stave);
        if (i % 7 == 3) {
          note->SetAccidental(i % 2 == 0 ? Accidental::Sharp : Accidental::Flat);
        }
        if (i % 17 == 16 && previous) {
          auto tie = Tie::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, track, stave, previous,
                                 note, 0, 0, 0, 0);
          TheSong().AddToList(tie);
          previous->SetTieRight(tie);
          note->SetTieLeft(tie);
        }
        previous = note;
        tick += length;
      }
      for (int i = 0; i < 6; ++i) {
        AddNoteIn(tick + i * kCrotchet, static_cast<NotePitch>(part == 0 ? 33 : 17), kCrotchet, track, stave);
      }
    }
  }
};

TEST_F(AutoLayoutWholeRun, TheDefaultRunWritesThePinnedResultAndUndoesAndRedoesExactly) {
  MakeSong();
  SelectAllNotes();
  const auto before = Dump();
  TheSong().StartNewOperation("Auto Layout", 1);
  const AutoLayoutStats stats = MakeRun()->Execute();
  const auto after = Dump();
  const auto relative = WholeRunRelativeIds(after, SmallestId(before));

  std::string shown;
  for (const std::string& line : relative) {
    shown += line + "\n";
  }
  EXPECT_EQ(WholeRunCounters(stats), "0 0 168 21 6 10 0 30 12 0 4 154 12 ") << shown;
  EXPECT_EQ(relative.size(), 382u);
  EXPECT_EQ(WholeRunFingerprint(relative), 11374004812163992066ull) << shown;

  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
  TheSong().Redo();
  EXPECT_EQ(Dump(), after);
}

TEST_F(AutoLayoutWholeRun, IdsFarApartGiveTheSameRunAsIdsCloseTogether) {
  MakeSong(true);
  SelectAllNotes();
  const auto before = Dump();
  TheSong().StartNewOperation("Auto Layout", 1);
  const AutoLayoutStats stats = MakeRun()->Execute();
  EXPECT_EQ(WholeRunCounters(stats), "0 0 168 21 6 10 0 30 12 0 4 154 12 ");
  EXPECT_EQ(Dump().size(), 382u);
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

}  // namespace
}  // namespace qv::test
