#pragma once

// The tool families' registrations, each defined in its family's own file.
// A new family adds its declaration and its entry in the list.

#include <array>

#include "qvcore/tools/musictoolfactory.h"

namespace qv {

// Note (2) and Marker (3).
void RegisterNoteTools(std::vector<MusicToolClass>& table);
// ZoomIn (12).
void RegisterZoomTool(std::vector<MusicToolClass>& table);
// Pointer (1), in pointertool.cpp.
void RegisterPointerTool(std::vector<MusicToolClass>& table);
// Tie, Slur, Tuplet and Beam with their inverted forms (4 to 11).
void RegisterConnectorTools(std::vector<MusicToolClass>& table);
// Lyric (13) and Text (14).
void RegisterTextTools(std::vector<MusicToolClass>& table);

inline constexpr std::array<MusicToolRegistration, 5> kMusicToolRegistrations{
    &RegisterNoteTools,
    &RegisterZoomTool,
    &RegisterPointerTool,
    &RegisterConnectorTools,
    &RegisterTextTools,
};

}  // namespace qv
