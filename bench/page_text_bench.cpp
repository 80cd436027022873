// Work a hostile document can ask of the page: expanding the field codes of
// a header text whose title, composer and user strings name each other (done
// on every draw), and spreading n staves over pages. Each reports its growth
// with n (Complexity); neither may grow faster than n log n, and the
// expansion must not depend on how the values refer to each other.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "tests/support/fake_context.h"
#include "tests/support/test_score_object.h"

namespace {

// n copies of "&1": with the values below, each would grow to thousands of
// codes if inserted values were expanded again.
std::string Codes(std::int64_t n) {
  std::string codes;
  for (std::int64_t i = 0; i < n; ++i) {
    codes += "&1";
  }
  return codes;
}

void ExpandMutuallyReferringCodes(benchmark::State& state) {
  qv::test::TestSongEnvironment env;
  qv::test::FakeContext context;
  context.userString1 = "&2&2&2&2&2&2&2&2";
  context.userString2 = "&3&3&3&3&t&t&t&t";
  context.userString3 = "&t&t&t&t&c&c&c&c";
  context.songTitle = "&c&c&c&c&p&p&p&p";
  context.composer = "&1&1&1&1&1&1&1&1";
  const auto track = env.AddTrack("Piano");
  qv::FontDescription font;
  font.height = -12;
  const auto text = std::make_shared<qv::Text>(&context, env.song, &env.notifier, &env.undoManager, track,
                                               geom::Point<int>{100, 100}, 0, "", qv::SharedFont(font),
                                               qv::TextAlignment::Left);
  const std::string input = Codes(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(text->ExpandFieldCodes(input));
  }
  state.SetComplexityN(state.range(0));
}

class Page final : public qv::IPageSize {
 public:
  void SetSize(geom::Size<int> /*size*/) override {}
  geom::Size<int> GetSize() const override { return {21000, 29700}; }
  void SetMargins(geom::Rect<int> /*margins*/) override {}
  geom::Rect<int> GetMargins() const override { return {1000, 1000, 1000, 1000}; }
  void SetValue1(int /*value*/) override {}
  void SetValue2(int /*value*/) override {}
  void SetValue3(int /*value*/) override {}
};

// n staves of 24 line gaps at a line gap of 50, 23 to a page: the height
// of the whole walk and the staves of its second page.
void FitStavesToPages(benchmark::State& state) {
  qv::test::TestSongEnvironment env;
  qv::StaveVector staves;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    staves.push_back(std::make_shared<qv::Stave>(nullptr, env.song, &env.notifier, &env.undoManager, 0, 10, 10,
                                                 "Stave " + std::to_string(i), false, false, 1, static_cast<int>(i),
                                                 true, true, false, false));
  }
  const Page page;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        qv::StaveList::GetPageStaveHeight(staves, page, 50, qv::graphics::OutputDeviceType::Printer));
    benchmark::DoNotOptimize(
        qv::StaveList::FindPageStaves(staves, page, 50, qv::graphics::OutputDeviceType::Printer, 2));
  }
  state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t n : {1 << 8, 1 << 11, 1 << 14, 1 << 17}) {
    benchmark->Arg(n);
  }
}

}  // namespace

BENCHMARK(ExpandMutuallyReferringCodes)->Apply(Sizes)->Complexity(benchmark::oN);
BENCHMARK(FitStavesToPages)->Apply(Sizes)->Complexity(benchmark::oN)->Iterations(3);
