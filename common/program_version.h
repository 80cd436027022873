#pragma once

/* The program's version: the one source of the version stamp that the
   settings carry (Configure.VersionNumberOfLastRun), of the executable's
   version resource and of the build's project version. Plain macros only:
   the resource compiler and CMake read this file too. */

#define QV_VERSION_MAJOR 5
#define QV_VERSION_MINOR 0
#define QV_VERSION_PATCH 1
#define QV_VERSION_BUILD 0

#define QV_VERSION_STRINGIZE_(x) #x
#define QV_VERSION_STRING_(x) QV_VERSION_STRINGIZE_(x)
/* "5.0.1.0" */
#define QV_VERSION_TEXT                                                                           \
  QV_VERSION_STRING_(QV_VERSION_MAJOR) "." QV_VERSION_STRING_(QV_VERSION_MINOR) "." QV_VERSION_STRING_( \
      QV_VERSION_PATCH) "." QV_VERSION_STRING_(QV_VERSION_BUILD)
