// A fresh headless screen and application object per test.
#pragma once

#include "platform/forms/Application.h"
#include "platform/ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

// Gives each test a 640 by 480 headless screen and a reset application; teardown resets the
// application before it shuts the window system down.
class FormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Screen = &UseHeadlessBackend(640, 480);
        ResetApplication();
        Application->Title = "Test";
    }
    void TearDown() override
    {
        ResetApplication();
        ShutdownWindowSystem();
    }
    THeadlessBackend* Screen = nullptr;
};
