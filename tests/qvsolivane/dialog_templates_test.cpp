// Every dialog template of the installed program, created from the
// program's own resources: each holds the controls its dialog's code
// touches, with their kinds and radio orders, its caption exactly, the
// dialogs' font, texts that fit their controls, controls that neither
// overlap nor straddle a group's frame, group captions that show whole
// with the room the program gives them, a tab order that follows the
// template, radio groups that hold their buttons alone and pictures that
// are there. A picture of each is saved for people to look at.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "qvwin32/screen_png.h"
#include "qvwin32/textconv.h"
#include "qvwin32/window/window_helpers.h"
#include "tests/qvsolivane/dialog_templates_commands.h"
#include "tests/qvsolivane/dialog_templates_editors.h"
#include "tests/support/run_paths.h"

namespace qv::test {

// Names a failing template by its id and caption.
void PrintTo(const ExpectedDialogTemplate& wanted, std::ostream* out) {
  *out << wanted.templateId << " \"" << wanted.caption << "\"";
}

namespace {

// The platform layer's own templates (message box, print progress, input
// line), which its own tests cover.
const std::set<int> kPlatformTemplates = {5012, 5100, 5120};

std::vector<ExpectedDialogTemplate> AllTemplates() {
  std::vector<ExpectedDialogTemplate> all = CommandDialogTemplates();
  // The returned vector lives until the loop ends, so its elements can be moved out instead of
  // copied.
  for (ExpectedDialogTemplate& wanted : EditorDialogTemplates()) {
    all.push_back(std::move(wanted));
  }
  return all;
}

std::string Narrow(const std::wstring& wide) {
  // WideCharToMultiByte treats a source length of 0 as an error, so an empty text is answered
  // here.
  if (wide.empty()) {
    return {};
  }
  // The first call only asks for the number of bytes, the second fills them in. The source length
  // is given, so no terminator is counted: a single "é" yields 2.
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr,
                        nullptr);
  return utf8;
}

// The installed program's resources, loaded once as data.
HMODULE ProgramResources() {
  // The load happens on the first call and the handle is kept until the process ends. A failed
  // load is kept too, as null, so the callers assert on the handle before they use it.
  static const HMODULE module = ::LoadLibraryExW(WinePath(RunPath("QV_PROGRAM_EXE")).c_str(), nullptr,
                                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  return module;
}

BOOL CALLBACK CollectDialogId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR ids) {
  // A resource is named by a number or by a string. Only numbers can be matched with template ids,
  // so string names are passed over.
  if (IS_INTRESOURCE(name)) {
    reinterpret_cast<std::set<int>*>(ids)->insert(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
  }
  // TRUE keeps the enumeration going; FALSE would stop it at this template.
  return TRUE;
}

// The header of an extended dialog template: its size in dialog units and
// its font.
struct TemplateHeader {
  // Stays false when the resource is absent or is not an extended template; the other members then
  // keep their zero or empty values.
  bool found = false;
  int width = 0;
  int height = 0;
  int pointSize = 0;
  std::wstring face;
};

// Steps over one variable-length field of the template. 0xFFFF announces a number in the next
// word, 4 bytes in all; otherwise it is a string up to its zero word. "OK" takes 6 bytes and an
// empty field 2, as its first word is already the terminator.
const BYTE* SkipSizedString(const BYTE* at) {
  const auto* word = reinterpret_cast<const WORD*>(at);
  if (*word == 0xFFFF) {
    return at + 2 * sizeof(WORD);
  }
  while (*word != 0) {
    ++word;
  }
  return reinterpret_cast<const BYTE*>(word + 1);
}

// Reads the raw resource, because a live dialog no longer tells its size in dialog units or its
// font in points.
TemplateHeader ReadHeader(HMODULE module, int id) {
  TemplateHeader header;
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
  HGLOBAL loaded = found != nullptr ? ::LoadResource(module, found) : nullptr;
  // The pointer leads into the loaded module and stays valid as long as that does, so there is
  // nothing to free.
  const auto* bytes = static_cast<const BYTE*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
  if (bytes == nullptr) {
    return header;
  }
  const auto* words = reinterpret_cast<const WORD*>(bytes);
  // An extended template starts with version 1 and the signature 0xFFFF. An older template has its
  // style in these bytes, and the offsets used below would not fit it.
  if (words[0] != 1 || words[1] != 0xFFFF) {  // not DLGTEMPLATEEX
    return header;
  }
  // dlgVer, signature, helpID, exStyle, style, cDlgItems, x, y, cx, cy.
  DWORD style = 0;
  // The fields before the style take 2 + 2 + 4 + 4 = 12 bytes. The style and the item count bring
  // it to 18, x and y to 22, so cx is at 22, cy at 24 and the menu field at 26.
  std::memcpy(&style, bytes + 12, sizeof(style));
  short cx = 0;
  short cy = 0;
  std::memcpy(&cx, bytes + 22, sizeof(cx));
  std::memcpy(&cy, bytes + 24, sizeof(cy));
  header.found = true;
  header.width = cx;
  header.height = cy;
  // The three fields vary in length, so each one's start is known only after the one before it has
  // been skipped. Their order is fixed by the format.
  const BYTE* at = SkipSizedString(bytes + 26);  // menu
  at = SkipSizedString(at);                        // window class
  at = SkipSizedString(at);                        // title
  // The font fields exist only when this style is set; without it the bytes here already belong to
  // the controls.
  if ((style & DS_SETFONT) != 0) {
    header.pointSize = *reinterpret_cast<const WORD*>(at);
    // The face name follows the point size (2 bytes), the weight (2), the italic flag (1) and the
    // character set (1), hence the 6.
    header.face = reinterpret_cast<const wchar_t*>(at + 6);
  }
  return header;
}

// Handles nothing but WM_INITDIALOG, so the template is seen as it stands, with no code filling in
// its controls.
INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

LONG StyleOf(HWND window) { return static_cast<LONG>(::GetWindowLongPtrW(window, GWL_STYLE)); }

// Reads the control's own style bit. IsWindowVisible would also depend on the dialog being shown,
// and would answer false for everything in a hidden one.
bool Shown(HWND control) { return (StyleOf(control) & WS_VISIBLE) != 0; }

std::wstring TextOf(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  // The buffer has one character more than the text for the terminator, which the resize below
  // drops again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Maps class and style to the kind the expected lists use. Class names are compared without regard
// to case, as Windows does itself. A class not named here comes back as Custom.
TemplateControlKind KindOf(HWND control) {
  using K = TemplateControlKind;
  const std::wstring name = ClassOf(control);
  const LONG style = StyleOf(control);
  if (_wcsicmp(name.c_str(), L"Button") == 0) {
    switch (style & BS_TYPEMASK) {
      case BS_DEFPUSHBUTTON:
        return K::DefPushButton;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
        return K::CheckBox;
      case BS_3STATE:
      case BS_AUTO3STATE:
        return K::ThreeState;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        return K::Radio;
      case BS_GROUPBOX:
        return K::GroupBox;
      default:
        return K::PushButton;
    }
  }
  if (_wcsicmp(name.c_str(), L"Static") == 0) {
    return (style & SS_NOTIFY) != 0 ? K::NotifyStatic : K::Static;
  }
  if (_wcsicmp(name.c_str(), L"Edit") == 0) {
    // Multi-line wins over read-only, so a read-only edit of several lines is listed as
    // MultiLineEdit.
    return (style & ES_MULTILINE) != 0 ? K::MultiLineEdit : (style & ES_READONLY) != 0 ? K::ReadOnlyEdit : K::Edit;
  }
  if (_wcsicmp(name.c_str(), L"ComboBox") == 0) {
    // The two low bits are one number, from CBS_SIMPLE (1) to CBS_DROPDOWNLIST (3), so they are
    // compared together and not bit by bit.
    switch (style & 3) {
      case CBS_SIMPLE:
        return K::ComboSimple;
      case CBS_DROPDOWN:
        return K::ComboDropDown;
      default:
        return K::ComboDropDownList;
    }
  }
  if (_wcsicmp(name.c_str(), L"ListBox") == 0) {
    return K::ListBox;
  }
  if (_wcsicmp(name.c_str(), L"ScrollBar") == 0) {
    return K::ScrollBar;
  }
  if (_wcsicmp(name.c_str(), L"msctls_trackbar32") == 0) {
    return K::TrackBar;
  }
  if (_wcsicmp(name.c_str(), L"msctls_updown32") == 0) {
    return K::UpDown;
  }
  if (_wcsicmp(name.c_str(), L"SysListView32") == 0) {
    return K::ListView;
  }
  return K::Custom;
}

// The dialog's controls in template order (the order the dialog manager
// created them in).
std::vector<HWND> ControlsOf(HWND dialog) {
  std::vector<HWND> controls;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    controls.push_back(child);
  }
  return controls;
}

// The cast to 16 bits turns 65535 into -1. A label's id is then negative whichever way it was
// stored, and the checks for ids above 0 pass over it.
int IdOf(HWND control) { return static_cast<int>(static_cast<short>(::GetDlgCtrlID(control))); }

std::string Describe(HWND control) {
  return std::to_string(IdOf(control)) + " \"" + Narrow(TextOf(control)) + "\"";
}

// A RECT is laid out as two points, which is why it can be mapped as an array of 2. The result is
// in the dialog's client coordinates and can be compared with its client rectangle.
RECT RectInDialog(HWND dialog, HWND control) {
  RECT rect{};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Shared edges count as inside, so a control may reach right up to the border.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
  RECT common{};
  // Controls that only touch do not overlap: 0 to 10 and 10 to 20 have an empty intersection, for
  // which IntersectRect returns FALSE.
  return ::IntersectRect(&common, &a, &b) != FALSE;
}

// The size of a text drawn in the control's font: one line, or wrapped at
// the width when it is given.
SIZE DrawnSize(HWND control, const std::wstring& text, UINT format, int wrapWidth) {
  HDC dc = ::GetDC(control);
  auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  HGDIOBJ old = ::SelectObject(dc, font);
  // DT_CALCRECT draws nothing and only adjusts this rectangle. When wrapping, the height grows
  // with the lines, and the width grows past wrapWidth only if a single word is wider than that.
  RECT rect{0, 0, wrapWidth, 0};
  ::DrawTextW(dc, text.c_str(), -1, &rect, format | DT_CALCRECT | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// What keeps the control's text from showing whole; empty when it fits.
std::string ClippedText(HWND control) {
  const std::wstring text = TextOf(control);
  // A hidden control may be any size, as nobody sees its text cut.
  if (text.empty() || !Shown(control)) {
    return {};
  }
  RECT client{};
  ::GetClientRect(control, &client);
  const int width = client.right;
  const int height = client.bottom;
  const LONG style = StyleOf(control);
  const TemplateControlKind kind = KindOf(control);
  using K = TemplateControlKind;
  // With SS_NOPREFIX an ampersand is drawn as a character, otherwise it marks the mnemonic and
  // takes no room. The text has to be measured the way the control draws it.
  const UINT noPrefix = kind == K::Static || kind == K::NotifyStatic
                            ? ((style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0u)
                            : 0u;
  if (kind == K::Static || kind == K::NotifyStatic) {
    // SS_LEFT, SS_CENTER and SS_RIGHT are 0 to 2. Types above them are not measured, among them
    // the bitmap and owner-drawn ones.
    if ((style & SS_TYPEMASK) > SS_RIGHT) {
      return {};  // icons and pictures
    }
    const SIZE line = DrawnSize(control, text, noPrefix, 0);
    const SIZE wrapped = DrawnSize(control, text, noPrefix, width);
    // Tested first, so that a control too low for even one line is reported as such and not as a
    // wrapping problem.
    if (line.cy > height) {
      return "line " + std::to_string(line.cy) + " px high in " + std::to_string(height);
    }
    // A width over the limit means one word is too long to wrap. A text 150 pixels wide in a
    // control of 100 by 16, with lines of 16, passes the line test but wraps to 32 pixels and is
    // reported here.
    if (wrapped.cx > width || wrapped.cy > height) {
      return "text " + std::to_string(line.cx) + " px wide needs " + std::to_string(wrapped.cy) + " px in " +
             std::to_string(width) + " by " + std::to_string(height);
    }
    return {};
  }
  int room = width;
  switch (kind) {
    case K::CheckBox:
    case K::ThreeState:
    case K::Radio:
      room -= ::GetSystemMetrics(SM_CXMENUCHECK) + 4;
      break;
    case K::PushButton:
    case K::DefPushButton:
      // Allows for the button's edge and one more pixel on both sides. With an edge of 2 pixels,
      // the text has 6 less than the button's width.
      room -= 2 * (::GetSystemMetrics(SM_CXEDGE) + 1);
      break;
    case K::GroupBox:
      room -= 2 * 8;
      break;
    default:
      // Edits, lists and the other kinds hold content that may be longer than the control, so they
      // are not judged.
      return {};
  }
  // These kinds are measured as one line, with the ampersand taken as the mnemonic mark.
  const SIZE line = DrawnSize(control, text, 0, 0);
  if (line.cx > room || line.cy > height) {
    return "text " + std::to_string(line.cx) + " by " + std::to_string(line.cy) + " px in " + std::to_string(room) +
           " by " + std::to_string(height);
  }
  return {};
}

// A picture of what the device context receives, on white: 0xRRGGBB pixels
// row by row.
template <typename Paint>
std::vector<std::uint32_t> Painted(HWND control, int width, int height, Paint paint) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // The negative height puts the top row first in memory. InkColumns relies on this when it reads
  // the first rows as the caption's.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  // With 32 bits a pixel the rows need no padding, so width times height values lie in one
  // unbroken run.
  info.bmiHeader.biBitCount = 32;
  HDC screen = ::GetDC(control);
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = ::CreateCompatibleDC(screen);
  ::ReleaseDC(control, screen);
  // The memory context has to hold the bitmap before anything is painted. The old object goes back
  // in at the end, since a bitmap should not be deleted while it is selected.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  const RECT all{0, 0, width, height};
  ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  // The caller decides what is painted. GDI may hold drawing calls back, so the flush after this
  // has to come before the pixels are read.
  paint(memory);
  ::GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  // The pixels belong to the bitmap and vanish with it, so they are copied before it is deleted.
  std::vector<std::uint32_t> pixels(first, first + static_cast<std::size_t>(width) * height);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::DeleteObject(bitmap);
  return pixels;
}

// The columns of the picture's top rows that hold ink: a pixel much darker
// than the frame's grey.
std::vector<int> InkColumns(const std::vector<std::uint32_t>& pixels, int width, int rows) {
  std::vector<int> columns;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < rows; ++y) {
      const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width + x];
      // Weighs red, green and blue 3 to 6 to 1, roughly as the eye does. Black gives 0 and counts
      // as ink; a grey of 160 gives 160, above the limit of 110, and does not.
      const int luminance = (3 * ((pixel >> 16) & 0xFF) + 6 * ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 10;
      if (luminance < 110) {
        columns.push_back(x);
        // One dark pixel is enough, so a column is listed once. The list rises from left to right,
        // which the binary search in CutCaption needs.
        break;
      }
    }
  }
  return columns;
}

// What the group box leaves out of its caption as it paints it: the columns
// of the caption drawn freely in the box's font that its own painting lacks
// (lined up at their first ink); empty when the caption shows whole.
std::string CutCaption(HWND groupBox) {
  const std::wstring caption = TextOf(groupBox);
  // Without a caption, or in a hidden box, there is nothing that could be cut.
  if (caption.empty() || !Shown(groupBox)) {
    return {};
  }
  RECT client{};
  ::GetClientRect(groupBox, &client);
  auto font = reinterpret_cast<HFONT>(::SendMessageW(groupBox, WM_GETFONT, 0, 0));
  TEXTMETRICW metrics{};
  HDC dc = ::GetDC(groupBox);
  HGDIOBJ old = ::SelectObject(dc, font);
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(groupBox, dc);
  // Looks only at the rows the caption takes up, as high as the font, and never past the bottom of
  // the box, where the picture has no rows.
  const int rows = std::min<int>(metrics.tmHeight, client.bottom);
  // The group box paints itself into the memory picture, so the result does not depend on what
  // covers the dialog on the screen.
  const std::vector<int> shown = InkColumns(
      Painted(groupBox, client.right, client.bottom,
              [groupBox](HDC memory) { ::SendMessageW(groupBox, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
                                                      PRF_CLIENT | PRF_ERASEBKGND); }),
      client.right, rows);
  // The free drawing gets 64 pixels more than the box, so a caption somewhat too long for the box
  // still shows the ink that the box cuts off.
  const int freeWidth = client.right + 64;
  const std::vector<int> free = InkColumns(Painted(groupBox, freeWidth, rows,
                                                   [&](HDC memory) {
                                                     HGDIOBJ previous = ::SelectObject(memory, font);
                                                     ::SetBkMode(memory, TRANSPARENT);
                                                     RECT line{0, 0, freeWidth, rows};
                                                     ::DrawTextW(memory, caption.c_str(), -1, &line,
                                                                 DT_SINGLELINE | DT_NOCLIP);
                                                     ::SelectObject(memory, previous);
                                                   }),
                                           freeWidth, rows);
  // A caption of nothing but spaces leaves no ink, so nothing can be missing. This also protects
  // the call to front below.
  if (free.empty()) {
    return {};
  }
  if (shown.empty()) {
    return "nothing of the caption shows";
  }
  // The box starts its caption further right than the free drawing does. If the first ink is at 9
  // in the box and at 1 in the free picture, the shift is 8, and free column 20 is looked for at
  // 28.
  const int shift = shown.front() - free.front();
  int missing = 0;
  for (const int column : free) {
    // Only ink that is missing counts. Extra dark columns in the box's own painting are ignored.
    missing += std::binary_search(shown.begin(), shown.end(), column + shift) ? 0 : 1;
  }
  return missing == 0 ? std::string() : std::to_string(missing) + " of its " + std::to_string(free.size()) +
                                            " columns of ink do not show";
}

// Controls that take the keyboard focus of their own.
bool TakesFocus(HWND control) {
  using K = TemplateControlKind;
  switch (KindOf(control)) {
    case K::Static:
    case K::NotifyStatic:
    case K::GroupBox:
      return false;
    case K::Radio:
      // Only the first button of a radio group is expected to be a tab stop; the arrow keys move
      // between the others.
      return (StyleOf(control) & WS_GROUP) != 0;
    default:
      return true;
  }
}

// Lets the dialog paint, then saves what the screen shows of it.
void SavePicture(HWND dialog, int templateId) {
  const char* output = std::getenv("QV_TEST_OUTPUT");
  // Without an output folder no picture is wanted, and the test goes on without one.
  if (output == nullptr || *output == '\0') {
    return;
  }
  const std::string folder = std::string(output) + "/dialogs";
  // With an error code the call does not throw. If the folder cannot be made, the failure shows
  // when the picture is saved.
  std::error_code error;
  std::filesystem::create_directories(WinePath(folder), error);
  ::SetForegroundWindow(dialog);
  ::UpdateWindow(dialog);
  // Gives the dialog about 300 milliseconds to paint. The messages have to be handed on meanwhile,
  // as this thread owns the window and nobody else would do it.
  const DWORD until = ::GetTickCount() + 300;
  MSG message;
  while (::GetTickCount() < until) {
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(10);
  }
  RECT area{};
  ::GetWindowRect(dialog, &area);
  EXPECT_TRUE(qv::win::SaveScreenAreaPng(area, WinePath(folder + "/" + std::to_string(templateId) + ".png")));
}

// Each template becomes a test of its own, so one that fails an assertion does not keep the others
// from being checked.
class DialogTemplateTest : public ::testing::TestWithParam<ExpectedDialogTemplate> {};

// Compares the ids both ways. A described template has to be in the program, and one in the
// program has to be described here or belong to the platform layer, so a new dialog cannot go
// without a description.
TEST(DialogTemplates, EveryTemplateOfTheProgramIsDescribedAndEveryDescribedOneIsThere) {
  HMODULE module = ProgramResources();
  ASSERT_NE(module, nullptr) << "cannot load " << RunPath("QV_PROGRAM_EXE");
  std::set<int> inProgram;
  ::EnumResourceNamesW(module, MAKEINTRESOURCEW(5), CollectDialogId, reinterpret_cast<LONG_PTR>(&inProgram));
  std::set<int> described;
  for (const ExpectedDialogTemplate& wanted : AllTemplates()) {
    // The insert reports false when the id is already in the set, which is how a second
    // description of the same template shows up.
    EXPECT_TRUE(described.insert(wanted.templateId).second) << wanted.templateId << " is described twice";
    EXPECT_EQ(inProgram.count(wanted.templateId), 1u) << wanted.templateId << " (" << wanted.caption << ") is missing";
  }
  for (const int id : inProgram) {
    EXPECT_TRUE(described.count(id) == 1 || kPlatformTemplates.count(id) == 1) << "template " << id
                                                                                 << " is not described";
  }
}

TEST_P(DialogTemplateTest, HoldsItsControlsInItsFontWithTextsThatFitAndATabOrderThatFollowsIt) {
  const ExpectedDialogTemplate& wanted = GetParam();
  HMODULE module = ProgramResources();
  ASSERT_NE(module, nullptr);

  const TemplateHeader header = ReadHeader(module, wanted.templateId);
  // The later checks need a template that can be read, so this ends the test for this template
  // alone.
  ASSERT_TRUE(header.found) << "no extended template " << wanted.templateId;
  EXPECT_EQ(header.face, L"Segoe UI");
  EXPECT_EQ(header.pointSize, 9);
  // A width of 0 in the description means that no size is laid down, and neither dimension is
  // compared.
  if (wanted.width != 0) {
    EXPECT_EQ(header.width, wanted.width);
    EXPECT_EQ(header.height, wanted.height);
  }

  HWND dialog = ::CreateDialogParamW(module, MAKEINTRESOURCEW(wanted.templateId), nullptr, QuietDialogProc, 0);
  ASSERT_NE(dialog, nullptr) << "template " << wanted.templateId << " cannot be created, error " << ::GetLastError();
  // As the program's dialogs start.
  qv::win::GiveGroupCaptionsRoom(dialog);
  ::SetWindowPos(dialog, HWND_TOPMOST, 16, 16, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  EXPECT_EQ(TextOf(dialog), qv::Utf8ToWide(wanted.caption));
  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof(font), &font);
  EXPECT_STREQ(font.lfFaceName, L"Segoe UI");

  const std::vector<HWND> controls = ControlsOf(dialog);
  // No id twice: the code could reach only one of them.
  std::set<int> ids;
  for (HWND control : controls) {
    const int id = IdOf(control);
    // Labels may share an id of 0 or below, since no code looks them up by it.
    if (id > 0) {
      EXPECT_TRUE(ids.insert(id).second) << "id " << id << " twice";
    }
  }

  // Each control the code touches, of its kind, with its radio group.
  for (std::size_t i = 0; i < wanted.controls.size(); ++i) {
    const TemplateControl& expected = wanted.controls[i];
    SCOPED_TRACE("control " + std::to_string(expected.id));
    HWND control = ::GetDlgItem(dialog, expected.id);
    // The checks that follow read the control's class and style, which would mean nothing without
    // a window.
    ASSERT_NE(control, nullptr) << "missing";
    EXPECT_EQ(static_cast<int>(KindOf(control)), static_cast<int>(expected.kind))
        << Narrow(ClassOf(control)) << " style " << std::hex << StyleOf(control);
    // Only the bits named in the description must be set; the control may have others besides.
    EXPECT_EQ(static_cast<unsigned long>(StyleOf(control)) & expected.style, expected.style)
        << "style " << std::hex << StyleOf(control);
    EXPECT_EQ(Shown(control), expected.visible);
    if (expected.kind != TemplateControlKind::Radio) {
      continue;
    }
    EXPECT_EQ((StyleOf(control) & WS_GROUP) != 0, expected.firstOfGroup) << "group start";
    // Within a group the first button is the only tab stop. Tab then enters the group once, which
    // is also what TakesFocus assumes.
    EXPECT_EQ((StyleOf(control) & WS_TABSTOP) != 0, expected.firstOfGroup) << "tab stop";
    if (expected.firstOfGroup) {
      // The group's buttons follow the first in the listed order, and the
      // group ends with them.
      std::vector<int> group{expected.id};
      // Collects the live group by walking the siblings until a control starts a new group or is
      // no radio button. The two ways to stop are told apart by the check after the loop.
      HWND next = ::GetWindow(control, GW_HWNDNEXT);
      for (; next != nullptr && KindOf(next) == TemplateControlKind::Radio && (StyleOf(next) & WS_GROUP) == 0;
           next = ::GetWindow(next, GW_HWNDNEXT)) {
        group.push_back(IdOf(next));
      }
      // Nothing else belongs to the group: a control in it would shift the
      // radio indexes and take the arrow keys.
      EXPECT_TRUE(next == nullptr || (StyleOf(next) & WS_GROUP) != 0)
          << Describe(next) << " sits in the radio group";
      std::vector<int> listed{expected.id};
      // The description's group ends at the next entry that is no radio button or is the first of
      // another group. If 10, 11 and 12 are listed with only 10 as first, all three must follow
      // each other in the dialog too.
      for (std::size_t j = i + 1; j < wanted.controls.size() && wanted.controls[j].kind == TemplateControlKind::Radio &&
                                  !wanted.controls[j].firstOfGroup;
           ++j) {
        listed.push_back(wanted.controls[j].id);
      }
      // The order matters as well as the ids, since a button's place in the group serves as its
      // index.
      EXPECT_EQ(group, listed) << "radio group";
    }
  }

  // Texts fit; controls lie inside the dialog, apart from each other, and
  // each lies inside a group's frame or clear of it.
  RECT client{};
  ::GetClientRect(dialog, &client);
  // Hidden controls are left out of the layout checks, so they may lie on top of others.
  std::vector<HWND> shown;
  for (HWND control : controls) {
    if (Shown(control)) {
      shown.push_back(control);
    }
  }
  for (HWND control : shown) {
    EXPECT_EQ(ClippedText(control), "") << Describe(control) << " is clipped";
    if (KindOf(control) == TemplateControlKind::GroupBox) {
      EXPECT_EQ(CutCaption(control), "") << Describe(control) << " is cut";
    }
    const RECT rect = RectInDialog(dialog, control);
    EXPECT_TRUE(Inside(rect, client)) << Describe(control) << " reaches out of the dialog";
    // For other classes these bits mean something else, so the value is used only together with
    // the class test on the next line.
    const LONG picture = StyleOf(control) & SS_TYPEMASK;
    if (_wcsicmp(ClassOf(control).c_str(), L"Static") == 0 && (picture == SS_BITMAP || picture == SS_ICON)) {
      EXPECT_NE(::SendMessageW(control, STM_GETIMAGE, picture == SS_BITMAP ? IMAGE_BITMAP : IMAGE_ICON, 0), 0)
          << Describe(control) << " shows no picture";
    }
  }
  for (std::size_t a = 0; a < shown.size(); ++a) {
    // Starting after a looks at each pair once and never compares a control with itself.
    for (std::size_t b = a + 1; b < shown.size(); ++b) {
      const bool groupA = KindOf(shown[a]) == TemplateControlKind::GroupBox;
      const bool groupB = KindOf(shown[b]) == TemplateControlKind::GroupBox;
      const RECT ra = RectInDialog(dialog, shown[a]);
      const RECT rb = RectInDialog(dialog, shown[b]);
      if (!Overlap(ra, rb)) {
        continue;
      }
      // A frame may hold a control whole. One that is half inside gets past neither this test nor
      // the next and is reported as an overlap, which is how straddling a frame is caught.
      if (groupA && Inside(rb, ra)) {
        continue;
      }
      if (groupB && Inside(ra, rb)) {
        continue;
      }
      ADD_FAILURE() << Describe(shown[a]) << " and " << Describe(shown[b]) << " overlap";
    }
  }

  // Every control that takes the focus is a tab stop, and Tab visits them
  // in template order.
  std::vector<HWND> stops;
  for (HWND control : shown) {
    if (TakesFocus(control)) {
      EXPECT_NE(StyleOf(control) & WS_TABSTOP, 0) << Describe(control) << " is no tab stop";
    }
    // Tab skips disabled controls, so they must not be expected in the round either.
    if ((StyleOf(control) & WS_TABSTOP) != 0 && ::IsWindowEnabled(control)) {
      stops.push_back(control);
    }
  }
  // Front may not be called on an empty list, and a dialog without tab stops has no order to
  // check.
  if (!stops.empty()) {
    // Follows Tab from the first stop until it comes round again. The size limit ends the walk if
    // it never returns to the start: with 5 stops it gives up at 6 entries, which then cannot
    // equal the expected order.
    std::vector<HWND> visited{stops.front()};
    for (HWND next = ::GetNextDlgTabItem(dialog, stops.front(), FALSE);
         next != nullptr && next != stops.front() && visited.size() <= stops.size();
         next = ::GetNextDlgTabItem(dialog, next, FALSE)) {
      visited.push_back(next);
    }
    std::vector<std::string> expectedOrder;
    std::vector<std::string> tabOrder;
    for (HWND control : stops) {
      // Descriptions are compared instead of handles, so a failure names the controls by id and
      // text.
      expectedOrder.push_back(Describe(control));
    }
    for (HWND control : visited) {
      tabOrder.push_back(Describe(control));
    }
    EXPECT_EQ(tabOrder, expectedOrder);
  }

  // The picture comes last, after the measurements, and before the window is destroyed.
  SavePicture(dialog, wanted.templateId);
  ::DestroyWindow(dialog);
}

// GoogleTest allows only letters, digits and underscores in these names, so the caption cannot be
// used. Template 200 is called "Template200".
std::string TemplateName(const ::testing::TestParamInfo<ExpectedDialogTemplate>& info) {
  return "Template" + std::to_string(info.param.templateId);
}

// ValuesIn keeps its own copy of the list, so the reference a test gets from GetParam stays valid
// while it runs.
INSTANTIATE_TEST_SUITE_P(Program, DialogTemplateTest, ::testing::ValuesIn(AllTemplates()), TemplateName);

}  // namespace
}  // namespace qv::test
