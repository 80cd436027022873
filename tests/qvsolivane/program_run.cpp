/*
 * Starts a command line as a child process, gathers what it prints, and gives the tests the inputs
 * and readers they need around such a run. A test writes settings and a document or MIDI file into
 * a folder, and one of the RunOn functions joins these and the test's steps into a harness command
 * line. RunToEnd starts that line, drains both of its output pipes on threads, answers the dialog
 * boxes it opens and returns a Finished. The text in it is then picked apart by key or line start,
 * while pictures and saved documents are read back from disk.
 */
#include "tests/qvsolivane/program_run.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "qvcleancore/notes/note.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/support/run_paths.h"

namespace qv::test {

namespace fs = std::filesystem;

namespace {

// The window class Windows gives its standard dialogs, message boxes included.
constexpr wchar_t kDialogClass[] = L"#32770";

// Passed through EnumWindows as its LPARAM: the process to look for goes in, its visible dialogs
// come out.
struct BoxSearch {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectBoxes(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<BoxSearch*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t className[64] = {};
  ::GetClassNameW(window, className, 64);
  if (owner == search->processId && ::IsWindowVisible(window) && std::wstring(className) == kDialogClass) {
    search->found.push_back(window);
  }
  // TRUE keeps the enumeration going, so one pass finds every open box.
  return TRUE;
}

BOOL CALLBACK AppendChildText(HWND child, LPARAM data) {
  char text[2048] = {};
  ::GetWindowTextA(child, text, sizeof(text));
  *reinterpret_cast<std::string*>(data) += std::string(text) + "\n";
  return TRUE;
}

// Runs on a thread of its own until ReadFile fails, which happens once the last write end of the
// pipe is closed.
void ReadPipe(HANDLE pipe, std::string& into) {
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(pipe, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    into.append(buffer, read);
  }
}

}  // namespace

std::wstring Program() { return WinePath(qv::test::RunPath("QV_PROGRAM_EXE")); }

std::wstring Harness() { return WinePath(qv::test::RunPath("QV_HARNESS_EXE")); }

// Nothing inside is escaped, so the text must hold no quote and must not end in a backslash, which
// would escape the closing quote.
std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// The same name gives the same folder, emptied first, so tests that may run together need
// different names. A failed removal is ignored; a failed creation throws.
fs::path FreshFolder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / ("qvsolivane-e2e-" + name);
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder);
  return folder;
}

// A file that cannot be opened gives an empty string, which lets callers join log parts that may
// not exist.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}


Finished RunToEnd(const std::wstring& commandLine, DWORD timeoutMs) {
  // The child can only write to handles it inherits, so both pipes are created inheritable; the
  // read ends are then taken out again, as they belong to this process alone.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  ::CreatePipe(&outRead, &outWrite, &inherit, 0);
  ::CreatePipe(&errRead, &errWrite, &inherit, 0);
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  startup.hStdInput = nullptr;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line it is given, so it gets a copy of its own.
  std::wstring line = commandLine;
  Finished result;
  const BOOL started =
      ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  ::CloseHandle(outWrite);
  ::CloseHandle(errWrite);
  // Both write ends held here are closed by now, whether the start worked or not. Left open, they
  // would keep ReadPipe waiting for ever after the child has gone.
  if (!started) {
    ::CloseHandle(outRead);
    ::CloseHandle(errRead);
    ADD_FAILURE() << "cannot start the program";
    result.exitCode = 9999;
    return result;
  }
  // Each pipe has its own reader because a full pipe blocks the child: draining one after the
  // other could leave it stuck writing to the second. The strings belong to these threads until
  // they are joined.
  std::thread outReader(ReadPipe, outRead, std::ref(result.out));
  std::thread errReader(ReadPipe, errRead, std::ref(result.err));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The 100 ms wait is also the pace at which boxes are looked for.
  while (::WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
    BoxSearch search{process.dwProcessId, {}};
    ::EnumWindows(&CollectBoxes, reinterpret_cast<LPARAM>(&search));
    for (HWND box : search.found) {
      std::string text;
      ::EnumChildWindows(box, &AppendChildText, reinterpret_cast<LPARAM>(&text));
      // A box still open at the next round is recorded again, so the list may hold one text more
      // than once.
      result.boxes.push_back(text);
      // Pressed as Enter would: the box's default button (a box with only
      // OK does not end on being closed).
      const LRESULT defaultId = ::SendMessageW(box, DM_GETDEFID, 0, 0);
      // DM_GETDEFID answers with DC_HASDEFID in the high word and the button in the low one: with
      // Yes as default the low word is 6, IDYES. Posting the command returns at once, without
      // waiting for what the box does next.
      const WPARAM button = HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : IDOK;
      ::PostMessageW(box, WM_COMMAND, button, 0);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // Termination is asynchronous, so the process is waited for again; otherwise the exit code
      // read below could still be STILL_ACTIVE instead of 9998.
      result.timedOut = true;
      ::TerminateProcess(process.hProcess, 9998);
      ::WaitForSingleObject(process.hProcess, 10000);
      break;
    }
  }
  ::GetExitCodeProcess(process.hProcess, &result.exitCode);
  // Only after both joins may the output be read and the read ends be closed.
  outReader.join();
  errReader.join();
  ::CloseHandle(outRead);
  ::CloseHandle(errRead);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // A step that waits for a box or dialog fails the run when none came: the
  // steps after it would act on a program in another state than the test
  // assumes, so whatever they show would mislead.
  if (result.err.find(kNoBoxCame) != std::string::npos) {
    ADD_FAILURE() << "a step waited for a box or dialog that never came:\n" << result.err << result.out;
  }
  return result;
}

// Gives the rest of the first line that starts with the key and a space: "exit-code 0" gives "0"
// for "exit-code". A missing key gives an empty string, the same as an empty value.
std::string HarnessValue(const std::string& out, const std::string& key) {
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.rfind(key + " ", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return {};
}

// Unlike HarnessValue, this keeps a carriage return at the end of a line.
std::vector<std::string> LinesStartingWith(const std::string& out, const std::string& start) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(start, 0) == 0) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The steps go in as they are, so callers quote the paths in them. The log lands beside the
// settings file, where tests look for run.log.
Finished RunOnSettings(const fs::path& settings, const std::wstring& steps) {
  const std::wstring line = Quoted(Harness()) + L" --timeout 60 " + steps + L" --close -- " + Quoted(Program()) +
                            L" --hidesplash --config " + Quoted(settings.wstring()) + L" --log-file " +
                            Quoted((settings.parent_path() / "run.log").wstring());
  return RunToEnd(line, 120000);
}

// The document's stem goes in unquoted, so it must hold no blanks, which would split it into
// several arguments.
Finished RunOnDocument(const fs::path& settings, const fs::path& document, const std::wstring& steps) {
  const std::wstring line = Quoted(Harness()) + L" --timeout 60 --title-has " + document.stem().wstring() + L" " +
                            steps + L" --close -- " + Quoted(Program()) + L" --hidesplash -l debug --config " +
                            Quoted(settings.wstring()) + L" --log-file " +
                            Quoted((settings.parent_path() / "run.log").wstring()) + L" " + Quoted(document.wstring());
  return RunToEnd(line, 120000);
}

// The palette text follows the [configure] table directly: keys in it extend that table unless it
// opens one of its own.
Finished RunOnMidiFile(const fs::path& folder, const std::string& name, const std::string& bytes,
                       const std::string& palette, const std::wstring& steps) {
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n" << palette;
  const fs::path song = folder / name;
  // Binary mode keeps 0x0A bytes from becoming two. The stream is a temporary, so the file is
  // closed before the program starts.
  std::ofstream(song, std::ios::binary | std::ios::trunc) << bytes;
  const std::wstring line = Quoted(Harness()) + L" --timeout 90 --title-has " + song.filename().wstring() +
                            L" --idle " + steps +
                            L" --close -- " + Quoted(Program()) + L" --hidesplash -l debug --config " +
                            Quoted(settings.wstring()) + L" --log-file " + Quoted((folder / "run.log").wstring()) +
                            L" " + Quoted(song.wstring());
  return RunToEnd(line, 150000);
}

// With QV_TEST_OUTPUT set, pictures of all tests share one directory, so their names must differ
// between tests.
std::wstring PicturePath(const fs::path& folder, const std::string& name) {
  const char* output = std::getenv("QV_TEST_OUTPUT");
  return output != nullptr ? WinePath(std::string(output) + "/" + name) : (folder / name).wstring();
}

Picture ReadPicture(const std::wstring& path) {
  using Microsoft::WRL::ComPtr;
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  UINT width = 0;
  UINT height = 0;
  // Each call needs what the one before it made; the first failure stops the chain before a null
  // pointer is used.
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) ||
      FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)) ||
      FAILED(converter->GetSize(&width, &height))) {
    return {};
  }
  Picture picture;
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  const UINT stride = width * 4;
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, reinterpret_cast<BYTE*>(picture.pixels.data())))) {
    return {};
  }
  // The fourth byte of this format carries no colour, so it is cleared to let pixels be compared
  // as whole numbers.
  for (std::uint32_t& pixel : picture.pixels) {
    pixel &= 0xFFFFFF;
  }
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  return picture;
}

// Writes one track of up to eight notes of a major scale, each 0x60 ticks long, which the header
// makes one crotchet. With firstKey 60 and count 4 the keys are 60, 62, 64 and 65, and the track
// holds 4 * 8 + 4 = 36 bytes. A larger count still gives eight.
std::string EightCrotchets(int format, int firstKey, std::size_t count) {
  static constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};
  std::string events;
  for (std::size_t i = 0; i < count && i < std::size(kScale); ++i) {
    const int step = kScale[i];
    const char key = static_cast<char>(firstKey + step);
    // Built from a list of characters, since a string literal would end at its first zero byte.
    events += std::string{'\x00', '\x90', key, '\x64', '\x60', '\x80', key, '\x40'};
  }
  events += std::string{'\x00', '\xFF', '\x2F', '\x00'};
  const auto size = static_cast<std::uint32_t>(events.size());
  std::string file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<char>(format), 0, 1, 0, '\x60'};
  file += std::string{'M', 'T', 'r', 'k', static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                      static_cast<char>(size >> 8), static_cast<char>(size)};
  return file + events;
}

// Notes follow each other without gaps: steps {35, 37} start at ticks 0 and 240. The callback runs
// before saving, so what it adds is in the file. One step gives onenote.duz, any other number,
// none included, notes.duz.
fs::path ProgramDocumentFixture::WriteDocument(const fs::path& folder, const std::vector<NotePitch>& steps,
                                               const std::function<void(Song&, const std::shared_ptr<Track>&)>& more) {
  // The program's own new-document template gives the page, its fonts and
  // the stave.
  auto song = Read(fs::path(SourceDir()) / "templates" / "qv.duz");
  auto stave = AddStave(*song, "Upper");
  auto track = song->GetTracks().empty() ? AddTrack(*song, "Piano") : song->GetTracks().front();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    File(*song, Note::Create(&m_context, song, &m_notifier, &m_undoManager, track, stave, static_cast<Tick>(i * 240),
                             steps[i], 240, 100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal,
                             Accent::None, true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false));
  }
  if (more) more(*song, track);
  const fs::path document = folder / (steps.size() == 1 ? "onenote.duz" : "notes.duz");
  const std::vector<std::uint8_t> bytes = Save(*song);
  std::ofstream(document, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return document;
}

// Cuts the first id out of each line so that dumps can be compared without it: "note id=12;
// tick=0" becomes "note tick=0".
std::vector<std::string> ProgramDocumentFixture::Dump(const ISong& song) {
  std::vector<std::string> lines = DumpSong(song);
  for (std::string& line : lines) {
    const std::size_t at = line.find(" id=");
    if (at != std::string::npos) {
      line.erase(at, line.find(';', at) + 1 - at);
    }
  }
  return lines;
}

// A missing file reaches Load as zero bytes.
std::shared_ptr<Song> ProgramDocumentFixture::Read(const fs::path& document) {
  const std::string text = ReadAll(document);
  return SongOf(Load(std::vector<std::uint8_t>(text.begin(), text.end())));
}

}  // namespace qv::test
