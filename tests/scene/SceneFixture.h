// A scene on the headless screen: a fresh window system of the given size whose desktop shows
// a known pattern, a new application, no password in force (an empty windows directory), and
// the main form created and shown with a seeded generator.
#pragma once

#include "leafsaver/fMain.h"
#include "platform/forms/Application.h"
#include "platform/ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

class SceneTest : public testing::Test {
protected:
    void StartScene(int width, int height, uint32_t seed = 20261214);
    void TearDown() override;
    // Moves the virtual clock; every timer due on the way fires in order.
    void Advance(uint32_t ms);
    TBitmap& Background();

    THeadlessBackend* Screen = nullptr;
    TfrmMain* Form = nullptr;
    std::filesystem::path WinDir;
};

// The desktop pattern: every pixel a colour of its own position.
COLORREF DesktopPixel(int x, int y);
