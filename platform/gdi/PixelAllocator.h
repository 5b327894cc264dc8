// TPixelAllocator: the allocator of bitmap pixel buffers. Buffers of at least LargePixelBytes
// (a screen-sized picture, a frame strip, the scratch bitmap) get their own mapping, aligned to
// 2 MiB and marked for transparent huge pages, so that filling one takes a fault per 2 MiB
// instead of one per 4 KiB (a full-HD picture is 2,025 small pages, and on virtual machines
// each fault is costly). The mapping is rounded up to whole huge pages only where that wastes
// at most an eighth of the buffer; otherwise its tail is in small pages. Smaller buffers come
// from the ordinary heap. Where the system offers no huge pages the large
// buffers are plain anonymous mappings.
#pragma once

#include <cstddef>
#include <new>

constexpr size_t LargePixelBytes = size_t(1) << 20;

void* AllocateLargePixels(size_t bytes);
void FreeLargePixels(void* data, size_t bytes);

template <class T> struct TPixelAllocator {
    using value_type = T;

    TPixelAllocator() = default;
    template <class U> TPixelAllocator(const TPixelAllocator<U>&) noexcept { }

    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = n * sizeof(T);
        if (bytes >= LargePixelBytes)
            return static_cast<T*>(AllocateLargePixels(bytes));
        return static_cast<T*>(::operator new(bytes));
    }

    void deallocate(T* data, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes >= LargePixelBytes)
            FreeLargePixels(data, bytes);
        else
            ::operator delete(data);
    }

    template <class U> bool operator==(const TPixelAllocator<U>&) const noexcept { return true; }
};
