#pragma once

// Running the real program (through the harness) from the end-to-end tests:
// the paths of the installed program and the harness, a run to its end with
// its output and answered message boxes, reading the harness's report, and
// documents of the program's own written for a run and read back after it.

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/file/native/native_fixture.h"

namespace qv::test {

inline constexpr DWORD kRunTimeoutMs = 90000;
// What the harness says when a step waited for a box or dialog that never
// came.
inline constexpr const char* kNoBoxCame = "qvharness: no box or dialog came";

std::wstring Program();
std::wstring Harness();
std::wstring Quoted(const std::wstring& text);
// A folder of this test's own under the (Windows) temporary folder, empty.
std::filesystem::path FreshFolder(const std::string& name);
std::string ReadAll(const std::filesystem::path& path);

struct Finished {
  DWORD exitCode = 0;
  bool timedOut = false;
  std::string out;
  std::string err;
  std::vector<std::string> boxes;  // texts of the message boxes it showed
};

// Runs the command line to its end (at most the timeout, then it is
// stopped), capturing its output and answering every message box it shows
// after recording the box's texts.
Finished RunToEnd(const std::wstring& commandLine, DWORD timeoutMs = kRunTimeoutMs);

// The harness's output lines "key value": the value of the key.
std::string HarnessValue(const std::string& out, const std::string& key);
std::vector<std::string> LinesStartingWith(const std::string& out, const std::string& start);
// The program with the settings file, driven by the harness's steps, then
// closed.
Finished RunOnSettings(const std::filesystem::path& settings, const std::wstring& steps);
// The program on the document with the settings, driven by the steps, then
// closed; its debug log beside the settings.
Finished RunOnDocument(const std::filesystem::path& settings, const std::filesystem::path& document,
                       const std::wstring& steps);
// The MIDI file written into the folder under the name, opened with the
// palette of the settings section shown where it says, driven by the steps,
// then closed.
Finished RunOnMidiFile(const std::filesystem::path& folder, const std::string& name, const std::string& bytes,
                       const std::string& palette, const std::wstring& steps);
// Where a picture of a step goes: the test output folder, or the test's own.
std::wstring PicturePath(const std::filesystem::path& folder, const std::string& name);
// The pictures of a run's steps, "<prefix>-<step>.png", one a step in order.
template <std::size_t N>
std::array<std::wstring, N> PicturePaths(const std::filesystem::path& folder, const std::string& prefix,
                                         const char* const (&steps)[N]) {
  std::array<std::wstring, N> paths;
  for (std::size_t i = 0; i < N; ++i) paths[i] = PicturePath(folder, prefix + "-" + steps[i] + ".png");
  return paths;
}

// A picture a run saved, read back: 0xRRGGBB pixels, row by row from the
// top; empty (0 by 0) when the file cannot be read as an image.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
Picture ReadPicture(const std::wstring& path);

// A standard MIDI file of eight crotchets (or fewer) on MIDI channel 1
// (division 96), climbing a C major scale from `firstKey`: in format 0, or
// in format 1 as its one chunk.
std::string EightCrotchets(int format, int firstKey, std::size_t count = 8);

// A document of the program's own to open in a run, and the songs the
// program saves read back and compared whole.
class ProgramDocumentFixture : public NativeFixture {
 protected:
  // The program's new-document template with a treble stave "Upper" holding
  // crotchets (240 ticks) of the steps given, one after another from the
  // start, and what `more` files beside them on the song's first track;
  // written into the folder as "onenote.duz" (one step) or "notes.duz".
  std::filesystem::path WriteDocument(const std::filesystem::path& folder, const std::vector<NotePitch>& steps,
                                      const std::function<void(Song&, const std::shared_ptr<Track>&)>& more = {});
  // The song's dump without the objects' ids, which a document does not
  // hold: every load numbers its objects anew.
  static std::vector<std::string> Dump(const ISong& song);
  std::shared_ptr<Song> Read(const std::filesystem::path& document);
};

}  // namespace qv::test
