#pragma once

// How deep the tables of a settings or theme text nest, measured before the
// text is parsed. The TOML library, the INFO writer and the migration's tree
// copy all recurse once per level: a file of a few kilobytes nested some
// thousands deep would exhaust the stack and end the program. The
// program's own files nest a handful of levels, so anything past the limit
// is refused as damaged.

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

namespace qv {

// The deepest nesting a settings, theme or older settings file may have.
inline constexpr int kMaxSettingsDepth = 64;

// TOML text: the levels that a table header's dotted name, a dotted key and
// nested inline tables and arrays open, counted together. Strings and
// comments are passed over; text that is not TOML is still measured in one
// pass. Empty when the text stays within `limit`; otherwise the message
// "tables nested deeper than {limit} levels" naming the line. A byte-order
// mark at the start is passed over as the parser does. Outside strings and
// comments only printable ASCII, tabs and line ends may stand, and a key
// holds ASCII alone: anything else is refused as "a character that is not
// allowed outside strings and comments" or "a key with a character other
// than ASCII", naming the line, because the library's test for white space
// is undefined on most other characters. A table header
// that does not begin with a key ("[" followed by anything but a bare-key
// character or a quote) is refused too, as "a table header without a key":
// the library's parser cannot handle one and stops the program.
std::optional<std::string> TomlNestingError(std::string_view text, int limit = kMaxSettingsDepth);

// INFO text (the older settings format): the levels that braces open,
// quoted strings and ";" comments passed over. `#include "name"` directives
// are followed as the INFO reader follows them (the name as given), their
// levels adding to the level of the directive; more than `maxIncludes`
// directives in all, or one that names something other than a plain file of
// at most 16 MiB, or a file that cannot be read, is an error too (a file that includes itself twice would otherwise make the
// reader read it 2^100 times). Empty when the file is within the limits.
std::optional<std::string> InfoNestingError(std::string_view text, int limit = kMaxSettingsDepth,
                                            int maxIncludes = 32);

// Takes out, at every depth, the entries whose keys the TOML writer does not
// write back as the same key (the library writes a key ending in an
// apostrophe bare, and the file then no longer parses); their keys, dotted
// from the top, are appended to `dropped`. Run on every document that is
// going to be written, so a saved settings file always reads back.
void RemoveUnwritableKeys(toml::table& table, std::vector<std::string>& dropped);

// Writes a settings or theme document as TOML that always reads back as the
// same document: every string, key or value, in double quotes with escapes
// for line breaks, tabs, quotes, control characters and every character
// beyond ASCII (a literal or multi-line string cannot hold every text, and
// keys beyond ASCII are refused on reading). Entries whose keys the library
// would still write so that they do not read back (see
// RemoveUnwritableKeys) are left out of what is written; their dotted keys
// are returned.
std::vector<std::string> WriteTomlDocument(std::ostream& out, const toml::table& document);

// Parses TOML text after TomlNestingError has passed it. Throws the
// library's toml::parse_error, for text nested too deep with that message
// ("tables nested ..."), as for malformed text.
toml::table ParseTomlWithinDepth(std::string_view text, std::string_view source);

}  // namespace qv
