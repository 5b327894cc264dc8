// Feeds arbitrary bytes to the registry file reader. A text that reads without a bad line must
// write out as a text that reads without a bad line, holds the same keys and values, and writes
// out again to the same bytes; every key read must be found by its own path.
#include "platform/sys/RegistryFile.h"

#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool SameValues(const TRegKey& a, const TRegKey& b)
{
    if (a.Values.size() != b.Values.size())
        return false;
    for (size_t i = 0; i < a.Values.size(); ++i) {
        const TRegValue& x = a.Values[i];
        const TRegValue& y = b.Values[i];
        if (x.Name != y.Name || x.Type != y.Type || x.Text != y.Text || x.Integer != y.Integer || x.Bytes != y.Bytes)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TRegistryFile file = TRegistryFile::Parse(text);
    for (const TRegKey& key : file.Keys())
        Check(file.FindKey(key.Path) == &key);
    if (file.FirstBadLine() != 0)
        return 0;
    const std::string written = file.Text();
    const TRegistryFile again = TRegistryFile::Parse(written);
    Check(again.FirstBadLine() == 0);
    Check(again.Keys().size() == file.Keys().size());
    for (size_t i = 0; i < file.Keys().size(); ++i) {
        Check(again.Keys()[i].Path == file.Keys()[i].Path);
        Check(SameValues(again.Keys()[i], file.Keys()[i]));
    }
    Check(again.Text() == written);
    return 0;
}
