// Loading a shared object at run time, looking up an export and releasing it.
#include "tests/sys/TempDirectory.h"

#include "platform/sys/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using TAnswer = int (*)(int);

// Loads a real shared object, calls a function found by name and releases the module, then checks
// the ways that loading and lookup fail. Failures come back as null or false, with the reason in
// LastLibraryError. The last test points LEAFSAVER_SYSDIR at a folder to show where names without
// a path are looked for.
TEST(DynamicLibrary, LoadsLooksUpAndFrees)
{
    HMODULE module = LoadLibrary(SYS_TEST_MODULE);
    ASSERT_NE(module, nullptr) << LastLibraryError();
    auto answer = reinterpret_cast<TAnswer>(GetProcAddress(module, "TestModuleAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(1), 42);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_NE(LastLibraryError().find("NoSuchExport"), std::string::npos) << LastLibraryError();
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(DynamicLibrary, MissingOrBrokenFilesGiveNull)
{
    TTempDirectory dir;
    // This file exists but is no shared object, so its load fails on the content, unlike MPR.DLL,
    // which is not there at all.
    dir.Write("PASSWORD.CPL", "not a shared object");
    EXPECT_EQ(LoadLibrary(dir.File("MPR.DLL")), nullptr);
    EXPECT_FALSE(LastLibraryError().empty());
    EXPECT_EQ(LoadLibrary(dir.File("PASSWORD.CPL")), nullptr);
    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "TestModuleAnswer"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(DynamicLibrary, BareNamesAreLookedForInTheSystemDirectory)
{
    TTempDirectory dir;
    std::filesystem::copy_file(SYS_TEST_MODULE, dir.File("PASSWORD.CPL"));
    TScopedEnv sysdir("LEAFSAVER_SYSDIR", dir.Path.c_str());
    HMODULE module = LoadLibrary("PASSWORD.CPL");
    ASSERT_NE(module, nullptr) << LastLibraryError();
    EXPECT_NE(GetProcAddress(module, "TestModuleAnswer"), nullptr);
    FreeLibrary(module);
    // The copy is still in the temporary folder, so a null result here shows that the variable is
    // read afresh for this load.
    TScopedEnv elsewhere("LEAFSAVER_SYSDIR", "/nonexistent");
    EXPECT_EQ(LoadLibrary("PASSWORD.CPL"), nullptr);
}

} // namespace
