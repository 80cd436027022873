// The Bravura Symbols dialog's filter over the whole glyph catalog of the
// installed support files, as on each keystroke of a search: a short text
// that matches many glyphs, a longer one that matches few, and a category
// with a search. Counters give the glyphs in the catalog and those listed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/note_song.h"
#include "file/io/bravura_glyph_catalog.h"
#include "qvcore/dlg/bravuraglyphdlg.h"
#include "tests/support/run_paths.h"

namespace {

const std::vector<qv::io::BravuraGlyph>& Glyphs() {
  static const std::vector<qv::io::BravuraGlyph> glyphs = [] {
    auto loaded = qv::io::BravuraGlyphCatalog::Load(std::filesystem::path(qv::test::SourceDir()) / "support" /
                                                    "bravura_glyphs.json");
    qv::bench::Check(loaded.has_value() && !loaded->empty(), "no glyph catalog (set QV_SOURCE_DIR)");
    return *loaded;
  }();
  return glyphs;
}

void FilterTheCatalog(benchmark::State& state, const std::string& category, const std::string& search) {
  std::size_t shown = 0;
  for (auto _ : state) {
    std::vector<std::string> lines;
    const std::vector<int> found = qv::dlg::FilterGlyphs(Glyphs(), category, search, &lines);
    shown = found.size();
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["glyphs"] = static_cast<double>(Glyphs().size());
  state.counters["shown"] = static_cast<double>(shown);
}

BENCHMARK_CAPTURE(FilterTheCatalog, every_glyph, std::string("All"), std::string());
BENCHMARK_CAPTURE(FilterTheCatalog, short_search, std::string("All"), std::string("no"));
BENCHMARK_CAPTURE(FilterTheCatalog, long_search, std::string("All"), std::string("noteheadblack"));
BENCHMARK_CAPTURE(FilterTheCatalog, category_and_search, std::string("Noteheads"), std::string("Black"));

}  // namespace
