#pragma once

// Makes a palette from its layout name ("NotePalette", "ClefPalette", ...,
// the names of the settings keys). Null for a name whose palette the
// program does not have.

#include <memory>
#include <string>

namespace qv {

class IPalette;

std::unique_ptr<IPalette> MakePalette(const std::string& layoutName);

}  // namespace qv
