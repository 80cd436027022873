// The readers of numbers and pitches that dialogs use on field texts, the
// validators with their messages, the number fields of the dialogs that
// take positions and offsets, and the pitch fields of every MIDI pitch.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qvcleancore/values/conversions.h"
#include "qvcore/dlg/dialog.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/editselecteddlg.h"
#include "qvcore/dlg/gotodlg.h"
#include "qvcore/dlg/selectdlg.h"
#include "qvcore/dlg/selectedlyricsdlg.h"
#include "qvcore/dlg/pitch_fields.h"
#include "qvcore/dlg/validators.h"
#include "tests/qvcore/dlg/command_dialog_templates.h"
#include "tests/qvcore/dlg/editor_dialog_templates.h"
#include "tests/qvcore/editors/object_editor_templates.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"

namespace qv {
namespace {

// C major has no sharps or flats, so a bare letter means the natural note and the expected pitches
// can be worked out directly.
constexpr KeySigType kC = KeySigType::CMajor;

// What ExchangeNumber reads from a control showing `text` into a field that
// held 99 before.
int ExchangedNumber(const std::string& text) {
  constexpr int kTemplate = 5002;
  constexpr int kField = 10;
  test::FakeWindowFactory factory;
  test::FakeDialogs dialogs(factory);
  dialogs.Define(kTemplate, {{kField, test::FakeControlKind::Edit}});
  // Nothing is overridden: the script below calls the exchange itself, so the dialog adds no
  // behaviour of its own.
  struct Reader final : IDialog {
  } dialog;
  // 99 is a marker that none of the texts spells. It separates a field left alone (still 99, for
  // blanks) from one that was read as zero (0, for letters).
  int field = 99;
  // The control exists while the dialog runs, so the text is set and read inside the script. The
  // text has to be there before the exchange.
  dialogs.Then(kTemplate, [&](test::FakeDialogPeer& peer) {
    peer.Control(kField).text = text;
    dialog.ExchangeNumber(kField, field, true);
  });
  dlg::RunModal(&factory, dialog, nullptr, kTemplate);
  return field;
}

TEST(DialogReaders, IntegerAndPitchReadersReadFieldTextsAsTheDialogsNeed) {
  struct Case {
    const char* what;
    // A closure per row lets readers with different parameters share one table; it runs in the
    // loop below, not while the table is built.
    std::function<int()> read;
    int expected;
  };
  // ExchangeNumber skips blanks and stops at the nearest limit, while ParseInt takes no leading
  // blank and gives 0 beyond the range. ParseInt drops one leading plus before reading, so "+-3"
  // is -3 but "-+3" is 0. An absolute pitch is (octave + 1) * 12 plus the note: octave 4 with C
  // gives 60, and accidental 3 raises it to 61. An offset is octaves * 12 plus the signed note: +1
  // and -2 give 10. An absolute pitch that can't be read gives -1.
  const std::vector<Case> cases = {
      {"number: blanks then 42abc", [] { return ExchangedNumber("  42abc"); }, 42},
      {"number: letters", [] { return ExchangedNumber("abc"); }, 0},
      {"number: empty leaves the field", [] { return ExchangedNumber(""); }, 99},
      {"number: blanks leave the field", [] { return ExchangedNumber(" \t "); }, 99},
      {"number: eleven nines", [] { return ExchangedNumber("99999999999"); }, 2147483647},
      {"number: below the range", [] { return ExchangedNumber("-99999999999"); }, -2147483648},
      {"number: plus sign", [] { return ExchangedNumber(" +17"); }, 17},
      {"number: negative", [] { return ExchangedNumber("-8 bars"); }, -8},
      {"ParseInt: +12", [] { return dlg::ParseInt("+12"); }, 12},
      {"ParseInt: -7x", [] { return dlg::ParseInt("-7x"); }, -7},
      {"ParseInt: +-3", [] { return dlg::ParseInt("+-3"); }, -3},
      {"ParseInt: -+3", [] { return dlg::ParseInt("-+3"); }, 0},
      {"ParseInt: empty", [] { return dlg::ParseInt(""); }, 0},
      {"ParseInt: lone minus", [] { return dlg::ParseInt("-"); }, 0},
      {"ParseInt: blank first", [] { return dlg::ParseInt(" 5"); }, 0},
      {"ParseInt: lowest", [] { return dlg::ParseInt("-2147483648"); }, -2147483648},
      {"ParseInt: one past the highest", [] { return dlg::ParseInt("2147483648"); }, 0},
      {"pitch: 4 C", [] { return dlg::ParsePitchFields(kC, "4", "C", 1); }, 60},
      {"pitch: 4 c sharp", [] { return dlg::ParsePitchFields(kC, "4", "c", 3); }, 61},
      {"pitch: -1 C is the lowest octave", [] { return dlg::ParsePitchFields(kC, "-1", "C", 1); }, 0},
      {"pitch: octave [multiple]", [] { return dlg::ParsePitchFields(kC, "[multiple]", "+3", 1); }, -1},
      {"pitch: note [multiple]", [] { return dlg::ParsePitchFields(kC, "4", "[multiple]", 1); }, -1},
      {"pitch: empty octave", [] { return dlg::ParsePitchFields(kC, "", "C", 1); }, -1},
      {"pitch: empty note", [] { return dlg::ParsePitchFields(kC, "4", "", 1); }, -1},
      {"pitch: octave beyond 32 bits", [] { return dlg::ParsePitchFields(kC, "99999999999", "C", 1); }, -1},
      {"offset: +1 -2", [] { return dlg::ParsePitchFields(kC, "+1", "-2", 1); }, 10},
      {"offset: octave only", [] { return dlg::ParsePitchFields(kC, "-1", "[multiple]", 1); }, -12},
      {"offset: note only", [] { return dlg::ParsePitchFields(kC, "", "+5", 1); }, 5},
      {"offset: huge", [] { return dlg::ParsePitchFields(kC, "+2147483647", "+0", 1); }, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.read(), c.expected) << c.what;
  }
}

TEST(DialogReaders, OffsetTextsSpellSignedOctavesAndRemainders) {
  struct Case {
    std::string text;
    dlg::PitchFields expected;
  };
  // The expected fields are octave, note, step, absolute and accidental. A leading sign makes the
  // text an offset, split towards zero: 14 is one octave and 2, -13 is minus one octave and -1,
  // and -5 has no whole octave, written "+0". Without a sign the text is an absolute pitch, so 61
  // becomes C with accidental 3 in octave 4, and an empty text reads as pitch 0.
  const std::vector<Case> cases = {
      {"+14", {"+1", "+2", 0, false, 1}},
      {"-13", {"-1", "-1", 0, false, 1}},
      {"-5", {"+0", "-5", 0, false, 1}},
      {"+", {"+0", "+0", 0, false, 1}},
      {"61", {"4", "C", 0, true, 3}},
      {"", {"-1", "C", 0, true, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dlg::PitchOffsetText(kC, c.text), c.expected) << c.text;
  }
}

TEST(PitchFields, EveryMidiPitchRoundTripsInEveryKey) {
  // The cast relies on the key signature values running from 1 to 15 without a gap.
  for (int key = 1; key <= 15; ++key) {
    const auto type = static_cast<KeySigType>(key);
    for (int pitch = 0; pitch <= 127; ++pitch) {
      const dlg::PitchFields fields = dlg::PitchToFields(type, pitch);
      // The step counts the letters from C as 0 to B as 6. The ASSERTs end the whole test at the
      // first bad pitch, while the EXPECTs below let the loop go on and report further ones.
      ASSERT_GE(fields.step, 0);
      ASSERT_LE(fields.step, 6);
      ASSERT_TRUE(fields.absolute);
      EXPECT_EQ(fields.note.size(), 1u);
      // The note is a bare letter, so the accidental has to be passed back with it and the same
      // key used. Otherwise a black key would come back as its neighbour.
      EXPECT_EQ(dlg::ParsePitchFields(type, fields.octave, fields.note, fields.accidental), pitch)
          << "key " << key << " pitch " << pitch << " as " << fields.octave << " " << fields.note << " "
          << fields.accidental;
    }
  }
  // Middle C is octave 4; in C sharp major MIDI 0 is B sharp of octave -2.
  EXPECT_EQ(dlg::PitchToFields(kC, 60), (dlg::PitchFields{"4", "C", 0, true, 1}));
  // Accidental 1 leaves the note as the key has it. A plain B of octave -2 would be (-2 + 1) * 12
  // + 11 = -1, and the sharp from the key signature lifts it to 0. That is how the octave can lie
  // one below the usual lowest, -1.
  EXPECT_EQ(dlg::PitchToFields(KeySigType::CSharpMajor, 0), (dlg::PitchFields{"-2", "B", 6, true, 1}));
}

// One check of one validator: the whole check, the partial check, or the
// message after a whole check.
struct ValidatorCase {
  const char* validator;
  std::function<std::shared_ptr<IValidator>()> make;
  std::string text;
  // An unset optional skips its check. This differs from an empty message, which is a real
  // expectation: the validator must then have nothing to say.
  std::optional<bool> whole;
  std::optional<bool> partial;
  std::optional<std::string> message;  // asked after the whole check
};

std::shared_ptr<IValidator> Range(int min, int max) { return std::make_shared<dlg::RangeValidator>(min, max); }
std::shared_ptr<IValidator> Lookup(std::vector<std::string> allowed) {
  return std::make_shared<dlg::StringLookupValidator>(std::move(allowed));
}
std::shared_ptr<IValidator> Doubles(double min, double max) {
  return std::make_shared<dlg::DoubleRangeValidator>(min, max);
}
// The order of the members matters, because a composite joins their messages in that order, here
// with "or" between them.
std::shared_ptr<IValidator> PitchOrMultiple() {
  return std::make_shared<dlg::CompositeValidator>(
      std::vector<std::shared_ptr<IValidator>>{Range(0, 128), Lookup({"[multiple]"})}, dlg::CompositeValidator::kAny);
}
// The list holds "30" on purpose, a text that the list accepts and the range refuses. It shows
// that both members must agree and that the message names the one that failed.
std::shared_ptr<IValidator> BothOf() {
  return std::make_shared<dlg::CompositeValidator>(
      std::vector<std::shared_ptr<IValidator>>{Range(0, 10), Lookup({"3", "30"})}, dlg::CompositeValidator::kAll);
}

TEST(Validators, AcceptRefuseAndExplainAsTheirRulesSay) {
  const auto r0 = [] { return Range(0, 127); };
  const auto rs = [] { return Range(-127, 127); };
  const auto named = [] {
    // Kept as a RangeValidator until its message is set, and returned as the interface that the
    // table expects.
    auto range = std::make_shared<dlg::RangeValidator>(1, 16);
    range->SetErrorString("Channel must be 1 to 16");
    return std::shared_ptr<IValidator>(range);
  };
  const auto d10 = [] { return Doubles(0, 10); };
  // The first pattern judges the whole text and the second the text while it is being typed. The
  // star in the second lets an empty field pass for the time being, where the plus in the first
  // refuses it.
  const auto regex = [] { return std::make_shared<dlg::RegexValidator>("^[a-c]+$", "^[a-c]*$"); };
  // Neither pattern compiles. The validator must then refuse in both checks, even a text equal to
  // the pattern, instead of letting an exception out.
  const auto badRegex = [] { return std::make_shared<dlg::RegexValidator>("([", "(["); };
  const auto gotoValue = [] { return std::make_shared<dlg::GotoValueValidator>(); };
  const auto none = std::nullopt;
  // The partial check is about characters more than size: 128 may be typed into 0..127, but a
  // minus may not, as no negative value is allowed there. 4294967297 is 2^32 + 1 and
  // 18446744073709551617 is 2^64 + 1; both would turn into 1 if the digits wrapped around, so the
  // whole check must notice the overflow. Swapped double limits are put in order, 400 nines exceed
  // what a double holds, and an empty composite accepts under kAll and refuses under kAny.
  const std::vector<ValidatorCase> cases = {
      {"range 0..127", r0, "127", true, true, none},
      {"range 0..127", r0, "+127", true, true, none},
      {"range 0..127", r0, "128", false, true, "value must be in range 0 to 127"},
      {"range 0..127", r0, "-1", false, false, none},
      {"range 0..127", r0, " 5", false, false, none},
      {"range 0..127", r0, "5 ", false, false, none},
      {"range 0..127", r0, "", false, true, none},
      {"range 0..127", r0, "12", true, true, none},
      {"range 0..127", r0, "+3", true, true, none},
      {"range 0..127", r0, "1a", false, false, none},
      {"range 0..127: more digits than 32 bits hold", r0, "4294967297", false, true, none},
      {"range 0..127: more digits than 64 bits hold", r0, "18446744073709551617", false, true, none},
      {"range -127..127", rs, "-", false, true, none},
      {"range -127..127", rs, "+", false, true, none},
      {"range -127..127", rs, "1-2", false, true, none},
      {"range -127..127", rs, "+-5", true, true, none},
      {"range -127..127", rs, "-+5", false, true, none},
      {"range with its own message", named, "17", false, true, "Channel must be 1 to 16"},
      {"range of all ints", [] { return Range(-2147483647 - 1, 2147483647); }, "-2147483648", true, true, none},
      {"range of all ints", [] { return Range(-2147483647 - 1, 2147483647); }, "2147483648", false, true, none},
      {"lookup", [] { return Lookup({"[multiple]"}); }, "[multiple]", true, true, none},
      {"lookup", [] { return Lookup({"[multiple]"}); }, "[Multiple]", false, true,
       "value must be selected from dropdown"},
      {"lookup", [] { return Lookup({"[multiple]"}); }, "anything", false, true, none},
      {"empty lookup", [] { return Lookup({}); }, "", false, true, none},
      {"any of range, [multiple]", PitchOrMultiple, "[multiple]", true, true, none},
      {"any of range, [multiple]", PitchOrMultiple, "64", true, true, none},
      {"any of range, [multiple]", PitchOrMultiple, "200", false, true,
       "value must be in range 0 to 128 or\nvalue must be selected from dropdown"},
      {"all of range, list", BothOf, "3", true, true, ""},
      {"all of range, list", BothOf, "30", false, true, "value must be in range 0 to 10"},
      {"all of range, list", BothOf, "x", false, false,
       "value must be in range 0 to 10 and\nvalue must be selected from dropdown"},
      {"empty all", [] { return std::make_shared<dlg::CompositeValidator>(
                             std::vector<std::shared_ptr<IValidator>>{}, dlg::CompositeValidator::kAll); },
       "x", true, true, ""},
      {"empty any", [] { return std::make_shared<dlg::CompositeValidator>(
                             std::vector<std::shared_ptr<IValidator>>{}, dlg::CompositeValidator::kAny); },
       "x", false, false, ""},
      {"double 0..10", d10, "2.5", true, true, none},
      {"double 0..10", d10, "1.", false, true, none},
      {"double 0..10", d10, ".5", true, true, none},
      {"double 0..10", d10, ".", false, true, none},
      {"double 0..10", d10, "-", false, false, none},
      {"double 0..10", d10, "+", false, true, none},
      {"double 0..10", d10, "+.", false, false, none},
      {"double 0..10", d10, "11", false, true, "value must be in range 0.000000 to 10.000000"},
      {"double 0..10", d10, "1e5", false, false, none},
      {"double 0..10", d10, "", false, true, none},
      {"double 0..10", d10, "1.2.3", false, false, none},
      {"double 0..10", d10, std::string(400, '9'), false, false, none},
      {"double 10..0", [] { return Doubles(10, 0); }, "2.5", true, true, "value must be in range 0.000000 to 10.000000"},
      {"double -5..-1", [] { return Doubles(-5, -1); }, "+", false, false, none},
      {"double -5..-1", [] { return Doubles(-5, -1); }, "-2.5", true, true, none},
      {"regex", regex, "abc", true, true, "value does not match expression ^[a-c]+$"},
      {"regex", regex, "", false, true, none},
      {"regex", regex, "abd", false, false, none},
      {"regex that does not compile", badRegex, "([", false, false, none},
      {"goto", gotoValue, "p12", true, true, "Invalid goto value"},
      {"goto", gotoValue, "b", false, true, none},
      {"goto", gotoValue, "P12", false, false, none},
      {"goto", gotoValue, "", true, true, none},
  };
  for (const ValidatorCase& c : cases) {
    // Built anew for each row, because a composite remembers the results of its last whole check.
    const std::shared_ptr<IValidator> validator = c.make();
    const std::string label = std::string(c.validator) + " \"" + c.text + "\"";
    if (c.whole) {
      EXPECT_EQ(validator->Validate(c.text), *c.whole) << label;
    }
    // This runs between the whole check and the message, so the message rows also show that a
    // partial check leaves the remembered results alone. For "30" the partial check passes, yet
    // the message still names the range.
    if (c.partial) {
      EXPECT_EQ(validator->ValidatePartial(c.text), *c.partial) << label << " while typing";
    }
    // The range, lookup, double, regex and goto validators give their message whatever the last
    // result was, so "abc" passes the regex and still has one. A composite's message depends on
    // which members failed.
    if (c.message) {
      EXPECT_EQ(validator->GetErrorString(), *c.message) << label;
    }
  }
}

TEST(Validators, ACompositeAskedBeforeAnyWholeCheckNamesEveryMemberAndShareItsMembers) {
  const std::shared_ptr<IValidator> range = Range(0, 9);
  const std::shared_ptr<IValidator> list = Lookup({"[multiple]"});
  // Both composites hold the same two member objects, so results kept in the members would leak
  // from one composite to the other.
  dlg::CompositeValidator first({range, list}, dlg::CompositeValidator::kAny);
  dlg::CompositeValidator second({range, list}, dlg::CompositeValidator::kAny);
  EXPECT_EQ(first.GetErrorString(), "value must be in range 0 to 9 or\nvalue must be selected from dropdown");
  EXPECT_TRUE(second.Validate("5"));
  // "5" passes the range and fails the list. The composite as a whole accepts it, but its message
  // still names the member that refused.
  EXPECT_EQ(second.GetErrorString(), "value must be selected from dropdown");
  EXPECT_EQ(first.GetErrorString(), "value must be in range 0 to 9 or\nvalue must be selected from dropdown")
      << "each composite keeps its own results";
}

// The number fields of Go To, Select, Edit Selected and Selected Lyrics:
// what typing may put in them and what OK refuses.
class NumberFieldsTest : public ::testing::Test {
 protected:
  // The templates of the four dialogs are spread over these three sets, and they must be defined
  // before a test runs one of the dialogs.
  NumberFieldsTest() {
    test::DefineCommandDialogTemplates(dialogs);
    test::DefineEditorDialogTemplates(dialogs);
    test::DefineObjectEditorTemplates(dialogs);
  }

  // Runs the dialog of that field with the user's script.
  void RunFieldDialog(int field, const test::FakeDialogs::Script& user) {
    // The control id alone picks the dialog, so a new field needs a branch of its own here. An id
    // that matches none of the first three conditions ends up in Selected Lyrics.
    if (field == dlg::GotoDlg::kValue) {
      dlg::GotoArgs args{"p1", 0};
      dlg::GotoDlg dialog(&args, context);
      Run(dialog, user);
    } else if (field == dlg::SelectDlg::kLowBeat || field == dlg::SelectDlg::kHighBeat) {
      dlg::SelectDlgArgs args;
      dlg::SelectDlg dialog(&args, &context);
      Run(dialog, user);
    } else if (field == dlg::EditSelectedDlg::kBeat) {
      dlg::EditSelectedArgs args;
      dlg::EditSelectedDlg dialog(&args, &context, 0);
      Run(dialog, user);
    } else {
      dlg::SelectedLyricsDialogArgs args;
      dlg::SelectedLyricsDlg dialog(&args, &context);
      Run(dialog, user);
    }
  }

  // The template id comes from the dialog class in both calls, so the script is queued for the
  // same template that is then opened.
  template <class Dlg>
  void Run(Dlg& dialog, const test::FakeDialogs::Script& user) {
    dialogs.Then(Dlg::kTemplateId, user);
    dlg::RunModal(&factory, dialog, nullptr, Dlg::kTemplateId);
  }

  test::FakeWindowFactory factory;
  test::FakeDialogs dialogs{factory};
  test::FakeContext context;
};

TEST_F(NumberFieldsTest, APastedBlockOfDigitsOrANumberBeyondTheIntRangeIsRefusedWithTheFieldsMessage) {
  struct Field {
    int id;
    const char* good;     // a whole value of the field
    const char* partial;  // a beginning of one, refused by OK
    std::string tooLarge;
    const char* message;
  };
  // No integer type holds a number of this length, and the checks also have to come to a normal
  // end on a text of 100000 characters.
  const std::string block(100000, '7');
  // 2147483647 is the highest int, so the first row accepts exactly that and refuses one more. In
  // the last part of an Edit Selected beat even -2147483648 is refused, although an int could hold
  // it. "[mul" may stand while typing because it begins "[multiple]".
  const std::vector<Field> fields = {
      {dlg::GotoDlg::kValue, "b2147483647", "p", "p2147483648", "Invalid goto value"},
      {dlg::SelectDlg::kLowBeat, "3:2:1", "3:", "1:99999999999", "Invalid low beat value"},
      {dlg::SelectDlg::kHighBeat, "", "3::", "99999999999", "Invalid high beat value"},
      {dlg::EditSelectedDlg::kBeat, "+1:-2:3", "-1:+", "1:2:-2147483648", "Invalid beat value"},
      {dlg::SelectedLyricsDlg::kXOffset, "-12.5", "12.", "2147483648.5", "Invalid x offset"},
      {dlg::SelectedLyricsDlg::kYPosition, "[multiple]", "[mul", "+99999999999", "Invalid Y position"},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.message);
    RunFieldDialog(f.id, [&](test::FakeDialogPeer& p) {
      if (f.id == dlg::SelectedLyricsDlg::kYPosition) {
        p.Control(dlg::SelectedLyricsDlg::kXOffset).text = "0";  // checked first
      }
      // The partial text goes in first as a known content, so that the refused pastes below can be
      // seen to change nothing.
      p.Type(f.id, f.partial);
      EXPECT_EQ(p.Control(f.id).text, f.partial);
      for (const std::string& refused : {block, std::string(f.partial) + block, f.tooLarge}) {
        // Read anew in each round, so that exactly one beep is expected for each refused paste.
        const int beeps = p.beeps;
        p.Type(f.id, refused);
        EXPECT_EQ(p.beeps, beeps + 1) << refused.substr(0, 20);
        EXPECT_EQ(p.Control(f.id).text, f.partial);
      }
      // Text set without typing (a paste the edit passed on whole) meets
      // the whole check on OK.
      for (const std::string& refused : {std::string(f.partial), block, f.tooLarge}) {
        // Setting the text directly goes round the check made while typing. That leaves OK as the
        // step that must refuse it.
        p.Control(f.id).text = refused;
        p.PressOk();
        // An empty list would make the back() below undefined. The ASSERT leaves just this script,
        // so the remaining fields are still tried.
        ASSERT_FALSE(p.messages.empty()) << refused.substr(0, 20);
        EXPECT_EQ(p.messages.back(), f.message);
        // Emptied so that the next round can't pass on the message of this one.
        p.messages.clear();
      }
      // The good value comes last, since an accepted OK ends the dialog and nothing could be tried
      // after it.
      p.Control(f.id).text = f.good;
      p.PressOk();
    });
  }
}

}  // namespace
}  // namespace qv
