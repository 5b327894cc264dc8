// Runs the message loop of a test on the real X11 backend until a condition holds or the time
// is up; the answer is whether the condition came true.
#pragma once

#include "platform/ui/Backend.h"
#include "platform/ui/WindowSystem.h"

#include <chrono>
#include <functional>

inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        MSG msg;
        while (PeekMessage(msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        WindowBackend().WaitForEvents(GetTickCount() + 20);
    }
}
