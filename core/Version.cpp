#include "core/Version.h"

#ifndef ULVEX_VERSION
#error "ULVEX_VERSION must be defined by the build"
#endif

namespace ulvex {

namespace {
// Kept by the compiler and the linker even though only programVersion()
// refers to it; the leading and trailing NULs delimit the marker in the file.
[[gnu::used]] constexpr char kVersionMarker[] = "\0ULVEXVERSION:" ULVEX_VERSION "\0";
constexpr int kPrefixLength = 14; // "\0ULVEXVERSION:"
} // namespace

const char* programVersion()
{
    return kVersionMarker + kPrefixLength;
}

} // namespace ulvex
