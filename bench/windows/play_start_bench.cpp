// Times a start of playback of an orchestral score as the user meets it:
// from each play command of the play-window model (Play, Play Stave, Play
// Track, Play Selection) to the first MIDI message the play timer sends,
// with the real player, sink and timer on a silent output device; beside
// it, the same start built whole before the timer starts. Then, to show
// where the time goes, the steps of a start one by one: the
// command's walk of the note list, the player's start (the tracks' opening
// messages, the range's messages in play order, the records), and the
// timer from its start to its first tick. A timed command, not a test:
//
//   cmake/wine-run.sh build/windows-release/bench/windows/qvmidi_play_start_bench.exe [runs] [FILE.mid] [command]
//
// (the command 0 to 3 alone: Play, Play Stave, Play Track, Play Selection).
// Without a file, or with "-" for it, it plays the benchmarks' orchestral
// score (34 parts, about 19,000 notes with a controller message each, mixed
// rhythms, key, time and tempo changes) with two parts that never play.
// Prints the median and shortest of each over the runs.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "bench/midi_bytes.h"
#include "bench/midi_song_context.h"
#include "file/midifilereader.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/midi/eventproxyfactory.h"
#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/song/eventgrabber.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcore/page/positionstate.h"
#include "qvmidi/playwindowmodel.h"
#include "qvwin32/midi/midieventplayer.h"
#include "qvwin32/midi/player.h"
#include "qvwin32/midi/playtimer.h"
#include "qvwin32/winmm_midi_functions.h"

namespace {

using Clock = std::chrono::steady_clock;

// When the first short message went out since the last Reset.
class FirstMessage {
 public:
  void Reset() { m_sent.store(0, std::memory_order_relaxed); }
  void Stamp() {
    std::int64_t expected = 0;
    m_sent.compare_exchange_strong(expected, Clock::now().time_since_epoch().count());
  }
  // Waits for it (ten seconds at most); empty when none came.
  std::optional<Clock::time_point> Wait() const {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      if (const std::int64_t sent = m_sent.load(std::memory_order_relaxed); sent != 0) {
        return Clock::time_point(Clock::duration(sent));
      }
      std::this_thread::yield();
    }
    return std::nullopt;
  }

 private:
  std::atomic<std::int64_t> m_sent = 0;
};

FirstMessage g_first;

// The real winmm and kernel calls, with one silent output device that
// stamps the first short message sent to it.
qv::win::WinmmMidiDeviceFunctions SilentDevice() {
  auto functions = qv::win::RealWinmmMidiDeviceFunctions();
  functions.outGetNumDevs = [] { return 1U; };
  functions.inGetNumDevs = [] { return 0U; };
  functions.outGetDevCapsA = [](UINT_PTR, MIDIOUTCAPSA* caps, UINT size) -> MMRESULT {
    if (caps == nullptr || size < sizeof(MIDIOUTCAPSA)) return MMSYSERR_INVALPARAM;
    *caps = MIDIOUTCAPSA{};
    std::snprintf(caps->szPname, sizeof(caps->szPname), "Silent");
    caps->wTechnology = MOD_MIDIPORT;
    return MMSYSERR_NOERROR;
  };
  functions.outOpen = [](HMIDIOUT* out, UINT, DWORD_PTR, DWORD_PTR, DWORD) -> MMRESULT {
    *out = reinterpret_cast<HMIDIOUT>(static_cast<std::uintptr_t>(0x5150));
    return MMSYSERR_NOERROR;
  };
  functions.outClose = [](HMIDIOUT) -> MMRESULT { return MMSYSERR_NOERROR; };
  functions.outReset = [](HMIDIOUT) -> MMRESULT { return MMSYSERR_NOERROR; };
  functions.outShortMsg = [](HMIDIOUT, DWORD) -> MMRESULT {
    g_first.Stamp();
    return MMSYSERR_NOERROR;
  };
  functions.outLongMsg = [](HMIDIOUT, MIDIHDR*, UINT) -> MMRESULT { return MMSYSERR_NOERROR; };
  functions.outPrepareHeader = [](HMIDIOUT, MIDIHDR*, UINT) -> MMRESULT { return MMSYSERR_NOERROR; };
  functions.outUnprepareHeader = [](HMIDIOUT, MIDIHDR*, UINT) -> MMRESULT { return MMSYSERR_NOERROR; };
  return functions;
}

double Ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

struct Figures {
  std::vector<double> values;
  void Add(double value) { values.push_back(value); }
  void Print(const char* what) {
    std::sort(values.begin(), values.end());
    std::printf("  %-44s median %7.2f ms, shortest %7.2f ms\n", what, values[values.size() / 2], values.front());
  }
};

enum class Command { Play, PlayStave, PlayTrack, PlaySelection };
constexpr const char* kCommandNames[] = {"Play", "Play Stave", "Play Track", "Play Selection"};
constexpr bool (qv::PlayWindowModel::*kCommandCalls[])(qv::Tick, qv::Tick) = {
    &qv::PlayWindowModel::PlayAll, &qv::PlayWindowModel::PlayStave, &qv::PlayWindowModel::PlayTrack,
    &qv::PlayWindowModel::PlaySelection};

std::unique_ptr<qv::TrackListEventGrabber> MakeGrabber(Command command, const std::shared_ptr<qv::ISong>& song,
                                                       const std::shared_ptr<qv::IStave>& stave,
                                                       const std::shared_ptr<qv::Track>& track, qv::Tick& start) {
  const qv::ObjectList* notes = &song->GetNoteList();
  start = 0;
  switch (command) {
    case Command::Play:
      return std::make_unique<qv::TrackListEventGrabber>(notes);
    case Command::PlayStave:
      return std::make_unique<qv::TrackListGetEventsOnStave>(notes, stave);
    case Command::PlayTrack:
      return std::make_unique<qv::TrackListGetEventsOnTrack>(notes, track);
    case Command::PlaySelection: {
      auto selection = std::make_unique<qv::SelectListGetEvents>(notes, song->GetSelectList());
      start = selection->GetStartTick();
      return selection;
    }
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  // The program logs the steps of a start to its file; a console here
  // would cost more than the start.
  spdlog::set_level(spdlog::level::warn);
  std::vector<std::uint8_t> bytes;
  if (argc > 2 && std::string(argv[2]) != "-") {
    std::ifstream in(argv[2], std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    // With two parts that never play (a name and a program), as a score's
    // empty staves come out of a notation program.
    bytes = qv::bench::MakeOrchestralFile(20, 1, true);
    for (const char* name : {"Harp 2", "Celesta"}) {
      std::vector<std::uint8_t> events = {0x00, 0xFF, 0x03, static_cast<std::uint8_t>(std::strlen(name))};
      events.insert(events.end(), name, name + std::strlen(name));
      events.insert(events.end(), {0x00, 0xCF, 0x2E});
      qv::bench::PutChunk(bytes, events);
      ++bytes[11];  // the header's count of chunks (below 256)
    }
  }
  qv::bench::MidiSongContext loaded;
  // The parts that never play stay, as they do with this setting off.
  loaded.context.config->SetBool("MidiFile.DeleteEmptyTracks", false);
  qv::MidiFileReader reader(&loaded.context, qv::kProgramTitle);
  if (!loaded.Take(reader.LoadBytes(bytes, "bench.mid", 0, nullptr))) {
    std::fprintf(stderr, "the score did not load\n");
    return 1;
  }
  const std::shared_ptr<qv::ISong>& song = loaded.song;
  auto& context = loaded.context;
  std::size_t noteCount = 0;
  for (const auto& [key, object] : song->GetNoteList()) {
    if (object != nullptr && object->GetObjectType() == qv::ObjectType::Note) ++noteCount;
  }
  std::printf("%zu notes, %zu entries of the note list, %zu tracks, %zu staves; %d runs\n", noteCount,
              song->GetNoteList().size(), song->GetTracks().size(), song->GetStaves().size(), runs);

  // A middle part for Play Stave and Play Track; the middle third of every
  // part for Play Selection.
  const std::size_t middle = song->GetStaves().size() / 2;
  const std::shared_ptr<qv::IStave> stave = song->GetStaves().at(middle);
  const std::shared_ptr<qv::Track> track = song->GetTracks().at(std::min(middle, song->GetTracks().size() - 1));
  qv::StateFactory states;
  states.GetState().SetMarker(qv::ScorePos(0, nullptr, std::dynamic_pointer_cast<qv::Stave>(stave), 35));
  context.stateFactory = &states;
  song->SetCurrentTrack(track);
  {
    const qv::Tick end = song->GetHighestNoteTick();
    qv::ISelectList::Entries chosen;
    for (const auto& [key, object] : song->GetNoteList()) {
      const auto* music = dynamic_cast<const qv::IMusicObjectBase*>(object.get());
      auto selectable = std::dynamic_pointer_cast<const qv::ISelectable>(object);
      if (music != nullptr && selectable && music->GetTick() >= end / 3 && music->GetTick() < 2 * (end / 3)) {
        chosen.push_back(std::move(selectable));
      }
    }
    song->GetSelectList()->SetObjects(chosen);
  }

  const auto previous = qv::win::SetWinmmMidiDeviceFunctions(SilentDevice());
  int failures = 0;
  {
    qv::PlayWindowModel model(
        &context,
        [&failures](const qv::ModelMessage&, const std::string& caption, int, int) {
          std::fprintf(stderr, "the model showed a message: %s\n", caption.c_str());
          ++failures;
        },
        qv::play::CreateMidiDeviceManager());
    model.SetContext(&context, &loaded.notifier);
    const qv::Filter noFilter;
    const int only = argc > 3 ? std::atoi(argv[3]) : -1;
    for (const Command command : {Command::Play, Command::PlayStave, Command::PlayTrack, Command::PlaySelection}) {
      if (only >= 0 && static_cast<int>(command) != only) continue;
      Figures toFirst;
      Figures call;
      Figures walk;
      Figures start;
      Figures opening;
      Figures ordered;
      Figures firstTick;
      Figures wholeFirst;
      std::size_t records = 0;
      for (int run = 0; run < runs; ++run) {
        // The command, to the first message out.
        g_first.Reset();
        const auto commanded = Clock::now();
        const bool started = (model.*kCommandCalls[static_cast<int>(command)])(-1, -1);
        const auto returned = Clock::now();
        const std::optional<Clock::time_point> first = g_first.Wait();
        if (!started || !first) {
          std::fprintf(stderr, "%s sent nothing\n", kCommandNames[static_cast<int>(command)]);
          return 1;
        }
        model.Stop();
        toFirst.Add(Ms(*first - commanded));
        call.Add(Ms(returned - commanded));

        // The same start step by step.
        qv::Tick from = 0;
        auto t0 = Clock::now();
        std::shared_ptr<qv::TrackListEventGrabber> grabber = MakeGrabber(command, song, stave, track, from);
        const std::optional<qv::Tick> listEnd = grabber->GatherFindingEnd(from);
        const qv::Tick to = listEnd.has_value() ? *listEnd : song->GetHighestNoteTick();
        walk.Add(Ms(Clock::now() - t0));

        t0 = Clock::now();
        qv::TimeBeatConverter converter(&context, &song->GetGlobalsList(), 0);
        const std::int32_t startTime = converter.GetTime(from, false);
        qv::EventProxyFactory factory(&context, song, static_cast<std::int32_t>(song->GetStaves().size()), from, to);
        const auto initial = factory.MakeInitialTrackEvents(&noFilter);
        opening.Add(Ms(Clock::now() - t0));
        t0 = Clock::now();
        std::vector<qv::MidiEventRecord> events;
        factory.WriteBlock(events, converter, -startTime, [&](const std::shared_ptr<qv::IMusicObjectBase>&) {
          return grabber->NextEvent(noFilter, from, to);
        });
        ordered.Add(Ms(Clock::now() - t0));

        // A whole start before the timer starts, to its first message: the
        // walk, the player's start of the whole range, the timer.
        g_first.Reset();
        const auto whole = Clock::now();
        grabber = MakeGrabber(command, song, stave, track, from);
        const std::optional<qv::Tick> end = grabber->GatherFindingEnd(from);
        auto sink = qv::play::MakeWindowsMidiEventPlayer({});
        auto out = std::make_shared<qv::play::SharedMidiOutHandle>(reinterpret_cast<HMIDIOUT>(0x5150));
        auto player = std::make_shared<qv::play::Player>(sink);
        t0 = Clock::now();
        player->Start(&context, grabber, out, out, 20, from, end.has_value() ? *end : song->GetHighestNoteTick(),
                      nullptr, true, false, nullptr);
        start.Add(Ms(Clock::now() - t0));
        records = player->GetEventBuffer()->records.size();
        qv::play::PlayState state{qv::play::MakePlayTimer(qv::play::PlayTimerSettings{}), player, sink};
        t0 = Clock::now();
        state.timer->Start(&state);
        const std::optional<Clock::time_point> ticked = g_first.Wait();
        state.timer->Stop();
        player->Shutdown();
        if (!ticked) {
          std::fprintf(stderr, "the timer sent nothing\n");
          return 1;
        }
        firstTick.Add(Ms(*ticked - t0));
        wholeFirst.Add(Ms(*ticked - whole));
      }
      std::printf("%s (%zu messages):\n", kCommandNames[static_cast<int>(command)], records);
      toFirst.Print("command to the first message");
      wholeFirst.Print("a whole start before the timer, to it");
      call.Print("the command's call, the rest built after");
      walk.Print("  the grabber's walk of the note list");
      opening.Print("  converter, factory, opening messages");
      ordered.Print("  the range's messages in play order");
      start.Print("  the player's start (all of its steps)");
      firstTick.Print("  the timer's start to its first message");
    }
  }
  qv::win::SetWinmmMidiDeviceFunctions(previous);
  return failures == 0 ? 0 : 1;
}
