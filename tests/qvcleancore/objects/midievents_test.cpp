/*
 * Checks the MIDI event kinds, which share EventImpl and differ in their constants and status
 * byte. Make builds an event without listing it, while Add also files it in the song, which the
 * undo and list checks rely on. Edits go through SetData, which publishes but leaves saving the
 * old state to the caller. The last two tests need no song: they cover how a byte is written as
 * text and which events are shown on which device.
 */
#include "qvcleancore/objects/midievents.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <vector>

#include "tests/support/fake_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using graphics::OutputDeviceType;
using test::RecordingSubscriber;
using Data = EventImpl::Data;

class MidiEventTest : public ::testing::Test {
 protected:
  // Takes the status from the kind's own kStatus, so a test names only the type. Channel 3 is the
  // default that later checks expect.
  template <typename Kind>
  std::shared_ptr<Kind> Make(Tick tick, const Data& data, std::uint8_t channel = 3) {
    return std::make_shared<Kind>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, tick,
                                  channel, Kind::kStatus, data);
  }
  template <typename Kind>
  std::shared_ptr<Kind> Add(Tick tick, const Data& data) {
    auto event = Make<Kind>(tick, data);
    m_env.song->AddToList(event);
    return event;
  }
  std::size_t UndoRecords() { return m_env.undoManager.GetUndo()->GetUndoCount(); }

  test::TestSongEnvironment m_env;
  test::FakeContext m_context;
  std::shared_ptr<Track> m_track = m_env.AddTrack("Piano");
  std::shared_ptr<Stave> m_stave = m_env.AddStave("Upper");
  // Initialised from m_env's notifier, so it has to be declared after m_env.
  RecordingSubscriber m_recorder{m_env.notifier};
};

TEST_F(MidiEventTest, EachKindAnswersItsConstantsAndListsAllItsDataBytes) {
  struct Case {
    std::shared_ptr<EventImpl> event;
    int classId;
    ObjectType objectType;
    const char* objectTypeText;
    const char* typeName;
    const char* displayName;
    DisplayObjectType displayType;
    int charCode;
    const char* data;
  };
  // Has to be set before the extents are read: they reach two line gaps in each direction, so a
  // gap of 8 gives 16.
  m_context.lineGap = 8;
  // The data text lists the bytes in decimal, separated by spaces. In the SysEx case 0x7E, 0x7F,
  // 0x09, 0x01 and 0xF7 become 126 127 9 1 247.
  const std::vector<Case> cases = {
      {Make<Event>(10, {7, 100}), 278, ObjectType::Event, "Event", "Event", "Event", DisplayObjectType::MidiEvent, 58,
       "7 100"},
      {Make<ChannelPressure>(10, {64}), 270, ObjectType::ChannelPressure, "ChannelPressure", "ChannelPressure",
       "Channel Pressure", DisplayObjectType::ChannelPressure, 60, "64"},
      {Make<PitchWheel>(10, {0, 64}), 309, ObjectType::PitchWheel, "PitchWheel", "PitchWheel", "Pitch Wheel",
       DisplayObjectType::PitchWheel, 59, "0 64"},
      {Make<SysEx>(10, {0x7E, 0x7F, 0x09, 0x01, 0xF7}), 333, ObjectType::SysEx, "SysEx", "SysEx",
       "System Exclusive", DisplayObjectType::SysEx, 61, "126 127 9 1 247"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeName);
    const EventImpl& event = *c.event;
    EXPECT_EQ(event.GetClassId(), c.classId);
    EXPECT_EQ(event.GetObjectType(), c.objectType);
    EXPECT_EQ(event.GetTypeName(), c.typeName);
    EXPECT_EQ(event.GetDisplayName(), c.displayName);
    EXPECT_EQ(event.GetDisplayType(), c.displayType);
    EXPECT_EQ(event.GetDisplayObjectType(), DisplayObjectType::MidiEvent) << "the same for every kind";
    EXPECT_EQ(event.GetCharCode(), c.charCode);
    EXPECT_EQ(event.GetListType(), ListType::NoteList);
    EXPECT_EQ(event.GetCategory(), 4);
    EXPECT_TRUE(event.IsMidiObject());
    EXPECT_FALSE(event.IsNote());
    EXPECT_FALSE(event.IsTieable());
    EXPECT_FALSE(event.OccupiesSpace());
    EXPECT_EQ(event.GetSpace(), 1);
    EXPECT_EQ(event.GetEditFields(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(event.GetExtents(), (geom::Rect<int>{-16, -16, 16, 16}));
    EXPECT_EQ(event.GetPitch(), -1);
    EXPECT_EQ(event.hashValue(), 2299u);
    EXPECT_EQ(event.GetLastOpCount(), -1);
    EXPECT_EQ(event.GetChannel(), 3);

    const PropertyMap properties = event.GetProperties();
    EXPECT_EQ(properties.size(), 19u);
    EXPECT_EQ(properties.at("data"), c.data) << "every byte, not only the first";
    EXPECT_EQ(properties.at("objectType"), c.objectTypeText);
    EXPECT_EQ(properties.at("pitch"), "-1");
  }
}

// A template carries only its status byte. Tick -1 and channel 255 mark what is not set, and the
// data property is left out altogether when there are no bytes, giving 18 properties instead of
// 19.
TEST_F(MidiEventTest, APaletteTemplateHasNoPlacementNoChannelAndNoData) {
  const auto templ = std::make_shared<Event>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, 0xB0);
  EXPECT_EQ(templ->GetTick(), -1);
  EXPECT_EQ(templ->GetTrack(), nullptr);
  EXPECT_EQ(templ->GetStave(), nullptr);
  EXPECT_EQ(templ->GetChannel(), 255);
  EXPECT_EQ(templ->GetStatus(), 0xB0);
  EXPECT_TRUE(templ->GetData().empty());
  const PropertyMap properties = templ->GetProperties();
  EXPECT_EQ(properties.count("data"), 0u);
  EXPECT_EQ(properties.size(), 18u);
}

// Equal bytes publish nothing, while clearing the data is a real change and publishes once.
TEST_F(MidiEventTest, SetDataPublishesOnlyARealChangeAndTakesNoCopyOfItsOwn) {
  const auto event = Add<Event>(0, {7, 100});
  m_env.song->StartNewOperation("Edit Event", 1);
  const auto records = UndoRecords();
  m_recorder.Clear();
  event->SetData({7, 100});
  EXPECT_TRUE(m_recorder.Actions().empty());
  event->SetData({});
  EXPECT_TRUE(event->GetData().empty());
  EXPECT_EQ(m_recorder.Actions().size(), 1u);
  EXPECT_EQ(UndoRecords(), records) << "the editor takes the copy first";

  // On a track that is not editable SetData leaves the bytes alone without throwing, so a caller
  // has to read the data back to know whether it took effect.
  m_track->SetEditable(false);
  event->SetData({10, 1});
  EXPECT_TRUE(event->GetData().empty());
}

TEST_F(MidiEventTest, AnEditorsCopyIsRestoredWithTheBytes) {
  const auto event = Add<PitchWheel>(480, {0, 64});
  m_env.song->StartNewOperation("Edit Pitch Wheel", 1);
  // Must come before the edits. SetData saves nothing itself, so a copy taken later would already
  // hold the new bytes and undo could not bring back {0, 64}.
  event->BuildUndoObject();
  event->SetData({127, 127});
  event->SetTick(960);
  m_env.song->Undo();
  EXPECT_EQ(event->GetData(), (Data{0, 64}));
  EXPECT_EQ(event->GetTick(), 480);
  // The stamp is set one operation back, so the event does not look as if it had already been
  // saved in the current one.
  EXPECT_EQ(event->GetLastOpCount(), m_env.undoManager.GetOperationNumber() - 1);
  // Several objects can share a key in the list, hence the range. A lookup by the current hash
  // finds the event only if undo filed it again after resetting the tick.
  const auto [first, last] = m_env.song->GetNoteList().equal_range(event->hashValue());
  ASSERT_NE(first, last) << "filed again under the restored tick";
  EXPECT_EQ(first->second, event);
  m_env.song->Redo();
  EXPECT_EQ(event->GetData(), (Data{127, 127}));
}

// Both pitch setters are ignored without a trace: the pitch stays -1, the hash is unchanged, and
// there is neither an undo record nor a published action.
TEST_F(MidiEventTest, AnEventHasNoPitchToChangeOrTranspose) {
  const auto event = Add<Event>(10, {7, 100});
  m_env.song->StartNewOperation("Transpose", 1);
  const auto records = UndoRecords();
  m_recorder.Clear();
  event->SetPitch(40);
  event->SetPitchAndAccidental(40, Accidental::Sharp);
  EXPECT_EQ(event->GetPitch(), -1);
  EXPECT_EQ(event->GetAccidental().accidental, Accidental::None);
  EXPECT_EQ(event->hashValue(), 2299u);
  EXPECT_EQ(UndoRecords(), records);
  EXPECT_TRUE(m_recorder.Actions().empty());
}

// The two forms of Clone serve different ends. With a placement it makes a new event: bytes,
// status and channel are kept, but the id is 0, the hidden flag is cleared and the song does not
// list it yet. Without arguments it makes the copy used for undo, which has to keep its identity.
TEST_F(MidiEventTest, CloningForAnotherPlacementKeepsTheMessageOnly) {
  const auto wheel = Add<PitchWheel>(480, {0, 64});
  wheel->SetHidden(true);
  const auto other = m_env.AddStave("Lower");
  const std::shared_ptr<EventImpl> copy = wheel->Clone(m_track, other, 960);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(typeid(*copy), typeid(PitchWheel));
  EXPECT_EQ(copy->GetTick(), 960);
  EXPECT_EQ(copy->GetStave(), other);
  EXPECT_EQ(copy->GetData(), (Data{0, 64}));
  EXPECT_EQ(copy->GetStatus(), 0xE0);
  EXPECT_EQ(copy->GetChannel(), 3);
  EXPECT_EQ(copy->GetId(), 0u);
  EXPECT_EQ(copy->GetLastOpCount(), -1);
  EXPECT_FALSE(copy->IsHidden()) << "everything but the message starts new";
  EXPECT_FALSE(m_env.song->IsInList(copy));
  EXPECT_EQ(copy->GetSharedThis(), copy);
  EXPECT_EQ(wheel->GetTick(), 480);

  // The undo copy keeps the id and every byte.
  const auto sysex = Add<SysEx>(0, Data(200, 0x42));
  const auto saved = std::dynamic_pointer_cast<const SysEx>(sysex->Clone());
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->GetId(), sysex->GetId());
  EXPECT_EQ(saved->GetData(), Data(200, 0x42));
}

TEST_F(MidiEventTest, WithoutTheSongNoCopyIsMadeAndNothingIsRestored) {
  const auto pressure = Add<ChannelPressure>(0, {64});
  // Taken while the song still exists, so that the later restore has a valid copy and can fail
  // only for want of the song.
  const auto saved = pressure->Clone();
  m_env.song->StartNewOperation("Edit", 1);
  m_env.song.reset();
  test::LogCapture log;
  EXPECT_EQ(pressure->Clone(m_track, m_stave, 10), nullptr);
  auto lines = log.Find(spdlog::level::err, "attempting to lock song");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].function, "qv::ChannelPressure::Clone");

  pressure->SetData({1});
  pressure->RestoreUndoData(saved);
  // The value 1 shows that SetData worked without the song and that the restore stopped early; a
  // restore that went through would have brought back 64.
  EXPECT_EQ(pressure->GetData(), (Data{1}));
  lines = log.Find(spdlog::level::err, "unable to lock song.");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].function, "qv::EventImpl::RestoreUndoData");
}

TEST_F(MidiEventTest, AnEventCopiesOnlyFromAnEventOfItsKind) {
  const auto event = Add<Event>(0, {7, 100});
  const PropertyMap before = event->GetProperties();
  m_recorder.Clear();
  // The exception has to come before any field is written or anything is published, which the two
  // checks below confirm.
  EXPECT_THROW(event->CopyFrom(static_cast<const IPersistable&>(*m_env.MakeObject(960))), std::bad_cast);
  EXPECT_EQ(event->GetProperties(), before);
  EXPECT_TRUE(m_recorder.Actions().empty());

  // A saved copy of another kind is not restored, but the next change takes
  // a fresh copy.
  m_env.song->StartNewOperation("Edit", 1);
  event->RestoreUndoData(Make<SysEx>(0, {1, 2, 3}));
  EXPECT_EQ(event->GetProperties(), before);
  EXPECT_EQ(event->GetLastOpCount(), m_env.undoManager.GetOperationNumber() - 1);
}

// Hex is padded to two capital digits, so 10 becomes 0x0A, while decimal has no padding.
TEST(MidiEventFormat, BytesAreShownInHexOrDecimal) {
  EXPECT_EQ(EventImpl::FormatByte(true, 0), "0x00");
  EXPECT_EQ(EventImpl::FormatByte(true, 255), "0xFF");
  EXPECT_EQ(EventImpl::FormatByte(true, 10), "0x0A");
  EXPECT_EQ(EventImpl::FormatByte(false, 255), "255");
  EXPECT_EQ(EventImpl::FormatByte(false, 0), "0");
}

// Printer and metafile output never show events. On the screen, the settings 128 and 200 show
// every kind. A setting of 7 shows only plain events whose first byte is 7, so a pitch wheel
// starting with 7 stays hidden. The setting -1 shows nothing and must not be narrowed to a byte,
// or it would match the first byte 255.
TEST(MidiEventFilter, OnlyTheScreenShowsEventsAndTheSettingChoosesWhich) {
  struct Case {
    OutputDeviceType device;
    ObjectType type;
    int setting;
    std::uint8_t firstByte;
    bool shown;
  };
  const Case cases[] = {
      {OutputDeviceType::Printer, ObjectType::Event, 128, 7, false},
      {OutputDeviceType::Metafile, ObjectType::Event, 7, 7, false},
      {OutputDeviceType::Screen, ObjectType::Event, 128, 7, true},
      {OutputDeviceType::Screen, ObjectType::Event, 200, 7, true},
      {OutputDeviceType::Screen, ObjectType::Event, 7, 7, true},
      {OutputDeviceType::Screen, ObjectType::Event, 7, 10, false},
      {OutputDeviceType::Screen, ObjectType::Event, -1, 255, false},
      {OutputDeviceType::Screen, ObjectType::ChannelPressure, -1, 7, false},
      {OutputDeviceType::Screen, ObjectType::ChannelPressure, 7, 7, false},
      {OutputDeviceType::Screen, ObjectType::PitchWheel, 7, 7, false},
      {OutputDeviceType::Screen, ObjectType::SysEx, 128, 7, true},
      {OutputDeviceType::Screen, ObjectType::PitchWheel, 128, 0, true},
  };
  for (const Case& c : cases) {
    // The first byte is widened to int for the message, because a stream would print a
    // std::uint8_t as a character.
    EXPECT_EQ(EventImpl::ShouldShow(c.device, c.type, c.setting, c.firstByte), c.shown)
        << static_cast<int>(c.device) << " " << static_cast<int>(c.type) << " " << c.setting << " "
        << int{c.firstByte};
  }
}

}  // namespace
}  // namespace qv
