// The Windows answers to the operating-system questions and the known
// folders, and the real application context started on them under a
// scripted message box, as the program starts it.

#include "qvwin32/os_service.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "common/program_version.h"
#include "qvcleancore/notify/notifier.h"
#include "qvcore/folder_manager.h"
#include "qvcore/qvcontext.h"
#include "tests/support/fake_platform_paths.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using qv::pal::windows::OSService;
using qv::pal::windows::PathProvider;

TEST(OSServiceTest, AnX64ProgramOnAnX64SystemDescribesItselfSo) {
  const OSService service;
  ASSERT_EQ(qv::pal::windows::GetNativeArchitecture(), qv::MachineArchitecture::X64);
  EXPECT_EQ(service.GetArchitecture(), "x64");
  EXPECT_EQ(service.GetProcessDescription(), "64-bit application on 64-bit Windows");
  const std::string name = service.GetOSName();
  EXPECT_TRUE(name == "Win10 or newer" || name == "Win8" || name == "Win7") << name;
}

TEST(OSServiceTest, OpeningAMissingFileReportsItMissing) {
  qv::test::TempFolder temp;
  EXPECT_EQ(OSService().OpenWithShell(temp / "no such file.qv"), 1);
}

TEST(PathProviderTest, TheKnownFoldersAndTheExecutableAreReal) {
  const PathProvider paths;
  const fs::path local = paths.GetLocalAppDataFolder();
  const fs::path documents = paths.GetDocumentsFolder();
  EXPECT_FALSE(local.empty());
  EXPECT_FALSE(documents.empty());
  EXPECT_TRUE(fs::is_directory(local)) << local;
  const fs::path exe = paths.GetExecutablePath();
  EXPECT_EQ(exe.filename(), "qvwin32_tests.exe");
  EXPECT_TRUE(fs::is_regular_file(exe));
}

TEST(ProgramVersionTest, TheVersionResourceCarriesTheProgramsVersion) {
  const HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));
  ASSERT_NE(found, nullptr);
  const auto* data = static_cast<const std::uint8_t*>(::LockResource(::LoadResource(nullptr, found)));
  const DWORD size = ::SizeofResource(nullptr, found);
  ASSERT_NE(data, nullptr);
  // The fixed part starts with its signature, after the block's key.
  const std::uint32_t signature = 0xFEEF04BD;
  const VS_FIXEDFILEINFO* fixed = nullptr;
  for (DWORD i = 0; i + sizeof(VS_FIXEDFILEINFO) <= size; i += 4) {
    if (std::memcmp(data + i, &signature, sizeof(signature)) == 0) {
      fixed = reinterpret_cast<const VS_FIXEDFILEINFO*>(data + i);
      break;
    }
  }
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), QV_VERSION_MAJOR);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), QV_VERSION_MINOR);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), QV_VERSION_PATCH);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), QV_VERSION_BUILD);
  EXPECT_STREQ(QV_VERSION_TEXT, "5.0.1.0");
}

// The context on the real known folders: it makes its settings folder under
// the user's local application data, writes its settings there at shut-down,
// and asks nothing when a settings file simply does not exist yet.
TEST(RealContextTest, StartsOnTheRealFoldersAndWritesItsSettingsThere) {
  qv::test::LogCapture log;
  qv::test::ScriptedMessageBox box;
  const PathProvider paths;
  qv::test::FakeFileDialogSvc dialogs;
  qv::Notifier notifier;
  qv::io::FolderManager folders(paths, &dialogs, paths.GetExecutablePath());
  const fs::path root = folders.MakeUserDataRoot();
  ASSERT_EQ(root, paths.GetLocalAppDataFolder() / "Pellucidora" / "QuillotoneSolivane5.0");
  std::error_code ignored;
  fs::remove(root / "Quillotone.toml", ignored);
  {
    qv::ContextPlatform platform;
    platform.initLogger = [](const logger::LoggerOptions&) {};
    qv::QVContext context(nullptr, nullptr, nullptr, platform);
    qv::ContextInitArgs args;
    args.executablePath = paths.GetExecutablePath();
    args.notifier = &notifier;
    args.fileDialogSvc = &dialogs;
    args.pathProvider = &paths;
    args.folderManager = &folders;
    context.Init(args);
    EXPECT_EQ(context.GetConfigFileName(), root / "Quillotone.toml");
    EXPECT_EQ(context.GetCrotchetDuration(), 240);
    EXPECT_EQ(folders.GetExamplesFolder(), paths.GetDocumentsFolder() / "Quillotone" / "Examples");
    EXPECT_TRUE(log.Contains(spdlog::level::info, "no settings file at"));
    context.SetSnap(qv::Snap::Off);
  }
  EXPECT_TRUE(box.Calls().empty());
  const std::string written = qv::test::TempFolder::ReadFile(root / "Quillotone.toml");
  EXPECT_NE(written.find("5.0.1.0"), std::string::npos) << written;
  EXPECT_NE(written.find("Snap = false"), std::string::npos) << written;
  // The settings name this test program's folder as the installation; the
  // programs run after it in the same prefix must not find them.
  fs::remove(root / "Quillotone.toml", ignored);
}

}  // namespace
