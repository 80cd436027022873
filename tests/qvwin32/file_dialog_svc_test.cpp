#include "qvwin32/file_dialog_svc.h"

#include <windows.h>
#include <objbase.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/qvwin32/ui_driver.h"
#include "tests/support/temp_folder.h"

namespace qv::win {
namespace {

namespace fs = std::filesystem;

const std::vector<FileFilter> kSaveFilters{{"DUZ Files (*.DUZ)", "*.duz"}, {"All Files (*.*)", "*.*"}};

TEST(FileDialogArithmetic, DefaultExtensionsComeFromTheFirstFilter) {
  struct Case {
    std::vector<FileFilter> filters;
    std::wstring com;
    std::wstring classic;
  };
  const std::vector<Case> cases{
      {kSaveFilters, L"duz", L"duz"},
      {{{"All Files (*.*)", "*.*"}}, L"*", L""},
      {{{"Any", "*"}}, L"", L""},
      {{}, L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_dialog::ComDefaultExtension(c.filters), c.com);
    EXPECT_EQ(file_dialog::ClassicDefaultExtension(c.filters), c.classic);
  }
  EXPECT_TRUE(file_dialog::ClassicFilterText({}).empty());
  EXPECT_EQ(file_dialog::ClassicFilterText({{"A", "*.a"}}), std::wstring(L"A\0*.a\0\0", 7));
  EXPECT_EQ(file_dialog::ApartmentName(true, 0), "an STA");
  EXPECT_EQ(file_dialog::ApartmentName(true, 3), "an STA");
  EXPECT_EQ(file_dialog::ApartmentName(true, 1), "the MTA");
  EXPECT_EQ(file_dialog::ApartmentName(true, 2), "no apartment");
  EXPECT_EQ(file_dialog::ApartmentName(true, 7), "an unknown apartment");
  EXPECT_EQ(file_dialog::ApartmentName(false, 0), "an unknown apartment");
}

TEST(FileDialogArithmetic, TheInitialPathSplitsIntoFolderAndName) {
  test::TempFolder temp;
  const auto folderOnly = file_dialog::SplitInitialPath(temp.Path());
  EXPECT_EQ(folderOnly.folder, temp.Path());
  EXPECT_TRUE(folderOnly.fileName.empty());
  const auto newFile = file_dialog::SplitInitialPath(temp / "not yet.duz");
  EXPECT_EQ(newFile.folder, temp.Path());
  EXPECT_EQ(newFile.fileName, fs::path("not yet.duz"));
  const auto none = file_dialog::SplitInitialPath({});
  EXPECT_TRUE(none.folder.empty() && none.fileName.empty());
}

// The first visible edit box below the dialog: the file name.
BOOL CALLBACK FindNameBox(HWND child, LPARAM data) {
  wchar_t className[32] = {};
  ::GetClassNameW(child, className, 32);
  if (std::wstring(className) == L"Edit" && ::IsWindowVisible(child)) {
    *reinterpret_cast<HWND*>(data) = child;
    return FALSE;
  }
  return TRUE;
}

// Types the name into the dialog's name box and presses OK, or presses
// Cancel when the name is empty.
void Answer(HWND dialog, const std::wstring& name) {
  if (name.empty()) {
    test::PressButton(dialog, IDCANCEL);
    return;
  }
  HWND box = nullptr;
  ::EnumChildWindows(dialog, &FindNameBox, reinterpret_cast<LPARAM>(&box));
  ASSERT_NE(box, nullptr);
  ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  test::PressButton(dialog, IDOK);
}

class FileDialogTest : public ::testing::Test {
 protected:
  FileDialogTest() { m_com = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
  ~FileDialogTest() override {
    if (m_com) {
      ::CoUninitialize();
    }
  }
  bool m_com = false;
  test::TempFolder m_temp;
  Win32FileDialogSvc m_service;
};

TEST_F(FileDialogTest, SaveReturnsTheTypedNameWithoutCreatingTheFile) {
  // A folder whose name is outside the ANSI code page reaches the dialog
  // and comes back unchanged.
  const fs::path folder = m_temp.Path() / fs::path(L"Lieder \u00e9\u6a02");
  fs::create_directories(folder);
  const fs::path chosen = folder / L"new song.duz";
  test::DialogDriver driver([&chosen](HWND dialog) { Answer(dialog, chosen.wstring()); });
  const auto path = m_service.ChooseSaveFile("Save Music File", folder / "start.duz", kSaveFilters);
  driver.Join();
  ASSERT_TRUE(driver.Found());
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(fs::path(*path).lexically_normal(), chosen.lexically_normal());
  // Only the save that follows writes a file.
  EXPECT_FALSE(fs::exists(chosen));
}

TEST_F(FileDialogTest, ATypedExtensionIsKeptAndANameWithoutOneTakesTheFirstFiltersExtension) {
  const std::vector<FileFilter> filters{
      {"DUZ (*.DUZ)", "*.duz"}, {"MIDI Files (*.MID)", "*.mid"}, {"All Files (*.*)", "*.*"}};
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"song.mid", L"song.mid"}, {L"song", L"song.duz"}, {L"song.duz", L"song.duz"}};
  for (const auto& [typed, saved] : cases) {
    const fs::path typedPath = m_temp.Path() / typed;
    test::DialogDriver driver([&typedPath](HWND dialog) { Answer(dialog, typedPath.wstring()); });
    const auto path = m_service.ChooseSaveFile("Save Music File", m_temp.Path(), filters);
    driver.Join();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(fs::path(*path).lexically_normal(), (m_temp.Path() / saved).lexically_normal());
  }
  EXPECT_EQ(file_dialog::WithDefaultExtension("a", {{"All Files (*.*)", "*.*"}}), fs::path("a"));
  EXPECT_EQ(file_dialog::WithDefaultExtension("a.txt.duz", filters), fs::path("a.txt.duz")) << "not an offered type";
}

TEST_F(FileDialogTest, OpenStartsWithTheNameOfAnInitialFile) {
  const fs::path file = m_temp.WriteFile("qv.duz", "x");
  std::wstring shown;
  test::DialogDriver driver([&shown](HWND dialog) {
    HWND box = nullptr;
    ::EnumChildWindows(dialog, &FindNameBox, reinterpret_cast<LPARAM>(&box));
    wchar_t text[MAX_PATH] = {};
    if (box != nullptr) ::GetWindowTextW(box, text, MAX_PATH);
    shown = text;
    test::PressButton(dialog, IDOK);
  });
  const auto path = m_service.ChooseOpenFile("Choose Template File", file, kSaveFilters);
  driver.Join();
  EXPECT_EQ(shown, L"qv.duz");
  ASSERT_TRUE(path.has_value()) << "Open takes the name shown";
  EXPECT_EQ(fs::path(*path).lexically_normal(), file.lexically_normal());
}

TEST_F(FileDialogTest, CancelGivesNoPath) {
  test::DialogDriver save([](HWND dialog) { Answer(dialog, {}); });
  EXPECT_FALSE(m_service.ChooseSaveFile("Save Music File", m_temp.Path(), kSaveFilters).has_value());
  save.Join();
  EXPECT_TRUE(save.Found());
  test::DialogDriver open([](HWND dialog) { Answer(dialog, {}); });
  EXPECT_FALSE(m_service.ChooseOpenFile("Open Music File", m_temp.Path(), kSaveFilters).has_value());
  open.Join();
  EXPECT_TRUE(open.Found());
}

TEST_F(FileDialogTest, OpenReturnsTheChosenExistingFile) {
  const fs::path file = m_temp.WriteFile("song.duz", "x");
  test::DialogDriver driver([&file](HWND dialog) { Answer(dialog, file.wstring()); });
  const auto path = m_service.ChooseOpenFile("Open Music File", m_temp.Path(), kSaveFilters);
  driver.Join();
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(fs::path(*path).lexically_normal(), file.lexically_normal());
}

}  // namespace
}  // namespace qv::win
