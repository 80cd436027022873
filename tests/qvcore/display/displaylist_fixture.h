#pragma once

// A display list wired to a context with one treble stave on one track, laid
// out in one system from y 1000 to 2200 (the middle line at y 1600): at tick
// 0 the marks of a bar line (x 1000), a clef (1050), a key signature (1150)
// and a time signature (1250); the next bar line at tick 3840 (x 1900).

#include <algorithm>
#include <functional>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/graphics/pen.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displaylistrebuild.h"
#include "qvcore/display/displayobject.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/fake_window.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {

// A display object that draws its rectangle as a box (so a recording
// renderer shows which objects were drawn, and in which colour override) and
// counts its debug outlines and double clicks.
class BoxDisplay : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  void Show(graphics::IRenderer& renderer) override {
    renderer.Box(m_rect, graphics::Pen{});
    if (onShow) onShow();
  }
  void DrawDebugInfo(graphics::IRenderer&, int, bool applyFilter) override {
    ++outlines;
    lastOutlineFilter = applyFilter;
  }
  void LButtonDblClk(geom::Point<int> point, DisplayObjectType type) override {
    doubleClicks.push_back({point, type});
  }

  std::function<void()> onShow;
  int outlines = 0;
  bool lastOutlineFilter = false;
  std::vector<std::pair<geom::Point<int>, DisplayObjectType>> doubleClicks;
};

// One display object as the page shows it: the id of its score object, its
// type and its rectangle.
using Shown = std::tuple<std::uint64_t, int, int, int, int, int>;

// The display objects as the page shows them, sorted: the list's order is
// its z-order, which an upkeep changes on purpose.
inline std::vector<Shown> ShownOf(const DisplayList::Objects& objects) {
  std::vector<Shown> shown;
  for (const DisplayablePtr& d : objects) {
    const auto music = d->GetMusicObject();
    const geom::Rect<int> r = d->GetRect();
    shown.emplace_back(music ? ScoreObjectId(*music) : 0, static_cast<int>(d->GetType()), r.left, r.top, r.right,
                       r.bottom);
  }
  std::sort(shown.begin(), shown.end());
  return shown;
}

class DisplayListFixture : public LayoutFixture {
 protected:
  DisplayListFixture() {
    stave = AddStave("Piano");
    track = env.AddTrack("Piano");
    ruler = MakeRuler(1000, 2200, stave, stave,
                      {RuleMark(1000, 0, RuleMarkType::Bar), RuleMark(1050, 0, RuleMarkType::Clef),
                       RuleMark(1150, 0, RuleMarkType::KeySig), RuleMark(1250, 0, RuleMarkType::TimeSig),
                       RuleMark(1900, 3840, RuleMarkType::Bar)},
                      0, 3840);
    layout.AddRuler(ruler);
    layout.SetCurrentRuler(ruler);
    context.displayList = &list;
  }

  std::shared_ptr<Note> AddNote(Tick tick, NotePitch pitch = 41, Tick duration = 960,
                                Accidental accidental = Accidental::None) {
    auto note = Note::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, tick, pitch, duration,
                             100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None,
                             true, ObjectAttributes{accidental}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
    env.song->AddToList(note);
    return note;
  }

  // A tie from a to b, filed and linked at both ends.
  std::shared_ptr<Tie> TieNotes(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
    auto tie = Tie::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, a, b, 1, 0, 0, 0);
    env.song->AddToList(tie);
    a->SetTieRight(tie);
    b->SetTieLeft(tie);
    return tie;
  }
  std::shared_ptr<Beam> BeamNotes(const std::vector<std::shared_ptr<Note>>& notes) {
    auto beam = Beam::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, 40, 40, 1);
    env.song->AddToList(beam);
    for (const auto& note : notes) Beam::AttachNote(note, beam);
    return beam;
  }

  // A box display object at `position` with the rectangle `rect`, appended
  // to the list.
  std::shared_ptr<BoxDisplay> Place(const std::shared_ptr<IMusicObjectBase>& object, DisplayObjectType type,
                                    const geom::Rect<int>& rect, geom::Point<int> position = {-1, -1},
                                    std::shared_ptr<Ruler> on = nullptr) {
    if (position == geom::Point<int>{-1, -1}) position = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    auto box = std::make_shared<BoxDisplay>(&context, position, rect, object, type, on ? on : ruler, -1);
    list.AddObjects({box});
    return box;
  }

  // The score objects of the list's entries, in list order (null for none).
  std::vector<const IMusicObjectBase*> Owners() const {
    std::vector<const IMusicObjectBase*> owners;
    for (const DisplayablePtr& d : list.GetObjects()) owners.push_back(d->GetMusicObject().get());
    return owners;
  }
  std::size_t CountOf(const std::shared_ptr<IMusicObjectBase>& object) const {
    std::size_t count = 0;
    for (const DisplayablePtr& d : list.GetObjects()) count += d->GetMusicObject() == object ? 1 : 0;
    return count;
  }

  // Builds the list's objects from the song as the page window does.
  void Rebuild(DisplayList& into) {
    DisplayList* kept = context.displayList;
    context.displayList = &into;
    RebuildDisplayList(&context, env.song, graphics::OutputDeviceType::Screen,
                       [](const std::string&) { return geom::Size<int>{0, 0}; });
    context.displayList = kept;
  }
  // What a list built anew from the song shows.
  std::vector<Shown> FreshlyShown() {
    DisplayList fresh{&context, nullptr};
    Rebuild(fresh);
    return ShownOf(fresh.GetObjects());
  }
  // Delivers the messages posted through the factory; returns how many.
  static std::size_t Deliver(FakeWindowFactory& posted) {
    std::size_t count = 0;
    while (!posted.queue.empty()) {
      const auto message = posted.queue.front();
      posted.queue.pop_front();
      posted.Dispatch(message);
      ++count;
    }
    return count;
  }

  std::shared_ptr<Stave> stave;
  std::shared_ptr<Track> track;
  std::shared_ptr<Ruler> ruler;
  DisplayList list{&context, &env.notifier};
};

// The same with a page window on the fake window system, so that what the
// list invalidates reaches the page window's peer (in device units).
class DisplayListPageFixture : public DisplayListFixture {
 protected:
  DisplayListPageFixture() {
    auto made = std::make_unique<PageWindow>();
    made->SetContext(&context, &env.notifier, &state);
    window = made.get();
    factory.CreateTopLevelWindow(*made.release(), {0, 0, 800, 600});
    peer = factory.PeerOf(*window);
    peer->drawNowRenderer = &immediate;
    context.SetPageWindow(window);
    context.stateFactory = &states;
  }
  ~DisplayListPageFixture() override { context.SetPageWindow(nullptr); }

  // The device rectangle the page window invalidates for a page rectangle.
  geom::Rect<int> Device(const geom::Rect<int>& rect) { return immediate.LogicalToDeviceRect(rect); }
  bool Invalidated(const geom::Rect<int>& rect) {
    const geom::Rect<int> device = Device(rect);
    return std::find(peer->invalidated.begin(), peer->invalidated.end(), device) != peer->invalidated.end();
  }
  bool WholePageInvalidated() const {
    return std::find(peer->invalidated.begin(), peer->invalidated.end(), geom::Rect<int>{}) != peer->invalidated.end();
  }

  StateFactory states;
  PositionState& state = states.GetState();
  FakeWindowFactory factory;
  RecordingRenderer immediate;
  PageWindow* window = nullptr;
  FakeWindowPeer* peer = nullptr;
};

}  // namespace qv::test
