#pragma once

// The process-wide flag that the frame window raises while it deletes a large
// selection. While it is up, a dissolving beam does not announce each note
// whose beam link it clears (the display is rebuilt once at the end).

namespace qv {

bool LargeClearInProgress();
void SetLargeClearInProgress(bool inProgress);

}  // namespace qv
