#include "tools/pictures/MonitorIcon.h"

#include <stdexcept>

namespace {

constexpr uint32_t Black = 0xFF000000;
constexpr uint32_t White = 0xFFFFFFFF;
constexpr uint32_t Silver = 0xFFC0C0C0;
constexpr uint32_t Grey = 0xFF808080;
constexpr uint32_t Teal = 0xFF008080;

// Where the parts of the monitor lie at one size; right and bottom are exclusive.
struct TMonitorLayout {
    int BezelLeft, BezelTop, BezelRight, BezelBottom;
    int ScreenLeft, ScreenTop, ScreenRight, ScreenBottom;
    int NeckLeft, NeckRight, FootLeft, FootTop, FootRight, FootBottom;
    const char* const* Pointer; // rows of the pointer: 'X' outline, '.' fill
    int PointerRows;
};

// The pointer as it rests in the corner: black outline, white inside.
const char* const LargePointer[] = {
    "X",
    "XX",
    "X.X",
    "X..X",
    "X...X",
    "X....X",
    "X..XXX",
    "X.X",
    "XX",
};
const char* const SmallPointer[] = {
    "X",
    "XX",
    "X.X",
    "X..X",
    "X.XX",
    "XX",
};

const TMonitorLayout Large { 1, 2, 31, 24, 4, 5, 28, 21, 13, 19, 7, 27, 25, 30, LargePointer, 9 };
const TMonitorLayout Small { 0, 1, 16, 12, 2, 3, 14, 10, 6, 10, 3, 13, 13, 15, SmallPointer, 6 };

void Fill(TRgbImage& image, int left, int top, int right, int bottom, uint32_t colour)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            image.At(x, y) = colour;
}

// A raised box: black outline, white on the top and left inside it, grey on the bottom and right.
void RaisedBox(TRgbImage& image, int left, int top, int right, int bottom)
{
    Fill(image, left, top, right, bottom, Black);
    Fill(image, left + 1, top + 1, right - 1, bottom - 1, Silver);
    Fill(image, left + 1, top + 1, right - 1, top + 2, White);
    Fill(image, left + 1, top + 1, left + 2, bottom - 1, White);
    Fill(image, left + 1, bottom - 2, right - 1, bottom - 1, Grey);
    Fill(image, right - 2, top + 1, right - 1, bottom - 1, Grey);
}

} // namespace

TRgbImage DrawMonitorIcon(int size)
{
    if (size != 32 && size != 16)
        throw std::invalid_argument("the monitor icon is drawn at 32 or 16 pixels");
    const TMonitorLayout& l = size == 32 ? Large : Small;
    TRgbImage image(size, size, 0);

    // Foot first, then the neck over it, then the bezel.
    if (size == 32) {
        RaisedBox(image, l.FootLeft, l.FootTop, l.FootRight, l.FootBottom);
    } else {
        Fill(image, l.FootLeft, l.FootTop, l.FootRight, l.FootBottom, Black);
        Fill(image, l.FootLeft + 1, l.FootTop, l.FootRight - 1, l.FootBottom - 1, Silver);
    }
    Fill(image, l.NeckLeft, l.BezelBottom, l.NeckRight, l.FootTop + 1, Black);
    Fill(image, l.NeckLeft + 1, l.BezelBottom, l.NeckRight - 1, l.FootTop + 1, Grey);
    RaisedBox(image, l.BezelLeft, l.BezelTop, l.BezelRight, l.BezelBottom);

    // The screen, sunken into the bezel at 32 pixels (grey above and left, white below and
    // right); at 16 pixels there is no room for the edge.
    if (size == 32) {
        Fill(image, l.ScreenLeft - 1, l.ScreenTop - 1, l.ScreenRight + 1, l.ScreenBottom + 1, Grey);
        Fill(image, l.ScreenLeft, l.ScreenBottom, l.ScreenRight + 1, l.ScreenBottom + 1, White);
        Fill(image, l.ScreenRight, l.ScreenTop, l.ScreenRight + 1, l.ScreenBottom + 1, White);
    }
    Fill(image, l.ScreenLeft, l.ScreenTop, l.ScreenRight, l.ScreenBottom, Teal);

    // The pointer resting in the screen's top-left corner.
    const int px = l.ScreenLeft + (size == 32 ? 1 : 0), py = l.ScreenTop + (size == 32 ? 1 : 0);
    for (int row = 0; row < l.PointerRows; ++row)
        for (int col = 0; l.Pointer[row][col] != '\0'; ++col) {
            char c = l.Pointer[row][col];
            if (c == 'X' || c == '.')
                image.At(px + col, py + row) = c == 'X' ? Black : White;
        }
    return image;
}
