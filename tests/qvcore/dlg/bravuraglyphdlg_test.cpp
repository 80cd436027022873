// The Bravura Symbols dialog on a small catalog: the category list, the
// search over every text of a glyph in any case, the line under the list,
// and the choice it hands back.

#include "qvcore/dlg/bravuraglyphdlg.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcore/dlg/dialog_control.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"

namespace qv::test {
namespace {

using dlg::BravuraGlyphArgs;
using dlg::BravuraGlyphDlg;

// The catalog order matters: the chosen glyph is handed back as its index here, and the list shows
// glyphs in this order. The two noteheads stand at 0 and 2, so a row in a narrowed list differs
// from its catalog index.
std::vector<io::BravuraGlyph> Catalog() {
  return {{"noteheadBlack", "Black notehead", "Noteheads", 0xE0A4, {}, 0},
          {"gClef", "G clef", "Clefs", 0xE050, {}, 0},
          {"noteheadWhole", "Whole (semibreve)", "Noteheads", 0xE0A2, {}, 0},
          {"segno", "Segno", "Repeats", 0xE047, {}, 0}};
}

// Defines the dialog's controls once and hands the same args record to the dialog and to the
// checks after it has closed.
class BravuraGlyphDlgTest : public ::testing::Test {
 protected:
  BravuraGlyphDlgTest() {
    using K = FakeControlKind;
    dialogs.Define(BravuraGlyphDlg::kTemplateId,
                   {{BravuraGlyphDlg::kSearch, K::Edit},
                    {BravuraGlyphDlg::kSearchButton, K::PushButton},
                    {BravuraGlyphDlg::kCategory, K::ComboBox},
                    {BravuraGlyphDlg::kGlyphs, K::ListBox},
                    {BravuraGlyphDlg::kInfo, K::Label},
                    {1, K::PushButton, true},
                    {2, K::PushButton}});
    args.glyphs = Catalog();
  }

  // The script is queued before the dialog opens, because RunModal returns only once the dialog is
  // over. The result is 0 after OK and 1 after Cancel.
  int Run(FakeDialogs::Script script) {
    dialogs.Then(BravuraGlyphDlg::kTemplateId, std::move(script));
    BravuraGlyphDlg dialog(&args);
    return dlg::RunModal(&factory, dialog, nullptr, BravuraGlyphDlg::kTemplateId);
  }

  // The factory must be declared before dialogs, which is built from it; members are initialised
  // in the order of their declaration.
  FakeWindowFactory factory;
  FakeDialogs dialogs{factory};
  BravuraGlyphArgs args;
};

TEST_F(BravuraGlyphDlgTest, TheSearchAndTheCategoryNarrowTheListAndOkHandsBackTheChosenGlyph) {
  const int result = Run([](FakeDialogPeer& p) {
    EXPECT_EQ(p.title, "Bravura Symbols");
    EXPECT_EQ(p.focused, BravuraGlyphDlg::kSearch);
    // "All" sorted among the categories by its letters.
    EXPECT_EQ(p.Control(BravuraGlyphDlg::kCategory).combo.items,
              (std::vector<std::string>{"All", "Clefs", "Noteheads", "Repeats"}));
    EXPECT_EQ(p.Control(BravuraGlyphDlg::kGlyphs).list.items.size(), 4u);
    // The first row is already chosen when the dialog opens, so the line under the list describes
    // it.
    EXPECT_EQ(p.Control(BravuraGlyphDlg::kInfo).text, "noteheadBlack  U+E0A4  Black notehead  [Noteheads]");
    struct Case {
      std::string search;
      std::vector<std::string> lines;
    };
    // The cases reach every searched text: the name, the description, the code point written as U+
    // and hex digits, and the category, with the case of letters ignored both ways.
    const std::vector<Case> cases{
        {"NOTEHEAD", {"noteheadBlack  -  Black notehead  [Noteheads]",
                      "noteheadWhole  -  Whole (semibreve)  [Noteheads]"}},
        {"semibreve", {"noteheadWhole  -  Whole (semibreve)  [Noteheads]"}},
        {"u+e050", {"gClef  -  G clef  [Clefs]"}},
        {"repeats", {"segno  -  Segno  [Repeats]"}},
        {"nothing such", {}},
    };
    for (const Case& c : cases) {
      p.Type(BravuraGlyphDlg::kSearch, c.search);
      EXPECT_EQ(p.Control(BravuraGlyphDlg::kGlyphs).list.items, c.lines) << c.search;
    }
    EXPECT_EQ(p.Control(BravuraGlyphDlg::kInfo).text, "No matching glyphs.");
    // OK without a glyph is refused and the dialog stays.
    p.PressOk();
    EXPECT_FALSE(p.ended);
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0], "Select a glyph first.");
    // A category keeps the search: "head" in Noteheads only.
    p.Type(BravuraGlyphDlg::kSearch, "e");
    // Entry 2 of the sorted list is Noteheads.
    p.ChooseItem(BravuraGlyphDlg::kCategory, 2);
    EXPECT_EQ(p.Control(BravuraGlyphDlg::kGlyphs).list.items.size(), 2u);
    p.SelectRows(BravuraGlyphDlg::kGlyphs, {1});
    EXPECT_EQ(p.Control(BravuraGlyphDlg::kInfo).text, "noteheadWhole  U+E0A2  Whole (semibreve)  [Noteheads]");
    p.PressOk();
  });
  EXPECT_EQ(result, 0);
  // Row 1 of the narrowed list is noteheadWhole, and what comes back is its catalog index 2, not
  // the row.
  EXPECT_EQ(args.selected, 2);
  EXPECT_EQ(args.category, "Noteheads");
  EXPECT_EQ(args.search, "e");
}

TEST_F(BravuraGlyphDlgTest, AnUnknownCategoryOpensOnTheFirstEntryAndADoubleClickChooses) {
  // A category that no glyph has falls back to "All", and that is also what OK writes back in its
  // place.
  args.category = "Nowhere";
  const int result = Run([](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(BravuraGlyphDlg::kCategory).combo.selected, 0);
    // With no search and all categories shown, rows and catalog indices agree, so row 3 is handed
    // back as 3.
    p.SelectRows(BravuraGlyphDlg::kGlyphs, {3});
    p.dialog.OnListBoxDoubleClick(BravuraGlyphDlg::kGlyphs);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(args.category, "All");
  EXPECT_EQ(args.selected, 3);
}

TEST_F(BravuraGlyphDlgTest, CancelLeavesTheRecordAsTheCallerFilledIt) {
  const int result = Run([](FakeDialogPeer& p) {
    p.Type(BravuraGlyphDlg::kSearch, "clef");
    p.PressCancel();
  });
  EXPECT_EQ(result, 1);
  // The record's own starting value of -1 survives, although a glyph was matched while the dialog
  // was open.
  EXPECT_EQ(args.selected, -1);
  EXPECT_TRUE(args.search.empty());
}

}  // namespace
}  // namespace qv::test
