// Turns a flat painted leaf into one view of a tumbling leaf: the leaf is bent into a curled
// height field, rotated about three axes, projected with weak perspective and rasterised with a
// depth buffer at 4 x 4 subsamples per pixel. Where the surface faces away the underside shows;
// shading follows the surface normal against one light, with a little light passing through.
#pragma once

#include "tools/leaves/LeafTexture.h"

#include <vector>

namespace LeafArt {

struct TCurl {
    double Cup = 0.2; // across the midrib, edges up
    double Arch = 0.1; // along the midrib, ends down
    double Twist = 0.05;
    double TipCurl = 0.15;
};

struct TPose {
    double Rest = 0; // in-plane angle of the leaf (radians)
    double Roll = 0; // about the leaf's long axis
    double Pitch = 0; // about the screen's horizontal axis
    double Spin = 0; // about the view axis
    double CurlAmount = 1;
};

struct TBounds {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0; // screen-oriented leaf units (y down)
    double Width() const { return MaxX - MinX; }
    double Height() const { return MaxY - MinY; }
};

// Per pixel: how many of the 16 subsamples the leaf covers and their summed colour.
struct TCoverage {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Count;
    std::vector<TRgb> Sum;
};

constexpr int SubSamples = 4;

TBounds MeasureView(const TLeafTexture& tex, const TCurl& curl, const TPose& pose);

// Draws the view with `pixelsPerUnit`, the corner (MinX, MinY) of `bounds` (from MeasureView)
// at pixel (`offsetX`, `offsetY`).
TCoverage RenderView(const TLeafTexture& tex, const TCurl& curl, const TPose& pose, const TBounds& bounds,
    double pixelsPerUnit, int width, int height, double offsetX, double offsetY);

} // namespace LeafArt
