// The Windows entry point: the C runtime has parsed the command line already.

#include <windows.h>

#include <cstdlib>

#include "qvsolivane/qvmain.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
  return qv::RunApplication(__argc, __argv);
}
