// toml++ compiled once (TOML_HEADER_ONLY=0 for the whole build).
#define TOML_IMPLEMENTATION
#include <toml++/toml.h>
