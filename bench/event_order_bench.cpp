// Building the player's ordered message list of the orchestral score (about
// 19,000 notes on 34 tracks, key and tempo changes) from the whole song, as a
// start of playback does; and the whole portable part of a start, for each
// play command, on the score as played (controllers with every note, mixed
// rhythms): the play command's checks and grabber, the tracks' opening
// messages and the ordered messages of the range.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "bench/orchestral_layout.h"
#include "qvcleancore/midi/eventproxyfactory.h"
#include "qvcleancore/song/eventgrabber.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/symbols/filter.h"

namespace {

void BM_OrderOrchestralScore(benchmark::State& state) {
  qv::bench::OrchestralLayout score;
  const qv::Filter filter;
  std::vector<qv::MidiEventRecord> records;
  for (auto _ : state) {
    qv::EventProxyFactory factory(&score.context, score.song, static_cast<std::int32_t>(score.song->GetStaves().size()),
                                  0, 0);
    qv::TrackListEventGrabber grabber(&score.song->GetNoteList());
    qv::TimeBeatConverter converter(&score.context, &score.song->GetGlobalsList(), 0);
    factory.WriteBlock(records, converter, 0,
                       [&](const std::shared_ptr<qv::IMusicObjectBase>&) { return grabber.NextEvent(filter, 0, 0); });
    benchmark::DoNotOptimize(records.data());
  }
  if (records.size() < 2 * 18000) {
    throw std::runtime_error("the score gave too few messages");
  }
  state.counters["messages"] = static_cast<double>(records.size());
}
BENCHMARK(BM_OrderOrchestralScore)->Unit(benchmark::kMillisecond);

// The orchestral score with two controller messages a note and mixed
// rhythms, loaded once for all the play commands' runs.
qv::bench::OrchestralLayout& PlayedScore() {
  static qv::bench::OrchestralLayout score(100, qv::bench::MakeOrchestralFile(20, 2, true));
  return score;
}

enum class PlayCommand { Play, PlayStave, PlayTrack, PlaySelection };

// With QV_EVENT_ORDER_DUMP naming a file, each play command's messages (the
// opening ones, then the range's) are appended to it, one a line: so that a
// change of the ordering can be checked to give the same messages.
void DumpMessages(const char* command, const std::vector<qv::MidiEventRecord>& opening,
                  const std::vector<qv::MidiEventRecord>& records) {
  const char* path = std::getenv("QV_EVENT_ORDER_DUMP");
  if (path == nullptr || *path == '\0') {
    return;
  }
  std::ofstream out(path, std::ios::app);
  out << command << ' ' << opening.size() << ' ' << records.size() << '\n';
  for (const auto* list : {&opening, &records}) {
    for (const qv::MidiEventRecord& record : *list) {
      out << record.time << ' ' << record.noTrack;
      for (const std::uint8_t byte : record.data) {
        out << ' ' << static_cast<int>(byte);
      }
      out << '\n';
    }
  }
}

// What a start of playback does before the first tick, up to the player's
// records: the model's range, the command's grabber, the player's converter
// and factory, the opening messages and the ordered range. (The model's
// check for a note stops at the first one.)
void TimePlayStart(benchmark::State& state, PlayCommand command) {
  auto& score = PlayedScore();
  const auto& song = score.song;
  const auto& notes = song->GetNoteList();
  const qv::Filter filter;
  // A middle part: the stave and track of the tenth instrument.
  const std::shared_ptr<qv::IStave> stave = song->GetStaves().at(10);
  const std::shared_ptr<qv::Track> track = song->GetTracks().at(10);
  if (command == PlayCommand::PlaySelection) {
    // A passage of every part: the middle third of the song.
    const qv::Tick end = song->GetHighestNoteTick();
    qv::ISelectList::Entries chosen;
    for (const auto& [key, object] : notes) {
      const auto* music = dynamic_cast<const qv::IMusicObjectBase*>(object.get());
      auto selectable = std::dynamic_pointer_cast<const qv::ISelectable>(object);
      if (music != nullptr && selectable && music->GetTick() >= end / 3 && music->GetTick() < 2 * (end / 3)) {
        chosen.push_back(std::move(selectable));
      }
    }
    song->GetSelectList()->SetObjects(chosen);
  }
  std::vector<qv::MidiEventRecord> records;
  std::vector<qv::MidiEventRecord> initial;
  for (auto _ : state) {
    std::unique_ptr<qv::TrackListEventGrabber> grabber;
    qv::Tick start = 0;
    switch (command) {
      case PlayCommand::Play:
        grabber = std::make_unique<qv::TrackListEventGrabber>(&notes);
        break;
      case PlayCommand::PlayStave:
        grabber = std::make_unique<qv::TrackListGetEventsOnStave>(&notes, stave);
        break;
      case PlayCommand::PlayTrack:
        grabber = std::make_unique<qv::TrackListGetEventsOnTrack>(&notes, track);
        break;
      case PlayCommand::PlaySelection: {
        auto selection = std::make_unique<qv::SelectListGetEvents>(&notes, song->GetSelectList());
        start = selection->GetStartTick();
        grabber = std::move(selection);
        break;
      }
    }
    // As the play window: a grabber of the note list finds the song's end
    // as it gathers.
    const std::optional<qv::Tick> listEnd = grabber->GatherFindingEnd(start);
    const qv::Tick end = listEnd.has_value() ? *listEnd : song->GetHighestNoteTick();
    qv::TimeBeatConverter converter(&score.context, &song->GetGlobalsList(), 0);
    const std::int32_t startTime = converter.GetTime(start, false);
    qv::EventProxyFactory factory(&score.context, song, static_cast<std::int32_t>(song->GetStaves().size()), start,
                                  end);
    initial = factory.MakeInitialTrackEvents(&filter);
    factory.WriteBlock(records, converter, -startTime, [&](const std::shared_ptr<qv::IMusicObjectBase>&) {
      return grabber->NextEvent(filter, start, end);
    });
    benchmark::DoNotOptimize(records.data());
  }
  if (records.empty() || initial.empty()) {
    throw std::runtime_error("the play command gave no messages");
  }
  state.counters["messages"] = static_cast<double>(records.size() + initial.size());
  static const char* const kNames[] = {"Play", "PlayStave", "PlayTrack", "PlaySelection"};
  DumpMessages(kNames[static_cast<int>(command)], initial, records);
}

// The walk of the whole note list for the song's end, which a start makes
// when no end is given: apart, to show its share of each start.
void BM_PlayStartEndTick(benchmark::State& state) {
  const auto& song = PlayedScore().song;
  for (auto _ : state) {
    benchmark::DoNotOptimize(song->GetHighestNoteTick());
  }
}
BENCHMARK(BM_PlayStartEndTick)->Unit(benchmark::kMillisecond);

void BM_PlayStartAll(benchmark::State& state) { TimePlayStart(state, PlayCommand::Play); }
void BM_PlayStartStave(benchmark::State& state) { TimePlayStart(state, PlayCommand::PlayStave); }
void BM_PlayStartTrack(benchmark::State& state) { TimePlayStart(state, PlayCommand::PlayTrack); }
void BM_PlayStartSelection(benchmark::State& state) { TimePlayStart(state, PlayCommand::PlaySelection); }
BENCHMARK(BM_PlayStartAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayStartStave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayStartTrack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayStartSelection)->Unit(benchmark::kMillisecond);

}  // namespace
