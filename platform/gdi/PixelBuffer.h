// TPixelBuffer: the pixel memory of a bitmap. Buffers of at least LargePixelBytes (a screen-sized
// picture, a frame strip, the scratch bitmap) get their own mapping, aligned to 2 MiB and marked
// for transparent huge pages, so that filling one takes a fault per 2 MiB instead of one per
// 4 KiB (a full-HD picture is 2,025 small pages, and on virtual machines each fault is costly).
// The mapping is rounded up to whole huge pages only where that wastes at most an eighth of the
// buffer; otherwise its tail is in small pages. Smaller buffers come from the ordinary heap.
// Where the system offers no huge pages the large buffers are plain anonymous mappings.
//
// A new buffer reads as all 0. A large one is not written to make it so: a fresh mapping is
// already 0, and its pages are not touched (nor paid for) until the bitmap's user writes them.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t LargePixelBytes = size_t(1) << 20;

class TPixelBuffer {
public:
    TPixelBuffer() = default;
    // words 32-bit words, all 0.
    explicit TPixelBuffer(size_t words);
    TPixelBuffer(const TPixelBuffer& other);
    TPixelBuffer(TPixelBuffer&& other) noexcept;
    TPixelBuffer& operator=(const TPixelBuffer& other);
    TPixelBuffer& operator=(TPixelBuffer&& other) noexcept;
    ~TPixelBuffer();

    uint32_t* data() { return FData; }
    const uint32_t* data() const { return FData; }
    size_t size() const { return FWords; }

private:
    // Room for words words, contents unspecified.
    static uint32_t* Allocate(size_t words, bool zeroed);
    void Release() noexcept;

    uint32_t* FData = nullptr;
    size_t FWords = 0;
};
