/*
 * Looks up embedded files by name in a generated table and returns views that copy nothing. The
 * form and icon lookups only build or choose a file name and end in FindResource, where an empty
 * span means not found.
 */
#include "resources/Resources.h"

#include "resources/EmbeddedTable.h"

#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Folds a-z only, so the result does not depend on the locale.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = char(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// File names of the icons, in program-file order.
constexpr std::string_view IconFiles[] = { "leafsaver.ico", "101.ico", "102.ico", "103.ico", "104.ico", "105.ico" };

} // namespace

std::span<const TResourceEntry> AllResources()
{
    return { EmbeddedResources, EmbeddedResourceCount };
}

std::span<const uint8_t> FindResource(std::string_view fileName)
{
    for (const TResourceEntry& e : AllResources())
        if (SameName(e.Name, fileName))
            return { e.Data, e.Size };
    return {};
}

std::span<const uint8_t> FindFormResource(std::string_view formClassName)
{
    return FindResource(std::string(formClassName) + ".dfm");
}

std::span<const uint8_t> FindIconByIndex(int index)
{
    if (index < 0 || index >= int(std::size(IconFiles)))
        return {};
    return FindResource(IconFiles[index]);
}

std::span<const uint8_t> FindIconById(int id)
{
    if (id < 101 || id > 105)
        return {};
    // 103 gives index 3. Index 0, the program's own icon, cannot be reached by identifier.
    return FindIconByIndex(id - 100);
}

// Counts the icons present in the table, which may be fewer than IconFiles names.
int IconCount()
{
    int n = 0;
    for (auto name : IconFiles)
        if (!FindResource(name).empty())
            ++n;
    return n;
}

void ReleaseResourcePages(std::span<const uint8_t> bytes)
{
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    // The start rounds up and the end down, so pages shared with neighbouring data stay. With
    // 4096-byte pages, addresses 5000 to 15000 release only 8192 to 12288.
    const auto begin = (uintptr_t(bytes.data()) + page - 1) / page * page;
    const auto end = (uintptr_t(bytes.data()) + bytes.size()) / page * page;
    // The resources are read-only data of the program file: dropped pages are read from the
    // file again on the next access, so this changes no byte anyone sees.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}
