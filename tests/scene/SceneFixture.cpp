/*
 * Builds one scene per StartScene call in a fixed order: the directory, the backend and the
 * painted desktop must be ready before the form is shown, since its first show captures that
 * desktop.
 */
#include "SceneFixture.h"

#include "platform/sys/Random.h"
#include "sprite/Spritbox.h"

#include <cstdlib>
#include <unistd.h>

COLORREF DesktopPixel(int x, int y)
{
    // Channels wrap at 256: at (321, 123) red is 2247 mod 256 = 199.
    return RGB(uint8_t(x * 7), uint8_t(y * 5), uint8_t((x + y) * 3));
}

void SceneTest::StartScene(int width, int height, uint32_t seed)
{
    WinDir = std::filesystem::temp_directory_path() / ("scene-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(WinDir);
    setenv("LEAFSAVER_WINDIR", WinDir.c_str(), 1);
    auto backend = std::make_unique<THeadlessBackend>(width, height);
    Screen = backend.get();
    UseWindowBackend(std::move(backend));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Screen->Desktop().SetPixel(x, y, DesktopPixel(x, y));
    ResetApplication();
    FirstShowPending = true;
    RandSeed = seed;
    Form = Application->CreateForm<TfrmMain>();
    Form->Show();
}

void SceneTest::TearDown()
{
    if (Application)
        ResetApplication();
    ShutdownWindowSystem();
    std::error_code ec;
    // Some tests call TearDown themselves and the framework calls it again; with ec, a failed
    // removal does not throw.
    std::filesystem::remove_all(WinDir, ec);
}

void SceneTest::Advance(uint32_t ms)
{
    Screen->Advance(ms);
}

TBitmap& SceneTest::Background()
{
    return Form->sbStage->Picture().Bitmap();
}
