// Feeds arbitrary bytes to the frame-list block reader. The first byte picks the list's
// transparent colour; the rest is the block. A block that reads must write back to a block that
// reads and writes again to the same bytes (when its frames do not overlap: overlapping frames
// re-key each other's pixels, which no stored list has).
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "sprite/Sprframe.h"

#include <cstdlib>
#include <span>

namespace {

bool FramesAreDisjoint(const TFrameList& list)
{
    if (list.Count() > 64)
        return false;
    for (int32_t i = 0; i < list.Count(); ++i)
        for (int32_t j = i + 1; j < list.Count(); ++j)
            if (!IntersectRect(list.Frames(i).Rect(), list.Frames(j).Rect()).IsEmpty())
                return false;
    return true;
}

std::vector<uint8_t> Write(TFrameList& list)
{
    TMemoryStream stream;
    list.WriteData(stream);
    return stream.Bytes();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const COLORREF colors[] = { clBlack, clBlue, clRed, clWhite };
    const COLORREF color = colors[data[0] & 3];
    TBytesStream stream(std::span<const uint8_t>(data + 1, size - 1));
    TFrameList list(color);
    try {
        list.ReadData(stream);
    } catch (const Exception&) {
        return 0;
    }
    if (list.Count() == 0 || !FramesAreDisjoint(list))
        return 0;
    const std::vector<uint8_t> first = Write(list);
    TFrameList again(color);
    TBytesStream firstStream(first);
    again.ReadData(firstStream);
    if (Write(again) != first)
        std::abort();
    return 0;
}
