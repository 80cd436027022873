// Laying out and showing a long song with many global events: a piano part
// (two staves, a crotchet on each every beat) in 4/4 with a tempo mark every
// bar and a key change on both staves every 8 bars, of 10,000 to 100,000
// notes, on A4. Measured: laying out every page of the song (as after an
// edit at its start), and rebuilding one page as the page window does
// (rulers of the page, then its display objects) at the start, the middle
// and the end of the 100,000-note song, also right after an edit. Counters
// give the pages and notes, and the time per page.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "bench/note_song.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/isong.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displaylistrebuild.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/pagesize.h"
#include "qvcore/layout/rulerconstructor.h"
#include "qvcore/layout/rulerlookups.h"

namespace {

using qv::Tick;
using qv::graphics::OutputDeviceType;

struct LongSong : qv::bench::NoteSong {
  explicit LongSong(int notes) {
    const Tick crotchet = context.crotchetDuration;
    const Tick bar = 4 * crotchet;
    lower = env.AddStave("Lower");
    auto add = [this](const std::shared_ptr<qv::IPersistable>& object) { env.song->AddToList(object); };
    for (const auto& on : {stave, lower}) {
      add(std::make_shared<qv::Clef>(&context, env.song, &env.notifier, &env.undoManager, on, 0,
                                     on == stave ? qv::ClefType::Treble : qv::ClefType::Bass, 100));
    }
    add(std::make_shared<qv::TimeSig>(&context, env.song, &env.notifier, &env.undoManager, 0, 4, 4, false));
    const int bars = notes / 8;
    for (int i = 0; i < bars; ++i) {
      const Tick at = i * bar;
      add(std::make_shared<qv::Tempo>(&context, env.song, &env.notifier, &env.undoManager, at, 100 + i % 40));
      if (i % 8 == 0) {
        const auto type = static_cast<qv::KeySigType>(2 + (i / 8) % 13);
        for (const auto& on : {stave, lower}) {
          add(std::make_shared<qv::KeySig>(&context, env.song, &env.notifier, &env.undoManager, on, at,
                                           qv::KeySigDetails(type, qv::KeySigMode{}), 0));
        }
      }
      for (int beat = 0; beat < 4; ++beat) {
        AddNote(at + beat * crotchet, 72 + beat, crotchet);
        AddLowerNote(at + beat * crotchet, 48 + beat, crotchet);
      }
    }
    context.ticksPerDivision = crotchet;
    context.lineGap = 100;
    context.headWidth = 130;
    context.widthFactor = 100;
    // Room for every page of the longest song.
    context.config->SetInt("Limits.MaxNoOfPages", 20000);
    context.ReloadControlFlags();
    pageSize.SetSize(qv::kA4PageSize);
    pageSize.SetMargins(
        {qv::kDefaultPageMargin, qv::kDefaultPageMargin, qv::kDefaultPageMargin, qv::kDefaultPageMargin});
    context.pageSize = &pageSize;
    context.layout = &layout;
    pages = std::make_unique<qv::PageDetails>(&context, &env.notifier);
    context.pageDetails = pages.get();
    context.displayList = &list;
    lastPage = pages->GetPageOfTick(OutputDeviceType::Screen, env.song->GetEndTick());
    qv::bench::Check(lastPage > 1, "the song did not lay out");
  }

  void AddLowerNote(Tick tick, qv::NotePitch pitch, Tick length) {
    auto note = qv::Note::Create(&context, env.song, &env.notifier, &env.undoManager, track, lower, tick, pitch, length,
                                 100, qv::Note::kTrackPatch, 255, 0, qv::Orientation::Down, false, qv::HeadType::Normal,
                                 qv::Accent::None, true, qv::ObjectAttributes{}, qv::AfterTouchList{}, 0, 0, 0, 0,
                                 qv::Links{}, 0, false);
    env.song->AddToList(note);
  }

  void LayOutEveryPage() {
    layout.ClearRulers();
    pages->ResetPagesAfter(0);
    pages->GotoPage(OutputDeviceType::Screen, lastPage);
  }

  // As the page window's paint of a page that changed.
  std::size_t RebuildPage(int page) {
    list.flush();
    layout.ClearRulers();
    context.currentPage = page;
    qv::RulerConstructor::ConstructRulers(context, &env.notifier, OutputDeviceType::Screen, page,
                                          pages->GetPageTicks(page).first, pages->MakeTitleMeasure());
    qv::RebuildDisplayList(&context, env.song, OutputDeviceType::Screen, [](const std::string& text) {
      return geom::Size<int>{60 * static_cast<int>(text.size()), 200};
    });
    return list.size();
  }

  std::shared_ptr<qv::Stave> lower;
  qv::PageSize pageSize;
  qv::Layout layout{&context, &env.notifier};
  std::unique_ptr<qv::PageDetails> pages;
  qv::DisplayList list{&context, &env.notifier};
  int lastPage = 0;
};

// Argument: the notes of the song.
void LayOutLongSong(benchmark::State& state) {
  LongSong song(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    song.LayOutEveryPage();
  }
  state.counters["pages"] = song.lastPage;
  state.counters["notes"] = static_cast<double>(song.env.song->GetNoteList().size());
  state.counters["per_page"] =
      benchmark::Counter(song.lastPage, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Argument: where the page lies in the 100,000-note song, in percent.
void RebuildPageOfLongSong(benchmark::State& state) {
  static LongSong song(100000);
  const int page = std::max(1, static_cast<int>(song.lastPage * state.range(0) / 100));
  std::size_t objects = 0;
  for (auto _ : state) {
    objects = song.RebuildPage(page);
  }
  qv::bench::Check(objects > 0, "the page has no display objects");
  state.counters["page"] = page;
  state.counters["objects"] = static_cast<double>(objects);
}

// The same after each edit of the song's globals (a tempo mark added at the
// page's start and taken out again): the layout collects the song's lookups
// anew before the page is laid out, as after a user's edit.
void RebuildPageOfLongSongAfterAnEdit(benchmark::State& state) {
  static LongSong song(100000);
  const int page = std::max(1, static_cast<int>(song.lastPage * state.range(0) / 100));
  const Tick at = song.pages->GetPageTicks(page).first + 1;
  std::size_t objects = 0;
  for (auto _ : state) {
    // Only the rebuild is timed.
    state.PauseTiming();
    auto tempo = std::make_shared<qv::Tempo>(&song.context, song.env.song, &song.env.notifier,
                                             &song.env.undoManager, at, 90);
    song.env.song->AddToList(tempo);
    song.env.song->DetachFromList(tempo, qv::ShouldDelete::Delete);
    state.ResumeTiming();
    objects = song.RebuildPage(page);
  }
  qv::bench::Check(objects > 0, "the page has no display objects");
  state.counters["page"] = page;
}

// Collecting the lookups of the 100,000-note song, the part of the rebuild
// above that grows with the song.
void CollectLookupsOfLongSong(benchmark::State& state) {
  static LongSong song(100000);
  const Tick end = song.env.song->GetEndTick();
  for (auto _ : state) {
    const qv::RulerLookups lookups(*song.env.song, OutputDeviceType::Screen, nullptr);
    benchmark::DoNotOptimize(lookups.GetBarAtTick(end, song.context.crotchetDuration, 4, 4));
  }
}

}  // namespace

BENCHMARK(LayOutLongSong)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildPageOfLongSong)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildPageOfLongSongAfterAnEdit)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(CollectLookupsOfLongSong)->Unit(benchmark::kMillisecond);
