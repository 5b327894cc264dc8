// A fresh folder for one test, removed with everything in it afterwards; the windows
// directory is pointed at it while the test runs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TTempDirectory {
public:
    TTempDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "leafsys.XXXXXX").string();
        Path = mkdtemp(pattern.data());
    }
    ~TTempDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TTempDirectory(const TTempDirectory&) = delete;
    TTempDirectory& operator=(const TTempDirectory&) = delete;

    std::string File(const std::string& name) const { return Path + "/" + name; }

    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream out(File(name), std::ios::binary);
        out << text;
    }

    std::string Read(const std::string& name) const
    {
        std::ifstream in(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string Path;
};

// Sets an environment variable for the length of a scope and puts the old value back.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const char* value)
        : FName(name)
    {
        if (const char* old = std::getenv(name)) {
            FHad = true;
            FOld = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~TScopedEnv()
    {
        if (FHad)
            setenv(FName.c_str(), FOld.c_str(), 1);
        else
            unsetenv(FName.c_str());
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    std::string FName;
    std::string FOld;
    bool FHad = false;
};
