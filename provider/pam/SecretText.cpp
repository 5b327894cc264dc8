/*
 * Stores a password in its own memory pages, obtained with mmap so that locking, dump exclusion
 * and release affect nothing else. The text is kept followed by a zero byte. Methods that shorten
 * or clear it overwrite the removed bytes, so nothing stays behind past FSize and Clear needs to
 * wipe only the part in use.
 */
#include "provider/pam/SecretText.h"

#include <cstring>
#include <new>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

void WipeMemory(void* data, std::size_t size)
{
    if (data != nullptr && size > 0)
        explicit_bzero(data, size);
}

TSecretText::TSecretText()
{
    long page = sysconf(_SC_PAGESIZE);
    FBlockSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
    while (FBlockSize < Capacity + 1)
        FBlockSize *= 2;
    void* block = mmap(nullptr, FBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    FData = static_cast<char*>(block);
    // A refused lock is not an error; it is only remembered for the destructor and Locked.
    FLocked = mlock(FData, FBlockSize) == 0;
#ifdef MADV_DONTDUMP
    madvise(FData, FBlockSize, MADV_DONTDUMP);
#endif
    FData[0] = '\0';
}

TSecretText::~TSecretText()
{
    // Wiped before unlocking, while locked pages still cannot be swapped out.
    WipeMemory(FData, FBlockSize);
    if (FLocked)
        munlock(FData, FBlockSize);
    munmap(FData, FBlockSize);
}

bool TSecretText::Assign(std::string_view text)
{
    // Wipes first, so text must not point into this buffer.
    Clear();
    std::size_t count = text.size() < Capacity ? text.size() : Capacity;
    std::memcpy(FData, text.data(), count);
    FSize = count;
    FData[FSize] = '\0';
    return count == text.size();
}

bool TSecretText::Append(char c)
{
    if (FSize >= Capacity)
        return false;
    FData[FSize++] = c;
    FData[FSize] = '\0';
    return true;
}

void TSecretText::RemoveLast()
{
    if (FSize == 0)
        return;
    FData[--FSize] = '\0';
}

// U+20AC, for example, becomes E2 82 AC. A character goes in whole or not at all: at 510 bytes a
// two-byte one is refused.
bool TSecretText::AppendCharacter(uint32_t codePoint)
{
    char bytes[4];
    std::size_t count = 0;
    if (codePoint < 0x80) {
        bytes[count++] = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        bytes[count++] = static_cast<char>(0xC0 | (codePoint >> 6));
        bytes[count++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        if (codePoint >= 0xD800 && codePoint < 0xE000)
            return false;
        bytes[count++] = static_cast<char>(0xE0 | (codePoint >> 12));
        bytes[count++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x110000) {
        bytes[count++] = static_cast<char>(0xF0 | (codePoint >> 18));
        bytes[count++] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        return false;
    }
    bool fits = FSize + count <= Capacity;
    if (fits) {
        std::memcpy(FData + FSize, bytes, count);
        FSize += count;
        FData[FSize] = '\0';
    }
    WipeMemory(bytes, sizeof bytes);
    return fits;
}

void TSecretText::RemoveLastCharacter()
{
    // Continuation bytes look like 10xxxxxx; they go first, then the last call takes the lead
    // byte. E2 82 AC loses AC, 82, then E2.
    while (FSize > 0 && (static_cast<unsigned char>(FData[FSize - 1]) & 0xC0) == 0x80)
        RemoveLast();
    RemoveLast();
}

void TSecretText::Clear()
{
    WipeMemory(FData, FSize + 1);
    FSize = 0;
}

bool TSecretText::Equals(const TSecretText& other) const
{
    if (FSize != other.FSize)
        return false;
    // Gathers differences without stopping early, so the time taken does not show where the texts
    // differ.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < FSize; ++i)
        difference |= static_cast<unsigned char>(FData[i] ^ other.FData[i]);
    return difference == 0;
}
