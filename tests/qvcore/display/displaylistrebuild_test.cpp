#include "qvcore/display/displaylistrebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/fonts/shared_font.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/values/display_object_type_names.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/rulerconstructor.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

constexpr auto kRebuildScreen = graphics::OutputDeviceType::Screen;
constexpr auto kRebuildPrinter = graphics::OutputDeviceType::Printer;

// Page 1 is the one bar from tick 0 to 3840.
class DisplayListRebuildTest : public DisplayListFixture {
 protected:
  DisplayListRebuildTest() { pageDetails->SetPageTicks(1, 0, 3840); }

  std::vector<const IMusicObjectBase*> OwnersOf(const std::vector<DisplayablePtr>& objects) const {
    std::vector<const IMusicObjectBase*> owners;
    for (const auto& d : objects) {
      const IMusicObjectBase* o = d->GetMusicObject().get();
      if (owners.empty() || owners.back() != o) owners.push_back(o);
    }
    return owners;
  }
  std::vector<const IMusicObjectBase*> Rebuilt(graphics::OutputDeviceType device) {
    list.flush();
    RebuildDisplayList(&context, env.song, device, [](const std::string&) { return geom::Size<int>{0, 0}; });
    return OwnersOf(list.GetObjects());
  }
  std::shared_ptr<Text> AddText(const std::shared_ptr<Track>& on) {
    auto text = std::make_shared<Text>(&context, env.song, &env.notifier, &env.undoManager, on,
                                       geom::Point<int>{1200, 1200}, 0, "Allegro", SharedFont(), TextAlignment::Left);
    env.song->AddToList(text);
    return text;
  }
};

TEST_F(DisplayListRebuildTest, HiddenAndUnprintableTracksGiveNoNotesButTheirTextsStay) {
  auto note = AddNote(0);
  auto text = AddText(track);
  const auto shown = Rebuilt(kRebuildScreen);
  EXPECT_NE(std::find(shown.begin(), shown.end(), note.get()), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), text.get()), shown.end());

  track->SetHidden(true);
  const auto hidden = Rebuilt(kRebuildScreen);
  EXPECT_EQ(std::find(hidden.begin(), hidden.end(), note.get()), hidden.end());
  EXPECT_NE(std::find(hidden.begin(), hidden.end(), text.get()), hidden.end());
  const auto hiddenPrinted = Rebuilt(kRebuildPrinter);
  EXPECT_NE(std::find(hiddenPrinted.begin(), hiddenPrinted.end(), note.get()), hiddenPrinted.end())
      << "a hidden track still prints";

  track->SetHidden(false);
  track->SetPrintable(false);
  const auto printed = Rebuilt(kRebuildPrinter);
  EXPECT_EQ(std::find(printed.begin(), printed.end(), note.get()), printed.end());
}

TEST_F(DisplayListRebuildTest, ANoteOnAHiddenStaveIsLeftOffTheScreenAndPrintedWhenPrintable) {
  auto note = AddNote(0);
  stave->SetHidden(true);
  const auto screen = DisplayNoteComputer::ComputeNotesInRange(&context, env.song->GetNoteList(), kRebuildScreen, 0, 3840,
                                                               nullptr);
  EXPECT_TRUE(screen.empty());
  const auto printer = DisplayNoteComputer::ComputeNotesInRange(&context, env.song->GetNoteList(), kRebuildPrinter, 0,
                                                                3840, nullptr);
  EXPECT_EQ(OwnersOf(printer), std::vector<const IMusicObjectBase*>{note.get()});
  stave->SetPrintable(false);
  EXPECT_TRUE(DisplayNoteComputer::ComputeNotesInRange(&context, env.song->GetNoteList(), kRebuildPrinter, 0, 3840, nullptr)
                  .empty());
}

TEST_F(DisplayListRebuildTest, TheWalkEndsAtTheFirstNoteAtOrAfterThePageEnd) {
  auto first = AddNote(0);
  auto second = AddNote(960);
  auto atEnd = AddNote(3840);
  ObjectList notes = env.song->GetNoteList();
  // A damaged entry after the end is never looked at.
  notes.emplace(0xFFFFFFF0u, std::shared_ptr<IPersistable>());
  LogCapture log;
  const auto found = DisplayNoteComputer::ComputeNotesInRange(&context, notes, kRebuildScreen, 0, 3840, nullptr);
  EXPECT_EQ(OwnersOf(found), (std::vector<const IMusicObjectBase*>{first.get(), second.get()}));
  EXPECT_FALSE(log.Contains(spdlog::level::err, "cannot be walked"));
  (void)atEnd;

  // Without rulers there is nothing to place.
  layout.ClearRulers();
  EXPECT_TRUE(DisplayNoteComputer::ComputeNotesInRange(&context, notes, kRebuildScreen, 0, 3840, nullptr).empty());
}

TEST_F(DisplayListRebuildTest, DamagedEntriesAreLoggedAsFaultsOfTheSongAndSkipped) {
  auto first = AddNote(0);
  auto second = AddNote(960);
  ObjectList notes;
  notes.emplace(0, first);
  notes.emplace(1, std::shared_ptr<IPersistable>());
  // A reference that points at a live note but owns nothing.
  notes.emplace(2, std::shared_ptr<IPersistable>(std::shared_ptr<void>(), static_cast<IPersistable*>(first.get())));
  notes.emplace(3, second);
  LogCapture log;
  const auto found = DisplayNoteComputer::ComputeNotesInRange(&context, notes, kRebuildScreen, 0, 3840, nullptr);
  EXPECT_EQ(OwnersOf(found), (std::vector<const IMusicObjectBase*>{first.get(), second.get()}));
  const auto unwalkable = log.Find(spdlog::level::err, "cannot be walked");
  ASSERT_EQ(unwalkable.size(), 1u);
  EXPECT_EQ(unwalkable[0].message.rfind("display: a note list holds an object that cannot be walked - key 1, at ", 0),
            0u);
  EXPECT_NE(unwalkable[0].message.find(": the object address itself is not an address; skipping"), std::string::npos);
  const auto notOwning = log.Find(spdlog::level::err, "does not own its object");
  ASSERT_EQ(notOwning.size(), 1u);
  EXPECT_NE(notOwning[0].message.find("key 2"), std::string::npos);
}

// A song of 120 bars of crotchets (three pages) with a lyric on every note,
// each bar's last note tied to the next bar's first, beamed with it and
// slurred to the note after, and one slur over 25 bars: connectors run from
// every system into the next and from every page into the next.
TEST_F(DisplayListRebuildTest, LatePagesGetWhatAWalkFromTheFirstEntryGivesAndLogNothingForEarlierObjects) {
  layout.ClearRulers();
  pageDetails->ResetPagesAfter(0);
  std::vector<std::shared_ptr<Note>> notes;
  for (int i = 0; i < 120 * 4; ++i) {
    notes.push_back(AddNote(i * 960));
    env.song->AddToList(std::make_shared<Lyric>(&context, env.song, &env.notifier, &env.undoManager, track, stave,
                                                i * 960, 0, 0, "la", SharedFont(), TextAlignment::Left,
                                                Syllabic::Single, false, LyricKind::Lyric, 0));
  }
  const auto slur = [&](const std::shared_ptr<Note>& from, const std::shared_ptr<Note>& to) {
    auto made = Slur::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, from, to, 1, 0, 0, 20);
    env.song->AddToList(made);
    from->SetSlurRight(made);
    to->SetSlurLeft(made);
  };
  for (std::size_t i = 3; i + 2 < notes.size(); i += 4) {
    TieNotes(notes[i], notes[i + 1]);
    BeamNotes({notes[i], notes[i + 1]});
    if (i % 8 == 3) slur(notes[i], notes[i + 2]);
  }
  slur(notes[100], notes[200]);

  const int lastPage = pageDetails->GetPageOfTick(kRebuildScreen, notes.back()->GetTick());
  ASSERT_GE(lastPage, 3);
  const auto walk = [this](Tick start, Tick end) {
    std::vector<DisplayablePtr> out;
    const auto all = [&out](const IMusicObjectBase&) { return &out; };
    WalkNotesInRange(&context, env.song->GetNoteList(), kRebuildScreen, start, end, all);
    WalkExtrasInRange(&context, env.song->GetNoteList(), env.song->GetExtrasList(), kRebuildScreen, start, end, all);
    return out;
  };
  const auto describe = [](const std::vector<DisplayablePtr>& objects) {
    std::vector<std::string> lines;
    for (const auto& d : objects) {
      const geom::Rect<int> r = d->GetRect();
      lines.push_back(std::to_string(static_cast<int>(d->GetType())) + " " + std::to_string(d->GetPosition().x) + "," +
                      std::to_string(d->GetPosition().y) + " " + std::to_string(r.left) + "," + std::to_string(r.top) +
                      "," + std::to_string(r.right) + "," + std::to_string(r.bottom) + " " +
                      std::to_string(reinterpret_cast<std::uintptr_t>(d->GetMusicObject().get())));
    }
    return lines;
  };
  int fromEarlierPages = 0;
  for (int page = 2; page <= lastPage; ++page) {
    SCOPED_TRACE(page);
    // As the page window rebuilds a page.
    layout.ClearRulers();
    context.currentPage = page;
    const auto [start, end] = pageDetails->GetPageTicks(page);
    RulerConstructor::ConstructRulers(context, &env.notifier, kRebuildScreen, page, start,
                                      pageDetails->MakeTitleMeasure());
    LogCapture log;
    const auto onPage = walk(start, end);
    EXPECT_FALSE(log.Contains(spdlog::level::warn, "is not valid"));
    const auto fromFirst = walk(std::numeric_limits<Tick>::min(), end);
    EXPECT_TRUE(log.Contains(spdlog::level::warn, "is not valid")) << "the lyrics of earlier pages were walked";
    EXPECT_EQ(describe(onPage), describe(fromFirst));
    EXPECT_FALSE(onPage.empty());
    for (const auto& d : onPage) fromEarlierPages += d->GetMusicObject()->GetTick() < start ? 1 : 0;
  }
  EXPECT_GT(fromEarlierPages, 0) << "connectors reaching in from earlier pages were shown";
}

// Four bars of crotchets in a key of seven sharps, changing to seven flats at
// the second bar, laid out as the page window lays out page 1; the first note
// of each key carries a sharp of its own. Each key signature is shown where
// the ruler put its mark, and that note keeps its sharp and head more than
// half a gap clear of the key's last sharp or flat (each at most a gap wide,
// one gap apart), in either music font.
TEST_F(DisplayListRebuildTest, KeyChangesAreShownAndTheNextNoteKeepsClearOfThem) {
  const auto sharps = AddKeySig(stave, 0, KeySigType::CSharpMajor);
  const auto flats = AddKeySig(stave, 3840, KeySigType::CFlatMajor);
  std::vector<std::shared_ptr<Note>> firstOfKey;
  for (int bar = 0; bar < 4; ++bar) {
    for (int beat = 0; beat < 4; ++beat) {
      const bool first = beat == 0 && bar < 2;
      auto note = AddNote(bar * 3840 + beat * 960, 41, 960, first ? Accidental::Sharp : Accidental::None);
      if (first) firstOfKey.push_back(note);
    }
  }
  for (const char* font : {"Quillotone Symbols", "Bravura"}) {
    SCOPED_TRACE(font);
    context.config->SetString("Defaults.MusicFontName", font);
    context.ReloadControlFlags();
    ASSERT_EQ(context.GetControlFlags().musicFontName, font);
    layout.ClearRulers();
    pageDetails->ResetPagesAfter(0);
    pageDetails->GotoPage(kRebuildScreen, 1);
    ASSERT_TRUE(layout.HasRulers());
    Rebuilt(kRebuildScreen);
    const auto keys = {sharps, flats};
    std::size_t k = 0;
    for (const auto& key : keys) {
      SCOPED_TRACE(key->GetTick());
      const auto system = layout.GetRulerOfTick(key->GetTick());
      ASSERT_TRUE(system);
      const Expected<int> keyX = system->GetXOfTick(key->GetTick(), RuleMarkType::KeySig, Snap::On);
      ASSERT_TRUE(keyX);
      std::vector<DisplayablePtr> shown;
      std::vector<DisplayablePtr> ofNote;
      // Later systems carry the key in force as an extra of their own.
      for (const DisplayablePtr& d : list.GetObjects()) {
        if (d->GetMusicObject() == key && d->GetType() == DisplayObjectType::KeySig) shown.push_back(d);
        if (d->GetMusicObject() == firstOfKey[k]) ofNote.push_back(d);
      }
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0]->GetRuler(), system);
      EXPECT_EQ(shown[0]->GetPosition().x, *keyX);
      const int lastAccidentalRight = *keyX + 7 * kGap;
      int checked = 0;
      for (const DisplayablePtr& d : ofNote) {
        if (d->GetType() != DisplayObjectType::NoteAccident && d->GetType() != DisplayObjectType::Note) continue;
        EXPECT_GT(d->GetRect().left, lastAccidentalRight + kGap / 2) << DisplayObjectTypeName(d->GetType());
        ++checked;
      }
      EXPECT_EQ(checked, 2) << "the note's head and its sharp";
      ++k;
    }
  }
}

// A song that ends with an end mark shows it as its final bar line: at the
// last bar line of its last system when the mark stands on that bar line or
// one tick before it (where the program puts a new one), where it stands
// when inside the bar; the system ends at that bar line in each case.
TEST_F(DisplayListRebuildTest, AnEndMarkIsShownAsTheFinalBarLine) {
  for (int beat = 0; beat < 12; ++beat) AddNote(beat * 960);
  struct Case {
    Tick at;
    Tick shownAt;
    RuleMarkType mark;
  };
  const Case cases[] = {{3 * 3840, 3 * 3840, RuleMarkType::Bar},
                        {3 * 3840 - 1, 3 * 3840, RuleMarkType::Bar},
                        {2 * 3840 + 1920, 2 * 3840 + 1920, RuleMarkType::AnyLeft}};
  for (const Case& c : cases) {
    const Tick at = c.at;
    SCOPED_TRACE(at);
    const auto end = AddEnd(at, true);
    layout.ClearRulers();
    pageDetails->ResetPagesAfter(0);
    pageDetails->GotoPage(kRebuildScreen, 1);
    ASSERT_TRUE(layout.HasRulers());
    EXPECT_EQ(pageDetails->GetPageTicks(1).second, 3 * 3840);
    Rebuilt(kRebuildScreen);
    const auto last = layout.GetRulers().back();
    const Expected<int> barX = last->GetXOfTick(c.shownAt, c.mark, Snap::On);
    ASSERT_TRUE(barX);
    std::vector<DisplayablePtr> shown;
    for (const DisplayablePtr& d : list.GetObjects()) {
      if (d->GetMusicObject() == end) shown.push_back(d);
    }
    ASSERT_EQ(shown.size(), 1u) << "one stave, one final bar line";
    EXPECT_EQ(shown[0]->GetType(), DisplayObjectType::EndOfSong);
    EXPECT_EQ(shown[0]->GetPosition().x, *barX);
    env.song->DetachFromList(end, ShouldDelete::Delete);
  }
}

TEST(GetUnwalkableReasonTest, JudgesThePointerWithoutReadingThroughIt) {
  struct Case {
    std::uintptr_t address;
    const char* reason;
  };
  const char* const notAnAddress = "the object address itself is not an address";
  // Plausible addresses that point at nothing readable: reading through
  // them would crash the test.
  const Case cases[] = {
      {0, notAnAddress},
      {0x1000000000000u, notAnAddress},
      {0xFFFFFFFFFFFFFFF8u, notAnAddress},
      {0x10001, notAnAddress},
      {0x10000, nullptr},
      {0xFFFFFFFFFFF8u, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const char* reason = GetUnwalkableReason(reinterpret_cast<const void*>(c.address));
    if (c.reason == nullptr) {
      EXPECT_EQ(reason, nullptr);
    } else {
      ASSERT_NE(reason, nullptr);
      EXPECT_STREQ(reason, c.reason);
    }
  }
  // A score object is at least pointer-aligned, as this stands in for one.
  alignas(void*) int real = 0;
  EXPECT_EQ(GetUnwalkableReason(&real), nullptr);
}

}  // namespace
}  // namespace qv::test
