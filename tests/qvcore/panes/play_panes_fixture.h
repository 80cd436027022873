#pragma once

// A transport strip made with the real play bar, record bar (margin 24) and
// readout and a model that only records what it is asked to do, in the
// panes' world of PaneFixture. Each pane can be given a client size of its
// own.

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/theme/palette.h"
#include "qvcore/panes/playbar.h"
#include "qvcore/panes/playwindow.h"
#include "qvcore/panes/readoutwindow.h"
#include "qvcore/panes/recordwindow.h"
#include "tests/qvcore/panes/fake_play_model.h"
#include "tests/qvcore/panes/pane_fixture.h"

namespace qv::test {

class PlayPanesFixture : public PaneFixture {
 protected:
  static constexpr Colour kRaised{0xFF102030u};
  static constexpr Colour kSunken{0xFF405060u};
  static constexpr Colour kBorder{0xFF708090u};
  static constexpr Colour kInk{0xFFA0B0C0u};

  PlayPanesFixture() {
    // Each role its own colour, so a picture tells them apart.
    context.themeColours.Set(ThemeRole::SurfaceRaised, kRaised);
    context.themeColours.Set(ThemeRole::SurfaceSunken, kSunken);
    context.themeColours.Set(ThemeRole::Border, kBorder);
    context.themeColours.Set(ThemeRole::Text, kInk);
    PlaybackParts parts;
    parts.makeModel = [this](IQVCoreContext*, ModelMessageCallback) {
      auto made = std::make_unique<FakeModel>(calls);
      model = made.get();
      return made;
    };
    parts.makePlayBar = [](PlayWindow& owner) { return MakePlayBar(owner); };
    parts.makeReadout = [](PlayWindow& owner) { return MakeReadoutWindow(owner); };
    parts.makeRecordWindow = [](PlayWindow& owner) { return MakeRecordWindow(owner); };
    // A margin of 24 pixels.
    RecordWindow::SetScrollArrowWidthSource([] { return 16; });
    RegisterPlaybackParts(std::move(parts));
    auto window = std::make_unique<PlayWindow>(&context);
    window->SetContext(&context, &env.notifier);
    play = Place(std::move(window), {0, 28, 800, 54});
    bar = dynamic_cast<PlayBar*>(play->GetPlayBar());
    readout = dynamic_cast<QVReadoutWindow*>(play->GetReadout());
    range = dynamic_cast<RecordWindow*>(play->GetRecordWindow());
    markers = env.song->GetPlayMarkers();
  }
  ~PlayPanesFixture() override {
    RegisterPlaybackParts({});
    RecordWindow::SetScrollArrowWidthSource({});
  }

  // Gives the pane a client area of that size, as the platform does.
  void Resize(IWindow& pane, int width, int height) {
    PeerOf(pane).Move({0, 0, width, height});
    pane.OnSize({width, height});
  }
  // A song whose highest tick is the play-to marker's.
  void SetSongEnd(Tick tick) { markers->SetPlayTo(tick); }

  CallLog calls;
  FakeModel* model = nullptr;
  PlayWindow* play = nullptr;  // owned by its peer
  PlayBar* bar = nullptr;      // owned by its peer
  QVReadoutWindow* readout = nullptr;  // owned by its peer
  RecordWindow* range = nullptr;       // owned by its peer
  PlayMarkerSet* markers = nullptr;
};

}  // namespace qv::test
