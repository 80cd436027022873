#include "qvcore/display/displaylistrebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "qvcleancore/fonts/shared_font.h"
#include "qvcleancore/objects/text.h"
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
