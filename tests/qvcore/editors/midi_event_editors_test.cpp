// The editors of MIDI events and system-exclusive events: bytes shown in
// the settings' base and refused beyond 0 to 127 (or beyond a byte for a
// system-exclusive message), position and track written back as one undo
// step, and the System Exclusive dialog's .syx files and checksum.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file/io/syx_file.h"
#include "qvcleancore/settings/config.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/midieventdlgs.h"
#include "qvcore/dlg/sysexdlg.h"
#include "tests/qvcore/editors/object_editor_fixture.h"
#include "tests/support/temp_folder.h"

namespace qv::test {
namespace {

using Peer = FakeDialogPeer;
using Bytes = std::vector<std::uint8_t>;

// Event editors run here against scripted dialogs, with decimal display and 128 named controllers
// as the starting settings. Each test builds an event in a real song, lets a script type into the
// editor's dialog, and then compares the stored bytes, tick and track, or a dump of the whole
// song.
class MidiEventEditorsTest : public ObjectEditorFixture {
 protected:
  MidiEventEditorsTest() {
    context.controlFlags->useHexForMidiEvents = false;
    // The list index is the controller number, so a first data byte of 7 has to select "Controller
    // 7".
    for (int i = 0; i < 128; ++i) context.controlList.push_back("Controller " + std::to_string(i));
  }
};

TEST_F(MidiEventEditorsTest, BytesShowInTheSettingsBaseAndReadBackInIt) {
  auto pressure = MakeEvent<ChannelPressure>(bar, {64});
  struct Case {
    bool hex;
    const char* typed;
    std::uint8_t stored;
  };
  // Without a prefix the flag decides the base: "7F" is read as hex only while it is on. The 0x
  // prefix works under both settings, a leading zero means octal, so "010" is 8, and blanks around
  // the number are ignored.
  const Case cases[] = {{true, "7F", 127}, {true, "0x7f", 127}, {false, "0x7f", 127}, {false, "010", 8},
                        {false, " 100 ", 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    context.controlFlags->useHexForMidiEvents = c.hex;
    EditUndoRedo(*pressure, dlg::ChannelPressureDlg::kTemplateId, [&](Peer& p) {
      // Each round expects 64 again, so it relies on EditUndoRedo leaving its edit undone.
      EXPECT_EQ(p.Control(dlg::ChannelPressureDlg::kPressure).text, c.hex ? "0x40" : "64");
      p.Type(dlg::ChannelPressureDlg::kPressure, c.typed);
    }, "Edit Channel Pressure", [&] { EXPECT_EQ(pressure->GetData(), Bytes{c.stored}); });
  }
}

TEST_F(MidiEventEditorsTest, ADataByteBeyondSevenBitsIsRefusedAndTheDialogStaysOpen) {
  auto wheel = MakeEvent<PitchWheel>(bar, {1, 2});
  const auto before = DumpSong(*env.song);
  // 128 is the first number past seven bits, and 300 would not fit a byte either. "12a" begins
  // with a valid number, so reading only its leading digits would wrongly accept it.
  for (const char* typed : {"128", "300", "-1", "x", "", "12a"}) {
    SCOPED_TRACE(typed);
    bool open = false;
    std::vector<std::string> messages;
    EXPECT_FALSE(Edit(*wheel, dlg::PitchWheelDlg::kTemplateId, [&](Peer& p) {
      p.Type(dlg::PitchWheelDlg::kData2, typed);
      p.PressOk();
      // Whether the dialog is still open, and its messages, must be noted before Cancel, which
      // ends it.
      open = !p.ended;
      messages = p.messages;
      p.PressCancel();
    }));
    EXPECT_TRUE(open);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "A data byte is a number from 0 to 127.");
  }
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(MidiEventEditorsTest, PitchWheelAndControlChangeFields) {
  // One byte is stored on purpose: the dialog must cope with the absent second one.
  auto wheel = MakeEvent<PitchWheel>(bar, {5});
  auto control = MakeEvent<Event>(bar, {7, 100});
  Edit(*wheel, dlg::PitchWheelDlg::kTemplateId, [](Peer& p) {
    EXPECT_EQ(p.Control(dlg::PitchWheelDlg::kData1).text, "5");
    EXPECT_EQ(p.Control(dlg::PitchWheelDlg::kData2).text, "0") << "a missing byte shows 0";
    // The event lies one whole bar into the song, and bars and beats are counted from 1.
    EXPECT_EQ(p.Control(dlg::PitchWheelDlg::kBeat).text, "2:1:0");
    p.PressCancel();
  });
  Edit(*control, dlg::MidiEventDlg::kTemplateId, [](Peer& p) {
    EXPECT_EQ(p.Control(dlg::MidiEventDlg::kEvent).combo.items.size(), 128u);
    EXPECT_EQ(Selected(p, dlg::MidiEventDlg::kEvent), "Controller 7");
    EXPECT_EQ(p.Control(dlg::MidiEventDlg::kValue).text, "100");
    p.PressCancel();
  });
  struct Case {
    const char* name;
    // Borrowed from wheel or control, which outlive the table.
    IMusicObjectBase* event;
    int templateId;
    std::function<void(Peer&)> change;
    const char* undoName;
    std::function<void()> check;
  };
  // The byte checks compare the complete data, so changing one byte is also shown to leave the
  // other alone: {7, 100} becomes {10, 100} or {7, 0}, and the one-byte {5} grows to {5, 64}.
  const Case cases[] = {
      {"data 2", wheel.get(), 4044, [](Peer& p) { p.Type(3871, "64"); }, "Edit Pitch Wheel",
       [&] { EXPECT_EQ(wheel->GetData(), (Bytes{5, 64})); }},
      {"beat and track", wheel.get(), 4044,
       [](Peer& p) {
         p.Type(3876, "3:2:0");
         Choose(p, 3872, "Bass");
       },
       "Edit Pitch Wheel",
       [&] {
         // Bar 3 beat 2 is two whole bars and one beat of 960 ticks from the start.
         EXPECT_EQ(wheel->GetTick(), 2 * bar + 960);
         EXPECT_EQ(wheel->GetTrack(), bass);
       }},
      {"controller", control.get(), 4031, [](Peer& p) { Choose(p, 3190, "Controller 10"); }, "Move Event",
       [&] { EXPECT_EQ(control->GetData(), (Bytes{10, 100})); }},
      {"value", control.get(), 4031, [](Peer& p) { p.Type(3191, "0"); }, "Move Event",
       [&] { EXPECT_EQ(control->GetData(), (Bytes{7, 0})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value case expects {7, 0} and not {10, 0}, which holds only if the controller case was
    // undone before it.
    EditUndoRedo(*c.event, c.templateId, c.change, c.undoName, c.check);
  }
}

TEST_F(MidiEventEditorsTest, AControlChangeWithoutATrackIsOfferedTheCurrentOneAndTakesItOnlyOnOk) {
  auto control = MakeEvent<Event>(bar, {7, 100});
  control->SetTrack(nullptr);
  env.song->SetCurrentTrack(bass);
  Edit(*control, dlg::MidiEventDlg::kTemplateId, [](Peer& p) {
    EXPECT_EQ(Selected(p, dlg::MidiEventDlg::kTrack), "Bass");
    p.PressCancel();
  });
  EXPECT_EQ(control->GetTrack(), nullptr) << "Cancel leaves the event without a track";
  // The script touches nothing, yet one undo step is expected, because OK stores the track the
  // dialog offered.
  EditUndoRedo(*control, dlg::MidiEventDlg::kTemplateId, [](Peer&) {}, "Move Event",
               [&] { EXPECT_EQ(control->GetTrack(), bass); });
}

TEST_F(MidiEventEditorsTest, SystemExclusiveTextSeparatorsAndRefusedPieces) {
  auto sysex = MakeEvent<SysEx>(bar, {0x41, 0x10, 0xF7});
  Edit(*sysex, dlg::SysExDlg::kTemplateId, [](Peer& p) {
    // System-exclusive bytes appear as two hex digits, each after a blank, even though the fixture
    // switched hex off for MIDI events. The closing F7 is part of the data and is shown.
    EXPECT_EQ(p.Control(dlg::SysExDlg::kMessage).text, " 41 10 F7");
    p.PressCancel();
  });
  // Comma, semicolon, colon, tab and blank all separate bytes, and 7f, 0x40 and 00h are all read
  // as hex. No F7 is typed and none is expected to be added.
  EditUndoRedo(*sysex, dlg::SysExDlg::kTemplateId,
               [](Peer& p) { p.Type(dlg::SysExDlg::kMessage, "41,10;42:12\t7f 0x40 00h"); }, "Edit System Exclusive",
               [&] { EXPECT_EQ(sysex->GetData(), (Bytes{0x41, 0x10, 0x42, 0x12, 0x7F, 0x40, 0x00})); });
  struct Refused {
    const char* text;
    // A fragment to look for, since the full message may say more.
    const char* message;
  };
  // Hex 100 is 256, one more than a byte holds. A sign is refused even where the number would fit,
  // as in +41, and F0 is refused because the stored message does not include it.
  const Refused refused[] = {{" 41 100", "\"100\" is not a byte"}, {" 41 -1", "\"-1\" is not a byte"},
                             {" G1", "\"G1\" is not a byte"}, {" +41", "\"+41\" is not a byte"},
                             {" F0 41 F7", "leave the F0 out"},
                             // No byte is no message: the file reader would refuse the event.
                             {" ;", "holds no byte"}, {"", "holds no byte"}};
  const auto before = DumpSong(*env.song);
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.text);
    std::vector<std::string> messages;
    EXPECT_FALSE(Edit(*sysex, dlg::SysExDlg::kTemplateId, [&](Peer& p) {
      p.Type(dlg::SysExDlg::kMessage, r.text);
      p.PressOk();
      messages = p.messages;
      p.PressCancel();
    }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(r.message), std::string::npos) << messages[0];
  }
  EXPECT_EQ(DumpSong(*env.song), before);
}

// Runs the dialog directly on a text record instead of through an event's editor. The two file
// choosers are replaced by functions that note the title they were called with and return the path
// the test has set.
class SysExDialogTest : public MidiEventEditorsTest {
 protected:
  // Runs the dialog on a record with the message text; the user's script
  // ends it.
  void Run(const std::string& message, const std::function<void(Peer&)>& user) {
    // The record lives only for this call, so tests check the message control inside their script.
    dlg::SysExArgs args;
    args.beat = "1:1:0";
    args.message = message;
    dlg::SysExFileChooser files;
    files.folder = folder.Path();
    files.chooseOpen = [this](const std::string& title, const std::filesystem::path& start,
                              const std::vector<FileFilter>& filters) {
      asked.push_back(title);
      EXPECT_EQ(start, folder.Path());
      EXPECT_EQ(filters.front().pattern, "*.syx");
      return openPath;
    };
    files.chooseSave = [this](const std::string& title, const std::filesystem::path&,
                              const std::vector<FileFilter>&) {
      asked.push_back(title);
      return savePath;
    };
    dlg::SysExDlg dialog(&args, &context, files);
    // The script has to be queued before RunModal, which does not return until the dialog has
    // ended.
    dialogs.Then(dlg::SysExDlg::kTemplateId, user);
    dlg::RunModal(&factory, dialog, nullptr, dlg::SysExDlg::kTemplateId);
  }
  std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = folder.Path() / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static Bytes Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  TempFolder folder;
  // Set before Run; an empty optional stands for a chooser closed without picking a file.
  std::optional<std::filesystem::path> openPath;
  std::optional<std::filesystem::path> savePath;
  // Titles in the order the choosers were opened; an empty list shows that none was.
  std::vector<std::string> asked;
};

TEST_F(SysExDialogTest, LoadDropsTheLeadingStatusByteAndSaveWritesAByteIdenticalFile) {
  const Bytes reset{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
  openPath = Write("reset.syx", reset);
  // A second name keeps the comparison from reading the source file back.
  savePath = folder.Path() / "copy.syx";
  Run(" 01", [](Peer& p) {
    p.Click(dlg::SysExDlg::kLoad);
    // Loading replaces the earlier 01, and F0 is left out of the text. Saving has to put it back
    // in front for the files to match.
    EXPECT_EQ(p.Control(dlg::SysExDlg::kMessage).text, " 41 10 42 12 40 00 7F 00 41 F7");
    p.Click(dlg::SysExDlg::kSave);
    p.PressCancel();
  });
  EXPECT_EQ(asked, (std::vector<std::string>{"Open SysEx File", "Save SysEx File"}));
  EXPECT_EQ(Read(*savePath), reset);
}

TEST_F(SysExDialogTest, LoadKeepsEveryShapeOfFileAndRefusesOneBeyondTheLimit) {
  struct Case {
    const char* name;
    Bytes file;
    const char* shown;
  };
  // Only a single leading F0 is dropped, so the one that starts the second message stays. Missing
  // F0 or F7 bytes are accepted without a message, and an empty file clears the text.
  const Case cases[] = {
      {"empty", {}, ""},
      {"no F0", {0x7E, 0x7F, 0xF7}, " 7E 7F F7"},
      {"no F7", {0xF0, 0x43, 0x10}, " 43 10"},
      {"two messages", {0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7}, " 01 F7 F0 02 F7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openPath = Write("shape.syx", c.file);
    Run(" 55", [&](Peer& p) {
      p.Click(dlg::SysExDlg::kLoad);
      EXPECT_EQ(p.Control(dlg::SysExDlg::kMessage).text, c.shown);
      EXPECT_TRUE(p.messages.empty());
      p.PressCancel();
    });
  }
  // One byte over the limit. The message is checked for the figure itself, so a new limit needs a
  // change here too.
  openPath = Write("huge.syx", Bytes(io::kMaxSyxFileBytes + 1, 0x10));
  Run(" 55", [](Peer& p) {
    p.Click(dlg::SysExDlg::kLoad);
    EXPECT_EQ(p.Control(dlg::SysExDlg::kMessage).text, " 55") << "the text stays";
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_NE(p.messages[0].find("is larger than 1048576 bytes"), std::string::npos) << p.messages[0];
    p.PressCancel();
  });
  openPath = std::nullopt;
  Run(" 55", [](Peer& p) {
    p.Click(dlg::SysExDlg::kLoad);
    EXPECT_EQ(p.Control(dlg::SysExDlg::kMessage).text, " 55") << "no file chosen";
    p.PressCancel();
  });
}

TEST_F(SysExDialogTest, SaveRefusesATextThatIsNotBytesBeforeTouchingAFile) {
  // The file exists beforehand, so any overwriting would show when it is read back.
  savePath = Write("kept.syx", {0xF0, 0x01, 0xF7});
  Run(" 41 100", [](Peer& p) {
    p.Click(dlg::SysExDlg::kSave);
    ASSERT_EQ(p.messages.size(), 1u);
    p.PressCancel();
  });
  EXPECT_TRUE(asked.empty()) << "no file asked for";
  EXPECT_EQ(Read(*savePath), (Bytes{0xF0, 0x01, 0xF7}));
}

// The appended byte brings the sum to a multiple of 128. The skip count includes the F0 that the
// text omits, so 5 passes over F0 41 10 42 12. Then 40+00+7F+00 is 191, which leaves 63 modulo
// 128, and 128-63 is 65, hex 41.
TEST_F(SysExDialogTest, ChecksumAppendsTheSevenBitSumOfTheBytesAfterTheSkippedOnes) {
  struct Case {
    const char* text;
    int skip;
    const char* result;
  };
  // Skipping 1 passes over F0 alone: the sum is 356, the remainder 100 and the result 28, hex 1C.
  // With no bytes left after the skipped ones the sum is 0 and 00 is appended. Blanks at either
  // end of the text disappear.
  const Case cases[] = {
      {" 41 10 42 12 40 00 7F 00", 5, "41 10 42 12 40 00 7F 00 41"},
      {" 41 10 42 12 40 00 7F 00  ", 5, "41 10 42 12 40 00 7F 00 41"},
      {" 41 10 42 12", 5, "41 10 42 12 00"},
      {" 41 10 42 12 40 00 7F 00", 1, "41 10 42 12 40 00 7F 00 1C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    context.config->SetInt("SysEx.NumberToSkip", c.skip);
    Run(c.text, [&](Peer& p) {
      p.Click(dlg::SysExDlg::kChecksum);
      EXPECT_EQ(p.Control(dlg::SysExDlg::kMessage).text, c.result);
      p.PressCancel();
    });
  }
  // An empty text stays empty, unlike a text whose bytes are all skipped, which still gets 00.
  Run("", [](Peer& p) {
    p.Click(dlg::SysExDlg::kChecksum);
    EXPECT_EQ(p.Control(dlg::SysExDlg::kMessage).text, "") << "nothing to sum";
    p.PressCancel();
  });
}

}  // namespace
}  // namespace qv::test
