// Small drawing pieces shared by the logos, the about picture and the icons: the brand's
// faceted gold star and a simple maple-leaf silhouette.
#pragma once

#include "tools/pictures/LogoShapes.h"

#include <cairo.h>
#include <cstdint>

// A gold star lit from the upper left: a dark rim of the given width (blunt points), then
// ten facets, light on the lit side of each point and darker on the other.
void DrawFacetedStar(cairo_t* cr, const TStarShape& star, double rim);

// A maple-leaf silhouette path centred on (cx, cy), size = tip-to-stem height, turned by
// angle (radians, 0 = point up).
void MapleLeafPath(cairo_t* cr, double cx, double cy, double size, double angle);

// Brand colours (0x00RRGGBB).
namespace Brand {
constexpr uint32_t Burgundy = 0x7B1F2E;
constexpr uint32_t BurgundyLight = 0xA5333D;
constexpr uint32_t BurgundyDeep = 0x5E1420;
constexpr uint32_t Rim = 0x3C1410;
constexpr uint32_t Gold = 0xD9A441;
constexpr uint32_t GoldLight = 0xF7D774;
constexpr uint32_t GoldDark = 0x9C6A1E;
constexpr uint32_t Cream = 0xF6EEDC;
constexpr uint32_t CreamShade = 0xEADCBC;
constexpr uint32_t Rust = 0xC8541E;
} // namespace Brand

// Primary veins of the leaf of MapleLeafPath: lines from the stem joint toward the lobe tips.
void MapleLeafVeins(cairo_t* cr, double cx, double cy, double size, double angle);
