/*
 * Lists definitions by name and turns a chosen name into the object handed to the note tool. The
 * base class holds the list, the last name and the prepared object; the two palettes supply Names
 * and Choose. A click runs through ChooseSelected and ChooseName to Choose, which ends in Prepare.
 * Two flags guard this path: m_updating silences selection changes made by the code itself, and
 * m_choosing stops a palette that becomes current during a choice from choosing its earlier name.
 */
#include "qvcore/palettes/symbolpalettes.h"

#include <algorithm>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "qvcleancore/symbols/symbol_definition.h"
#include "qvcleancore/window/icontrols.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"

namespace qv {

namespace definition_palettes {

constexpr int kInitialWidth = 152;
constexpr int kInitialHeight = 170;
constexpr int kListWidth = 150;
constexpr int kListHeight = 150;
constexpr int kTabStop = 10;
constexpr int kMargin = 2;

template <typename Definitions>
std::vector<std::string> ListingTitles(const Definitions& definitions) {
  // The titles keep the order of the definitions, and SelectExactly relies on that to turn a
  // position into a line number.
  std::vector<std::string> titles;
  for (const auto& definition : definitions) {
    titles.push_back(definition->GetListingTitle());
  }
  return titles;
}

}  // namespace definition_palettes

DefinitionListPalette::DefinitionListPalette(std::string name, int listId, SignalType refillSignal)
    : PaletteComponent(std::move(name)), m_listId(listId), m_refillSignal(refillSignal) {
  SetInitialSize(definition_palettes::kInitialWidth, definition_palettes::kInitialHeight);
}

// Defined here rather than in the header, where IListBox is only declared and the unique_ptr could
// not delete it.
DefinitionListPalette::~DefinitionListPalette() = default;

void DefinitionListPalette::Setup() {
  using namespace definition_palettes;
  IWindowFactory* factory = GetContext() != nullptr ? GetContext()->GetWindowFactory() : nullptr;
  if (factory != nullptr) {
    // The palette takes ownership of the new list box. Without a factory m_list stays null, so
    // code that uses the list has to test it first.
    m_list.reset(factory->CreateListBox(*this, m_listId, {0, kTitleHeight, kListWidth, kTitleHeight + kListHeight}));
    if (m_list != nullptr) {
      const int stops[] = {kTabStop};
      m_list->SetTabStops(stops, 1);
    }
  }
  FillList();
  if (INotifier* notifier = GetNotifier()) {
    m_refill = notifier->SubscribeSignal(m_refillSignal, [this] { FillList(); });
  }
}

void DefinitionListPalette::GetMinimumSize(int& width, int& height) {
  width = kMinimumWidth;
  height = kMinimumHeight;
}

void DefinitionListPalette::FillList() {
  if (m_list == nullptr) {
    return;
  }
  // A refill selects no line again and leaves m_lastName and the prepared object alone; ShowName
  // is the way to refill and select.
  m_list->Clear();
  for (const std::string& name : Names()) {
    m_list->AddString(name);
  }
}

void DefinitionListPalette::OnSize(const Size& clientSize) {
  using definition_palettes::kMargin;
  if (m_list != nullptr) {
    m_list->Move({kMargin, kTitleHeight, clientSize.width - kMargin, clientSize.height - kMargin});
  }
  Invalidate();
}

void DefinitionListPalette::OnListBoxSelChange(int controlId) {
  // Lines selected by the code in ResetButtons and SelectExactly must not count as the user's
  // choice.
  if (controlId != m_listId || m_updating) {
    return;
  }
  ChooseSelected();
}

void DefinitionListPalette::ChooseSelected() {
  const std::string name = m_list != nullptr ? m_list->GetSelectedText() : std::string();
  if (!name.empty()) {
    ChooseName(name);
  }
}

void DefinitionListPalette::ChooseName(const std::string& name) {
  // Making the palette current comes back here through OnSetCurrentPalette,
  // which must not choose the previous name over this one.
  m_choosing = true;
  Choose(name);
  m_choosing = false;
}

void DefinitionListPalette::ResetButtons() {
  if (m_list != nullptr) {
    m_updating = true;
    // Index -1 clears the selection. m_lastName is kept, so that coming back to the palette can
    // choose the name again.
    m_list->SetSelection(-1);
    m_updating = false;
  }
}

void DefinitionListPalette::OnSetCurrentPalette(const std::string& paletteName) {
  PaletteComponent::OnSetCurrentPalette(paletteName);
  // Nothing is restored before the first choice, nor while ChooseName is at work.
  if (paletteName != GetName() || m_list == nullptr || m_lastName.empty() || m_choosing) {
    return;
  }
  // A name that has been removed from the definitions since is not found, and then nothing is
  // chosen.
  if (SelectExactly(m_lastName)) {
    ChooseSelected();
  }
}

bool DefinitionListPalette::SelectExactly(const std::string& name) {
  if (m_list == nullptr) {
    return false;
  }
  // By the whole name: the list's own search would take the first line
  // that merely starts with it.
  const std::vector<std::string> names = Names();
  // With two definitions of the same title the first one is taken.
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) {
    return false;
  }
  m_updating = true;
  // The position in Names serves as the line number, which holds only while the list was filled
  // from the same names.
  m_list->SetSelection(static_cast<int>(found - names.begin()));
  m_updating = false;
  return true;
}

void DefinitionListPalette::ShowName(const std::string& name) {
  // The refill must come first: a newly added definition may have no line yet, or its position may
  // point at another line.
  FillList();
  SelectExactly(name);
}

void DefinitionListPalette::Prepare(const std::string& name, std::shared_ptr<IMusicObjectBase> object) {
  // The last name changes only when a choice gets this far, so choosing a symbol that is not
  // defined leaves the earlier name and object in place.
  m_lastName = name;
  m_prepared = std::move(object);
  PrepareForTool(m_prepared);
}

SymbolPalette::SymbolPalette() : DefinitionListPalette("Symbols", kList, SignalType::SymbolsChanged) {}

std::vector<std::string> SymbolPalette::Names() const {
  return GetContext() != nullptr ? definition_palettes::ListingTitles(GetContext()->GetSymbols())
                                 : std::vector<std::string>();
}

// Call this through ChooseName, which sets the flag that MakeCurrentPalette needs on its way back
// into OnSetCurrentPalette.
void SymbolPalette::Choose(const std::string& name) {
  IQVCoreContext* context = GetContext();
  if (context == nullptr) {
    return;
  }
  // The lookup comes before any change, so an unknown name leaves the tool, the palette and the
  // current symbol as they were.
  const std::shared_ptr<SymbolDefinition> definition = FindSymbolDefinition(context->GetSymbols(), name);
  if (definition == nullptr) {
    return;
  }
  MakeNoteToolCurrent();
  MakeCurrentPalette();
  context->SetCurrentSymbol(definition.get());
  Prepare(name, std::make_shared<Symbol>(context, context->GetSong(), context->GetNotifier(),
                                         context->GetUndoManager(), name, ObjectType::Symbol));
}

GuitarTabPalette::GuitarTabPalette() : DefinitionListPalette("Guitar Chords", kList, SignalType::GuitarTabsChanged) {}

std::vector<std::string> GuitarTabPalette::Names() const {
  return GetContext() != nullptr ? definition_palettes::ListingTitles(GetContext()->GetGuitarTabs())
                                 : std::vector<std::string>();
}

void GuitarTabPalette::Choose(const std::string& name) {
  IQVCoreContext* context = GetContext();
  if (context == nullptr) {
    return;
  }
  MakeNoteToolCurrent();
  MakeCurrentPalette();
  // A chord no longer defined still names what the note tool places.
  const std::shared_ptr<GuitarTabDefinition> definition = FindGuitarTabDefinition(context->GetGuitarTabs(), name);
  // The pointer is null for a chord no longer defined, so the context then has no current chord
  // while the prepared object still carries the name.
  context->SetCurrentGuitarTab(definition.get());
  Prepare(name, std::make_shared<GuitarTab>(context, context->GetSong(), context->GetNotifier(),
                                            context->GetUndoManager(), name, ObjectType::GuitarTab));
}

}  // namespace qv
