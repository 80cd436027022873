// The Symbols and Guitar Chords palettes in the work window: their lists
// follow the context's definitions, a chosen line prepares a symbol or a
// chord for the note tool, and coming back to a palette chooses its last
// line again while that is still defined.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "qvcleancore/symbols/symbol_definition.h"
#include "qvcore/palettes/palette_factory.h"
#include "qvcore/palettes/symbolpalettes.h"
#include "tests/qvcore/palettes/palette_fixture.h"

namespace qv::test {
namespace {

using K = PaletteKind;
using Lines = std::vector<std::string>;

std::shared_ptr<SymbolDefinition> SymbolNamed(const std::string& name) {
  return std::make_shared<SymbolDefinition>(name, "Bravura", 42, u"\uE050", SymbolDefinition::Offset{0, -10});
}

std::shared_ptr<GuitarTabDefinition> ChordNamed(const std::string& name) {
  return std::make_shared<GuitarTabDefinition>(name, name, "x    o", "|-----");
}

// Both palettes, told apart by what their lists and choices are made of.
struct DefinitionPaletteKind {
  const char* name;
  K kind;
  int listId;
  SignalType refill;
};
const DefinitionPaletteKind kSymbols{"Symbols", K::Symbol, SymbolPalette::kList, SignalType::SymbolsChanged};
const DefinitionPaletteKind kChords{"Guitar Chords", K::GuitarTab, GuitarTabPalette::kList,
                                    SignalType::GuitarTabsChanged};

class SymbolPalettesTest : public PaletteFixture {
 protected:
  SymbolPalettesTest() : PaletteFixture(true) {}

  void Define(const DefinitionPaletteKind& kind, const Lines& names) {
    if (kind.kind == K::Symbol) {
      context.symbols.clear();
      for (const std::string& name : names) context.symbols.push_back(SymbolNamed(name));
    } else {
      context.guitarTabs.clear();
      for (const std::string& name : names) context.guitarTabs.push_back(ChordNamed(name));
    }
  }
  FakeListBox& List(const DefinitionPaletteKind& kind) {
    // First: the palette's window, and with it its list, may be made now.
    const IWindow* palette = &Palette(kind);
    for (FakeListBox* list : factory.listBoxes) {
      // The Staves palette's list has the chord palette's id too.
      if (list->id == kind.listId && list->parent == palette) return *list;
    }
    ADD_FAILURE() << "no list " << kind.listId;
    return *factory.listBoxes.front();
  }
  DefinitionListPalette& Palette(const DefinitionPaletteKind& kind) { return Get<DefinitionListPalette>(kind.kind); }
  // The name the last prepared object carries.
  std::string PreparedName(const DefinitionPaletteKind& kind) {
    if (kind.kind == K::Symbol) {
      const auto symbol = std::dynamic_pointer_cast<Symbol>(LastPrepared());
      EXPECT_TRUE(symbol != nullptr && symbol->GetObjectType() == ObjectType::Symbol);
      return symbol != nullptr ? symbol->GetSymbolName() : std::string();
    }
    const auto chord = std::dynamic_pointer_cast<GuitarTab>(LastPrepared());
    EXPECT_TRUE(chord != nullptr && chord->GetObjectType() == ObjectType::GuitarTab);
    return chord != nullptr ? chord->GetTabName() : std::string();
  }
  // The context's current definition's name; empty for none.
  std::string CurrentDefinition(const DefinitionPaletteKind& kind) {
    if (kind.kind == K::Symbol) {
      return context.currentSymbol != nullptr ? context.currentSymbol->GetListingTitle() : std::string();
    }
    return context.currentGuitarTab != nullptr ? context.currentGuitarTab->GetListingTitle() : std::string();
  }
};

TEST_F(SymbolPalettesTest, TheFactoryMakesBothAsResizablePalettesOfTheirCaptionAndSize) {
  for (const char* layoutName : {"SymbolPalette", "GuitarTabPalette"}) {
    const std::unique_ptr<IPalette> palette = MakePalette(layoutName);
    ASSERT_NE(palette, nullptr) << layoutName;
    EXPECT_TRUE(palette->IsResizable());
    EXPECT_EQ(palette->GetInitialRect(), (geom::Rect<int>{0, 0, 152, 170}));
  }
  EXPECT_EQ(MakePalette("SymbolPalette")->GetName(), "Symbols");
  EXPECT_EQ(MakePalette("GuitarTabPalette")->GetName(), "Guitar Chords");
}

TEST_F(SymbolPalettesTest, EachListFollowsItsDefinitionsOnItsOwnSignal) {
  for (const DefinitionPaletteKind& kind : {kSymbols, kChords}) {
    SCOPED_TRACE(kind.name);
    const DefinitionPaletteKind& other = kind.kind == K::Symbol ? kChords : kSymbols;
    Define(kind, {"segno", "coda"});
    Palette(kind).FillList();
    EXPECT_EQ(List(kind).items, (Lines{"segno", "coda"}));
    EXPECT_EQ(List(kind).tabStops, (std::vector<int>{10}));
    Define(kind, {"fermata", "segno", "coda"});
    env.notifier.Notify(other.refill);
    EXPECT_EQ(List(kind).items.size(), 2u) << "the other palette's signal";
    env.notifier.Notify(kind.refill);
    EXPECT_EQ(List(kind).items, (Lines{"fermata", "segno", "coda"}));
  }
}

TEST_F(SymbolPalettesTest, ChoosingALineMakesTheToolPaletteAndDefinitionCurrentAndPreparesIt) {
  for (const DefinitionPaletteKind& kind : {kSymbols, kChords}) {
    SCOPED_TRACE(kind.name);
    Define(kind, {"segno", "coda"});
    env.notifier.Notify(kind.refill);
    const std::size_t prepared = noteTool->prepared.size();
    List(kind).Choose(1);
    EXPECT_EQ(context.currentMusicToolType, MusicToolType::Note);
    EXPECT_EQ(Current(), &Palette(kind));
    EXPECT_EQ(CurrentDefinition(kind), "coda");
    EXPECT_EQ(noteTool->prepared.size(), prepared + 1);
    EXPECT_EQ(PreparedName(kind), "coda");
    EXPECT_EQ(Palette(kind).GetPreparedObject(), LastPrepared());
    EXPECT_EQ(List(kind).selected, 1);
  }
}

TEST_F(SymbolPalettesTest, ASymbolNoLongerDefinedIsIgnoredButAChordStillPrepared) {
  // The lists (of shown palettes) still show the old names: the
  // definitions went without a signal.
  Palette(kSymbols).ShowPalette();
  Palette(kChords).ShowPalette();
  Define(kSymbols, {"segno"});
  Define(kChords, {"C"});
  env.notifier.Notify(SignalType::SymbolsChanged);
  env.notifier.Notify(SignalType::GuitarTabsChanged);
  Define(kSymbols, {});
  Define(kChords, {});
  List(kSymbols).Choose(0);
  EXPECT_TRUE(noteTool->prepared.empty());
  EXPECT_EQ(Current(), nullptr);
  List(kChords).Choose(0);
  EXPECT_EQ(Current(), &Palette(kChords));
  EXPECT_EQ(context.currentGuitarTab, nullptr);
  EXPECT_EQ(PreparedName(kChords), "C");
}

TEST_F(SymbolPalettesTest, ComingBackChoosesTheLastNameAgainWhileItIsStillListed) {
  for (const DefinitionPaletteKind& kind : {kSymbols, kChords}) {
    SCOPED_TRACE(kind.name);
    // "segno" and "segnoX": only the whole name is the last one.
    Define(kind, {"segnoX", "coda", "segno"});
    env.notifier.Notify(kind.refill);
    List(kind).Choose(2);
    const auto first = LastPrepared();
    Component(K::Note).Show();  // another palette: the list is deselected
    EXPECT_EQ(List(kind).selected, -1);
    const std::size_t prepared = noteTool->prepared.size();
    Palette(kind).Show();
    EXPECT_EQ(List(kind).selected, 2);
    EXPECT_EQ(noteTool->prepared.size(), prepared + 1);
    EXPECT_NE(LastPrepared(), first) << "a fresh object";
    EXPECT_EQ(PreparedName(kind), "segno");

    // Reloaded without the name: the list stays unselected and nothing is
    // prepared.
    Component(K::Note).Show();
    Define(kind, {"coda", "segnoX"});
    env.notifier.Notify(kind.refill);
    const std::size_t before = noteTool->prepared.size();
    Palette(kind).Show();
    EXPECT_EQ(List(kind).selected, -1);
    EXPECT_EQ(noteTool->prepared.size(), before);
  }
}

TEST_F(SymbolPalettesTest, TheListFillsThePaletteAndTheSizeStopsAt150By120) {
  for (const DefinitionPaletteKind& kind : {kSymbols, kChords}) {
    SCOPED_TRACE(kind.name);
    Palette(kind).OnSize({200, 300});
    EXPECT_EQ(List(kind).rect, (geom::Rect<int>{2, PaletteComponent::kTitleHeight, 198, 298}));
    int width = 0;
    int height = 0;
    Palette(kind).GetMinimumSize(width, height);
    EXPECT_EQ(width, 150);
    EXPECT_EQ(height, 120);
  }
}

}  // namespace
}  // namespace qv::test
