/*
 * Tests the file dialogs in two layers. The FileDialogArithmetic tests check the strings and paths
 * worked out for a dialog without opening one. The FileDialogTest tests open real dialogs, and
 * since a Choose call returns only after its dialog has closed, a DialogDriver created beforehand
 * answers it through a callback. Each test joins the driver before it reads what the callback
 * stored or whether a dialog was found.
 */
#include "qvwin32/file_dialog_svc.h"

#include <windows.h>
#include <objbase.h>

#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/qvwin32/ui_driver.h"
#include "tests/support/temp_folder.h"

namespace qv::win {
namespace {

namespace fs = std::filesystem;

// The order matters: the first filter supplies the default extension, here "duz".
const std::vector<FileFilter> kSaveFilters{{"DUZ Files (*.DUZ)", "*.duz"}, {"All Files (*.*)", "*.*"}};

TEST(FileDialogArithmetic, DefaultExtensionsComeFromTheFirstFilter) {
  struct Case {
    std::vector<FileFilter> filters;
    std::wstring com;
    std::wstring classic;
  };
  // The two forms differ only for "*.*", where the COM one keeps the star and the classic one is
  // empty. A pattern without a dot, or no filter at all, gives an empty extension in both.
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
  // The length is passed because the text holds embedded nulls; without it the string would end
  // after "A". The seven characters include the second null that closes the list.
  EXPECT_EQ(file_dialog::ClassicFilterText({{"A", "*.a"}}), std::wstring(L"A\0*.a\0\0", 7));
  EXPECT_EQ(file_dialog::ApartmentName(true, 0), "an STA");
  EXPECT_EQ(file_dialog::ApartmentName(true, 3), "an STA");
  EXPECT_EQ(file_dialog::ApartmentName(true, 1), "the MTA");
  EXPECT_EQ(file_dialog::ApartmentName(true, 2), "no apartment");
  EXPECT_EQ(file_dialog::ApartmentName(true, 7), "an unknown apartment");
  // With false as the first argument the number is not used: 0 names an STA above but nothing
  // known here.
  EXPECT_EQ(file_dialog::ApartmentName(false, 0), "an unknown apartment");
}

TEST(FileDialogArithmetic, TheInitialPathSplitsIntoFolderAndName) {
  test::TempFolder temp;
  const auto folderOnly = file_dialog::SplitInitialPath(temp.Path());
  EXPECT_EQ(folderOnly.folder, temp.Path());
  EXPECT_TRUE(folderOnly.fileName.empty());
  // No file of this name exists, so the last part is taken as a file name, whereas the existing
  // folder above stays whole.
  const auto newFile = file_dialog::SplitInitialPath(temp / "not yet.duz");
  EXPECT_EQ(newFile.folder, temp.Path());
  EXPECT_EQ(newFile.fileName, fs::path("not yet.duz"));
  const auto none = file_dialog::SplitInitialPath({});
  EXPECT_TRUE(none.folder.empty() && none.fileName.empty());
}

// "C:\" and folders of these lengths below it.
fs::path DeepFolder(std::initializer_list<std::size_t> lengths) {
  fs::path folder(L"C:\\");
  // A new letter for each level keeps the parts distinct. The length is 3 for the root, plus the
  // parts, plus one separator between parts: {120, 114} gives 3 + 120 + 1 + 114 = 238.
  wchar_t letter = L'a';
  for (const std::size_t length : lengths) {
    folder /= std::wstring(length, letter++);
  }
  return folder;
}

TEST(FileDialogArithmetic, TheDialogStartsWithAFolderAndNameWhoseWholePathItCanTake) {
  // Lengths around 259 characters (folder, separator and name): names
  // beyond it are cut at their stem, folders that leave too little room
  // give way to a parent.
  const std::wstring song = L"a long song name";  // 16, kShortestKeptStem
  // Cutting between the two units would leave half a character, so a cut must drop both.
  const std::wstring music = L"\U0001F3B5";       // two UTF-16 units
  struct Case {
    const char* what;
    fs::path folder;
    std::wstring name;
    // Characters kept free for an extension that the dialog may add to the name; they count
    // towards the limit.
    std::size_t extensionRoom;
    fs::path startFolder;
    std::wstring startName;
    bool folderOpens = true;
  };
  const fs::path folder100 = DeepFolder({96});        // 99 characters, 100 with the separator
  const fs::path folder238 = DeepFolder({120, 114});  // leaves 20: a 16-character stem and ".duz"
  const fs::path folder239 = DeepFolder({120, 115});  // leaves 19
  // Below folder100 a name may have 259 - 99 - 1 = 159 characters, which is a stem of 155 and
  // ".duz". Reserving 7 more leaves a stem of 148. In the half character case only one unit is
  // left after 154 letters, so the pair goes whole; in the space and dot case the 155 characters
  // end in " . " and shrink to 152. A stem shorter than 16 is not cut: "tune.duz" needs 8, which a
  // 250-character folder leaves and a 251-character one does not, so the parent is used.
  const std::vector<Case> cases{
      {"fits", folder100, std::wstring(150, L'n') + L".duz", 0, folder100, std::wstring(150, L'n') + L".duz"},
      {"fits exactly", folder100, std::wstring(155, L'n') + L".duz", 0, folder100, std::wstring(155, L'n') + L".duz"},
      {"one too long", folder100, std::wstring(156, L'n') + L".duz", 0, folder100, std::wstring(155, L'n') + L".duz"},
      {"room for an added extension", folder100, std::wstring(155, L'n') + L".duz", 7, folder100,
       std::wstring(148, L'n') + L".duz"},
      {"a cut keeps no half character", folder100, std::wstring(154, L'n') + music + L"tail.duz", 0, folder100,
       std::wstring(154, L'n') + L".duz"},
      {"a cut ends in no space or dot", folder100, std::wstring(152, L'n') + L" . " + std::wstring(20, L'x') + L".duz",
       0, folder100, std::wstring(152, L'n') + L".duz"},
      {"a name without extension", folder100, std::wstring(200, L'n'), 0, folder100, std::wstring(159, L'n')},
      {"a short stem kept whole", DeepFolder({120, 126}), L"tune.duz", 0, DeepFolder({120, 126}), L"tune.duz"},
      {"too deep for a short stem", DeepFolder({120, 127}), L"tune.duz", 0, DeepFolder({120}), L"tune.duz"},
      {"room for the shortest kept stem", folder238, song + L" and more.duz", 0, folder238, song + L".duz"},
      {"too deep for the shortest kept stem", folder239, song + L" and more.duz", 0, DeepFolder({120}),
       song + L" and more.duz"},
      {"a folder alone leaves room for a name", DeepFolder({120, 118}), L"", 0, DeepFolder({120, 118}), L""},
      {"a folder alone too deep", DeepFolder({130, 136}), L"", 0, DeepFolder({130}), L""},
      {"no folder: room for the dialog's own", fs::path(), std::wstring(200, L'n') + L".duz", 0, fs::path(),
       std::wstring(154, L'n') + L".duz"},
      {"a root keeps the name it can", DeepFolder({}), std::wstring(300, L'n') + L".duz", 0, DeepFolder({}),
       std::wstring(252, L'n') + L".duz"},
      {"an extension room beyond the limit", folder100, L"tune.duz", 1000, DeepFolder({}), L""},
      {"a folder that is not there: room for the dialog's own", folder100, std::wstring(155, L'n') + L".duz", 0,
       folder100, std::wstring(154, L'n') + L".duz", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The callback stands in for looking at the disk, so none of these deep folders has to exist.
    const auto start =
        file_dialog::FitDialogStart(c.folder, c.name, c.extensionRoom, [&c](const fs::path&) { return c.folderOpens; });
    EXPECT_EQ(start.folder, c.startFolder);
    EXPECT_EQ(start.fileName.wstring(), c.startName);
    // The notice must be there exactly when the folder or the name was changed, so that no change
    // goes untold and an unchanged start stays quiet.
    EXPECT_EQ(start.notice.empty(), c.startFolder == c.folder && c.startName == c.name) << start.notice;
    // Without both a folder that opens and a name there is no joined start path to hold to the
    // limit.
    if (!start.fileName.empty() && c.folderOpens && !start.folder.empty()) {
      EXPECT_LE((start.folder / start.fileName).wstring().size() + c.extensionRoom, file_dialog::kLongestDialogPath);
    }
  }
  const auto told = file_dialog::FitDialogStart(folder239, song + L" and more.duz", 0);
  EXPECT_THAT(told.notice, ::testing::HasSubstr("at most 259 characters"));
  EXPECT_THAT(told.notice, ::testing::HasSubstr("so it starts in " + DeepFolder({120}).string()));
  // The 7 is ".qvjson" with its dot, longer than ".duz" and ".json". Wildcard patterns add
  // nothing, so the next check gives 0.
  EXPECT_EQ(file_dialog::LongestAddedExtension(
                {{"DUZ (*.DUZ)", "*.duz"}, {"Json Files (*.QVJSON)", "*.qvjson;*.json"}, {"All Files (*.*)", "*.*"}}),
            7u);
  EXPECT_EQ(file_dialog::LongestAddedExtension({{"All Files (*.*)", "*.*"}, {"Any", "*"}}), 0u);
}

// The first visible edit box below the dialog: the file name.
BOOL CALLBACK FindNameBox(HWND child, LPARAM data) {
  wchar_t className[32] = {};
  ::GetClassNameW(child, className, 32);
  // Hidden edit boxes are passed over, since the text has to go into the box the user would see.
  if (std::wstring(className) == L"Edit" && ::IsWindowVisible(child)) {
    *reinterpret_cast<HWND*>(data) = child;
    // Returning FALSE ends the enumeration, so a later edit box cannot replace the first. When
    // none matches, the caller's handle is left as it was, and callers therefore set it to null
    // beforehand.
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
  // A fatal assertion returns from the function it stands in, so Answer has to keep its void
  // return type.
  ASSERT_NE(box, nullptr);
  ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  test::PressButton(dialog, IDOK);
}

class FileDialogTest : public ::testing::Test {
 protected:
  // Success includes the case where COM was already initialised on this thread, and that too must
  // be balanced by CoUninitialize. A failed call must not be, hence the flag.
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
  // The folder has to be there before the dialog is given a path inside it; the file itself is
  // left out on purpose.
  fs::create_directories(folder);
  const fs::path chosen = folder / L"new song.duz";
  // The callback holds a reference to the path, so the path must outlive the Join below.
  test::DialogDriver driver([&chosen](HWND dialog) { Answer(dialog, chosen.wstring()); });
  const auto path = m_service.ChooseSaveFile("Save Music File", folder / "start.duz", kSaveFilters);
  driver.Join();
  ASSERT_TRUE(driver.Found());
  ASSERT_TRUE(path.has_value());
  // Both sides are normalised so that a different spelling of the same path does not fail the
  // comparison.
  EXPECT_EQ(fs::path(*path).lexically_normal(), chosen.lexically_normal());
  // Only the save that follows writes a file.
  EXPECT_FALSE(fs::exists(chosen));
}

TEST_F(FileDialogTest, ATypedExtensionIsKeptAndANameWithoutOneTakesTheFirstFiltersExtension) {
  const std::vector<FileFilter> filters{
      {"DUZ (*.DUZ)", "*.duz"}, {"MIDI Files (*.MID)", "*.mid"}, {"All Files (*.*)", "*.*"}};
  // Pairs of the typed name and the expected one. "song.mid" keeps its extension although the
  // first filter is ".duz"; only the bare "song" gains one.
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
  // A first filter of "*.*" offers no extension, so the name stays as it is.
  EXPECT_EQ(file_dialog::WithDefaultExtension("a", {{"All Files (*.*)", "*.*"}}), fs::path("a"));
  // Only the last extension counts: ".duz" is on offer, so nothing is added after it.
  EXPECT_EQ(file_dialog::WithDefaultExtension("a.txt.duz", filters), fs::path("a.txt.duz")) << "not an offered type";
}

TEST_F(FileDialogTest, OpenStartsWithTheNameOfAnInitialFile) {
  const fs::path file = m_temp.WriteFile("qv.duz", "x");
  std::wstring shown;
  // Nothing is typed here: the callback only reads the box and presses OK, so the returned path
  // can come only from the initial file.
  test::DialogDriver driver([&shown](HWND dialog) {
    HWND box = nullptr;
    ::EnumChildWindows(dialog, &FindNameBox, reinterpret_cast<LPARAM>(&box));
    wchar_t text[MAX_PATH] = {};
    // If no box is found the text stays empty, and the comparison after the Join reports it.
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
  // An empty name makes Answer press Cancel.
  test::DialogDriver save([](HWND dialog) { Answer(dialog, {}); });
  EXPECT_FALSE(m_service.ChooseSaveFile("Save Music File", m_temp.Path(), kSaveFilters).has_value());
  save.Join();
  // A dialog that never opened could also give no path, so the test checks that one was really
  // found and cancelled.
  EXPECT_TRUE(save.Found());
  test::DialogDriver open([](HWND dialog) { Answer(dialog, {}); });
  EXPECT_FALSE(m_service.ChooseOpenFile("Open Music File", m_temp.Path(), kSaveFilters).has_value());
  open.Join();
  EXPECT_TRUE(open.Found());
}

TEST_F(FileDialogTest, OpenReturnsTheChosenExistingFile) {
  const fs::path file = m_temp.WriteFile("song.duz", "x");
  // The full path is typed, as the dialog is started with a folder and no file name.
  test::DialogDriver driver([&file](HWND dialog) { Answer(dialog, file.wstring()); });
  const auto path = m_service.ChooseOpenFile("Open Music File", m_temp.Path(), kSaveFilters);
  driver.Join();
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(fs::path(*path).lexically_normal(), file.lexically_normal());
}

}  // namespace
}  // namespace qv::win
