// TName: a name of at most 80 characters held as a fixed 81-byte field, one length byte and
// 80 character bytes (8-bit text).
//
// Setting a name writes the length byte and that many characters only: the bytes behind a
// shorter name keep what they held and travel with the stored data. Longer names are cut to
// their first 80 characters. A stored length byte above 80 (which no writer of ours produces)
// is read as 80: the name is then the field's 80 characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TName {
public:
    static constexpr size_t MaxLength = 80;
    static constexpr size_t Size = MaxLength + 1;

    TName() = default; // all 81 bytes zero
    TName(std::string_view text) { Set(text); }
    TName(const char* text)
        : TName(std::string_view(text))
    {
    }

    // Writes the length byte and the characters (cut to 80); the rest of the field stays.
    void Set(std::string_view text);
    TName& operator=(std::string_view text)
    {
        Set(text);
        return *this;
    }

    size_t Length() const { return FBytes[0] > MaxLength ? MaxLength : FBytes[0]; }
    std::string_view View() const { return { reinterpret_cast<const char*>(FBytes.data() + 1), Length() }; }
    std::string Text() const { return std::string(View()); }
    bool Empty() const { return Length() == 0; }

    // The whole field, leftover bytes included, as the streams carry it.
    const std::array<uint8_t, Size>& Bytes() const { return FBytes; }
    std::array<uint8_t, Size>& Bytes() { return FBytes; }

    // Same length and the same characters, byte for byte; leftover bytes do not count.
    bool SameAs(std::string_view key) const { return View() == Cut(key); }
    // Equal when both are upper-cased (only the letters a to z change).
    bool SameAsIgnoringCase(std::string_view key) const;

    // The first 80 characters of a text.
    static std::string_view Cut(std::string_view text) { return text.substr(0, MaxLength); }

private:
    std::array<uint8_t, Size> FBytes {};
};

// Upper case of the letters a to z only; every other byte stays.
std::string AsciiUpperCase(std::string_view text);
