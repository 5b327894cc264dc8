// The program's resources, compiled into it: the stored forms ("TfrmMain", "TfrmAbout",
// "TformShowBitmap") and the icons (the program's own icon first, then the leaf icons with
// the identifiers 101 to 105). Every lookup hands out a view on bytes that live as long as the
// program; nothing is read from disk at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct TResourceEntry {
    const char* Name; // file name in resources/, e.g. "TfrmMain.dfm", "101.ico"
    const uint8_t* Data;
    size_t Size;
};

// Every embedded file, sorted by name.
std::span<const TResourceEntry> AllResources();

// The resident pages that lie wholly inside bytes (a view handed out here) leave the process's
// memory: a caller that has read a large resource and keeps nothing that points into it gives
// them back. Reading the bytes again later is still correct; the pages come back from the
// program file.
void ReleaseResourcePages(std::span<const uint8_t> bytes);

// A file by its name (letter case of a-z ignored), or an empty span.
std::span<const uint8_t> FindResource(std::string_view fileName);

// The stored form of a form class ("TfrmMain" -> "TfrmMain.dfm"), or an empty span.
std::span<const uint8_t> FindFormResource(std::string_view formClassName);

// Icons in the order of the program file: index 0 the program's own icon, indexes 1 to 5 the
// leaf icons 101 to 105. An index without an icon gives an empty span.
std::span<const uint8_t> FindIconByIndex(int index);
// An icon by its resource identifier (101 to 105), or an empty span.
std::span<const uint8_t> FindIconById(int id);
int IconCount();
