// A page carrying one of every kind of score object, built through the
// model, laid out and painted by the page window through Direct2D: a picture
// for people to review, and the checks a machine can make on it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "file/io/symbol_file_reader.h"
#include "file/io/tab_file_reader.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/fonts/shared_font.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/multibarrestregion.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/objects/regions.h"
#include "qvcleancore/objects/repeatcontinue.h"
#include "qvcleancore/objects/repeatregion.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/text.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/qvwin32/page_picture.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/run_paths.h"

namespace qv::test {
namespace {

using ::testing::IsEmpty;

class EveryKindPagePixelsTest : public LayoutFixture {
 protected:
  static constexpr Tick kBar = 4 * kCrotchet;
  static constexpr Tick kQuaver = kCrotchet / 2;

  void SetUp() override {
    ASSERT_TRUE(SetUpDrawingEnvironment());
    const std::filesystem::path support = std::filesystem::path(SourceDir()) / "support";
    std::ifstream symbols(support / "symbols.json", std::ios::binary);
    auto definitions = io::SymbolFileReader(symbols).ParseFile();
    ASSERT_TRUE(definitions.has_value());
    context.symbols = *definitions;
    auto lines = io::TabFileReader(support / "qv_tabs.lst").ReadData();
    ASSERT_TRUE(lines.has_value());
    auto cleaned = ParseFieldLines(*lines);
    ASSERT_TRUE(cleaned.has_value());
    auto tabs = ParseGuitarTabDefinitions(*cleaned);
    ASSERT_TRUE(tabs.has_value());
    context.guitarTabs = *tabs;
  }

  // Files the object in the song and keeps it for the checks.
  template <typename T>
  std::shared_ptr<T> File(std::shared_ptr<T> object) {
    env.song->AddToList(object);
    built.push_back(object);
    return object;
  }
  template <typename T, typename... Args>
  std::shared_ptr<T> Add(Args&&... args) {
    return File(std::make_shared<T>(&context, env.song, &env.notifier, &env.undoManager, std::forward<Args>(args)...));
  }
  std::shared_ptr<Note> AddNote(const std::shared_ptr<Stave>& on, Tick tick, NotePitch pitch, Tick duration,
                                Orientation orientation = Orientation::Up) {
    return File(Note::Create(&context, env.song, &env.notifier, &env.undoManager, track, on, tick, pitch, duration,
                             100, Note::kTrackPatch, 255, 0, orientation, false, HeadType::Normal, Accent::None, true,
                             ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false));
  }

  // Four bars of melody over a bass, then a repeat bracket, a multi-bar rest
  // and the end: every kind of object the page can show.
  void BuildEveryKind() {
    melody = AddStave("Melody");
    bass = AddStave("Bass");
    AddClef(bass, 0, ClefType::Bass);
    track = env.AddTrack("Piano");
    AddKeySig(melody, 0, KeySigType::DMajor);
    AddKeySig(bass, 0, KeySigType::DMajor);
    File(AddTimeSig(0, 4, 4));
    Add<Tempo>(0, 96);

    // Bar 1: a slur over a crotchet and two beamed quavers, a chord, a tie
    // into bar 2.
    auto a = AddNote(melody, 0, 43, kCrotchet);
    auto b = AddNote(melody, kCrotchet, 44, kQuaver);
    auto c = AddNote(melody, kCrotchet + kQuaver, 45, kQuaver);
    auto slur = File(Slur::Create(&context, env.song, &env.notifier, &env.undoManager, track, melody, a, c, 1, 5, 5,
                                  8));
    a->SetSlurRight(slur);
    c->SetSlurLeft(slur);
    auto beam = File(Beam::Create(&context, env.song, &env.notifier, &env.undoManager, track, melody, 51, 52, 1));
    Beam::AttachNote(b, beam);
    Beam::AttachNote(c, beam);
    for (NotePitch pitch : {38, 40, 42}) AddNote(melody, 2 * kCrotchet, pitch, kCrotchet);
    auto tieFrom = AddNote(melody, 3 * kCrotchet, 46, kCrotchet);
    auto tieTo = AddNote(melody, kBar, 46, kCrotchet);
    auto tie = File(Tie::Create(&context, env.song, &env.notifier, &env.undoManager, track, melody, tieFrom, tieTo, 1,
                                0, 0, 4));
    tieFrom->SetTieRight(tie);
    tieTo->SetTieLeft(tie);

    // Bar 2: a triplet of quavers, a dotted crotchet with stem down.
    const Tick third = kCrotchet / 3;
    auto t1 = AddNote(melody, kBar + kCrotchet, 41, third);
    AddNote(melody, kBar + kCrotchet + third, 42, third);
    auto t3 = AddNote(melody, kBar + kCrotchet + 2 * third, 43, third);
    auto triplet = File(Triplet::Create(&context, env.song, &env.notifier, &env.undoManager, track, melody, t1, t3,
                                        ObjectAttributes{}, 1, 11, 12, 13, 3));
    t1->SetTripletRight(triplet);
    t3->SetTripletLeft(triplet);
    AddNote(melody, kBar + 2 * kCrotchet, 48, kCrotchet + kQuaver, Orientation::Down);

    // Bars 3 and 4: words and marks.
    for (int i = 0; i < 4; ++i) AddNote(melody, 2 * kBar + i * kCrotchet, 40 + i, kCrotchet);
    AddNote(melody, 3 * kBar, 44, 2 * kCrotchet);
    AddNote(melody, 3 * kBar + 2 * kCrotchet, 42, 2 * kCrotchet);
    // The program's default text and tab fonts (with a face this machine
    // has).
    FontDescription font;
    font.faceName = "Liberation Serif";
    font.height = -12;
    font.weight = 400;
    context.font = context.defaultFont = context.currentFont = font;
    context.tabFont = font;
    context.tabFont.height = -8;
    context.tabFont.faceName = "DUZ Guitar Tabs";
    Add<Lyric>(track, melody, 2 * kBar, 1, 0, "Glo", SharedFont(font), TextAlignment::Centred, Syllabic::Begin,
               false, LyricKind::Lyric, 0);
    Add<Lyric>(track, melody, 2 * kBar + kCrotchet, 1, 0, "ri", SharedFont(font), TextAlignment::Centred,
               Syllabic::Middle, false, LyricKind::Lyric, 0);
    Add<Lyric>(track, melody, 2 * kBar + 2 * kCrotchet, 1, 0, "a", SharedFont(font), TextAlignment::Centred,
               Syllabic::End, true, LyricKind::Lyric, 2);
    Add<Text>(track, geom::Point<int>{5250, 1600}, 0, "Every Kind of Mark \u2014 \u03A9\u03B4\u03AE", SharedFont(font), TextAlignment::Centred);
    Add<Ornament>(track, melody, 2 * kBar + kCrotchet, 48, SymbolIndex{140}, 0, Links{}, ObjectType::Ornament);
    Add<Ornament>(track, melody, 3 * kBar, 49, SymbolIndex{115}, 0, Links{}, ObjectType::Ornament);
    Add<Symbol>(track, melody, 2 * kBar, 33, "mf", ObjectType::Symbol, 0);
    Add<GuitarTab>(track, melody, 0, 52, context.guitarTabs.front()->GetListingTitle(), true, true, ObjectType::GuitarTab);

    // The bass: one note a bar under the MIDI events of each kind, all of
    // them on show.
    context.displayIni.midiEvents = 255;
    for (int bar = 0; bar < 4; ++bar) AddNote(bass, bar * kBar, 26 - bar, kBar);
    Add<Event>(track, bass, kCrotchet, std::uint8_t{0}, Event::kStatus, EventImpl::Data{7, 100});
    Add<Event>(track, bass, 2 * kCrotchet, std::uint8_t{0}, std::uint8_t{0xC0}, EventImpl::Data{5});
    Add<PitchWheel>(track, bass, kBar + kCrotchet, std::uint8_t{0}, PitchWheel::kStatus, EventImpl::Data{0x12, 0x45});
    Add<ChannelPressure>(track, bass, kBar + 2 * kCrotchet, std::uint8_t{0}, ChannelPressure::kStatus,
                         EventImpl::Data{90});
    Add<SysEx>(track, bass, 2 * kBar + kCrotchet, std::uint8_t{255}, SysEx::kStatus,
               EventImpl::Data{0xF0, 0x7E, 0x7F, 0xF7});

    // Regions: hairpins and an octave line over the melody, pedal lines and
    // a low octave line under the bass. A region's pitch is a place on its
    // stave, counted as on a treble stave whatever the clef.
    Add<CrescendoRegion>(track, melody, 0, kBar, 32);
    Add<DecrescendoRegion>(track, melody, kBar, 2 * kBar - kCrotchet, 32);
    Add<HighOctaveRegion>(track, melody, 3 * kBar, 4 * kBar - kCrotchet, 52);
    Add<PedalRegion>(track, bass, 0, kBar + 2 * kCrotchet, 31);
    Add<PedalUpRegion>(track, bass, 2 * kBar, 3 * kBar - kCrotchet, 31);
    Add<LowOctaveRegion>(track, bass, 3 * kBar, 4 * kBar - kCrotchet, 30);

    // Jumps, a pad and a custom space between the bars, a key change with its
    // cancellation, a clef change and a new time.
    Add<RepeatStart>(kBar);
    Add<DoubleBar>(2 * kBar);
    Add<Pad>(2 * kBar + 2 * kCrotchet, 150);
    File(AddKeySig(melody, 3 * kBar, KeySigType::BFlatMajor));
    File(AddKeySig(bass, 3 * kBar, KeySigType::BFlatMajor));
    Add<CustomSpace>(std::shared_ptr<IStave>(melody), 3 * kBar + kCrotchet, 150, true, 2, ObjectType::CustomSpace);
    Add<RepeatEnd>(4 * kBar);

    // Bars 5 and 6: first- and second-time brackets; bars 7 to 9 a
    // multi-bar rest; a last bar and the end mark on its bar line, the
    // page's end, shown as the final bar line.
    File(AddTimeSig(4 * kBar, 3, 4));
    const Tick bar3 = 3 * kCrotchet;
    for (int i = 0; i < 2; ++i) AddNote(melody, 4 * kBar + i * bar3, 43 - i, bar3);
    File(AddClef(bass, 4 * kBar + bar3, ClefType::Treble));
    Add<RepeatRegion>(track, melody, 4 * kBar, 4 * kBar + bar3, 55, 1);
    Add<RepeatContinue>(track, melody, 4 * kBar + bar3, 4 * kBar + 2 * bar3, 55, 2);
    // The rest's bar on the middle line (B above middle C), where it stands
    // in print: in a space it would ink most of that space across a short
    // last system.
    Add<MultiBarRestRegion>(track, melody, 4 * kBar + 2 * bar3, 4 * kBar + 5 * bar3, 41, 3);
    AddNote(melody, 4 * kBar + 5 * bar3, 41, bar3);
    File(AddEnd(4 * kBar + 6 * bar3, true));

    PlayMarkerSet& markers = *env.song->GetPlayMarkers();
    markers.SetPlayFrom(kBar);
    markers.SetPlayTo(3 * kBar);
    for (const auto& marker : markers.GetMarkers()) built.push_back(marker);
  }

  std::shared_ptr<Stave> melody;
  std::shared_ptr<Stave> bass;
  std::shared_ptr<Track> track;
  std::vector<std::shared_ptr<IMusicObjectBase>> built;
};

// The kinds of display object that draw something wherever they are shown;
// the others are handles and stand-ins (a stave part, an end handle, a
// connector's end or extra piece) that leave the drawing to another object.
const std::set<DisplayObjectType> kInkingKinds = {
    DisplayObjectType::Stave,        DisplayObjectType::StaveTitle,    DisplayObjectType::StaveBar,
    DisplayObjectType::BarNumber,    DisplayObjectType::Note,          DisplayObjectType::NoteAccident,
    DisplayObjectType::NoteDot,      DisplayObjectType::NoteTail,      DisplayObjectType::NoteStem,
    DisplayObjectType::Clef,         DisplayObjectType::KeySig,
    DisplayObjectType::TimeSig,      DisplayObjectType::Tempo,         DisplayObjectType::Symbol,
    DisplayObjectType::Ornament,     DisplayObjectType::Lyric,         DisplayObjectType::Text,
    DisplayObjectType::GuitarTab,    DisplayObjectType::MidiEvent,     DisplayObjectType::PitchWheel,
    DisplayObjectType::ChannelPressure, DisplayObjectType::SysEx,      DisplayObjectType::Beam,
    DisplayObjectType::Slur,         DisplayObjectType::Tie,           DisplayObjectType::Triplet,
};

TEST_F(EveryKindPagePixelsTest, EveryObjectOfTheTestPageDrawsInkOfItsOwnOnBothRenderersAndNothingLeavesThePage) {
  BuildEveryKind();
  for (const auto painter : {PagePicture::Painter::Direct2D, PagePicture::Painter::Gdi}) {
    const bool gdi = painter == PagePicture::Painter::Gdi;
    SCOPED_TRACE(gdi ? "GDI" : "Direct2D");
    PagePicture picture(context, &env.notifier, painter);
    picture.Paint(1);
    EXPECT_TRUE(picture.Save(gdi ? "every_kind_page_gdi.png" : "every_kind_page.png") || TestOutputFolder().empty());

    // Each score object is on show, and at least one of its display objects
    // draws ink of its own inside its rectangle: ink that stave lines or a
    // neighbour put there does not count.
    for (const auto& object : built) {
      const std::string name = fmt::format("{} at tick {}", typeid(*object).name(), object->GetTick());
      int shown = 0;
      int inked = 0;
      for (const DisplayablePtr& display : picture.List().GetObjects()) {
        if (display->GetMusicObject() != object) continue;
        ++shown;
        inked += picture.OwnInk(*display) > 0 ? 1 : 0;
      }
      EXPECT_GT(shown, 0) << name << " is not on show";
      EXPECT_TRUE(shown == 0 || inked > 0) << name << " draws no ink of its own in any of its " << shown
                                           << " rectangles";
    }
    // And every display object of a kind that always draws does.
    EXPECT_THAT(picture.MissingOwnInkFaults(kInkingKinds), IsEmpty());
    EXPECT_THAT(picture.StaveLineFaults(), IsEmpty());
    EXPECT_THAT(picture.OutsidePageFaults(), IsEmpty());
  }
}

TEST_F(EveryKindPagePixelsTest, EachMidiEventsLabelStandsClearAboveItsSymbol) {
  BuildEveryKind();
  PagePicture picture(context, &env.notifier);
  picture.Paint(1);
  int events = 0;
  for (const DisplayablePtr& display : picture.List().GetObjects()) {
    const DisplayObjectType type = display->GetType();
    if (type != DisplayObjectType::MidiEvent && type != DisplayObjectType::PitchWheel &&
        type != DisplayObjectType::ChannelPressure && type != DisplayObjectType::SysEx) {
      continue;
    }
    ++events;
    SCOPED_TRACE(fmt::format("display type {}", static_cast<int>(type)));
    // The label stands above the anchor, the symbol below it: drawn alone,
    // the mark's ink rows fall in two groups with blank rows between them.
    const TestSurface& alone = picture.DrawAlone(*display);
    const geom::Point<int> anchor = picture.ToSurface(display->GetPosition());
    std::vector<bool> inked;
    for (int y = anchor.y - 40; y <= anchor.y + 40; ++y) {
      inked.push_back(alone.CountInked({anchor.x - 30, y, anchor.x + 30, y + 1}) > 0);
    }
    const auto first = std::find(inked.begin(), inked.end(), true);
    const auto last = std::find(inked.rbegin(), inked.rend(), true).base();
    ASSERT_NE(first, inked.end()) << "no ink";
    const auto firstBlank = std::find(first, last, false);
    const auto afterBlank = std::find(firstBlank, last, true);
    EXPECT_GE(afterBlank - firstBlank, 3) << "label and symbol touch";
    EXPECT_LE(first - inked.begin(), 40) << "no label above the anchor";
    EXPECT_GT(last - inked.begin(), 41) << "no symbol below the anchor";
  }
  EXPECT_EQ(events, 5);
}

TEST_F(EveryKindPagePixelsTest, OnAPrinterThePageLeavesOutTheMarksMeantForTheScreen) {
  BuildEveryKind();
  PagePicture picture(context, &env.notifier);
  RecordingRenderer printer(graphics::OutputDeviceType::Printer);
  picture.Window().Paint(printer, {0, 0, picture.Surface().Width(), picture.Surface().Height()});

  std::set<const IMusicObjectBase*> printed;
  int quietMarkers = 0;
  for (const DisplayablePtr& display : picture.List().GetObjects()) {
    const auto object = display->GetMusicObject();
    printed.insert(object.get());
    if (display->GetType() != DisplayObjectType::PlayMarker) continue;
    // A play marker keeps its place on the printed page but draws nothing.
    printer.Clear();
    display->Show(printer);
    EXPECT_TRUE(printer.Calls().empty() || std::all_of(printer.Calls().begin(), printer.Calls().end(),
                                                        [](const RenderCall& call) {
                                                          return call.op == RenderOp::GetOutputDeviceType;
                                                        }));
    ++quietMarkers;
  }
  for (const auto& object : built) {
    const bool screenOnly = dynamic_cast<const Pad*>(object.get()) != nullptr ||
                            dynamic_cast<const CustomSpace*>(object.get()) != nullptr ||
                            dynamic_cast<const EventImpl*>(object.get()) != nullptr ||
                            dynamic_cast<const Tempo*>(object.get()) != nullptr;
    const bool drawnOnPaper = !screenOnly && dynamic_cast<const PlayMarker*>(object.get()) == nullptr;
    SCOPED_TRACE(fmt::format("{} at tick {}", typeid(*object).name(), object->GetTick()));
    if (screenOnly) {
      EXPECT_FALSE(printed.contains(object.get())) << "printed";
    } else if (drawnOnPaper) {
      EXPECT_TRUE(printed.contains(object.get())) << "not printed";
    }
  }
  EXPECT_EQ(quietMarkers, 2);
}

}  // namespace
}  // namespace qv::test
