/*
 * Runs the auto layout pass over small songs and checks what comes out: progress texts, change
 * counters, log lines, the selection left behind, and whether undo restores the song. Two plain
 * tests first cover how the options are stored and how unreadable list entries are refused. The
 * rest share one pattern: add notes, select them, set m_args, then call Run, which builds a run,
 * collects its texts and executes it. Song state is compared through Dump taken before and after.
 * Tests that undo must open the undo step themselves, after the notes are in and before the run
 * starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "qvcleancore/settings/config.h"
#include "tests/qvcleancore/autolayout/autolayout_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using spdlog::level::err;
using spdlog::level::info;
using spdlog::level::warn;

TEST(AutoLayoutOptionsTest, ReadGivesTheDefaultsFromAnEmptyStoreAndWhatWriteStored) {
  const auto config = Config::Create();
  dlg::AutoLayoutArgs read;
  // Start away from the values expected below, so the checks fail if Read leaves a field untouched
  // when its key is absent.
  read.concatenateNotes = false;
  read.resolution = "Quaver";
  read.staccatoIndex = 7;
  AutoLayoutOptions::Read(read, config);
  const dlg::AutoLayoutArgs defaults;
  EXPECT_TRUE(read.concatenateNotes);
  EXPECT_EQ(read.resolution, "");
  EXPECT_EQ(read.staccatoIndex, 0);

  dlg::AutoLayoutArgs changed;
  // Each flag is the opposite of its default, so a flag that Write drops or Read ignores comes
  // back as the default and fails the comparison.
  changed.concatenateNotes = !defaults.concatenateNotes;
  changed.audioQuantise = !defaults.audioQuantise;
  changed.visualQuantise = !defaults.visualQuantise;
  changed.autoResolution = !defaults.autoResolution;
  changed.resolution = "Dotted Quaver";
  changed.dotsOrTiesIndex = 1;
  changed.staccatoIndex = 2;
  changed.autoSplit = !defaults.autoSplit;
  changed.autoRest = !defaults.autoRest;
  changed.autoClef = !defaults.autoClef;
  changed.autoOrient = !defaults.autoOrient;
  changed.autoFlip = !defaults.autoFlip;
  changed.autoAccident = !defaults.autoAccident;
  changed.autoBeam = !defaults.autoBeam;
  AutoLayoutOptions::Write(changed, config);

  // The keys are spelled out here because a round trip alone would still pass if Read and Write
  // agreed on a wrong key, and settings already stored under these names would then be lost.
  const struct {
    const char* key;
    bool value;
  } flags[] = {
      {"Dialogs.AutoLayout.ConcatenateNotes", changed.concatenateNotes},
      {"Dialogs.AutoLayout.AudioQuantise", changed.audioQuantise},
      {"Dialogs.AutoLayout.VisualQuantise", changed.visualQuantise},
      {"Dialogs.AutoLayout.AutoResolution", changed.autoResolution},
      {"Dialogs.AutoLayout.AutoSplit", changed.autoSplit},
      {"Dialogs.AutoLayout.AutoRest", changed.autoRest},
      {"Dialogs.AutoLayout.AutoClef", changed.autoClef},
      {"Dialogs.AutoLayout.AutoOrient", changed.autoOrient},
      {"Dialogs.AutoLayout.AutoFlip", changed.autoFlip},
      {"Dialogs.AutoLayout.AutoAccident", changed.autoAccident},
      {"Dialogs.AutoLayout.AutoBeam", changed.autoBeam},
  };
  for (const auto& flag : flags) {
    SCOPED_TRACE(flag.key);
    // The fallback is the opposite of the expected value, so a missing key fails instead of
    // passing by luck.
    EXPECT_EQ(config->GetBool(flag.key, !flag.value), flag.value);
  }
  EXPECT_EQ(config->GetString("Dialogs.AutoLayout.Resolution", ""), "Dotted Quaver");
  EXPECT_EQ(config->GetInt("Dialogs.AutoLayout.DotsOrTiesIndex", 0), 1);
  EXPECT_EQ(config->GetInt("Dialogs.AutoLayout.StaccatoIndex", 0), 2);

  dlg::AutoLayoutArgs back;
  AutoLayoutOptions::Read(back, config);
  EXPECT_EQ(back.concatenateNotes, changed.concatenateNotes);
  EXPECT_EQ(back.audioQuantise, changed.audioQuantise);
  EXPECT_EQ(back.visualQuantise, changed.visualQuantise);
  EXPECT_EQ(back.autoResolution, changed.autoResolution);
  EXPECT_EQ(back.resolution, changed.resolution);
  EXPECT_EQ(back.dotsOrTiesIndex, changed.dotsOrTiesIndex);
  EXPECT_EQ(back.staccatoIndex, changed.staccatoIndex);
  EXPECT_EQ(back.autoSplit, changed.autoSplit);
  EXPECT_EQ(back.autoRest, changed.autoRest);
  EXPECT_EQ(back.autoClef, changed.autoClef);
  EXPECT_EQ(back.autoOrient, changed.autoOrient);
  EXPECT_EQ(back.autoFlip, changed.autoFlip);
  EXPECT_EQ(back.autoAccident, changed.autoAccident);
  EXPECT_EQ(back.autoBeam, changed.autoBeam);
}

TEST(SkipUnwalkableTest, RefusesEntriesItCannotReadThroughWithoutReadingThem) {
  // Lends its control block to the misaligned pointer below. The aliasing constructor shares this
  // count while get() returns the made-up address, so releasing the pointer frees the int and
  // never touches that address.
  const auto owner = std::make_shared<int>(0);
  // Stand-ins that must never be read through: a misaligned address, and
  // a reference that owns nothing (its object may be gone).
  const auto misaligned = std::shared_ptr<IPersistable>(owner, reinterpret_cast<IPersistable*>(0x10001));
  // Aliasing an empty shared_ptr gives a non-null pointer with a use_count of 0. The address is
  // aligned, unlike the one above, so it is the ownership check that has to refuse it.
  const auto unowned = std::shared_ptr<IPersistable>(std::shared_ptr<void>(), reinterpret_cast<IPersistable*>(0x10000));
  const struct {
    const char* name;
    ObjectList::value_type entry;
    const char* reason;
  } cases[] = {
      {"empty", {3, nullptr}, "the object address itself is not an address"},
      {"misaligned", {4, misaligned}, "the object address itself is not an address"},
      {"unowned", {5, unowned}, "its reference owns nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_TRUE(SkipUnwalkable(c.entry, "AutoClef"));
    // The message is matched in two parts, since the key and address in the middle and the thread
    // at the end differ from case to case or run to run.
    const auto found = log.Find(err, "autolayout: AutoClef holds an object that cannot be walked (key ");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].message.find(std::string("): ") + c.reason + "; skipping it (thread "), std::string::npos)
        << found[0].message;
  }
}

// Adds to the fixture a Run that records progress texts and can carry a stop request. Each Run
// builds a new run from the current m_args, but m_texts and m_stop live as long as the test, so a
// test that runs twice has to clear the texts in between.
class AutoLayoutRunTest : public AutoLayoutFixture {
 protected:
  // Runs with the progress texts collected; `onText` sees each as it comes.
  AutoLayoutStats Run(const std::function<void(const std::string&)>& onText = nullptr) {
    const auto run = MakeRun();
    run->SubscribeProgress([this, onText](const std::string& text) {
      // Recorded before onText is called, so a text is kept even when the callback throws on it.
      m_texts.push_back(text);
      if (onText) onText(text);
    });
    if (m_stop) run->SetStopRequest(m_stop);
    return run->Execute();
  }

  // Everything the note and extras lists hold, and what is selected, each
  // sorted: equal when exactly the song's objects are selected.
  std::pair<std::vector<const void*>, std::vector<const void*>> ListedAndSelected() {
    std::vector<const void*> listed;
    for (const ObjectList* list : {&m_env.song->GetNoteList(), &m_env.song->GetExtrasList()}) {
      for (const auto& [key, object] : *list) listed.push_back(object.get());
    }
    std::vector<const void*> selected;
    for (const auto& object : Selection().GetObjects()) {
      // Selected objects are brought to the same base type the lists hold. Pointers to different
      // bases of one object can differ in address, and the comparison is by raw address.
      selected.push_back(dynamic_cast<const IPersistable*>(object.get()));
    }
    // Sorting removes the order but keeps duplicates, so an object selected twice makes the two
    // vectors unequal.
    std::sort(listed.begin(), listed.end());
    std::sort(selected.begin(), selected.end());
    return {std::move(listed), std::move(selected)};
  }

  // Every option on, the audio quantise too.
  static dlg::AutoLayoutArgs AllSteps() {
    dlg::AutoLayoutArgs args;
    args.audioQuantise = true;
    return args;
  }

  // Notes to quantise, split and beam, all selected, every step on and the
  // undo step open as the frame command opens it; the dump before.
  std::vector<std::string> OpenRunOverASmallSong() {
    AddNote(10, 35, 5 * kCrotchet);
    AddNote(3000, 36, 250);
    SelectAllNotes();
    m_args = AllSteps();
    auto before = Dump();
    // Opened after the notes are added and the dump is taken, so undoing this step takes back the
    // run's changes and leaves the notes in place.
    TheSong().StartNewOperation("Auto Layout", 1);
    return before;
  }

  // A run with the default options over notes to split, rest and beam (and
  // a selected old rest when asked): afterwards everything the two lists
  // hold is selected, each once.
  void ExpectEverythingSelectedOnceAfterARun(bool oldRest) {
    // In crotchets: the first note lasts from 0 to 2 and the second enters at 1, which forces a
    // split; nothing sounds between 2 and 3, which needs a rest; the quavers at 3 and 3.5 touch
    // and can be beamed. The old rest at 5 lies in the silence between 4 and 6.
    AddNote(0, 35, 2 * kCrotchet);
    AddNote(kCrotchet, 37, kCrotchet / 2);
    AddNote(3 * kCrotchet, 38, kCrotchet / 2);
    AddNote(3 * kCrotchet + kCrotchet / 2, 39, kCrotchet / 2);
    AddNote(6 * kCrotchet, 36, kCrotchet / 2);
    if (oldRest) {
      AddRest(5 * kCrotchet, m_stave);
    }
    SelectAllNotes();
    m_args = dlg::AutoLayoutArgs{};
    const AutoLayoutStats stats = Run();
    // Guards against an empty success: unless the run really split, rested and beamed, the
    // selection check below would prove nothing about the rebuilds.
    ASSERT_GT(stats.notesSplit, 0);
    ASSERT_GT(stats.restsAdded, 0);
    ASSERT_GT(stats.beamsPlaced, 0);
    EXPECT_EQ(stats.restsCleared, oldRest ? 1 : 0);
    const auto [expected, selected] = ListedAndSelected();
    EXPECT_EQ(selected, expected);
  }

  // Texts in the order they arrived, added to by each Run until cleared.
  std::vector<std::string> m_texts;
  // Left empty, no stop request is set on the run. It is read when Run starts, so it must be
  // assigned before that.
  std::function<bool()> m_stop;
};

TEST_F(AutoLayoutRunTest, EveryStepOnEmitsTheStepTextsInRunOrder) {
  AddNote(0, 35, kCrotchet);
  SelectAllNotes();
  m_args = AllSteps();
  const AutoLayoutStats stats = Run();
  EXPECT_EQ(m_texts, (std::vector<std::string>{
                         "Concatenating tied notes...", "Audio quantising...", "Visual quantising...",
                         "Splitting overlapping notes...", "Clearing old rests...", "Generating new rests...",
                         "Choosing clefs...", "Setting stem orientations...", "Flipping note heads...",
                         "Setting note accidentals...", "Beaming notes...", "Setting beam orientations..."}));
  EXPECT_FALSE(stats.stopped);
}

// The text for beam orientations needs beaming and orientation on together, as in the test above.
// Here each is on alone and it must not appear.
TEST_F(AutoLayoutRunTest, BeamOrientationFollowsBeamingOnlyWhenOrientationIsOn) {
  AddNote(0, 35, kCrotchet);
  SelectAllNotes();
  m_args = NoSteps();
  m_args.autoBeam = true;
  Run();
  EXPECT_EQ(m_texts, (std::vector<std::string>{"Beaming notes..."}));

  // Run appends to m_texts, so the first run's text would otherwise be counted with the second's.
  m_texts.clear();
  m_args.autoBeam = false;
  m_args.autoOrient = true;
  Run();
  EXPECT_EQ(m_texts, (std::vector<std::string>{"Setting stem orientations..."}));
}

TEST_F(AutoLayoutRunTest, EveryStepOffEmitsNothingChangesNothingAndKeepsTheSelection) {
  // Chosen so that a step running by mistake would have work to do: the note starts off the quaver
  // grid and ends at 250 + 470 = 720, past the start of the next one at 700.
  const auto note = AddNote(250, 35, 470);
  AddNote(700, 37, 100);
  Select(note);
  const auto before = Dump();
  m_args = NoSteps();
  const AutoLayoutStats stats = Run();
  EXPECT_TRUE(m_texts.empty());
  EXPECT_EQ(stats.TotalChanges(), 0);
  EXPECT_FALSE(stats.stopped);
  EXPECT_EQ(Dump(), before);
  // One of the two notes was selected, so a run that widened the selection to the whole song would
  // show up here.
  ASSERT_EQ(Selection().size(), 1u);
  EXPECT_EQ(Selection().GetObjects()[0], note);
}

TEST_F(AutoLayoutRunTest, AStopFromTheStartReturnsBeforeAnyStepWithOneLog) {
  AddNote(250, 35, 470);
  SelectAllNotes();
  const auto before = Dump();
  m_args = AllSteps();
  int asked = 0;
  m_stop = [&asked] {
    ++asked;
    return true;
  };
  LogCapture log;
  const AutoLayoutStats stats = Run();
  EXPECT_TRUE(stats.stopped);
  EXPECT_EQ(stats.TotalChanges(), 0);
  EXPECT_TRUE(m_texts.empty());
  // One question is enough: the run asks before its first step, gets a yes, and returns without
  // asking again.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Dump(), before);
  const auto stops = log.Find("autolayout: stopped on request");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].level, info);
  EXPECT_EQ(stops[0].message, "autolayout: stopped on request before the run finished (0 change(s) so far)");
}

TEST_F(AutoLayoutRunTest, AStopDuringAStepLetsItFinishAndEndsTheRunBeforeTheNext) {
  // Five crotchets from the start of a bar: visual quantising writes it as
  // a semibreve tied to a crotchet, one change.
  AddNote(0, 35, 5 * kCrotchet);
  SelectAllNotes();
  m_args = AllSteps();
  bool stopAsked = false;
  // Reads the flag that the progress callback below sets, so the answer turns to yes while the run
  // is under way. The flag is captured by reference and has to outlive the run.
  m_stop = [&stopAsked] { return stopAsked; };
  LogCapture log;
  const AutoLayoutStats stats = Run([&stopAsked](const std::string& text) {
    // The text comes as the step begins, so the clef step still completes. The next check then
    // ends the run, which is why this stays the last text although stem orientation is on.
    if (text == "Choosing clefs...") stopAsked = true;
  });
  EXPECT_TRUE(stats.stopped);
  EXPECT_EQ(m_texts.back(), "Choosing clefs...");
  EXPECT_EQ(stats.notesVisuallyQuantised, 1);
  const auto stops = log.Find("autolayout: stopped on request");
  ASSERT_EQ(stops.size(), 1u);
  // The count is taken from the stats, so the test holds the log line and the returned counters to
  // the same total without fixing what each step contributes.
  EXPECT_EQ(stops[0].message, "autolayout: stopped on request before the run finished (" +
                                  std::to_string(stats.TotalChanges()) + " change(s) so far)");
}

TEST_F(AutoLayoutRunTest, TheResolutionNameGivesTheQuantiseGridAndAnUnknownNameNone) {
  const struct {
    const char* resolution;
    Tick tick;
  } cases[] = {
      {"Quaver", 240},
      {"Crotchet", 480},
      {"", 250},
      {"Quavers", 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution);
    Selection().Clear();
    const auto note = AddNote(250, 35, 240);
    Select(note);
    m_args = NoSteps();
    m_args.audioQuantise = true;
    m_args.resolution = c.resolution;
    const AutoLayoutStats stats = Run();
    EXPECT_EQ(note->GetTick(), c.tick);
    EXPECT_EQ(stats.notesAudioQuantised, c.tick != 250 ? 1 : 0);
    // The song is shared by the loop, so each case removes its note to leave the next one alone on
    // the stave.
    m_env.song->DetachFromList(note, ShouldDelete::Delete);
  }
}

TEST_F(AutoLayoutRunTest, AudioQuantiseCountsOnlySelectedNotesItMoved) {
  // With a grid of 240, the note at 250 moves to 240, the one at 960 = 4 x 240 is already in place
  // and is not counted, and the one at 1450 is off the grid but not selected, so it stays.
  const auto moved = AddNote(250, 35, 240);
  const auto onGrid = AddNote(960, 36, 240);
  const auto unselected = AddNote(1450, 37, 240);
  Select(moved);
  Select(onGrid);
  m_args = NoSteps();
  m_args.audioQuantise = true;
  m_args.resolution = "Quaver";
  const AutoLayoutStats stats = Run();
  EXPECT_EQ(stats.notesAudioQuantised, 1);
  EXPECT_EQ(moved->GetTick(), 240);
  EXPECT_EQ(unselected->GetTick(), 1450);
}

TEST_F(AutoLayoutRunTest, ObjectsThatReplaceSelectedOnesAreSelectedForTheLaterSteps) {
  const auto whole = AddNote(0, 35, 5 * kCrotchet);
  SelectAllNotes();
  m_args = NoSteps();
  m_args.visualQuantise = true;
  // Sampled when the clef step announces itself, which shows the selection was already rebuilt
  // between the two steps and not just at the end of the run.
  std::size_t seenByNextStep = 0;
  m_args.autoClef = true;
  Run([this, &seenByNextStep](const std::string& text) {
    if (text == "Choosing clefs...") seenByNextStep = Selection().size();
  });
  EXPECT_FALSE(m_env.song->IsInList(whole));
  // The pieces that replaced it and the ties between them: everything the
  // song now holds, and nothing else.
  const auto [expected, selected] = ListedAndSelected();
  // At least two pieces and the tie joining them; without this, a song with nothing in it would
  // satisfy the comparison below.
  ASSERT_GE(expected.size(), 3u);
  EXPECT_EQ(selected, expected);
  EXPECT_EQ(seenByNextStep, expected.size());
}

// The rebuild after splitting and after beaming appends what the step filed
// when nothing else came or went, and looks every recorded id up otherwise
// (here: a selected old rest is cleared in between). Either way the run ends
// with every object it made or kept selected, each once.
TEST_F(AutoLayoutRunTest, TheRunEndsWithEverythingItMadeOrKeptSelectedOnceWhenTheRebuildAppends) {
  ExpectEverythingSelectedOnceAfterARun(false);
}

TEST_F(AutoLayoutRunTest, TheRunEndsWithEverythingItMadeOrKeptSelectedOnceWhenTheRebuildLooksUp) {
  ExpectEverythingSelectedOnceAfterARun(true);
}

TEST_F(AutoLayoutRunTest, ARebuildThatFindsNoneOfTheRecordedObjectsWarns) {
  const auto note = AddNote(0, 35, kCrotchet);
  SelectAllNotes();
  m_args = NoSteps();
  m_args.autoSplit = true;
  LogCapture log;
  // The object disappears behind the run's back, reported to nobody.
  Run([this, note](const std::string&) { m_env.song->DetachFromList(note, ShouldDelete::Delete); });
  EXPECT_TRUE(Selection().empty());
  EXPECT_TRUE(log.Contains(warn,
                           "autolayout: none of the 1 recorded objects could be reselected, so the passes after this "
                           "have nothing to work on - a pass has replaced them without reporting the replacements"));
}

TEST_F(AutoLayoutRunTest, TheSelectionRebuildSkipsEntriesItCannotReadThrough) {
  const auto note = AddNote(0, 35, kCrotchet);
  SelectAllNotes();
  ObjectList& notes = m_env.song->GetNoteList();
  const auto owner = std::make_shared<int>(0);
  // Shares ownership with owner, which makes the count 2; the log line expected below quotes that
  // number.
  const auto bad = notes.emplace(7, std::shared_ptr<IPersistable>(owner, reinterpret_cast<IPersistable*>(0x10001)));
  // Aliases a live object, so a fault here would be a read, not a crash.
  const auto unowned = notes.emplace(8, std::shared_ptr<IPersistable>(std::shared_ptr<void>(), note.get()));
  const auto empty = notes.emplace(9, nullptr);
  m_args = NoSteps();
  m_args.autoSplit = true;
  LogCapture log;
  Run();
  // The planted entries are taken out before anything else walks the list, the fixture's own
  // cleanup included.
  notes.erase(bad);
  notes.erase(unowned);
  notes.erase(empty);

  // The note is still selected through its own entry, although the non-owning entry under key 8
  // points at the same object.
  ASSERT_EQ(Selection().size(), 1u);
  EXPECT_EQ(Selection().GetObjects()[0], note);
  const auto dead = log.Find(err,
                             "autolayout: a song list holds an object that cannot be walked (key 7, at 0x10001): "
                             "the object address itself is not an address; its node's use_count is 2; "
                             "skipping it (thread ");
  EXPECT_EQ(dead.size(), 1u);
  const auto notOwning =
      log.Find(err, "autolayout: a song list holds a reference that does not own its object (key 8, at ");
  // Key 8 holds the real address of a live note, which changes between runs, so the text on either
  // side of it is matched separately.
  ASSERT_EQ(notOwning.size(), 1u);
  EXPECT_NE(notOwning[0].message.find("); skipping it rather than copying it into the selection index (thread "),
            std::string::npos);
  // The split step's own walk may report the empty entry; the rebuild does not.
  EXPECT_TRUE(log.Find("a song list holds an object that cannot be walked (key 9,").empty() &&
              log.Find("a song list holds a reference that does not own its object (key 9,").empty())
      << "an empty entry is passed over in silence";
}

TEST_F(AutoLayoutRunTest, ARunOverAGoneSongReturnsZeroCounters) {
  auto song = Song::Create(&m_context, &m_env.notifier, &m_env.undoManager, m_env.config, kCrotchet);
  const auto run =
      AutoLayout::Create(song, &m_env.notifier, kCrotchet, 4, 4, &m_context.noteNames, &m_args, 0, nullptr, nullptr);
  // Drops the test's reference after the run is built. The run does not keep the song alive, so
  // its attempt to lock it fails, is logged as an error, and ends in zero counters with stopped
  // still false: a lost song is not reported as a requested stop.
  song.reset();
  LogCapture log;
  const AutoLayoutStats stats = run->Execute();
  EXPECT_EQ(stats.TotalChanges(), 0);
  EXPECT_FALSE(stats.stopped);
  EXPECT_TRUE(log.Contains(err, "attempting to lock song"));
}

TEST_F(AutoLayoutRunTest, UndoOfAWholeRunGivesBackTheSongAndRedoTheResult) {
  AddKeySig(0, m_stave);
  AddTimeSig(0);
  // The notes overlap (10 + 250 = 260 passes 250, and 250 + 700 = 950 passes 900), start off the
  // grid, include one of five crotchets, and end in two short notes that touch, so several kinds
  // of change land in the one undo step.
  AddNote(10, 35, 250);
  AddNote(250, 30, 700);
  AddNote(900, 40, 5 * kCrotchet);
  AddNote(3840, 28, 120);
  AddNote(3960, 29, 120);
  SelectAllNotes();
  m_args = AllSteps();
  const auto before = Dump();
  TheSong().StartNewOperation("Auto Layout", 1);
  const AutoLayoutStats stats = Run();
  EXPECT_GT(stats.TotalChanges(), 0);
  const auto after = Dump();
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
  // Redo is compared with the dump taken straight after the run, so the step must replay to the
  // same result and not merely to a valid song.
  TheSong().Redo();
  EXPECT_EQ(Dump(), after);
}

TEST_F(AutoLayoutRunTest, ARunThatThrowsPartWayIsUndoneWhole) {
  const auto before = OpenRunOverASmallSong();
  // The exception leaves the subscriber, passes through Execute and reaches the caller; the run
  // does not swallow it or roll the song back.
  EXPECT_THROW(Run([](const std::string& text) {
                 if (text == "Choosing clefs...") throw std::runtime_error("gone");
               }),
               std::runtime_error);
  // Shows that earlier steps had already changed the song when the exception came, so the undo
  // below has real work to take back.
  EXPECT_NE(Dump(), before);
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(AutoLayoutRunTest, ARestFactoryThatThrowsLeavesASongTheUndoStepRestores) {
  const auto before = OpenRunOverASmallSong();
  // Built directly, not through Run, so that the factory making rests can be replaced by one that
  // throws.
  const auto run = AutoLayout::Create(
      m_env.song, &m_env.notifier, kCrotchet, 4, 4, &m_context.noteNames, &m_args, 0,
      [](const std::shared_ptr<Track>&, const std::shared_ptr<Stave>&, Tick, NotePitch,
         SymbolIndex) -> std::shared_ptr<Ornament> { throw std::runtime_error("no rest"); },
      [](BeamWarning) { return true; });
  // Whether the run gets as far as making a rest depends on the song; the
  // caller closes the undo step either way.
  try {
    // Just the factory's exception type is caught; anything else escapes and fails the test.
    run->Execute();
  } catch (const std::runtime_error&) {
  }
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

}  // namespace
}  // namespace qv::test
