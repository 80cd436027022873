#pragma once

// The densest of the first ten screen pages of the orchestral score (about
// 19,000 notes) with its rulers made and its display list built, as the page
// window has them when it shows that page.

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/orchestral_layout.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/song/isong.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displaylistrebuild.h"
#include "qvcore/layout/rulerconstructor.h"

namespace qv::bench {

struct DensePage : OrchestralLayout {
  DensePage() {
    context.displayList = &list;
    // The page with the most display objects among the first ten.
    const int lastPage = pages.GetPageOfTick(graphics::OutputDeviceType::Screen, song->GetEndTick());
    int best = 1;
    std::size_t most = 0;
    for (int page = 1; page <= std::min(lastPage, 10); ++page) {
      GoTo(page);
      Rebuild();
      if (list.size() > most) {
        most = list.size();
        best = page;
      }
    }
    GoTo(best);
    Rebuild();
    if (list.empty()) throw std::runtime_error("the page has no display objects");
  }

  void GoTo(int page) {
    // As the page window does before it rebuilds the list.
    layout.ClearRulers();
    context.currentPage = page;
    RulerConstructor::ConstructRulers(context, &notifier, graphics::OutputDeviceType::Screen, page,
                                      pages.GetPageTicks(page).first, pages.MakeTitleMeasure());
    // The notes shown are those of the current system's staves; every
    // system of this score holds all of them.
    if (!layout.GetRulers().empty()) layout.SetCurrentRuler(layout.GetRulers().front());
  }
  void Rebuild() {
    list.flush();
    RebuildDisplayList(&context, song, graphics::OutputDeviceType::Screen,
                       [](const std::string&) { return geom::Size<int>{0, 0}; });
  }
  // A note on the page: the one of the list's middle display object.
  std::shared_ptr<IMusicObjectBase> NoteOnPage() const {
    for (std::size_t i = list.size() / 2; i < list.size(); ++i) {
      const auto object = list.GetObjects()[i]->GetMusicObject();
      if (object && object->IsNote()) return object;
    }
    throw std::runtime_error("no note on the page");
  }

  DisplayList list{&context, &notifier};
};

}  // namespace qv::bench
