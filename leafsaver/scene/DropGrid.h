// The drop grid: the staggered points on which falling leaves come to rest. Columns are 60
// pixels apart, (ScreenWidth − 30) div 60 + 1 of them; rows 60 pixels apart from y = 30,
// (ScreenHeight − 30) div 60 + 1 of them. Going down each column and then to the next, every
// other point is shifted 30 pixels right; the alternation runs on across columns, so with an
// odd row count the pattern alternates from column to column.
#pragma once

#include "platform/gdi/Types.h"

#include <vector>

class TPosList;

struct TGridSize {
    int Columns = 0;
    int Rows = 0;
};

TGridSize DropGridSize(int screenWidth, int screenHeight);
// The grid points in generation order (column by column, top to bottom).
std::vector<TPoint> DropGridPoints(int screenWidth, int screenHeight);
// Inserts a TPos for every grid point into positions, each at index Random(Count + 1), so the
// list ends in random order.
void BuildDropGrid(TPosList& positions, int screenWidth, int screenHeight);
