/*
 * Checks the grabbers that hand out playable objects one at a time, from the song's note list or
 * from the selection. The song grabbers filter by tick range, track, stave and hidden state, while
 * the selection grabber follows selection order. Taking an object moves a grabber on and peeking
 * does not, so the tests make a new grabber for each fresh run. Gathering beforehand must give the
 * same stream as walking the list, and also finds where the music ends.
 */
#include "qvcleancore/song/eventgrabber.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/symbols/filter.h"
#include "tests/qvcleancore/notes/note_fixture.h"

namespace qv {
namespace {

class EventGrabberTest : public test::NoteFixture {
 protected:
  // Everything the grabber gives for the range, until its first empty answer.
  static std::vector<std::shared_ptr<IMusicObjectBase>> Drain(IEventGrabber& grabber, Tick start, Tick end) {
    std::vector<std::shared_ptr<IMusicObjectBase>> given;
    const Filter filter;
    while (auto object = grabber.NextEvent(filter, start, end)) {
      given.push_back(object);
      // A stream that failed to end would hang the test. Stopping at 101 objects lets the
      // comparison with the expected list fail instead.
      if (given.size() > 100) {
        break;
      }
    }
    return given;
  }
  using Objects = std::vector<std::shared_ptr<IMusicObjectBase>>;

  // Gives the address of the song's own list, so a grabber reads the same objects the song holds.
  const ObjectList* Notes() { return &m_env.song->GetNoteList(); }
};

TEST_F(EventGrabberTest, TheSongGrabberGivesThePlayableObjectsOfTheRangeInTickOrder) {
  const auto n0 = AddNote(0, 35, 240);
  const auto n480 = AddNote(480, 35, 240);
  const auto n960 = AddNote(960, 35, 240);
  // Not played: a beam in the note list, an object without MIDI, a note without a track.
  m_env.song->AddToList(m_env.MakeObject({480, 3, ObjectType::Clef, ListType::NoteList, nullptr, nullptr}));
  BeamNotes({n0, n480});
  auto trackless =
      Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, std::weak_ptr<ITrack>{}, m_stave, 600,
                   35, 240, 100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None,
                   true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
  m_env.song->AddToList(trackless);

  const struct {
    Tick start;
    Tick end;
    Objects expected;
  } cases[] = {
      {480, 960, {n480}},                       // the note at 960 lies outside and ends the stream
      {480, 0, {n480, n960}},                   // start not below end: no upper bound
      {0, 0, {n0, n480, n960}}, {2000, 0, {}},  // starting after the last note
      {2000, 4000, {}},
  };
  for (const auto& c : cases) {
    // A drained grabber has used up its stream, so each case starts with a new one.
    TrackListEventGrabber grabber(Notes());
    EXPECT_EQ(Drain(grabber, c.start, c.end), c.expected) << c.start << " to " << c.end;
  }
}

TEST_F(EventGrabberTest, HiddenTracksAreSkippedExceptByTheGrabberOfThatTrack) {
  const auto hidden = m_env.AddTrack("Hidden");
  const auto lower = m_env.AddStave("Lower");
  const auto shown = AddNote(0, 35, 240);
  auto onHidden = MakeNote(480, 35, 240);
  onHidden->SetTrack(hidden);
  m_env.song->AddToList(onHidden);
  auto onLower = MakeNote(960, 35, 240);
  onLower->SetStave(lower);
  m_env.song->AddToList(onLower);
  // Hiding the track takes its note at 480 out of the song and stave streams, but asking for that
  // very track still gives it.
  hidden->SetHidden(true);

  TrackListEventGrabber all(Notes());
  EXPECT_EQ(Drain(all, 0, 0), (Objects{shown, onLower}));
  TrackListGetEventsOnStave upper(Notes(), m_stave);
  EXPECT_EQ(Drain(upper, 0, 0), (Objects{shown}));
  TrackListGetEventsOnStave lowerOnly(Notes(), lower);
  EXPECT_EQ(Drain(lowerOnly, 0, 0), (Objects{onLower}));
  TrackListGetEventsOnTrack hiddenTrack(Notes(), hidden);
  EXPECT_EQ(Drain(hiddenTrack, 0, 0), (Objects{onHidden}));
  TrackListGetEventsOnTrack piano(Notes(), m_track);
  // The start of 480 drops the note at 0. The note at 960 is given although it stands on the other
  // stave, since a track grabber does not look at staves.
  EXPECT_EQ(Drain(piano, 480, 0), (Objects{onLower}));
}

TEST_F(EventGrabberTest, GatheringFindsTheSongsEndAndGivesWhatTheWalkGives) {
  const auto hidden = m_env.AddTrack("Hidden");
  const auto lower = m_env.AddStave("Lower");
  // The longest note is not the last: the end is the latest end, not the
  // last entry's. More entries than the walk reads ahead.
  const auto longest = AddNote(0, 35, 4000);
  // Ten notes from 240 to 2400, of which 720, 1440 and 2160 go to the lower stave and 960 and 1920
  // to the hidden track. That leaves each grabber below something to give and something to skip.
  // The last note ends at 2520, well before the first one's end at 4000.
  for (Tick tick = 240; tick <= 2400; tick += 240) {
    auto note = MakeNote(tick, 35 + tick / 240, 120);
    if (tick % 720 == 0) {
      note->SetStave(lower);
    }
    if (tick % 960 == 0) {
      note->SetTrack(hidden);
    }
    m_env.song->AddToList(note);
  }
  m_env.song->AddToList(m_env.MakeObject({480, 3, ObjectType::Clef, ListType::NoteList, nullptr, nullptr}));
  hidden->SetHidden(true);
  // The gathered end is compared with 4000 further down, so the song's own answer is settled
  // first.
  ASSERT_EQ(m_env.song->GetHighestNoteTick(), 4000);

  using Make = std::function<std::unique_ptr<TrackListEventGrabber>()>;
  // Makers rather than finished grabbers, because each range needs two new ones of the same kind:
  // one that gathers and one that walks.
  const Make makers[] = {
      [&] { return std::make_unique<TrackListEventGrabber>(Notes()); },
      [&] { return std::make_unique<TrackListGetEventsOnStave>(Notes(), m_stave); },
      [&] { return std::make_unique<TrackListGetEventsOnStave>(Notes(), lower); },
      [&] { return std::make_unique<TrackListGetEventsOnTrack>(Notes(), m_track); },
      [&] { return std::make_unique<TrackListGetEventsOnTrack>(Notes(), hidden); },
  };
  const struct {
    Tick start;
    Tick end;  // -1: the end the gathering found
  } ranges[] = {{0, -1}, {720, -1}, {480, 1440}, {1000, 0}, {5000, -1}};
  const Filter filter;
  for (std::size_t maker = 0; maker < std::size(makers); ++maker) {
    for (const auto& range : ranges) {
      const auto gathered = makers[maker]();
      const std::optional<Tick> end = gathered->GatherFindingEnd(range.start);
      // The end belongs to the whole song: it is 4000 even for the lower stave and the hidden
      // track, which do not hold the longest note, and even for a start of 5000.
      EXPECT_EQ(end, std::optional<Tick>(4000)) << maker;
      // For the start of 5000 this gives an end of 4000, below the start, which means no upper
      // bound. The stream is still empty, as no note starts that late.
      const Tick playEnd = range.end == -1 ? 4000 : range.end;
      // Peeking first serves from the gathered objects too.
      const auto walked = makers[maker]();
      EXPECT_EQ(gathered->PeekEvent(filter, range.start, playEnd), walked->PeekEvent(filter, range.start, playEnd));
      const Objects given = Drain(*gathered, range.start, playEnd);
      EXPECT_EQ(given, Drain(*walked, range.start, playEnd)) << maker << " from " << range.start << " to " << playEnd;
      EXPECT_EQ(given.empty(), range.start == 5000) << maker << " from " << range.start;
    }
  }
  Select(longest);
  SelectListGetEvents selection(Notes(), &Selection());
  // A selection grabber finds no end, even with the longest note selected, so a caller must be
  // ready for an empty optional.
  EXPECT_EQ(selection.GatherFindingEnd(0), std::nullopt);
}

TEST_F(EventGrabberTest, PeekingLeavesTheObjectForTheNextTake) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(480, 35, 240);
  const Filter filter;
  TrackListGetEventsOnStave grabber(Notes(), m_stave);
  // Peeking twice must give the same object, and the following take must give it too. At the end
  // of the stream both calls answer null.
  EXPECT_EQ(grabber.PeekEvent(filter, 0, 0), a);
  EXPECT_EQ(grabber.PeekEvent(filter, 0, 0), a);
  EXPECT_EQ(grabber.NextEvent(filter, 0, 0), a);
  EXPECT_EQ(grabber.NextEvent(filter, 0, 0), b);
  EXPECT_EQ(grabber.PeekEvent(filter, 0, 0), nullptr);
  EXPECT_EQ(grabber.NextEvent(filter, 0, 0), nullptr);
}

TEST_F(EventGrabberTest, TheSelectionGrabberGivesTheSelectedPlayableObjectsInSelectionOrder) {
  const auto at960 = AddNote(960, 35, 240);
  const auto at480 = AddNote(480, 37, 240);
  const auto slur = Slur::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, at480,
                                 at960, 1, 0, 0, 0);
  m_env.song->AddToList(slur);
  Select(at960);
  Select(slur);
  Select(at480);

  SelectListGetEvents grabber(Notes(), &Selection());
  // The start is the lowest tick among the playable objects, 480, although the note at 960 was
  // selected first and is handed out first.
  EXPECT_EQ(grabber.GetStartTick(), 480);
  const Filter filter;
  EXPECT_EQ(grabber.PeekEvent(filter, 5000, 6000), at960);
  // The range is not looked at.
  EXPECT_EQ(Drain(grabber, 5000, 6000), (Objects{at960, at480}));

  Selection().Clear();
  Select(slur);
  SelectListGetEvents nothing(Notes(), &Selection());
  // The slur is not playable, so a selection of nothing else counts as empty: start tick 0 and no
  // objects. A null selection list also gives an empty stream.
  EXPECT_EQ(nothing.GetStartTick(), 0);
  EXPECT_EQ(Drain(nothing, 0, 0), Objects{});
  SelectListGetEvents noSelection(Notes(), nullptr);
  EXPECT_EQ(Drain(noSelection, 0, 0), Objects{});
}

TEST_F(EventGrabberTest, ASelectionThatShrinksWhilePlayingEndsTheStreamSooner) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(480, 35, 240);
  Select(a);
  Select(b);
  SelectListGetEvents grabber(Notes(), &Selection());
  const Filter filter;
  EXPECT_EQ(grabber.NextEvent(filter, 0, 0), a);
  // Emptied after one of two objects was taken. The grabber must look at the selection as it is
  // now, since a remembered count of two would lead it past the end.
  Selection().Clear();
  EXPECT_EQ(grabber.NextEvent(filter, 0, 0), nullptr);
}

}  // namespace
}  // namespace qv
