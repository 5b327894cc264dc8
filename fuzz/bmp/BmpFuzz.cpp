// Feeds arbitrary bytes to the BMP and icon readers. Anything may be rejected with the
// platform's errors; nothing may crash, read out of bounds or allocate beyond what the bytes
// can describe. A picture that is accepted must survive a write and a second read unchanged.
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Bmp.h"
#include "platform/gdi/Icon.h"

#include <cstdio>
#include <cstdlib>

namespace {

void CheckRoundTrip(const TBitmap& bitmap)
{
    TMemoryStream out;
    WriteBmp(out, bitmap);
    if (int64_t(out.Bytes().size()) != BmpFileSize(bitmap))
        std::abort();
    out.SetPosition(0);
    TBitmap again;
    ReadBmp(out, again);
    if (again.Width() != bitmap.Width() || again.Height() != bitmap.Height())
        std::abort();
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (again.GetPixel(x, y) != bitmap.GetPixel(x, y)) {
                std::fprintf(stderr, "round trip changed pixel %d,%d\n", x, y);
                std::abort();
            }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    try {
        TBytesStream stream(bytes);
        TBitmap bitmap;
        ReadBmp(stream, bitmap);
        CheckRoundTrip(bitmap);
    } catch (const Exception&) {
    }
    try {
        TBytesStream stream(bytes);
        TBitmap bitmap;
        ReadBmp(stream, bitmap, int64_t(size / 2));
    } catch (const Exception&) {
    }
    try {
        const TIcon icon = TIcon::FromIcoBytes(bytes);
        if (icon.Mask().Width() != icon.Width() || icon.Mask().Height() != icon.Height())
            std::abort();
    } catch (const Exception&) {
    }
    return 0;
}
