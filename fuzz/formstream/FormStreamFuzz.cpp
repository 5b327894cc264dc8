// Feeds arbitrary bytes to the stored-form reader. Any input must end in a tree or in one of
// the reader's two errors; a tree that was read must write back to exactly the bytes it was
// read from, and its text must come out without error.
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/forms/stream/FormData.h"
#include "platform/forms/stream/FormErrors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBytesStream input(std::span<const uint8_t>(data, size));
    TFormObject form;
    try {
        form = ReadStoredForm(input);
    } catch (const EReadError&) {
        return 0;
    } catch (const EInvalidStoredForm&) {
        return 0;
    }
    const size_t used = static_cast<size_t>(input.Position());
    TMemoryStream output;
    WriteStoredForm(output, form);
    const auto& written = output.Bytes();
    if (written.size() != used || std::memcmp(written.data(), data, used) != 0) {
        std::fprintf(stderr, "stored form did not write back to the bytes it was read from\n");
        std::abort();
    }
    (void)DumpStoredForm(form);
    return 0;
}
