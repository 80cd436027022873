#pragma once

// A diagnostic of the automatic layout: with QV_AUTOLAYOUT_CENSUS set (to
// anything, even nothing), walks the song's object lists and logs the
// damaged entries it finds. It changes nothing.

#include <string_view>

namespace qv {

class ISong;

void CensusLists(const ISong& song, std::string_view label);

// The switch is looked up once per process; this forgets the answer so the
// next census looks again (for tests that change the environment).
void ForgetCensusSwitch();

}  // namespace qv
