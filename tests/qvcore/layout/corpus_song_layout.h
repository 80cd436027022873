#pragma once

// A song of the MIDI corpus laid out on A4 with 25 mm margins: the context
// is wired to the song, a layout and a page table while this object lives,
// and let go again afterwards.

#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/pagesize.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/support/fake_context.h"

namespace qv::test {

class CorpusSongLayout {
 public:
  CorpusSongLayout(FakeContext& context, INotifier* notifier, const std::shared_ptr<ISong>& song)
      : m_context(context), layout(&context, notifier), pages(&context, notifier) {
    pageSize.SetSize(kA4PageSize);
    pageSize.SetMargins({kDefaultPageMargin, kDefaultPageMargin, kDefaultPageMargin, kDefaultPageMargin});
    context.song = song;
    context.crotchetDuration = song->GetCrotchetDuration();
    context.ticksPerDivision = song->GetCrotchetDuration();
    context.lineGap = 100;
    context.headWidth = 130;
    context.pageSize = &pageSize;
    context.layout = &layout;
    context.pageDetails = &pages;
  }
  ~CorpusSongLayout() {
    m_context.layout = nullptr;
    m_context.pageDetails = nullptr;
    m_context.pageSize = nullptr;
    m_context.song = nullptr;
  }
  CorpusSongLayout(const CorpusSongLayout&) = delete;
  CorpusSongLayout& operator=(const CorpusSongLayout&) = delete;

 private:
  FakeContext& m_context;

 public:
  PageSize pageSize;
  Layout layout;
  PageDetails pages;
};

// Lays out, one after another, every song of the MIDI corpus that has staves
// and hands it to check; returns how many songs were laid out.
template <typename Check>
int ForEachLaidOutCorpusSong(FakeContext& context, INotifier* notifier, Check check) {
  const std::vector<std::filesystem::path> files = MidiCorpusFiles();
  EXPECT_GE(files.size(), 30u) << MidiCorpusFolder();
  int laidOut = 0;
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    MidiFileReader reader(&context, "Quillotone Solivane 5");
    const std::shared_ptr<ISong> song = std::get<0>(reader.LoadFile(file, 0, 0, false, nullptr));
    if (song == nullptr || song->GetStaves().empty()) {
      continue;
    }
    CorpusSongLayout songLayout(context, notifier, song);
    check(*song, songLayout);
    ++laidOut;
  }
  return laidOut;
}

}  // namespace qv::test
