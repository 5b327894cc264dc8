// Small bitmaps written as rows of letters, so that raster tests read like pictures:
// k black, w white, r red, g lime, b blue, y yellow, c aqua, m fuchsia, s silver, n navy;
// '?' in a result marks a colour without a letter. Monochrome rows use '.' for 0 and '#' for 1.
#pragma once

#include "platform/gdi/Bitmap.h"

#include <string>
#include <vector>

struct TLetter {
    char Letter;
    COLORREF Color;
};

inline const std::vector<TLetter>& Letters()
{
    static const std::vector<TLetter> letters = { { 'k', clBlack }, { 'w', clWhite }, { 'r', clRed }, { 'g', clLime },
        { 'b', clBlue }, { 'y', clYellow }, { 'c', clAqua }, { 'm', clFuchsia }, { 's', clSilver }, { 'n', clNavy } };
    return letters;
}

inline COLORREF LetterColor(char letter)
{
    for (const TLetter& l : Letters())
        if (l.Letter == letter)
            return l.Color;
    return CLR_INVALID;
}

inline TBitmap Picture(const std::vector<std::string>& rows, TPixelFormat format = TPixelFormat::pf32bit)
{
    TBitmap b(int(rows.empty() ? 0 : rows[0].size()), int(rows.size()), format);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const char ch = rows[size_t(y)][size_t(x)];
            b.SetPixel(x, y, format == TPixelFormat::pf1bit ? (ch == '#' ? clWhite : clBlack) : LetterColor(ch));
        }
    return b;
}

inline std::vector<std::string> Rows(const TBitmap& b)
{
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            const COLORREF c = b.GetPixel(x, y);
            char ch = '?';
            if (b.Monochrome())
                ch = c == clWhite ? '#' : '.';
            else
                for (const TLetter& l : Letters())
                    if (l.Color == c)
                        ch = l.Letter;
            row += ch;
        }
        rows.push_back(row);
    }
    return rows;
}

using TRows = std::vector<std::string>;
