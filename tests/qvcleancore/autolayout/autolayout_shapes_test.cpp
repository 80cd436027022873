// The whole run with the default options over small songs shaped like real
// music: each case writes what the laid-out song holds (values, onsets,
// accidentals, head flips, ties and rests) as one line, and undoing the run
// gives the song back exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/qvcleancore/autolayout/autolayout_fixture.h"

namespace qv::test {
namespace {

class AutoLayoutShapes;

struct ShapeCase {
  const char* name;
  std::function<void(AutoLayoutShapes&)> build;
  // Per stave, in the song's stave order: "name:" and its notes by tick and
  // pitch as tick+length, p and the pitch, the accidental ("#", "b", "n";
  // in brackets when hidden), "f" for a flipped head and "~" for a tie to
  // the next note; then its rests as r, tick and symbol.
  const char* laidOut;
};

void PrintTo(const ShapeCase& shape, std::ostream* out) { *out << shape.name; }

constexpr NotePitch kShapeE = 37;  // E above middle C
constexpr NotePitch kShapeD = 36;
constexpr NotePitch kShapeF = 38;
constexpr NotePitch kShapeG = 39;
constexpr NotePitch kShapeA = 40;

class AutoLayoutShapes : public AutoLayoutFixture, public testing::WithParamInterface<ShapeCase> {
 public:
  std::shared_ptr<Note> Add(Tick tick, NotePitch pitch, Tick length, Accidental accidental = Accidental::None,
                            const std::shared_ptr<Stave>& stave = nullptr,
                            const std::shared_ptr<Track>& track = nullptr) {
    auto note = AddNoteIn(tick, pitch, length, track, stave);
    note->SetAccidental(accidental);
    return note;
  }
  void Meter(int numerator, int denominator) {
    TheSong().AddToList(std::make_shared<TimeSig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, 0,
                                                  numerator, denominator, false),
                        0);
  }
  // A second part on a stave and track of its own.
  std::pair<std::shared_ptr<Stave>, std::shared_ptr<Track>> SecondPart(const char* name) {
    const auto stave = m_env.AddStave(name);
    AddClefOf(0, ClefType::Treble, stave);
    return {stave, m_env.AddTrack(name)};
  }

  std::string LaidOut() {
    std::string text;
    for (const std::shared_ptr<Stave>& stave : TheSong().GetStaves()) {
      std::vector<std::shared_ptr<Note>> notes;
      std::vector<std::pair<Tick, int>> rests;
      for (const auto& [key, object] : TheSong().GetNoteList()) {
        if (auto note = std::dynamic_pointer_cast<Note>(object); note && note->GetStave() == stave) {
          notes.push_back(note);
        } else if (auto rest = std::dynamic_pointer_cast<Ornament>(object);
                   rest && rest->IsRest() && rest->GetStave() == stave) {
          rests.emplace_back(rest->GetTick(), rest->GetCharCode());
        }
      }
      std::sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) {
        return std::tuple(a->GetTick(), a->GetPitch()) < std::tuple(b->GetTick(), b->GetPitch());
      });
      std::sort(rests.begin(), rests.end());
      text += text.empty() ? "" : " | ";
      text += stave->GetStaveName() + ":";
      for (const auto& note : notes) {
        text += " " + std::to_string(note->GetTick()) + "+" + std::to_string(note->GetDuration()) + " p" +
                std::to_string(note->GetPitch());
        const char* sign = "";
        switch (note->GetAccidental().accidental) {
          case Accidental::Sharp:
            sign = "#";
            break;
          case Accidental::Flat:
            sign = "b";
            break;
          case Accidental::Natural:
            sign = "n";
            break;
          default:
            break;
        }
        if (*sign != '\0') {
          text += note->GetShowAccidental() ? sign : std::string("(") + sign + ")";
        }
        text += note->IsHeadFlipped() ? "f" : "";
        text += note->GetTieRight() ? "~" : "";
      }
      for (const auto& [tick, symbol] : rests) {
        text += " r" + std::to_string(tick) + ":" + std::to_string(symbol);
      }
    }
    return text;
  }
};

TEST_P(AutoLayoutShapes, TheDefaultRunLaysTheShapeOutAndUndoesExactly) {
  AddClefOf(0, ClefType::Treble);
  GetParam().build(*this);
  SelectAllNotes();
  const auto before = Dump();
  TheSong().StartNewOperation("Auto Layout", 1);
  MakeRun()->Execute();

  EXPECT_EQ(LaidOut(), GetParam().laidOut);

  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

const ShapeCase kShapes[] = {
    {"LegatoSemiquaverRun",
     [](AutoLayoutShapes& song) {
       // Played a little unevenly, each note held into the next.
       const Tick jitter[] = {0, 3, -2, 2, -3, 1, 0, 2};
       for (int i = 0; i < 8; ++i) {
         song.Add(i * 120 + jitter[i], static_cast<NotePitch>(35 + i), 124);
       }
     },
     "Upper: 0+120 p35 120+120 p36 240+120 p37 360+120 p38 480+120 p39 600+120 p40 720+120 p41 840+120 p42"},
    {"DetachedSemiquavers",
     [](AutoLayoutShapes& song) {
       for (int i = 0; i < 4; ++i) {
         song.Add(i * 120, static_cast<NotePitch>(35 + i), 70);
       }
     },
     "Upper: 0+120 p35 120+120 p36 240+120 p37 360+120 p38"},
    {"TripletQuavers",
     [](AutoLayoutShapes& song) {
       song.Add(0, 35, 160);
       song.Add(160, 36, 160);
       song.Add(320, 37, 160);
       song.Add(480, 38, 480);
     },
     // Three onsets on the semiquaver grid their lengths fill, each note
     // ending where the next is written: semiquaver, quaver, semiquaver.
     "Upper: 0+120 p35 120+120 p36~ 240+120 p36 360+120 p37 480+480 p38"},
    {"TripletCrotchets",
     [](AutoLayoutShapes& song) {
       song.Add(0, 35, 320);
       song.Add(320, 36, 320);
       song.Add(640, 37, 320);
       song.Add(960, 38, 960);
     },
     // Written on the quaver grid, the middle one tied across the beat.
     "Upper: 0+240 p35 240+240 p36~ 480+240 p36 720+240 p37 960+960 p38"},
    {"DottedQuaverAndSemiquaver",
     [](AutoLayoutShapes& song) {
       song.Add(0, 35, 360);
       song.Add(360, 36, 120);
       song.Add(480, 37, 480);
       // Alone before a rest, the dotted quaver keeps its value too.
       song.Add(960, 38, 360);
     },
     "Upper: 0+360 p35 360+120 p36 480+480 p37 960+360 p38"},
    {"DottedCrotchetAndQuaver",
     [](AutoLayoutShapes& song) {
       song.Add(0, 35, 720);
       song.Add(720, 36, 240);
       song.Add(960, 37, 720);
       song.Add(1680, 38, 240);
     },
     "Upper: 0+720 p35 720+240 p36 960+720 p37 1680+240 p38"},
    {"SwungQuavers",
     [](AutoLayoutShapes& song) {
       for (int i = 0; i < 4; ++i) {
         song.Add(i * 480, static_cast<NotePitch>(35 + 2 * i), 320);
         song.Add(i * 480 + 320, static_cast<NotePitch>(36 + 2 * i), 160);
       }
       song.Add(1920, 43, 480);
     },
     // Written as the dotted pairs they sound like.
     "Upper: 0+360 p35 360+120 p36 480+360 p37 840+120 p38 960+360 p39 1320+120 p40 1440+360 p41 1800+120 p42 "
     "1920+480 p43"},
    {"SemiquaversInThreeEight",
     [](AutoLayoutShapes& song) {
       // E D# E D# E B | D C A: the second D# written without its sign, as
       // a file's reader writes an accidental the bar already has.
       song.Meter(3, 8);
       const NotePitch pitches[] = {kShapeE, kShapeD, kShapeE, kShapeD, kShapeE, 33, kShapeD, 35};
       for (int i = 0; i < 8; ++i) {
         song.Add(i * 120, pitches[i], 118, i == 1 ? Accidental::Sharp : Accidental::None);
       }
       song.Add(960, 33, 240);
     },
     "Upper: 0+120 p37 120+120 p36# 240+120 p37 360+120 p36(#) 480+120 p37 600+120 p33 720+120 p36 840+120 p35 "
     "960+240 p33"},
    {"FSharpThenFInOneBar",
     [](AutoLayoutShapes& song) {
       // Written without a sign after the sharp, the F sounds sharp, and
       // keeps sounding so; the natural after it is shown.
       song.Add(0, kShapeF, 480, Accidental::Sharp);
       song.Add(480, kShapeF, 480);
       song.Add(960, kShapeF, 480, Accidental::Natural);
       // Played early, the sharp still belongs to the next bar, and so does
       // the F after it.
       song.Add(1915, kShapeF, 470, Accidental::Sharp);
       song.Add(2400, kShapeF, 480);
       // A locked part keeps its notes as they were.
       const auto [stave, track] = song.SecondPart("Locked");
       song.Add(0, kShapeF, 470, Accidental::Sharp, stave, track);
       song.Add(470, kShapeF, 500, Accidental::None, stave, track);
       track->SetEditable(false);
     },
     "Upper: 0+480 p38# 480+480 p38(#) 960+480 p38n 1920+480 p38# 2400+480 p38n r1440:116 | Locked: 0+470 p38# "
     "470+500 p38"},
    {"ChordOfASecondWithTwoAccidentals",
     [](AutoLayoutShapes& song) {
       song.Add(0, kShapeF, 480, Accidental::Sharp);
       song.Add(0, kShapeG, 480, Accidental::Sharp);
       song.Add(480, kShapeF, 480, Accidental::Natural);
       song.Add(480, kShapeG, 480, Accidental::Natural);
     },
     "Upper: 0+480 p38# 0+480 p39#f 480+480 p38n 480+480 p39nf"},
    {"SharpAndNaturalStruckTogether",
     [](AutoLayoutShapes& song) {
       // As a file's reader writes an A sharp quaver struck with an A
       // crotchet: the A without a sign plays A, the chord's sharp holds for
       // the A after it, which plays A sharp.
       song.Add(0, kShapeA, 240, Accidental::Sharp);
       song.Add(0, kShapeA, 480);
       song.Add(480, kShapeA, 480);
       song.Add(960, kShapeA, 960, Accidental::Natural);
     },
     "Upper: 0+240 p40# 0+240 p40n~ 240+240 p40 480+480 p40# 960+960 p40n"},
    {"PlayedStabChord",
     [](AutoLayoutShapes& song) {
       // A chord struck a little before the beat, its notes a tick or two
       // apart and let go after 35 to 50 ticks: one stab, then a crotchet.
       song.Add(0, 35, 480);
       song.Add(475, 38, 50);
       song.Add(476, 40, 45);
       song.Add(477, 41, 50);
       song.Add(478, 42, 35);
       song.Add(960, 35, 480);
     },
     // One chord on the beat with one value for all its notes, not a value
     // each with the longer ones tied on into pieces that play nothing.
     "Upper: 0+480 p35 480+90 p38 480+90 p40 480+90 p41f 480+90 p42 960+480 p35 r570:120 r600:118 r720:117"},
    {"PartSilentForItsFirstBars",
     [](AutoLayoutShapes& song) {
       for (Tick tick = 0; tick < 5 * 1920; tick += 1920) {
         song.Add(tick, 35, 1920);
       }
       // Enters in the third bar, rests through the fourth, plays the second
       // half of the fifth, and is silent in the sixth.
       const auto [stave, track] = song.SecondPart("Entering");
       song.Add(2 * 1920, 40, 1920, Accidental::None, stave, track);
       song.Add(4 * 1920 + 960, 40, 960, Accidental::None, stave, track);
       song.Add(5 * 1920, 35, 1920);
     },
     "Upper: 0+1920 p35 1920+1920 p35 3840+1920 p35 5760+1920 p35 7680+1920 p35 9600+1920 p35 | "
     "Entering: 3840+1920 p40 8640+960 p40 r5760:115 r7680:114"},
};

INSTANTIATE_TEST_SUITE_P(Shapes, AutoLayoutShapes, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qv::test
