#pragma once

// The debug menu's object-type filters: a list of type names or parts of
// names, separated by ';'.

#include <string>
#include <string_view>

namespace qv {

// The text without leading and trailing space, form feed, line feed,
// carriage return, tab and vertical tab.
std::string TrimWhitespace(std::string_view text);

// True when a token of the filter matches the name: a token in double quotes
// must equal the name, any other must occur in it, both without regard to
// ASCII case. Empty tokens are skipped; an empty or blank filter matches
// every name.
bool MatchesObjectTypeList(std::string_view filter, std::string_view typeName);

}  // namespace qv
