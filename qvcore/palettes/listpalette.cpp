/*
 * Formats, fills and places a list box whose lines carry flags in front of a name, so that a
 * selected line can be turned back into its name. CreateList has to run before FillList can show
 * anything: without a window factory there is no list, and the methods that use it then do nothing
 * or return an empty name. FillList takes its text from the derived class's Lines.
 */
#include "qvcore/palettes/listpalette.h"

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/window/icontrols.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/page/pagewindow.h"

namespace qv {

namespace list_palette {

constexpr int kTabStop = 18;

}  // namespace list_palette

// The name starts at index 4, after three flag places and the tab. Flags "M S" with the name
// "Flute" give "M S", a tab and "Flute". Flags past the third are ignored.
std::string PaletteListLine(const std::string& flags, const std::string& name) {
  std::string line = "   \t";
  for (std::size_t i = 0; i < flags.size() && i < 3; ++i) {
    if (flags[i] != ' ') {
      line[i] = flags[i];
    }
  }
  return line + name;
}

// A line of four characters or fewer has no name and gives an empty string.
std::string NameOfPaletteListLine(const std::string& line) { return line.size() > 4 ? line.substr(4) : std::string(); }

void FocusPageWindow(IQVCoreContext* context) {
  PageWindow* page = context != nullptr ? context->GetPageWindow() : nullptr;
  if (page != nullptr && page->GetPeer() != nullptr) {
    page->GetPeer()->SetFocus();
  }
}

ListPalette::ListPalette(std::string name, int listId, int buttonColumns)
    : PaletteComponent(std::move(name)), m_listId(listId) {
  SetInitialSize(buttonColumns * kButtonWidth + 2, kTitleHeight + 2 * kButtonHeight + kListHeight + 2);
}

ListPalette::~ListPalette() = default;

void ListPalette::GetMinimumSize(int& width, int& height) {
  width = kMinimumWidth;
  height = kMinimumHeight;
}

void ListPalette::CreateList() {
  IWindowFactory* factory = GetContext() != nullptr ? GetContext()->GetWindowFactory() : nullptr;
  if (factory == nullptr) {
    return;
  }
  const int width = GetInitialRect().right;
  m_list.reset(factory->CreateListBox(*this, m_listId, {0, kTitleHeight, width - 2, kTitleHeight + kListHeight}));
  if (m_list != nullptr) {
    const int stops[] = {list_palette::kTabStop};
    m_list->SetTabStops(stops, 1);
  }
}

void ListPalette::FillList() {
  if (m_list == nullptr) {
    return;
  }
  m_list->Clear();
  for (const std::string& line : Lines()) {
    m_list->AddString(line);
  }
}

// The list's bottom edge moves with the client height, so the space for the two button rows below
// stays the same.
void ListPalette::PlaceList(const Size& clientSize) {
  if (m_list != nullptr) {
    m_list->Move({2, kTitleHeight, clientSize.width - 2, clientSize.height - 2 * kButtonHeight - 2});
  }
}

std::string ListPalette::SelectedName() const {
  return m_list != nullptr ? NameOfPaletteListLine(m_list->GetSelectedText()) : std::string();
}

void ListPalette::MoveChild(IWindow* child, const Rect& rect) {
  if (child != nullptr && child->GetPeer() != nullptr) {
    child->GetPeer()->Move(rect);
  }
}

}  // namespace qv
