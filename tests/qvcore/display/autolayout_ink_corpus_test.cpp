// Real files after Auto Layout Whole Score with its defaults, every page
// drawn into a recording renderer: no ink of a note (head, stem, flag,
// accidental, ledger line), a beam, a rest or a tie lies right of the
// closing bar line of the system it is drawn in, nor above the page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/dialogdata/auto_layout_args.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcore/display/displaylistrebuild.h"
#include "qvcore/layout/ruler.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/qvcore/display/drawn_shapes.h"
#include "tests/qvcore/layout/corpus_song_layout.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {
namespace {

// The parts of notes, beams, ties and rests.
constexpr DisplayObjectType kNoteInk[] = {
    DisplayObjectType::Note,     DisplayObjectType::NoteStem,     DisplayObjectType::NoteTail,
    DisplayObjectType::Beam,
    DisplayObjectType::NoteAccident, DisplayObjectType::NoteLedgerLines, DisplayObjectType::Tie,
    DisplayObjectType::TieLeft,  DisplayObjectType::TieRight,     DisplayObjectType::TieExtra,
    DisplayObjectType::Ornament};

bool IsNoteInk(DisplayObjectType type) {
  return std::find(std::begin(kNoteInk), std::end(kNoteInk), type) != std::end(kNoteInk);
}

// Where the system's closing bar line is drawn: its bar mark, a space after
// the ruler's last note position (the pad mark at the same tick).
int ClosingBarLineX(const Ruler& ruler) {
  const Expected<int> bar = ruler.GetXOfTick(ruler.GetEndTick(), RuleMarkType::Bar, Snap::On);
  return bar ? *bar : ruler.GetRightXPos();
}

AutoLayoutStats RunWholeScoreLayout(FakeContext& context, INotifier* notifier, const std::shared_ptr<ISong>& song) {
  for (const auto& [key, object] : song->GetNoteList()) {
    if (auto selectable = std::dynamic_pointer_cast<ISelectable>(object)) song->GetSelectList()->AddObject(selectable);
  }
  const dlg::AutoLayoutArgs args;
  const auto run = AutoLayout::Create(
      song, notifier, song->GetCrotchetDuration(), 4, 4, &context.noteNames, &args, 0,
      [&context, song, notifier](const std::shared_ptr<Track>& track, const std::shared_ptr<Stave>& stave, Tick tick,
                                 NotePitch pitch, SymbolIndex symbol) {
        auto rest = std::make_shared<Ornament>(&context, song, notifier, context.GetUndoManager(), track, stave, tick,
                                               pitch, symbol, 0, Links{}, ObjectType::Ornament);
        song->AddToList(rest);
        return rest;
      },
      [](BeamWarning) { return true; });
  song->StartNewOperation("Auto Layout", 1);
  return run->Execute();
}

class AutoLayoutInkCorpusTest : public MidiReaderTest {};

TEST_F(AutoLayoutInkCorpusTest, NoNoteInkStandsPastItsSystemsClosingBarLineOrAboveThePage) {
  const int songs = ForEachLaidOutCorpusSong(m_context, &m_notifier, [&](ISong& song, CorpusSongLayout& laidOut) {
    RunWholeScoreLayout(m_context, &m_notifier, m_context.song);
    std::vector<std::string> faults;
    // Heads drawn, and those of them that left no ink: a part that draws
    // nothing would otherwise pass for one that stays inside its system.
    int heads = 0;
    int blankHeads = 0;
    for (int page = 1; page <= 199; ++page) {
      m_context.currentPage = page;
      laidOut.pages.GotoPage(graphics::OutputDeviceType::Screen, page);
      if (!laidOut.layout.HasRulers()) break;
      const auto displays = ComputeDisplayNotes(&m_context, song.GetNoteList(), song.GetExtrasList(),
                                                graphics::OutputDeviceType::Screen, nullptr);
      for (const DisplayablePtr& display : displays) {
        if (!IsNoteInk(display->GetType()) || !display->GetRuler() || !display->GetMusicObject()) continue;
        RecordingRenderer renderer;
        display->Draw(renderer, display->GetPosition(), -1);
        InkBox ink = kNoInk;
        for (const InkBox& box : DrawnInk(renderer, m_context.GetLineGap())) JoinInk(ink, box);
        if (display->GetType() == DisplayObjectType::Note) {
          ++heads;
          if (ink.left > ink.right) ++blankHeads;
        }
        const int bar = ClosingBarLineX(*display->GetRuler());
        // Ink that ends on the bar line (a tie's half) is not past it.
        if (ink.right > bar + 1 || ink.top < 0) {
          faults.push_back(fmt::format("page {} tick {} (system {}-{}) type {}: ink right {} top {}, bar at {}", page,
                                       display->GetMusicObject()->GetTick(),
                                       display->GetRuler()->GetStartTick(), display->GetRuler()->GetEndTick(),
                                       static_cast<int>(display->GetType()), ink.right, ink.top, bar));
        }
      }
      if (laidOut.layout.GetRulers().back()->GetEndTick() >= song.GetEndTick()) break;
    }
    EXPECT_GT(heads, 0);
    EXPECT_EQ(blankHeads, 0);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first:\n"
                                << fmt::format("{}", fmt::join(faults.begin(),
                                                               faults.begin() + std::min<std::size_t>(faults.size(), 12),
                                                               "\n"));
  });
  EXPECT_GE(songs, 20);
}

}  // namespace
}  // namespace qv::test
