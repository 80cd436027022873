#pragma once

// A song of the MIDI corpus laid out on A4 with 25 mm margins: the context
// is wired to the song, a layout and a page table while this object lives,
// and let go again afterwards.

#include <memory>

#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/pagesize.h"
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

}  // namespace qv::test
