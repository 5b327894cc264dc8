#include "platform/sys/DynamicLibrary.h"

#include "platform/sys/SystemDirectories.h"

#include <dlfcn.h>

namespace {
thread_local std::string LastError;

void Remember()
{
    const char* message = dlerror();
    LastError = message ? message : "";
}
} // namespace

HMODULE LoadLibrary(const std::string& path)
{
    if (path.empty()) {
        LastError = "empty library path";
        return nullptr;
    }
    // A bare name is looked for in the system directory, never in the loader's own search
    // paths, so that a module of the same name elsewhere on the machine cannot stand in.
    const std::string file = path.find('/') == std::string::npos ? SystemDirectoryPath() + "/" + path : path;
    HMODULE module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        Remember();
    return module;
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name) {
        LastError = "no library or no name";
        return nullptr;
    }
    dlerror();
    FARPROC address = dlsym(module, name);
    if (!address)
        Remember();
    return address;
}

bool FreeLibrary(HMODULE module)
{
    return module && dlclose(module) == 0;
}

std::string LastLibraryError()
{
    return LastError;
}
