#include "qvmidi/playwindowmodel.h"
