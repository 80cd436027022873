#pragma once

// A diagnostic of the automatic layout: with QV_AUTOLAYOUT_CENSUS set, walks
// the song's object lists and logs the damaged entries it finds. It changes
// nothing.

#include <string_view>

namespace qv {

class ISong;

void CensusLists(const ISong& song, std::string_view label);

}  // namespace qv
