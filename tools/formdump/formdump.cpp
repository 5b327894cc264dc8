// formdump: prints stored form files as readable text, so that forms can be reviewed and
// compared with an ordinary diff. Usage: formdump FILE... ("-" reads standard input).
// Exit code 0 when every file was read, 1 when one was not (the error goes to stderr).
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/forms/stream/FormData.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadInput(const std::string& path)
{
    if (path != "-")
        return ReadFileBytes(path);
    std::cin >> std::noskipws;
    return std::vector<uint8_t>(std::istream_iterator<char>(std::cin), std::istream_iterator<char>());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::fprintf(argc < 2 ? stderr : stdout, "usage: %s FILE...   (\"-\" reads standard input)\n", argv[0]);
        return argc < 2 ? 2 : 0;
    }
    int result = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        try {
            TMemoryStream stream(ReadInput(path));
            const TFormObject form = ReadStoredForm(stream);
            if (argc > 2)
                std::cout << "# " << path << '\n';
            std::cout << DumpStoredForm(form);
        } catch (const std::exception& error) {
            std::cerr << "formdump: " << path << ": " << error.what() << '\n';
            result = 1;
        }
    }
    return result;
}
