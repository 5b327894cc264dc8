// Runs a fuzz target's entry point over every file of a corpus folder, so that the
// inputs that once broke a reader are checked on every test run, without libFuzzer.
//
// As libFuzzer's -malloc_limit_mb does, "-malloc_limit_mb=N" makes any single allocation
// through operator new larger than N MiB end the run with a report: a reader that trusts a size
// from its input before checking it fails here even when the allocation would succeed. The
// sanitizers' own limit (ASAN_OPTIONS max_allocation_size_mb) covers malloc as well.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

size_t MallocLimit = 0; // bytes; 0 = none
const char* CurrentInput = "";

void* Allocate(size_t size)
{
    if (MallocLimit != 0 && size > MallocLimit) {
        std::fprintf(stderr, "corpus: %s: allocation of %zu bytes exceeds the limit of %zu MiB\n", CurrentInput, size,
            MallocLimit >> 20);
        std::abort();
    }
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

} // namespace

void* operator new(size_t size)
{
    return Allocate(size);
}
void* operator new[](size_t size)
{
    return Allocate(size);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, size_t) noexcept
{
    std::free(block);
}

int main(int argc, char** argv)
{
    constexpr const char* LimitOption = "-malloc_limit_mb=";
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], LimitOption, std::strlen(LimitOption)) == 0)
            MallocLimit = size_t(std::strtoul(argv[i] + std::strlen(LimitOption), nullptr, 10)) << 20;
        else
            folders.emplace_back(argv[i]);
    }
    if (folders.empty()) {
        std::fprintf(stderr, "usage: %s [-malloc_limit_mb=N] CORPUS_DIR...\n", argv[0]);
        return 2;
    }
    int files = 0;
    for (const std::string& folder : folders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            const std::string name = entry.path().string();
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            CurrentInput = name.c_str();
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++files;
        }
    }
    std::printf("corpus: %d files read\n", files);
    return files > 0 ? 0 : 1;
}
