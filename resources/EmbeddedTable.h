// The table of embedded files; the build generates its definition from the files in
// resources/ (see resources/CMakeLists.txt).
#pragma once

#include "resources/Resources.h"

extern const TResourceEntry EmbeddedResources[];
extern const size_t EmbeddedResourceCount;
