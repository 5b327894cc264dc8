// The other program in the tests between processes, on the display named by $DISPLAY.
//   x11_peer answer CLASS TITLE   an unmapped window that answers message 1127 with
//                                 wParam * 10 + lParam, and message 2000 by first asking the
//                                 window given in wParam 1127 (7, 5) and answering that
//                                 answer + 1000; a post of 18 ends it
//   x11_peer ask CLASS TITLE MSG WPARAM LPARAM EXPECTED
//                                 finds the window and sends; exit 0 when the answer is
//                                 EXPECTED, 1 when it differs, 2 when not found, 3 without answer
//   x11_peer hang CLASS TITLE     a window whose program never reads its events
#include "platform/ui/x11/X11Display.h"
#include "platform/ui/x11/X11FindWindow.h"
#include "platform/ui/x11/X11Messenger.h"
#include "platform/ui/x11/X11Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <poll.h>

namespace {

constexpr uint32_t AskMessage = 1127;
constexpr uint32_t CallBackMessage = 2000;
constexpr uint32_t QuitMessage = 18;

int Answer(const std::string& className, const std::string& title)
{
    TX11Display display;
    TX11Window window(display, TX11WindowParams { className, title, Bounds(0, 0, 50, 50) });
    TX11Messenger messenger(display);
    messenger.Accept(window.Id(), AskMessage);
    messenger.Accept(window.Id(), CallBackMessage);
    messenger.Accept(window.Id(), QuitMessage);
    bool quit = false;
    messenger.OnPosted = [&](const TX11Request& request) { quit = request.Message == QuitMessage; };
    messenger.OnSent = [&](const TX11Request& request) -> int32_t {
        if (request.Message == AskMessage)
            return int32_t(request.WParam * 10 + request.LParam);
        std::optional<int32_t> back = messenger.Send(Window(request.WParam), AskMessage, 7, 5);
        return back ? *back + 1000 : -1;
    };
    display.Flush();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!quit && std::chrono::steady_clock::now() < deadline) {
        while (XPending(display.Handle())) {
            XEvent event;
            XNextEvent(display.Handle(), &event);
            if (event.type == ClientMessage)
                messenger.HandleEvent(event.xclient);
        }
        pollfd fd { display.Fd(), POLLIN, 0 };
        poll(&fd, 1, 100);
    }
    return 0;
}

int Ask(const std::string& className, const std::string& title, char** numbers)
{
    TX11Display display;
    TX11Messenger messenger(display);
    Window target = 0;
    for (int i = 0; i < 300 && !target; ++i) {
        target = FindX11Window(display, className, title);
        if (!target)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!target)
        return 2;
    std::optional<int32_t> result = messenger.Send(target, uint32_t(std::strtoul(numbers[0], nullptr, 0)),
        uint32_t(std::strtoul(numbers[1], nullptr, 0)), uint32_t(std::strtoul(numbers[2], nullptr, 0)));
    if (!result)
        return 3;
    long expected = std::strtol(numbers[3], nullptr, 0);
    if (*result != expected) {
        std::fprintf(stderr, "x11_peer: answer %d, expected %ld\n", *result, expected);
        return 1;
    }
    return 0;
}

int Hang(const std::string& className, const std::string& title)
{
    TX11Display display;
    TX11Window window(display, TX11WindowParams { className, title, Bounds(0, 0, 50, 50) });
    display.Sync();
    std::this_thread::sleep_for(std::chrono::seconds(20));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 64;
    std::string mode = argv[1];
    if (mode == "answer")
        return Answer(argv[2], argv[3]);
    if (mode == "hang")
        return Hang(argv[2], argv[3]);
    if (mode == "ask" && argc == 8)
        return Ask(argv[2], argv[3], argv + 4);
    return 64;
}
