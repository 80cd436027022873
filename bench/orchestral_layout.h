#pragma once

// The orchestral score of the MIDI benchmark (34 instruments, about 19,000
// notes, 3/4 and 4/4, key changes) imported into a context wired to a
// layout and a page table on A4, for the benchmarks that lay it out.

#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/midi_bytes.h"
#include "file/midifilereader.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/undo.h"
#include "qvcleancore/undo/undomanager.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/pagesize.h"
#include "tests/support/fake_context.h"

namespace qv::bench {

struct OrchestralLayout {
  // Another file of that shape may stand in for the score (MakeOrchestralFile's options).
  explicit OrchestralLayout(int widthFactor = 100, const std::vector<std::uint8_t>& file = MakeOrchestralFile(20))
      : undoManager([](IUndoManager* manager) { return std::make_unique<::Undo>(nullptr, manager); }) {
    context.notifier = &notifier;
    context.undoManager = &undoManager;
    context.crotchetDuration = 240;
    MidiFileReader reader(&context, kProgramTitle);
    const LoadResult result = reader.LoadBytes(file, "bench.mid", 0, nullptr);
    if (!std::get<2>(result)) {
      throw std::runtime_error("the generated file did not load");
    }
    song = std::get<0>(result);
    context.song = song;
    context.crotchetDuration = song->GetCrotchetDuration();
    context.ticksPerDivision = song->GetCrotchetDuration();
    context.lineGap = 100;
    context.headWidth = 130;
    context.widthFactor = widthFactor;
    pageSize.SetSize(kA4PageSize);
    pageSize.SetMargins({kDefaultPageMargin, kDefaultPageMargin, kDefaultPageMargin,
                         kDefaultPageMargin});
    context.pageSize = &pageSize;
    context.layout = &layout;
    context.pageDetails = &pages;
  }

  Notifier notifier;
  UndoManager undoManager;
  test::FakeContext context;
  std::shared_ptr<ISong> song;
  PageSize pageSize;
  Layout layout{&context, &notifier};
  PageDetails pages{&context, &notifier};
};

}  // namespace qv::bench
