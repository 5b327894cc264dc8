// Preview pictures of the leaf art for looking at: sheets of frames on light, dark and
// desktop-like backdrops, the tumble along each sequence's path, and the icons enlarged.
#pragma once

#include "tools/leaves/Leaves.h"

#include <string>

// Writes the PNG files into `folder` (which must exist); returns the number written.
int WriteLeafPreviews(const TLeafStripArt& strip, const std::vector<TLeafIconArt>& icons, const std::string& folder);
