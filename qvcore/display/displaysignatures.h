#pragma once

// Clefs, key and time signatures and tempo marks, including the clef and
// key signature in force shown again at the start of a system and a time
// signature on the further staves of a system.

#include "qvcore/display/displayclef.h"
#include "qvcore/display/displaykeysig.h"
#include "qvcore/display/displaytempo.h"
#include "qvcore/display/displaytimesig.h"
