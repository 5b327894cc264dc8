/*
 * Exchanges window messages with other programs and matches answers to the sends that wait for
 * them. Send gives its request a sequence number, then takes messenger events out of the queue
 * until the reply with that number comes or time runs out. Whatever else it takes out goes to
 * HandleEvent, the same entry the message loop uses, which decodes a request and has Deliver check
 * it against FAccepted, call the handler and answer a send. Handlers for sends can therefore run
 * inside a Send of our own.
 */
#include "platform/ui/x11/X11Messenger.h"

#include "platform/ui/x11/X11Display.h"

#include <poll.h>

namespace {

// Xlib keeps 32-bit event data in longs and may sign-extend it: 0xFFFFFFFF can arrive as -1 in a
// 64-bit long. The mask brings back the 32 bits sent.
uint32_t Wire(long value)
{
    return uint32_t(static_cast<unsigned long>(value) & 0xFFFFFFFFu);
}

} // namespace

// Picks what a waiting send must see now: replies, and sends from other programs. Posts and
// every other event stay queued for the message loop.
Bool IsMessengerEvent(Display*, XEvent* event, XPointer arg)
{
    // Xlib calls this while it searches its queue, when no Xlib function may be called, so it only
    // compares stored values.
    auto* self = reinterpret_cast<TX11Messenger*>(arg);
    if (event->type != ClientMessage)
        return False;
    const XClientMessageEvent& message = event->xclient;
    if (message.message_type == self->FReplyAtom)
        return True;
    // A nonzero reply window marks a send. Those must be answered during a wait, or two programs
    // sending to each other would both sit until their timeouts.
    return message.message_type == self->FRequestAtom && message.format == 32 && message.data.l[3] != 0;
}

TX11Messenger::TX11Messenger(TX11Display& display)
    : FDisplay(display)
    , FRequestAtom(display.Intern("_LEAF_WM_MESSAGE"))
    , FReplyAtom(display.Intern("_LEAF_WM_REPLY"))
{
    XSetWindowAttributes attrs {};
    attrs.override_redirect = True;
    // An InputOnly window must have depth and border width 0, or the server refuses it.
    FReplyWindow = XCreateWindow(
        display.Handle(), display.Root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWOverrideRedirect, &attrs);
}

TX11Messenger::~TX11Messenger()
{
    // The display connection must still be open here, so the TX11Display has to outlive the
    // messenger.
    XDestroyWindow(FDisplay.Handle(), FReplyWindow);
}

void TX11Messenger::AcceptRange(Window window, uint32_t first, uint32_t last)
{
    // Ranges add up and include both ends; a single message is a range with equal ends.
    FAccepted[window].emplace_back(first, last);
}

void TX11Messenger::Forget(Window window)
{
    // Window ids can be used again, so an entry left behind could apply to a later window.
    FAccepted.erase(window);
}

bool TX11Messenger::Accepts(Window window, uint32_t message) const
{
    auto it = FAccepted.find(window);
    if (it == FAccepted.end())
        return false;
    for (const auto& [first, last] : it->second)
        if (message >= first && message <= last)
            return true;
    return false;
}

XEvent TX11Messenger::RequestEvent(const TX11Request& request) const
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = request.Target;
    event.xclient.message_type = FRequestAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(request.Message);
    event.xclient.data.l[1] = long(request.WParam);
    event.xclient.data.l[2] = long(request.LParam);
    event.xclient.data.l[3] = long(request.ReplyTo);
    event.xclient.data.l[4] = long(request.Sequence);
    return event;
}

bool TX11Messenger::SendRequest(const TX11Request& request)
{
    XEvent event = RequestEvent(request);
    // X errors arrive after the call that caused them, so the trap is set before the send and
    // asked afterwards.
    TX11ErrorTrap trap(FDisplay.Handle());
    XSendEvent(FDisplay.Handle(), request.Target, False, NoEventMask, &event);
    return !trap.Failed();
}

bool TX11Messenger::Post(Window target, uint32_t message, uint32_t wParam, uint32_t lParam)
{
    return SendRequest(TX11Request { target, message, wParam, lParam, 0, 0 });
}

void TX11Messenger::PostUnchecked(Window target, uint32_t message, uint32_t wParam, uint32_t lParam)
{
    XEvent event = RequestEvent(TX11Request { target, message, wParam, lParam, 0, 0 });
    XSendEvent(FDisplay.Handle(), target, False, NoEventMask, &event);
}

std::optional<int32_t> TX11Messenger::Send(
    Window target, uint32_t message, uint32_t wParam, uint32_t lParam, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    // Zero is skipped at the wrap, 0xFFFFFFFF being followed by 1, because DecodeRequest refuses a
    // send numbered 0.
    uint32_t sequence = FNextSequence++;
    if (FNextSequence == 0)
        FNextSequence = 1;
    if (!SendRequest(TX11Request { target, message, wParam, lParam, FReplyWindow, sequence }))
        return std::nullopt;

    Display* dpy = FDisplay.Handle();
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        XEvent event;
        // The queue is searched before the clock is checked, so a reply already here counts even
        // when the time is up.
        while (XCheckIfEvent(dpy, &event, IsMessengerEvent, reinterpret_cast<XPointer>(this))) {
            // The number must match: if send 7 timed out and send 8 is waiting, the answer to 7 is
            // not taken for it.
            if (auto reply = DecodeReply(event.xclient); reply && reply->Sequence == sequence)
                return reply->Result;
            HandleEvent(event.xclient); // a send from elsewhere is answered; late replies go
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd fd { FDisplay.Fd(), POLLIN, 0 };
        // The cast above cuts 4.6 ms to 4; the added one makes the wait cover the rest. The result
        // of poll is not needed, since the loop looks at queue and clock again.
        poll(&fd, 1, int(left.count()) + 1);
        XEventsQueued(dpy, QueuedAfterReading);
    }
}

std::optional<TX11Request> TX11Messenger::DecodeRequest(const XClientMessageEvent& event) const
{
    // In other formats the data holds bytes or shorts, and reading it as longs would give
    // nonsense.
    if (event.message_type != FRequestAtom || event.format != 32)
        return std::nullopt;
    TX11Request request;
    request.Target = event.window;
    request.Message = Wire(event.data.l[0]);
    request.WParam = Wire(event.data.l[1]);
    request.LParam = Wire(event.data.l[2]);
    request.ReplyTo = Window(Wire(event.data.l[3]));
    request.Sequence = Wire(event.data.l[4]);
    // A send names where the answer goes and which request it answers.
    if (request.ReplyTo != 0 && request.Sequence == 0)
        return std::nullopt;
    return request;
}

std::optional<TX11Reply> TX11Messenger::DecodeReply(const XClientMessageEvent& event) const
{
    if (event.message_type != FReplyAtom || event.format != 32 || event.window != FReplyWindow)
        return std::nullopt;
    return TX11Reply { event.window, Wire(event.data.l[0]), int32_t(Wire(event.data.l[1])) };
}

void TX11Messenger::Answer(const TX11Request& request, int32_t result)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = request.ReplyTo;
    event.xclient.message_type = FReplyAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(request.Sequence);
    // A result of -1 travels as 0xFFFFFFFF, and DecodeReply turns it back into -1.
    event.xclient.data.l[1] = long(uint32_t(result));
    TX11ErrorTrap trap(FDisplay.Handle()); // the sender may have gone meanwhile
    XSendEvent(FDisplay.Handle(), request.ReplyTo, False, NoEventMask, &event);
}

bool TX11Messenger::HandleEvent(const XClientMessageEvent& event)
{
    if (event.message_type == FReplyAtom)
        return true; // an answer nobody waits for any more
    if (event.message_type != FRequestAtom)
        return false;
    std::optional<TX11Request> request = DecodeRequest(event);
    // A malformed request is still ours, so it counts as handled and goes no further.
    if (!request)
        return true;
    Deliver(*request);
    return true;
}

void TX11Messenger::Deliver(const TX11Request& request)
{
    bool accepted = Accepts(request.Target, request.Message);
    if (request.ReplyTo == 0) {
        if (accepted && OnPosted)
            OnPosted(request);
        return;
    }
    // Stays 0 when the message is not accepted or no handler is set; the answer is sent all the
    // same.
    int32_t result = 0;
    if (accepted && OnSent)
        result = OnSent(request);
    Answer(request, result);
    // The sender is waiting, so the answer must not linger in Xlib's output buffer.
    XFlush(FDisplay.Handle());
}
