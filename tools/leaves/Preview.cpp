// leafpreview FOLDER: draws the leaf strip and icons and writes preview pictures into FOLDER.
#include "tools/leaves/PreviewSheets.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

// Returns 2 for a wrong argument count, 1 when drawing or writing throws, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: leafpreview FOLDER\n");
        return 2;
    }
    try {
        // WriteLeafPreviews needs an existing folder, so this comes before any drawing. Missing
        // parent folders are made too.
        std::filesystem::create_directories(argv[1]);
        auto start = std::chrono::steady_clock::now();
        TLeafStripArt strip = DrawLeafStrip();
        std::vector<TLeafIconArt> icons = DrawLeafIcons();
        // Taken before any picture is written, so the time covers drawing the strip and icons but
        // not the PNG output.
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int written = WriteLeafPreviews(strip, icons, argv[1]);
        std::string listPath = std::string(argv[1]) + "/frames.txt";
        // One line per frame in the strip's own order, with its left edge and size.
        if (FILE* list = std::fopen(listPath.c_str(), "w")) {
            for (const TLeafFrameRect& f : strip.Frames)
                std::fprintf(list, "%-9s left %5d  %3d x %3d\n", f.Name.c_str(), f.Left, f.Width, f.Height);
            std::fclose(list);
        }
        std::printf("drew %zu frames and %zu icons in %.2f s; wrote %d pictures to %s\n", strip.Frames.size(),
            icons.size(), seconds, written, argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leafpreview: %s\n", e.what());
        return 1;
    }
    return 0;
}
