// The rendered views of all five leaves before they share a palette: one hard-edged picture
// per frame at its final size, in stored list order. The strip and the previews build on it.
#pragma once

#include "tools/leaves/HardEdge.h"

#include <string>
#include <vector>

namespace LeafArt {

struct TLeafView {
    std::string Name;
    int Group = 0, Step = 0;
    TFramePixels Pixels;
};

std::vector<TLeafView> RenderLeafViews();

} // namespace LeafArt
