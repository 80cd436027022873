#pragma once

// The "Please wait..." window for an edit on the user-interface thread that
// may take long (a transposition of a whole large song, its undo and redo):
// it shows only once the work has gone on for longer than half a second,
// keeps its block moving while the work goes on and goes when this ends.
// No message is dispatched meanwhile, so no input or posted display update
// lands in the middle of the edit: the window is painted directly.

#include <chrono>
#include <cstdint>
#include <memory>

namespace qv {
class IQVCoreContext;
class IQVContext;
class IWindowPeer;
}  // namespace qv

namespace qv::dlg {

class ProcessDlg;

class DelayedProgress {
 public:
  static constexpr std::chrono::milliseconds kDelay{500};
  // The block moves on at most this often once the window shows.
  static constexpr std::chrono::milliseconds kMoveInterval{80};
  // Steps between two readings of the clock.
  static constexpr std::uint32_t kStepsPerLook = 256;

  // Without a frame window or a window factory no window is ever shown.
  explicit DelayedProgress(IQVCoreContext* context, std::chrono::milliseconds delay = kDelay);
  // The song's context, when it is the program's (a core context).
  explicit DelayedProgress(IQVContext* context, std::chrono::milliseconds delay = kDelay);
  ~DelayedProgress();
  DelayedProgress(const DelayedProgress&) = delete;
  DelayedProgress& operator=(const DelayedProgress&) = delete;

  // One more item of the work done.
  void Step();
  // The window is up (it showed and was not closed by its user).
  bool IsShown() const;

 private:
  using Clock = std::chrono::steady_clock;

  void Show();

  IQVCoreContext* m_context;
  std::chrono::milliseconds m_delay;
  Clock::time_point m_start;
  Clock::time_point m_lastMove;
  std::uint32_t m_steps = 0;
  bool m_tried = false;
  ProcessDlg* m_window = nullptr;
  std::weak_ptr<const void> m_lifetime;
};

}  // namespace qv::dlg
