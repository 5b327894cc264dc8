// Loading shared objects at run time under the window system's names. LoadLibrary resolves
// every symbol at once and keeps them to the library (RTLD_NOW | RTLD_LOCAL); it answers null
// when the file is missing or cannot be loaded, and LastLibraryError tells why. A name
// without '/' is a file in the system directory.
#pragma once

#include <string>

using HMODULE = void*;
using FARPROC = void*;

HMODULE LoadLibrary(const std::string& path);
FARPROC GetProcAddress(HMODULE module, const char* name);
bool FreeLibrary(HMODULE module);

// The loader's message for the last failed LoadLibrary or GetProcAddress of this thread.
std::string LastLibraryError();
