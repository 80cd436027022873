#pragma once

// The Direct2D warm-up: what the system does on the first drawing is done
// on a thread of its own while the program starts, not in its first paint.

#include <functional>

namespace qv::win {

// Reads the system font collection (GetSystemFontCollection), then makes the
// Direct2D factory on a thread of its own and draws once with it off the
// screen, keeping the render target it drew with for the first paint, so
// that what the system does on the first drawing (under Wine: a Direct3D
// device and its shaders, a second or more) is not waited for by the first
// paint. whenWarm then runs on that thread. A second call
// while one runs does nothing.
//
// Held, the warm-up reads the font collection and then waits for
// ResumeD2DWarmUp before it makes the device: under Wine the device's
// making holds the display that the first window needs to be shown, and
// it is better done once that window is up.
enum class D2DWarmUpStart { Now, Held };
void StartD2DWarmUp(std::function<void()> whenWarm, D2DWarmUpStart start = D2DWarmUpStart::Now);

// Lets a held warm-up go on; nothing otherwise. Whatever waits for the
// warm-up's end lets it go on first.
void ResumeD2DWarmUp();

// True while the warm-up runs: a paint that cannot wait draws without
// Direct2D meanwhile and is drawn again when whenWarm has run.
bool D2DWarmingUp();
// True from the warm-up's start until it has ended and asked for the repaint
// of what was painted meanwhile.
bool D2DWarmUpRunning();

namespace detail {
// Returns once no warm-up runs.
void WaitForD2DWarmUp();
// Makes D2DWarmingUp answer as given until the next warm-up's start or end:
// what painting does meanwhile, without a warm-up's timing.
void SetD2DWarmingUp(bool warming);
}  // namespace detail

}  // namespace qv::win
