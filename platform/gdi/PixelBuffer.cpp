#include "platform/gdi/PixelBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace {

constexpr size_t HugePage = size_t(2) << 20;

constexpr size_t SmallPage = 4096;

// Whole huge pages when that wastes little (the last one is filled in one fault); else whole
// small pages, so that the tail past the last whole huge page costs only what it holds.
size_t MappedBytes(size_t bytes)
{
    const size_t huge = (bytes + HugePage - 1) / HugePage * HugePage;
    if (huge - bytes <= bytes / 8)
        return huge;
    return (bytes + SmallPage - 1) / SmallPage * SmallPage;
}

void* AllocateLargePixels(size_t bytes)
{
    const size_t size = MappedBytes(bytes);
    // One huge page more than needed, so that a start on a huge page boundary lies inside;
    // the ends are given back at once.
    void* mapped = mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const size_t tail = start + size + HugePage - (aligned + size); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeLargePixels(void* data, size_t bytes)
{
    munmap(data, MappedBytes(bytes));
}

} // namespace

uint32_t* TPixelBuffer::Allocate(size_t words, bool zeroed)
{
    if (words == 0)
        return nullptr;
    if (words > size_t(-1) / sizeof(uint32_t))
        throw std::bad_alloc();
    const size_t bytes = words * sizeof(uint32_t);
    if (bytes >= LargePixelBytes)
        return static_cast<uint32_t*>(AllocateLargePixels(bytes));
    void* data = zeroed ? std::calloc(words, sizeof(uint32_t)) : std::malloc(bytes);
    if (!data)
        throw std::bad_alloc();
    return static_cast<uint32_t*>(data);
}

TPixelBuffer::TPixelBuffer(size_t words)
    : FData(Allocate(words, true))
    , FWords(words)
{
}

TPixelBuffer::TPixelBuffer(const TPixelBuffer& other)
    : FData(Allocate(other.FWords, false))
    , FWords(other.FWords)
{
    if (FWords != 0)
        std::memcpy(FData, other.FData, FWords * sizeof(uint32_t));
}

TPixelBuffer::TPixelBuffer(TPixelBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr))
    , FWords(std::exchange(other.FWords, 0))
{
}

TPixelBuffer& TPixelBuffer::operator=(const TPixelBuffer& other)
{
    if (this != &other)
        *this = TPixelBuffer(other);
    return *this;
}

TPixelBuffer& TPixelBuffer::operator=(TPixelBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        FData = std::exchange(other.FData, nullptr);
        FWords = std::exchange(other.FWords, 0);
    }
    return *this;
}

TPixelBuffer::~TPixelBuffer()
{
    Release();
}

void TPixelBuffer::Release() noexcept
{
    if (!FData)
        return;
    const size_t bytes = FWords * sizeof(uint32_t);
    if (bytes >= LargePixelBytes)
        FreeLargePixels(FData, bytes);
    else
        std::free(FData);
    FData = nullptr;
    FWords = 0;
}
