#pragma once

// The process-wide flag that the frame window raises while it deletes a large
// selection. While it is up, a dissolving beam does not announce each note
// whose beam link it clears (the display is rebuilt once at the end).

namespace qv {

bool LargeClearInProgress();
void SetLargeClearInProgress(bool inProgress);

// Raises the flag for its lifetime when `large` is true, and lowers it again
// on every way out of the scope, an exception included. With `large` false
// it leaves the flag alone.
class LargeClearScope {
 public:
  explicit LargeClearScope(bool large) : m_raised(large) {
    if (m_raised) {
      SetLargeClearInProgress(true);
    }
  }
  ~LargeClearScope() {
    if (m_raised) {
      SetLargeClearInProgress(false);
    }
  }
  LargeClearScope(const LargeClearScope&) = delete;
  LargeClearScope& operator=(const LargeClearScope&) = delete;

 private:
  bool m_raised;
};

}  // namespace qv
