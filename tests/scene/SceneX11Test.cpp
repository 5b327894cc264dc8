// The scene as a program under a private Xvfb: it covers the captured desktop with leaves, and
// a key press ends it with exit code 0. Screenshots of the way are written beside the test as
// PPM files (scene-x11-*.ppm) for a person to look at.
#include "X11TestInput.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

// After GoogleTest: the X headers define macros (None, Bool) that its names would meet.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

constexpr int W = 800;
constexpr int H = 600;

unsigned long Checker(int x, int y)
{
    return ((x / 40 + y / 40) % 2) ? 0x5080B0 : 0x304860;
}

// Blue-grey checks with a red square: a desktop that no leaf colour matches by chance.
unsigned long PatternPixel(int x, int y)
{
    if (x >= 300 && x < 500 && y >= 200 && y < 400)
        return 0xC03030;
    return Checker(x, y);
}

void PaintDesktop(Display* d)
{
    const Window root = DefaultRootWindow(d);
    GC gc = XCreateGC(d, root, 0, nullptr);
    for (int y = 0; y < H; y += 40)
        for (int x = 0; x < W; x += 40) {
            XSetForeground(d, gc, Checker(x, y));
            XFillRectangle(d, root, gc, x, y, 40, 40);
        }
    XSetForeground(d, gc, 0xC03030);
    XFillRectangle(d, root, gc, 300, 200, 200, 200);
    XFreeGC(d, gc);
    XSync(d, False);
}

struct TShot {
    std::vector<unsigned long> Pixels;
    unsigned long At(int x, int y) const { return Pixels[size_t(y) * W + size_t(x)]; }
};

TShot Screenshot(Display* d, const std::string& file)
{
    XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, W, H, AllPlanes, ZPixmap);
    TShot shot;
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << W << " " << H << "\n255\n";
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const unsigned long p = XGetPixel(image, x, y) & 0xFFFFFF;
            shot.Pixels.push_back(p);
            const char rgb[3] = { char(p >> 16), char(p >> 8), char(p) };
            out.write(rgb, 3);
        }
    XDestroyImage(image);
    return shot;
}

int CountDesktop(const TShot& shot)
{
    int same = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            same += shot.At(x, y) == PatternPixel(x, y);
    return same;
}

TEST(SceneOnX11, CoversTheCapturedDesktopAndAKeyEndsItWithExitCode0)
{
    TXvfbServer server(W, H);
    Display* d = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(d, nullptr);
    PaintDesktop(d);
    const auto winDir = std::filesystem::temp_directory_path() / ("scene-x11-" + std::to_string(getpid()));
    std::filesystem::create_directories(winDir);
    setenv("LEAFSAVER_WINDIR", winDir.c_str(), 1);

    const pid_t scene = server.Spawn({ LEAF_SCENE_RUNNER });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_EQ(server.Poll(scene), -1) << "the scene ended by itself";
    const TShot start = Screenshot(d, "scene-x11-start.ppm");
    // The scene shows the capture: nearly the whole screen is the desktop pattern.
    EXPECT_GT(CountDesktop(start), W * H * 95 / 100);

    std::this_thread::sleep_for(std::chrono::milliseconds(6000));
    ASSERT_EQ(server.Poll(scene), -1);
    const TShot later = Screenshot(d, "scene-x11-later.ppm");
    // Leaves have landed on it: a good part of the desktop is covered, the rest still shows.
    const int desktopLeft = CountDesktop(later);
    EXPECT_LT(desktopLeft, W * H * 95 / 100);
    EXPECT_GT(desktopLeft, W * H / 10);

    TapKey(d, XK_space);
    EXPECT_EQ(server.Wait(scene, 5000), 0);
    XCloseDisplay(d);
    std::error_code ec;
    std::filesystem::remove_all(winDir, ec);
}

} // namespace
