// Builds BMP files byte by byte for the reader's tests and the fuzz corpus: every header field
// can be set to a wrong value on purpose.
#pragma once

#include <cstdint>
#include <vector>

struct TBmpLayout {
    int HeaderSize = 40; // 40 or 12 (anything else for broken files)
    int32_t Width = 1;
    int32_t Height = 1; // negative: top-down
    uint16_t BitCount = 32;
    uint32_t Compression = 0;
    uint32_t ColorsUsed = 0;
    std::vector<uint32_t> Masks; // written after the 40-byte header (BI_BITFIELDS)
    std::vector<uint32_t> Palette; // 0x00RRGGBB, written as B, G, R(, 0)
    int64_t PixelOffset = -1; // -1: right behind the colour table
    int Gap = 0; // bytes between colour table and rows
    std::vector<uint8_t> Rows; // the pixel rows as they stand in the file
    char Magic[2] = { 'B', 'M' };
};

inline void Put(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline std::vector<uint8_t> BuildBmp(const TBmpLayout& s)
{
    const int entrySize = s.HeaderSize == 12 ? 3 : 4;
    const int64_t tableEnd = 14 + s.HeaderSize + int64_t(s.Masks.size()) * 4 + int64_t(s.Palette.size()) * entrySize;
    const int64_t offset = s.PixelOffset >= 0 ? s.PixelOffset : tableEnd + s.Gap;
    std::vector<uint8_t> out;
    out.push_back(uint8_t(s.Magic[0]));
    out.push_back(uint8_t(s.Magic[1]));
    Put(out, uint64_t(tableEnd + s.Gap + int64_t(s.Rows.size())), 4);
    Put(out, 0, 4);
    Put(out, uint64_t(offset), 4);
    Put(out, uint64_t(s.HeaderSize), 4);
    if (s.HeaderSize == 12) {
        Put(out, uint64_t(s.Width), 2);
        Put(out, uint64_t(s.Height), 2);
        Put(out, 1, 2);
        Put(out, s.BitCount, 2);
    } else {
        Put(out, uint32_t(s.Width), 4);
        Put(out, uint32_t(s.Height), 4);
        Put(out, 1, 2);
        Put(out, s.BitCount, 2);
        Put(out, s.Compression, 4);
        Put(out, s.Rows.size(), 4);
        Put(out, 2835, 4);
        Put(out, 2835, 4);
        Put(out, s.ColorsUsed, 4);
        Put(out, 0, 4);
        for (int i = 40; i < s.HeaderSize; ++i)
            out.push_back(0);
    }
    for (uint32_t mask : s.Masks)
        Put(out, mask, 4);
    for (uint32_t c : s.Palette)
        Put(out, c, entrySize);
    out.insert(out.end(), size_t(s.Gap), 0xEE);
    out.insert(out.end(), s.Rows.begin(), s.Rows.end());
    return out;
}
