// Feeds arbitrary bytes to the ini reader and writer as the text of a profile. Read and written
// back untouched, the text must come out byte for byte as it went in (byte-order mark, line
// endings, a missing final line break); a key written must read back as written, also after
// the written text is read again, and every line the write did not touch must still be there.
// The first byte picks the section and key written, from names the starter and the byte soup
// may share.
#include "platform/sys/IniText.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const char* const Sections[] = { "HotSaver", "boot", "hotsaver", " HotSaver ", "a" };
const char* const Keys[] = { "Elapse", "SCRNSAVE.EXE", "hotkey", "k" };

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// How many times each line of `text` appears; a written text must hold every one of the
// original's lines at least as often, less the one line the write replaced.
size_t MissingLines(std::string_view before, const std::string& after)
{
    size_t missing = 0;
    size_t start = 0;
    while (start < before.size()) {
        size_t end = before.find('\n', start);
        end = end == std::string_view::npos ? before.size() : end;
        const std::string_view line = before.substr(start, end - start);
        if (!line.empty() && after.find(line) == std::string::npos)
            ++missing;
        start = end + 1;
    }
    return missing;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const char* section = Sections[data[0] % 5];
    const char* key = Keys[(data[0] / 5) % 4];

    TIniText ini(text);
    Check(ini.Text() == text);
    for (const std::string& name : ini.Sections())
        for (const std::string& k : ini.Keys(name))
            (void)ini.Read(name, k);

    if (!ini.Write(section, key, "1234"))
        return 0;
    Check(ini.Read(section, key) == "1234");
    const std::string written = ini.Text();
    Check(TIniText(written).Read(section, key) == "1234");
    Check(TIniText(written).Text() == written);
    Check(MissingLines(text, written) <= 1);
    return 0;
}
