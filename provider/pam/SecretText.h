// A password held in memory that is locked against swapping where the system allows it, kept
// out of core dumps, and wiped when cleared or destroyed. It is never copied: callers pass it by
// reference and read it through Data()/Size(). Its capacity is fixed; text beyond it is cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class TSecretText {
public:
    static constexpr std::size_t Capacity = 511;

    TSecretText();
    ~TSecretText();
    TSecretText(const TSecretText&) = delete;
    TSecretText& operator=(const TSecretText&) = delete;

    // Replaces the content; what does not fit in Capacity is dropped. Returns false when cut.
    bool Assign(std::string_view text);
    // Appends one character; false when the text is full.
    bool Append(char c);
    // Removes the last byte, if any.
    void RemoveLast();
    // Appends a character given as a Unicode code point, encoded in UTF-8; false when it does
    // not fit or is not a valid code point.
    bool AppendCharacter(uint32_t codePoint);
    // Removes the last UTF-8 encoded character, if any.
    void RemoveLastCharacter();
    // Wipes the content.
    void Clear();

    const char* Data() const { return FData; }
    std::size_t Size() const { return FSize; }
    bool Empty() const { return FSize == 0; }
    bool Equals(const TSecretText& other) const;
    // True when the buffer is locked in memory (mlock may be refused by the resource limit).
    bool Locked() const { return FLocked; }

private:
    char* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FBlockSize = 0;
    bool FLocked = false;
};

// Wipes memory so that the compiler cannot drop the writes.
void WipeMemory(void* data, std::size_t size);
