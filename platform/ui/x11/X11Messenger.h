// TX11Messenger: window messages between programs on one X display.
//
// Wire format, ClientMessage events of format 32 sent with XSendEvent and an empty event
// mask (which reaches the client that created the target window, mapped or not):
//   request  message_type "_LEAF_WM_MESSAGE", window = target,
//            l[0] message, l[1] wParam, l[2] lParam (32-bit each),
//            l[3] the sender's reply window (0 for a post), l[4] sequence id
//   reply    message_type "_LEAF_WM_REPLY", window = the reply window,
//            l[0] sequence id, l[1] result (32-bit)
//
// Promises: a request reaches only a window of this client that accepts its message
// number; anything else is dropped, except that a well-formed send to one of our windows
// that does not take the message is answered 0 at once, so the sender does not wait.
// Send waits with poll() for its own reply, answering sends from other programs meanwhile
// (posts and all other events stay queued for the message loop), and gives up after its
// timeout: then it reports no answer (the window layer turns that into the result 0).
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class TX11Display;

struct TX11Request {
    Window Target = 0;
    uint32_t Message = 0;
    uint32_t WParam = 0;
    uint32_t LParam = 0;
    Window ReplyTo = 0; // 0: posted, no answer wanted
    uint32_t Sequence = 0;
};

struct TX11Reply {
    Window ReplyTo = 0;
    uint32_t Sequence = 0;
    int32_t Result = 0;
};

class TX11Messenger {
public:
    static constexpr std::chrono::milliseconds DefaultTimeout { 5000 };

    explicit TX11Messenger(TX11Display& display);
    ~TX11Messenger();
    TX11Messenger(const TX11Messenger&) = delete;
    TX11Messenger& operator=(const TX11Messenger&) = delete;

    // Our windows and the message numbers each takes from other programs.
    void Accept(Window window, uint32_t message) { AcceptRange(window, message, message); }
    void AcceptRange(Window window, uint32_t first, uint32_t last);
    void Forget(Window window);
    bool Accepts(Window window, uint32_t message) const;

    // Queues a request for the target and returns at once; false when the target does not
    // exist.
    bool Post(Window target, uint32_t message, uint32_t wParam, uint32_t lParam);
    // Queues a request without a round trip to learn whether the target exists: nothing is
    // flushed, and a target that has gone shows as a BadWindow error of X_SendEvent on the
    // connection's error handler.
    void PostUnchecked(Window target, uint32_t message, uint32_t wParam, uint32_t lParam);
    // Sends and waits for the answer; nullopt when the target does not exist or did not
    // answer within the timeout.
    std::optional<int32_t> Send(Window target, uint32_t message, uint32_t wParam, uint32_t lParam,
        std::chrono::milliseconds timeout = DefaultTimeout);

    // Handles a ClientMessage taken from the queue: true when it was ours (a request,
    // delivered or dropped, or a late reply, dropped), false when it belongs to someone else.
    bool HandleEvent(const XClientMessageEvent& event);

    // Called for requests that reach a window of ours.
    std::function<void(const TX11Request&)> OnPosted;
    std::function<int32_t(const TX11Request&)> OnSent;

    // Parsing without side effects (also used by tests).
    std::optional<TX11Request> DecodeRequest(const XClientMessageEvent& event) const;
    std::optional<TX11Reply> DecodeReply(const XClientMessageEvent& event) const;
    Window ReplyWindow() const { return FReplyWindow; }
    Atom RequestAtom() const { return FRequestAtom; }
    Atom ReplyAtom() const { return FReplyAtom; }

private:
    XEvent RequestEvent(const TX11Request& request) const;
    bool SendRequest(const TX11Request& request);
    void Answer(const TX11Request& request, int32_t result);
    void Deliver(const TX11Request& request);
    friend Bool IsMessengerEvent(Display*, XEvent*, XPointer);

    TX11Display& FDisplay;
    Atom FRequestAtom;
    Atom FReplyAtom;
    Window FReplyWindow;
    uint32_t FNextSequence = 1;
    std::map<Window, std::vector<std::pair<uint32_t, uint32_t>>> FAccepted;
};
