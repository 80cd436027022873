/*
 * Keeps one atomic flag for the whole process; the last store wins, and nested raises are not
 * counted.
 */
#include "qvcleancore/connectors/large_clear.h"

#include <atomic>

namespace qv {
namespace {

std::atomic<bool> g_largeClearInProgress{false};

}  // namespace

bool LargeClearInProgress() { return g_largeClearInProgress.load(); }

void SetLargeClearInProgress(bool inProgress) { g_largeClearInProgress.store(inProgress); }

}  // namespace qv
