// Auto Layout changes how the notes are written, never what plays: a MIDI
// file read, laid out and written again sounds as it did before the run
// (the same notes, onsets and lengths, struck once each), within a stave
// and track no written note runs past the next written onset unless the
// notes sound together there, and the page reads as the file plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "tests/file/midi_sounding.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/support/temp_folder.h"

namespace qv::test {
namespace {

// A note and the notes tied after it, as written and as sounding.
struct Chain {
  std::int64_t writtenStart = 0;
  std::int64_t writtenEnd = 0;
  std::int64_t soundStart = 0;
  std::int64_t soundEnd = 0;
  NotePitch pitch = 0;
};

// The first written note of a stave and track that runs past a later
// written onset there while the two do not sound together; empty when none.
std::string FirstWrittenOverlap(const ISong& song) {
  std::map<std::pair<const void*, const void*>, std::vector<Chain>> parts;
  for (const auto& [key, object] : song.GetNoteList()) {
    const auto note = std::dynamic_pointer_cast<const Note>(object);
    if (!note || note->GetTieLeft()) {
      continue;
    }
    Chain chain{note->GetTick(), std::int64_t{note->GetTick()} + note->GetDuration(), note->GetPlayTick(),
                std::int64_t{note->GetPlayTick()} + note->GetPlayDuration(), note->GetPitch()};
    std::shared_ptr<const Note> at = note;
    while (const auto tie = std::dynamic_pointer_cast<TieImpl>(at->GetTieRight())) {
      auto next = std::dynamic_pointer_cast<const Note>(tie->GetTieTo());
      if (!next || next == note) {
        break;
      }
      at = std::move(next);
      chain.writtenEnd = std::int64_t{at->GetTick()} + at->GetDuration();
      chain.soundEnd = std::int64_t{at->GetPlayTick()} + at->GetPlayDuration();
    }
    parts[{note->GetStave().get(), note->GetTrack().get()}].push_back(chain);
  }
  for (auto& [part, chains] : parts) {
    std::sort(chains.begin(), chains.end(),
              [](const Chain& a, const Chain& b) { return a.writtenStart < b.writtenStart; });
    for (const Chain& chain : chains) {
      auto later = std::upper_bound(chains.begin(), chains.end(), chain.writtenStart,
                                    [](std::int64_t tick, const Chain& c) { return tick < c.writtenStart; });
      for (; later != chains.end() && later->writtenStart < chain.writtenEnd; ++later) {
        if (chain.soundEnd <= later->soundStart || later->soundEnd <= chain.soundStart) {
          return "p" + std::to_string(chain.pitch) + " written " + std::to_string(chain.writtenStart) + "-" +
                 std::to_string(chain.writtenEnd) + " (sounding " + std::to_string(chain.soundStart) + "-" +
                 std::to_string(chain.soundEnd) + ") runs past p" + std::to_string(later->pitch) + " written at " +
                 std::to_string(later->writtenStart) + " (sounding " + std::to_string(later->soundStart) + "-" +
                 std::to_string(later->soundEnd) + ")";
        }
      }
    }
  }
  return {};
}

// The key a musician reads each struck note as, from what the page shows,
// with its onset: a note's shown sign; else the sign shown earlier in the
// bar on its line (on its stave and track); else the key signature's. A head
// without a sign in a chord whose heads on its line show one reads as that
// sign, and cannot be read when they show different ones; after a chord whose
// heads on a line read differently, the line cannot be read until a sign is
// shown there again. A note tied from one of its line is not struck again.
// -1 stands for a note that cannot be read.
std::vector<std::pair<std::int64_t, int>> ReadKeys(const ISong& song, Tick crotchet) {
  constexpr int kUnreadable = -1;
  BarLookup bars(crotchet, 4, 4);
  bars.Reset(song.GetGlobalsList());
  std::map<std::pair<const IStave*, const ITrack*>, std::vector<std::shared_ptr<const Note>>> parts;
  for (const auto& [key, object] : song.GetNoteList()) {
    if (auto note = std::dynamic_pointer_cast<const Note>(object)) {
      parts[{note->GetStave().get(), note->GetTrack().get()}].push_back(std::move(note));
    }
  }
  const auto tiedFrom = [](const Note& note) -> const Note* {
    const auto tie = std::dynamic_pointer_cast<TieImpl>(note.GetTieLeft());
    const auto from = tie != nullptr ? std::dynamic_pointer_cast<const Note>(tie->GetTieFrom()) : nullptr;
    return from != nullptr && from->GetPitch() == note.GetPitch() ? from.get() : nullptr;
  };
  const auto shownSign = [](const Note& note) {
    const int sign = static_cast<int>(note.GetAccidental().accidental);
    return note.GetShowAccidental() && sign > static_cast<int>(Accidental::None) ? sign : 0;
  };
  std::vector<std::pair<std::int64_t, int>> read;
  std::map<const Note*, int> readSign;
  for (auto& [part, notes] : parts) {
    std::stable_sort(notes.begin(), notes.end(),
                     [](const auto& a, const auto& b) { return a->GetTick() < b->GetTick(); });
    const auto* stave = dynamic_cast<const Stave*>(part.first);
    const auto* track = dynamic_cast<const Track*>(part.second);
    const int offset = track != nullptr ? track->GetPitchOffset() : 0;
    // The line's sign in force: (bar, sign), sign 1 for the key's.
    std::map<NotePitch, std::pair<int, int>> lines;
    for (std::size_t first = 0; first < notes.size();) {
      std::size_t end = first;
      while (end < notes.size() && notes[end]->GetTick() == notes[first]->GetTick()) {
        ++end;
      }
      const Tick tick = notes[first]->GetTick();
      const int bar = bars.BarAt(tick);
      const std::shared_ptr<KeySig> keySig =
          stave != nullptr ? bl::KeySigUtils::KeySigForTick(song.GetKeySigList(), tick, stave) : nullptr;
      const KeySigDetails key = keySig != nullptr ? keySig->GetKeySigDetails() : KeySigDetails();
      // Each line of the chord: the signs its heads show, then what they read.
      std::map<NotePitch, std::vector<int>> shown;
      for (std::size_t at = first; at < end; ++at) {
        if (const int sign = shownSign(*notes[at]); sign != 0 && tiedFrom(*notes[at]) == nullptr) {
          shown[notes[at]->GetPitch()].push_back(sign);
        }
      }
      std::map<NotePitch, std::vector<int>> reads;
      for (std::size_t at = first; at < end; ++at) {
        const Note& note = *notes[at];
        int sign = shownSign(note);
        if (const Note* from = tiedFrom(note); from != nullptr) {
          const auto found = readSign.find(from);
          readSign[&note] = sign != 0 ? sign : found != readSign.end() ? found->second : kUnreadable;
          continue;
        }
        if (sign == 0) {
          const auto& signs = shown[note.GetPitch()];
          const auto line = lines.find(note.GetPitch());
          if (!signs.empty()) {
            sign = std::all_of(signs.begin(), signs.end(), [&](int s) { return s == signs.front(); }) ? signs.front()
                                                                                                      : kUnreadable;
          } else {
            sign = line != lines.end() && line->second.first == bar ? line->second.second
                                                                    : static_cast<int>(Accidental::None);
          }
        }
        readSign[&note] = sign;
        reads[note.GetPitch()].push_back(sign);
        read.emplace_back(std::max<Tick>(note.GetPlayTick(), 0),
                          sign == kUnreadable ? kUnreadable
                                              : offset + key.GetMidiPitch(SpelledPitch{note.GetPitch(),
                                                                                       static_cast<Accidental>(sign)}));
      }
      for (const auto& [pitch, signs] : reads) {
        const bool agree = std::all_of(signs.begin(), signs.end(), [&](int s) { return s == signs.front(); });
        lines[pitch] = {bar, agree ? signs.front() : kUnreadable};
      }
      first = end;
    }
  }
  std::sort(read.begin(), read.end());
  return read;
}

// The first note the page reads other than the file plays it; empty when
// none.
std::string FirstMisreadNote(const ISong& song, Tick crotchet, const Music& played) {
  std::vector<std::pair<std::int64_t, int>> heard;
  for (const auto& [start, key, length, channel, program] : played.notes) {
    heard.emplace_back(start, key);
  }
  std::sort(heard.begin(), heard.end());
  const std::vector<std::pair<std::int64_t, int>> read = ReadKeys(song, crotchet);
  const auto [left, right] = std::mismatch(heard.begin(), heard.end(), read.begin(), read.end());
  if (left == heard.end() && right == read.end()) {
    return {};
  }
  const auto show = [](const auto& notes, auto at) {
    return at == notes.end() ? std::string("(none)")
                             : "key " + std::to_string(at->second) + " at " + std::to_string(at->first);
  };
  return "note " + std::to_string(left - heard.begin()) + ": plays " + show(heard, left) + ", reads " +
         show(read, right);
}

class MidiAutoLayoutTest : public MidiReaderTest {
 protected:
  // Reads the file at a crotchet of its own division (so no tick is
  // rounded), writes it, lays the whole score out with the options and
  // writes it again: both files must play the same notes, and the laid-out
  // song must write no note over a later onset of its part and, with its
  // accidentals set, read as it plays.
  void ExpectLayoutKeepsTheMusic(const MidiBytes& original, const dlg::AutoLayoutArgs& args) {
    const Tick crotchet = MidiFileDivision(original);
    m_context.crotchetDuration = crotchet;
    m_context.noteNames = NoteDurationNames(crotchet, "");
    const LoadResult loaded = Load(original);
    ASSERT_TRUE(Succeeded(loaded));
    const std::shared_ptr<ISong> song = SongOf(loaded);
    const Music before = Decode(WrittenMidiBytes(&m_context, *song, m_folder / "before.mid"), 0);

    song->SelectAll();
    song->StartNewOperation("Auto Layout", 1);
    AutoLayout::Create(
        song, &m_notifier, crotchet, 4, 4, &m_context.noteNames, &args, 0,
        [this, song](const std::shared_ptr<Track>& track, const std::shared_ptr<Stave>& stave, Tick tick,
                     NotePitch pitch, SymbolIndex symbol) {
          auto rest = std::make_shared<Ornament>(&m_context, song, &m_notifier, &m_undoManager, track, stave, tick,
                                                 pitch, symbol, 0, Links{}, ObjectType::Ornament);
          song->AddToList(rest);
          return rest;
        },
        [](BeamWarning) { return true; })
        ->Execute();

    const Music after = Decode(WrittenMidiBytes(&m_context, *song, m_folder / "after.mid"), 0);
    EXPECT_EQ(after.notes.size(), before.notes.size());
    ExpectSameNotes(before.notes, after.notes, "the files written before and after Auto Layout");
    EXPECT_EQ(FirstWrittenOverlap(*song), "");
    // With its accidentals off the run leaves the signs as the page showed
    // them, and the page need not read as it plays.
    if (args.autoAccident) {
      EXPECT_EQ(FirstMisreadNote(*song, crotchet, after), "");
    }
  }

  TempFolder m_folder;
};

// The options that change only how the notes are written (the audio
// quantise, which moves them on purpose, stays off): the defaults, then one
// change each to how lengths are rounded and cut, then the accidentals left
// as they are.
struct WritingOptions {
  const char* name;
  void (*change)(dlg::AutoLayoutArgs&);
};

// One part of notes given as (onset, key, length) at a crotchet of 480, on
// the channel.
MidiBytes Part(std::vector<std::tuple<std::uint32_t, std::uint8_t, std::uint32_t>> notes, std::uint8_t channel = 0) {
  struct Event {
    std::uint32_t time;
    bool on;
    std::uint8_t key;
  };
  std::vector<Event> events;
  for (const auto& [onset, key, length] : notes) {
    events.push_back({onset, true, key});
    events.push_back({onset + length, false, key});
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.time != b.time ? a.time < b.time : !a.on && b.on;
  });
  std::vector<MidiBytes> messages;
  std::uint32_t time = 0;
  for (const Event& event : events) {
    messages.push_back(Message(event.time - time, static_cast<std::uint8_t>(0x90 | channel), event.key,
                               event.on ? 100 : 0));
    time = event.time;
  }
  return SmfBytes(0, {TrackChunk(messages)}, 480);
}

// Small files of notes struck together on one line of the stave, each
// followed in its bar by notes of that line: a sharp and a natural of one
// letter in a chord (the shorter one first, then last), and a snare with a
// hand clap on the drum channel.
std::vector<std::pair<std::string, MidiBytes>> SameLineChordFiles() {
  constexpr std::uint8_t kDrums = 9;
  return {
      {"chromatic pairs",
       Part({// A sharp and A, then A, A sharp, A.
             {0, 70, 240}, {0, 69, 480}, {480, 69, 480}, {960, 70, 480}, {1440, 69, 480},
             // G and G sharp, then G sharp, G.
             {1920, 67, 480}, {1920, 68, 240}, {2400, 68, 480}, {2880, 67, 960},
             // F sharp and F, then F, F sharp.
             {3840, 66, 480}, {3840, 65, 240}, {4320, 65, 480}, {4800, 66, 960}})},
      {"drum pair",
       Part({{0, 38, 240}, {0, 39, 240}, {240, 38, 240}, {480, 38, 120}, {480, 39, 240}, {720, 38, 240},
             {960, 39, 240}, {1200, 38, 240}, {1920, 39, 240}, {1920, 38, 240}, {2160, 38, 240}},
            kDrums)},
  };
}

class MidiAutoLayoutCorpusTest : public MidiAutoLayoutTest, public testing::WithParamInterface<WritingOptions> {};

TEST_P(MidiAutoLayoutCorpusTest, EveryRealFileSoundsTheSameAfterAutoLayout) {
  dlg::AutoLayoutArgs args;
  GetParam().change(args);
  std::size_t laidOut = 0;
  for (const std::filesystem::path& path : MidiCorpusFiles()) {
    if (path.parent_path().filename() == "edge") {
      continue;
    }
    SCOPED_TRACE(path.filename().string());
    ExpectLayoutKeepsTheMusic(ReadAll(path), args);
    ++laidOut;
  }
  EXPECT_GE(laidOut, 20u);
  for (const auto& [name, file] : SameLineChordFiles()) {
    SCOPED_TRACE(name);
    ExpectLayoutKeepsTheMusic(file, args);
  }
}

const WritingOptions kWritingOptions[] = {
    {"Defaults", [](dlg::AutoLayoutArgs&) {}},
    {"TiesOnly", [](dlg::AutoLayoutArgs& a) { a.dotsOrTiesIndex = 1; }},
    {"NoStaccatoAllowance", [](dlg::AutoLayoutArgs& a) { a.staccatoIndex = 2; }},
    {"SemiquaverResolution",
     [](dlg::AutoLayoutArgs& a) {
       a.autoResolution = false;
       a.resolution = "Semiquaver";
     }},
    {"DottedQuaverResolution",
     [](dlg::AutoLayoutArgs& a) {
       a.autoResolution = false;
       a.resolution = "Dotted Quaver";
     }},
    {"CrotchetResolution",
     [](dlg::AutoLayoutArgs& a) {
       a.autoResolution = false;
       a.resolution = "Crotchet";
     }},
    {"AccidentalsOff", [](dlg::AutoLayoutArgs& a) { a.autoAccident = false; }},
    {"AccidentalsOffCrotchetResolution",
     [](dlg::AutoLayoutArgs& a) {
       a.autoAccident = false;
       a.autoResolution = false;
       a.resolution = "Crotchet";
     }},
};

INSTANTIATE_TEST_SUITE_P(Options, MidiAutoLayoutCorpusTest, testing::ValuesIn(kWritingOptions),
                         [](const testing::TestParamInfo<WritingOptions>& info) { return info.param.name; });

TEST_F(MidiAutoLayoutTest, RhythmShapesAreWrittenWithoutOverlapsAndSoundTheSame) {
  const struct {
    const char* shape;
    MidiBytes file;
  } cases[] = {
      {"dotted quaver and semiquaver", Part({{0, 64, 360}, {360, 65, 120}, {480, 67, 480}, {960, 64, 360},
                                             {1320, 62, 120}, {1440, 60, 480}})},
      {"dotted crotchet and quaver", Part({{0, 60, 720}, {720, 62, 240}, {960, 64, 720}, {1680, 65, 240}})},
      {"triplet quavers", Part({{0, 64, 160}, {160, 65, 160}, {320, 67, 160}, {480, 69, 480}})},
      {"triplet crotchets", Part({{0, 60, 320}, {320, 62, 320}, {640, 64, 320}, {960, 65, 960}})},
      {"swung quavers", Part({{0, 60, 320}, {320, 62, 160}, {480, 64, 320}, {800, 65, 160}, {960, 67, 960}})},
      // Played, not typed: onsets spread around the beat, notes held a little
      // short or into the next.
      {"spread onsets", Part({{7, 60, 230}, {236, 62, 255}, {478, 64, 200}, {733, 65, 221}, {955, 67, 490},
                              {1452, 65, 110}, {1555, 64, 130}, {1690, 62, 260}, {1922, 60, 930}})},
  };
  const dlg::AutoLayoutArgs defaults;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    ExpectLayoutKeepsTheMusic(c.file, defaults);
  }
}

}  // namespace
}  // namespace qv::test
