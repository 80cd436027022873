#include "qvsolivane/qvmain.h"

#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include <CLI/CLI.hpp>

#include "common/debug.h"
#include "common/log.h"
#include "common/logger.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/rendermode.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/folder_manager.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/frame/splashscreen.h"
#include "qvcore/listener/server.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/panes/mididevicehelpers.h"
#include "qvcore/panes/workwindow.h"
#include "qvcore/qvcontext.h"
#include "qvcore/tools/musictoolmanager.h"
#include "qvcore/tools/pointertool.h"
#include "qvcore/util/command_line.h"
#include "qvmidi/playback_parts.h"
#include "qvwin32/clipboard.h"
#include "qvwin32/d2drenderer.h"
#include "qvwin32/d2dtextmeasurer.h"
#include "qvwin32/dialog/platform_helpers.h"
#include "qvwin32/file_dialog_svc.h"
#include "qvwin32/gdicanvas.h"
#include "qvwin32/midi/noteplayer.h"
#include "qvwin32/midi/software_midi_in.h"
#include "qvwin32/midi/software_midi_out.h"
#include "qvwin32/mididevices.h"
#include "qvwin32/os_service.h"
#include "qvwin32/printing.h"
#include "qvwin32/resourcestring.h"
#include "qvwin32/window/win32menu.h"
#include "qvwin32/window/win32window.h"
#include "qvwin32/window/window_renderer.h"
#include "qvwin32/window/win32windowfactory.h"

namespace qv {

namespace program {

bool IsRedirected(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  const DWORD type = ::GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// Set by every paint: a window painted through the GDI canvas while
// Direct2D was still warming up is to be painted again.
std::atomic<bool> g_paintedBeforeWarm{false};

BOOL CALLBACK RepaintWindow(HWND window, LPARAM /*unused*/) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  return TRUE;
}

// Direct2D is made and its device prepared on a thread of its own while the
// start goes on: the first window shows at once, drawn through the GDI
// canvas, and is drawn again through Direct2D as soon as it is ready. The
// thread reads the fonts at once but makes the device only once the main
// window is shown (ResumeD2DWarmUp), which under Wine would otherwise hold
// the showing of the window up.
void WarmUpDirect2D() {
  const DWORD uiThread = ::GetCurrentThreadId();
  win::StartD2DWarmUp(
      [uiThread] {
        if (g_paintedBeforeWarm.exchange(false)) {
          ::EnumThreadWindows(uiThread, &RepaintWindow, 0);
        }
      },
      win::D2DWarmUpStart::Held);
}

void* FindMainAccelerators(void* windowHandle) {
  return win::FindAcceleratorTable(static_cast<HWND>(windowHandle));
}

ContextPlatform MakeContextPlatform() {
  ContextPlatform platform;
  platform.addPrivateFont = [](const std::filesystem::path& path) {
    try {
      win::AddPrivateFont(path);
      return true;
    } catch (const std::exception& error) {
      QV_LOG_ERROR("cannot add the font {}: {}", path.string(), error.what());
      return false;
    }
  };
  platform.removePrivateFont = [](const std::filesystem::path& path) {
    try {
      win::RemovePrivateFont(path);
    } catch (const std::exception&) {
      // Never added, so nothing to remove.
    }
  };
  platform.startServer = [](int port, std::function<void(std::string)> callback) -> std::function<void()> {
    auto slot = std::make_shared<std::unique_ptr<IServer>>();
    StartServer(*slot, port, std::move(callback));
    return [slot] { StopServer(*slot); };
  };
  platform.selectMidiDevices = &win::GetDefaultMidiDeviceSelection;
  return platform;
}

FileHandlerPlatform MakeFileHandlerPlatform() {
  FileHandlerPlatform platform;
  platform.waitCursor = [] { return std::static_pointer_cast<void>(std::make_shared<win::WaitCursor>()); };
  platform.takeFirstDroppedFile = [](void* drop) {
    const HDROP handle = static_cast<HDROP>(drop);
    std::optional<std::string> name = win::GetFirstDroppedFile(handle);
    ::DragFinish(handle);
    return name;
  };
  return platform;
}

void LogGuiResources(std::string_view scope, std::string_view step) { win::LogGuiResourceCounts(scope, step); }

DisplayListPlatform MakeDisplayListPlatform(IQVCoreContext* context) {
  DisplayListPlatform platform;
  platform.waitCursor = [] { return std::static_pointer_cast<void>(std::make_shared<win::WaitCursor>()); };
  platform.logGuiResourceCounts = &LogGuiResources;
  // A double click on an object opens its editor through the frame window.
  platform.editObject = [context](IMusicObjectBase& object, DisplayObjectType part) {
    auto* frame = dynamic_cast<IQVBaseWindow*>(context->GetFrameWindow());
    return frame != nullptr ? frame->EditObject(object, part) : 0;
  };
  return platform;
}

// Diagnostic: a machine without MIDI devices plays into one of the program's
// own. Asked once the context has read the debug flags.
void UseSoftwareMidiDevicesWhenFlagged() {
  if (debug::IsFlagSet(win::kSoftwareMidiOutFlag)) {
    win::SetWinmmMidiDeviceFunctions(win::WithSoftwareMidiOutput(win::RealWinmmMidiDeviceFunctions()));
    QV_LOG_INFO("MIDI output: {} (debug flag {})", win::kSoftwareMidiOutName, win::kSoftwareMidiOutFlag);
  }
  if (debug::IsFlagSet(win::kSoftwareMidiInFlag)) {
    win::SetWinmmMidiDeviceFunctions(win::WithSoftwareMidiInput(win::Winmm()));
    QV_LOG_INFO("MIDI input: {} (debug flag {})", win::kSoftwareMidiInName, win::kSoftwareMidiInFlag);
  }
}

PrintingPlatform MakePrintingPlatform() {
  PrintingPlatform platform;
  platform.defaultPrinterName = &win::GetDefaultPrinterName;
  platform.print = [](IWindow& owner, const std::string& device, IPrintout& printout) {
    win::PrintDocument(owner, device, printout, true);
  };
  platform.printSetup = [](IWindow& owner) { return win::ShowPrintSetupDialog(owner); };
  // The dialog shows hundredths of a millimetre, the page 1/50 mm.
  platform.pageSetup = [](IWindow& owner, PageSetup& page) {
    constexpr int kHundredthsPerPageUnit = 2;
    win::PageSetupValues values{page.width * kHundredthsPerPageUnit,       page.height * kHundredthsPerPageUnit,
                                page.leftMargin * kHundredthsPerPageUnit,  page.topMargin * kHundredthsPerPageUnit,
                                page.rightMargin * kHundredthsPerPageUnit, page.bottomMargin * kHundredthsPerPageUnit};
    if (!win::ShowPageSetupDialog(owner, values)) {
      return false;
    }
    page = PageSetup{values.paperWidth / kHundredthsPerPageUnit,  values.paperHeight / kHundredthsPerPageUnit,
                     values.leftMargin / kHundredthsPerPageUnit,  values.topMargin / kHundredthsPerPageUnit,
                     values.rightMargin / kHundredthsPerPageUnit, values.bottomMargin / kHundredthsPerPageUnit};
    return true;
  };
  return platform;
}

}  // namespace program

QVApp::QVApp(int argc, const char* const* argv) {
  if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
    // Help and error texts reach the console that started the program; a
    // stream the starter redirected to a file or pipe stays where it was
    // sent.
    FILE* stream = nullptr;
    if (!program::IsRedirected(STD_OUTPUT_HANDLE)) {
      freopen_s(&stream, "CONOUT$", "w", stdout);
    }
    if (!program::IsRedirected(STD_ERROR_HANDLE)) {
      freopen_s(&stream, "CONOUT$", "w", stderr);
    }
    if (!program::IsRedirected(STD_INPUT_HANDLE)) {
      freopen_s(&stream, "CONIN$", "r", stdin);
    }
  }
  m_comInitialised = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));

  CommandLineOptions options;
  CommandLineServices services;
  services.postQuit = [](int exitCode) { ::PostQuitMessage(exitCode); };
  ParseCommandLine(argc, argv, options, services);
  m_debugLevel = options.debugLevel;
  m_logToConsole = options.logToConsole;
  m_logFile = options.logFile;
  m_logLevel = options.logLevel;
  m_debugLogLevel = options.debugLogLevel;
  m_configFile = options.configFile;
  m_inputFile = options.inputFile;
  m_hideSplash = options.hideSplash;
  m_testVisualStyles = options.testVisualStyles;
  m_crashTest = options.crashTest;
  m_listenPort = options.listenPort;
}

QVApp::~QVApp() {
  if (m_context) m_context->SetMusicToolManager(nullptr);
  m_toolManager.reset();
  win::ReleaseGraphicsFactories();
  if (m_comInitialised) {
    ::CoUninitialize();
  }
  // The members go in reverse order; the context last, whose destructor
  // stops the listener and writes the settings file.
}

void QVApp::InitMainWindow() {
  if (m_testVisualStyles) {
    CheckVisualStyles();
  }

  // Direct2D warms up first: until it is ready the splash is drawn through
  // the GDI canvas instead of waiting for it.
  program::WarmUpDirect2D();
  if (!m_hideSplash) {
    ShowSplashScreen();
  }
  std::unique_ptr<IWindowFactory> windowFactory = win::CreateWindowFactory();
  std::unique_ptr<IClipboard> clipboard = CreateClipboard();
  m_context = std::make_unique<QVContext>(CreateTextMeasurer(), std::move(clipboard), std::move(windowFactory),
                                          program::MakeContextPlatform());

  // The frame belongs to its native window once that exists; until then a
  // failure of the start deletes it here.
  auto frame = std::make_unique<QVFrameWindow>(m_context.get(), m_inputFile, m_context->GetWindowFactory());
  MakeServices(*frame);
  InitContext(*frame);
  program::UseSoftwareMidiDevicesWhenFlagged();
  if (DisplayList* list = m_context->GetDisplayList()) {
    list->SetPlatform(program::MakeDisplayListPlatform(m_context.get()));
  }
  SetPointerContextMenu(&win::ShowContextMenu);

  if (m_crashTest) {
    // A deliberate access violation: the crash handler writes the dump and
    // the system ends the process.
    volatile int* nowhere = nullptr;
    *nowhere = 0;
  }

  // A frame whose set-up throws comes back here with the exception, still
  // ours: it goes with this frame on the way to the start-up failure report.
  IWindowFactory* factory = m_context->GetWindowFactory();
  if (!factory->CreateTopLevelWindow(*frame, frame->GetDefaultSize())) {
    throw std::runtime_error("the main window could not be made.");
  }
  // The work window made the page window in the frame's set-up.
  if (PageWindow* page = m_context->GetPageWindow()) {
    page->SetGuiResourceLogger(&program::LogGuiResources);
  }
  // From here on the native window's peer owns the frame.
  SetMainWindow(frame.release());
  win::ResumeD2DWarmUp();
}

void QVApp::MakeServices(QVFrameWindow& frame) {
  QVFrameWindow* framePointer = &frame;
  m_fileDialogSvc = std::make_unique<win::Win32FileDialogSvc>([framePointer]() -> void* {
    IWindowPeer* peer = framePointer->GetPeer();
    return peer != nullptr ? peer->GetNativeHandle() : nullptr;
  });
  m_notifier = std::make_unique<Notifier>();
  // The tools come after the notifier and before the context is set up;
  // their warnings are the main window's.
  m_toolManager = std::make_unique<MusicToolManager>(
      m_context.get(), m_notifier.get(),
      [framePointer](const std::string& message, IQVBaseWindow::CanDisableWarning kind,
                     std::function<bool()> stillWanted, std::function<void(bool)> store) {
        return framePointer->ShowWarning(message, kind, std::move(stillWanted), std::move(store));
      });
  m_context->SetMusicToolManager(m_toolManager.get());
  m_pathProvider = std::make_unique<pal::windows::PathProvider>();
  m_osService = std::make_unique<pal::windows::OSService>();
  frame.SetOSService(m_osService.get());
  frame.SetDesktopRectSource([] { return win::GetDesktopRect(); });
  // The palettes cascade by the system's caption height.
  WorkWindow::SetCaptionHeightSource([] { return GetSystemMetrics(SM_CYCAPTION); });
  const std::filesystem::path executable = m_pathProvider->GetExecutablePath();
  m_folderManager = std::make_unique<io::FolderManager>(*m_pathProvider, m_fileDialogSvc.get(), executable);
  frame.SetFolderManager(m_folderManager.get());
  frame.SetFileHandlerPlatform(program::MakeFileHandlerPlatform());
  frame.SetPrintingPlatform(program::MakePrintingPlatform());
}

void QVApp::InitContext(QVFrameWindow& frame) {
  // The listener holds the frame's poster, never the frame: texts that
  // arrive before its window exists or after it is gone are dropped.
  std::shared_ptr<TextCommandPoster> poster = frame.GetTextCommandPoster();
  ContextInitArgs args;
  args.executablePath = m_pathProvider->GetExecutablePath();
  args.configFile = m_configFile;
  args.notifier = m_notifier.get();
  args.fileDialogSvc = m_fileDialogSvc.get();
  args.pathProvider = m_pathProvider.get();
  args.folderManager = m_folderManager.get();
  args.listenPort = m_listenPort;
  args.listenerCallback = [poster](std::string text) { ParseAndPostTextCommand(text, *poster); };
  args.debugLevel = m_debugLevel;
  args.logLevel = m_logLevel;
  args.debugLogLevel = m_debugLogLevel;
  args.logToConsole = m_logToConsole;
  args.logFile = m_logFile;
  m_context->Init(args);
}

void ShowSplashScreen() {
  const HDC screen = ::GetDC(nullptr);
  const int width = ::GetDeviceCaps(screen, HORZRES);
  const int height = ::GetDeviceCaps(screen, VERTRES);
  ::ReleaseDC(nullptr, screen);
  // The splash window outlives its factory; its peer owns it once made.
  win::Win32WindowFactory factory;
  auto splash = std::make_unique<SplashScreen>();
  factory.CreateTopLevelWindow(*splash, SplashScreen::PlaceOnScreen(width, height));
  if (splash->GetPeer() != nullptr) {
    static_cast<void>(splash.release());
  }
}

void ReportStartupFailure(const std::string& what) {
  // A command-line error has asked the loop to quit already; that request
  // would end the report's box before anyone could read it.
  MSG pending{};
  while (::PeekMessageW(&pending, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  const std::string logFile = logger::GetLogFilePath();
  std::string text = std::string(kProgramTitle) + " could not start.\n\n" + what;
  if (!logFile.empty()) {
    text += "\n\nDetails may be recorded in:\n" + logFile;
  }
  QV_LOG_CRITICAL("startup failed: {}", what);
  ResourceInterface().ShowMessage(nullptr, text, kProgramTitle, message_box::kButtonsOk, message_box::kIconError);
}

int RunApplication(int argc, const char* const* argv) {
  // The string table and the message box first: every report from here on
  // needs them, the failure of the start included.
  InstallPlatformResourceServices();
  InstallCrashHandlers();
  // The MIDI drivers load while everything below runs.
  const win::MidiDriverWarmUp midiDrivers;
  if (!InitWindowsControls()) {
    ResourceInterface().ShowMessage(nullptr, "Failed to initialize common controls!", "Error", message_box::kButtonsOk,
                                    message_box::kIconError);
    return 1;
  }
  SetAcceleratorTableLookup(&program::FindMainAccelerators);
  InstallMidiDeviceLists({&win::GetMidiOutputDevices, &win::GetMidiInputDevices, &win::GetDefaultMidiDeviceSelection});
  InstallMidiPlayers({&play::CreateSimpleNotePlayer, &play::CreateMetronomePlayer});
  RegisterProgramPlaybackParts();
  // Windows paint through Direct2D in the render mode of the start; what is
  // drawn at once, outside painting, goes through the GDI canvas, and so do
  // the paints of windows that draw only fills and bitmaps and the paints of
  // the first moments, while Direct2D still warms up. A kept picture (the
  // page) is painted through the GDI canvas too: on its memory bitmap GDI
  // draws the same page many times faster than Direct2D does under Wine.
  win::SetWindowRendererFactory([](HDC dc, win::WindowSurface surface,
                                   const RECT* area) -> std::unique_ptr<graphics::IRenderer> {
    if (surface == win::WindowSurface::Picture) {
      return area != nullptr ? win::MakePictureAreaCanvas(dc, *area) : nullptr;
    }
    if (surface == win::WindowSurface::Paint) {
      // Marked before the question, so a warm-up that ends in between still
      // sees the mark and repaints.
      program::g_paintedBeforeWarm = true;
      if (!win::D2DWarmingUp()) {
        static bool told = false;
        if (!std::exchange(told, true)) {
          QV_LOG_DEBUG("windows paint through Direct2D from here on");
        }
        return std::make_unique<win::D2DRenderer>(dc, RenderMode::GetStartMode());
      }
    }
    return std::make_unique<win::GdiCanvas>(dc);
  });
  try {
    QVApp app(argc, argv);
    return RunMessageLoop(app);
  } catch (const CLI::Success&) {
    return 0;
  } catch (const std::exception& error) {
    ReportStartupFailure(error.what());
    return 1;
  } catch (...) {
    ReportStartupFailure("An unknown error occurred while starting or running the application.");
    return 1;
  }
}

}  // namespace qv
