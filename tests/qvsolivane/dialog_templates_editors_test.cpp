// The object editors' dialog templates as the program carries them: each
// is created from the installed program's resources and compared with what
// its editor expects (caption, font, every control with an id in template
// order and of its kind, radio groups that hold their buttons alone, texts
// that fit, pictures that are there), and saved as a PNG for people to look
// at.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "qvwin32/screen_png.h"
#include "qvwin32/textconv.h"
#include "tests/qvsolivane/dialog_templates_editors.h"
#include "tests/support/run_paths.h"

namespace qv::test {
namespace {

using Kind = TemplateControlKind;

// TRUE for WM_INITDIALOG lets the dialog manager set the default focus, and FALSE for every other
// message leaves it to the default dialog handling.
INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::wstring ClassOf(HWND control) {
  wchar_t name[64] = {};
  ::GetClassNameW(control, name, 64);
  return name;
}

// The extra character makes room for the terminator that GetWindowTextW writes. The second resize
// cuts the string to the count really copied, so a window without text gives an empty string.
std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// What kind of control a window is, read from its class and style.
Kind KindOf(HWND control) {
  const std::wstring name = ClassOf(control);
  const LONG style = ::GetWindowLongW(control, GWL_STYLE);
  if (_wcsicmp(name.c_str(), L"Button") == 0) {
    // The button type is a number, not a set of flags: BS_AUTORADIOBUTTON (9) contains the bit of
    // BS_DEFPUSHBUTTON (1). It therefore has to be masked out and compared whole.
    switch (style & BS_TYPEMASK) {
      case BS_DEFPUSHBUTTON:
        return Kind::DefPushButton;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
        return Kind::CheckBox;
      case BS_3STATE:
      case BS_AUTO3STATE:
        return Kind::ThreeState;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        return Kind::Radio;
      case BS_GROUPBOX:
        return Kind::GroupBox;
      default:
        return Kind::PushButton;
    }
  }
  if (_wcsicmp(name.c_str(), L"Edit") == 0) {
    // ES_MULTILINE is tested first, so a multi-line edit that is also read-only counts as
    // MultiLineEdit.
    return (style & ES_MULTILINE) != 0 ? Kind::MultiLineEdit : (style & ES_READONLY) != 0 ? Kind::ReadOnlyEdit : Kind::Edit;
  }
  if (_wcsicmp(name.c_str(), L"ComboBox") == 0) {
    // The low two bits hold the combo type: 1 is simple, 2 drop-down and 3 drop-down list. Testing
    // single bits would take a list for either of the others.
    const LONG type = style & 3;
    return type == CBS_DROPDOWNLIST ? Kind::ComboDropDownList : type == CBS_DROPDOWN ? Kind::ComboDropDown : Kind::ComboSimple;
  }
  if (_wcsicmp(name.c_str(), L"Static") == 0) {
    return (style & SS_NOTIFY) != 0 ? Kind::NotifyStatic : Kind::Static;
  }
  if (_wcsicmp(name.c_str(), L"ListBox") == 0) {
    return Kind::ListBox;
  }
  return Kind::Custom;
}

bool StartsGroup(HWND control) { return (::GetWindowLongW(control, GWL_STYLE) & WS_GROUP) != 0; }

// Walks the siblings from the top of the Z order down, which for a freshly created dialog is the
// order its template lists the controls in. The order and radio group checks below rest on this.
std::vector<HWND> ChildrenInOrder(HWND dialog) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

// The width a text needs in the dialog's font, mnemonic marks left out.
int TextWidth(HWND control, std::wstring text) {
  // The mark is not drawn as a character, so "&Open" must be measured as "Open". The text is taken
  // by value because it is changed here.
  std::erase(text, L'&');
  HDC dc = ::GetDC(control);
  // A fresh device context holds the system font, so the control's own font has to be selected
  // before measuring. The previous font goes back before the context is released.
  HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, previous);
  ::ReleaseDC(control, dc);
  return size.cx;
}

// The room a control leaves for its own text, in pixels.
int RoomForText(HWND control, Kind kind) {
  RECT client{};
  ::GetClientRect(control, &client);
  const int width = client.right - client.left;
  switch (kind) {
    case Kind::CheckBox:
    case Kind::ThreeState:
    case Kind::Radio:
      // The box or circle takes about the width of a menu check mark, and 4 pixels more stand for
      // the gap before the text. With a 15 pixel mark, a control 100 pixels wide leaves 81.
      return width - ::GetSystemMetrics(SM_CXMENUCHECK) - 4;
    case Kind::GroupBox:
      return width - 16;
    case Kind::PushButton:
    case Kind::DefPushButton:
      return width - 8;
    default:
      return width;
  }
}

void SavePicture(HWND dialog, int templateId) {
  const std::filesystem::path folder = std::filesystem::path(WindowsPath(RunPath("QV_TEST_OUTPUT"))) / "dialogs";
  // The folder has to be there before the PNG is written. This overload throws when it cannot be
  // created, which ends the test with a failure.
  std::filesystem::create_directories(folder);
  ::SetWindowPos(dialog, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  ::UpdateWindow(dialog);
  // The picture is taken from the screen, so the dialog needs time to paint. For 400 milliseconds
  // the loop hands on the thread's messages, with short sleeps so that it does not spin.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < end) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  RECT area{};
  ::GetWindowRect(dialog, &area);
  // A picture that cannot be saved fails the test but does not stop it, so the remaining templates
  // are still checked.
  EXPECT_TRUE(win::SaveScreenAreaPng(area, (folder / (std::to_string(templateId) + ".png")).wstring()));
}

class EditorDialogTemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring program = Utf8ToWide(WindowsPath(RunPath("QV_PROGRAM_EXE")));
    // Loaded as data, the program runs none of its code; only its resources can be reached. The
    // module must stay loaded while dialogs are created from it.
    m_program = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(m_program, nullptr) << "cannot load the program's resources";
  }
  void TearDown() override {
    // TearDown also runs after the assertion in SetUp has failed, and then there is no module to
    // free.
    if (m_program != nullptr) {
      ::FreeLibrary(m_program);
    }
  }
  HMODULE m_program = nullptr;
};

TEST_F(EditorDialogTemplatesTest, EachTemplateHoldsWhatItsEditorUsesAndShowsItWhole) {
  for (const DialogTemplateSpec& spec : EditorDialogTemplates()) {
    SCOPED_TRACE("template " + std::to_string(spec.templateId));
    HWND dialog = ::CreateDialogParamW(m_program, MAKEINTRESOURCEW(spec.templateId), nullptr, QuietDialogProc, 0);
    // Without a window nothing below can be checked. This ends the whole test, so templates later
    // in the list are not reached.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog), Utf8ToWide(spec.caption));

    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, L"Segoe UI");
    HDC screen = ::GetDC(nullptr);
    // A negative height means the character height without internal leading. Nine points at 96
    // dots per inch give MulDiv(9, 96, 72) = 12, so -12 is expected.
    EXPECT_EQ(font.lfHeight, -::MulDiv(9, ::GetDeviceCaps(screen, LOGPIXELSY), 72));
    ::ReleaseDC(nullptr, screen);

    const std::vector<HWND> children = ChildrenInOrder(dialog);
    std::vector<std::pair<int, Kind>> found;
    std::vector<std::pair<int, Kind>> wanted;
    for (HWND child : children) {
      // Only controls with a positive id are compared. Plain labels usually share the id -1
      // (IDC_STATIC), and no code addresses them by it.
      if (::GetDlgCtrlID(child) > 0) {
        found.emplace_back(::GetDlgCtrlID(child), KindOf(child));
      }
    }
    for (const TemplateControl& control : spec.controls) {
      wanted.emplace_back(control.id, control.kind);
      if (control.kind == Kind::Radio) {
        EXPECT_EQ(StartsGroup(::GetDlgItem(dialog, control.id)), control.firstOfGroup) << "radio " << control.id;
      }
    }
    // Comparing the whole lists catches a missing control, an extra one, a wrong kind and a wrong
    // order in a single check.
    EXPECT_EQ(found, wanted);

    for (size_t i = 0; i < children.size(); ++i) {
      const Kind kind = KindOf(children[i]);
      // A radio group holds nothing but its buttons, up to the next control
      // that starts a group.
      if (kind == Kind::Radio && StartsGroup(children[i])) {
        // The group runs from the button with WS_GROUP to the next control that has that style. A
        // label without WS_GROUP between two radio buttons would therefore be reported.
        for (size_t j = i + 1; j < children.size() && !StartsGroup(children[j]); ++j) {
          EXPECT_EQ(KindOf(children[j]), Kind::Radio) << "in the group of " << ::GetDlgCtrlID(children[i]);
        }
      }
      const LONG style = ::GetWindowLongW(children[i], GWL_STYLE);
      const bool picture = ClassOf(children[i]) == L"Static" &&
                           ((style & SS_TYPEMASK) == SS_BITMAP || (style & SS_TYPEMASK) == SS_ICON);
      if (picture) {
        const bool bitmap = (style & SS_TYPEMASK) == SS_BITMAP;
        // The control answers with a null handle when it holds no image, as when the picture its
        // template names was not found.
        EXPECT_NE(::SendMessageW(children[i], STM_GETIMAGE, bitmap ? IMAGE_BITMAP : IMAGE_ICON, 0), 0)
            << "picture " << ::GetDlgCtrlID(children[i]);
        // A picture draws no caption, so the text check below does not apply to it.
        continue;
      }
      const std::wstring text = TextOf(children[i]);
      // Edits, combo boxes and lists are left out: their text is content that may scroll, not a
      // label that has to show whole.
      const bool labelled = kind == Kind::Static || kind == Kind::NotifyStatic || kind == Kind::CheckBox ||
                            kind == Kind::ThreeState || kind == Kind::Radio || kind == Kind::GroupBox ||
                            kind == Kind::PushButton || kind == Kind::DefPushButton;
      if (labelled && !text.empty()) {
        EXPECT_LE(TextWidth(children[i], text), RoomForText(children[i], kind))
            << "clipped text of " << ::GetDlgCtrlID(children[i]);
      }
    }
    // The picture must be taken before the window is destroyed, since it is read from the screen.
    SavePicture(dialog, spec.templateId);
    ::DestroyWindow(dialog);
  }
}

}  // namespace
}  // namespace qv::test
