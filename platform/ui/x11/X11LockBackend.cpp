/*
 * Runs the window layer on a headless screen while the display is locked: input from the lock goes
 * in through Dispatch, and finished pixels go out through RefreshPanel. WaitForEvents drives both,
 * before and after it polls the descriptors. The overrides that change or paint windows let the
 * headless backend do the work and then set FPanelDirty, so that many changes cost one copy to the
 * panel. Keys pressed while no window is shown collect in FKeptKeys until a later wait can deliver
 * them.
 */
#include "platform/ui/x11/X11LockBackend.h"

#include "platform/sys/TickCount.h"
#include "platform/ui/x11/X11ScreenLock.h"

#include <cerrno>
#include <cstring>
#include <poll.h>

namespace {

// How long the grabs may be held by another client before the lock gives up.
constexpr int GrabTimeoutMs = 2000;
// When the list is full, new keys are dropped and the earlier ones stay.
constexpr size_t MaxKeptKeys = 64;

} // namespace

std::unique_ptr<TX11LockBackend> TX11LockBackend::Create(
    const std::string& displayName, const std::string& title, std::string& error)
{
    std::unique_ptr<TX11ScreenLock> lock = TX11ScreenLock::Lock(displayName, title, GrabTimeoutMs, error);
    if (!lock)
        return nullptr;
    // Read before the call below, because a lock already moved into the constructor's parameter
    // could no longer be asked.
    const TSize size = lock->ScreenSize();
    return std::unique_ptr<TX11LockBackend>(new TX11LockBackend(std::move(lock), size));
}

TX11LockBackend::TX11LockBackend(std::unique_ptr<TX11ScreenLock> lock, TSize size)
    : THeadlessBackend(size.cx, size.cy)
    , FLock(std::move(lock))
{
    // Real time, not the headless screen's virtual clock.
    SetTickSource(nullptr);
}

// Defined here, where TX11ScreenLock is a complete type, as the unique_ptr needs to delete it.
TX11LockBackend::~TX11LockBackend() = default;

void TX11LockBackend::WatchDescriptor(int fd, std::function<void()> onReadable)
{
    // One callback per descriptor: watching the same one again replaces it.
    FWatched[fd] = std::move(onReadable);
}

void TX11LockBackend::ForgetDescriptor(int fd)
{
    FWatched.erase(fd);
}

uint32_t TX11LockBackend::TickCount() const
{
    // The 32-bit count wraps after about 49.7 days, so times must be compared by their difference.
    return uint32_t(MonotonicMilliseconds());
}

void TX11LockBackend::Dispatch()
{
    TScreenLockInput input;
    input.Key = [this](uint32_t vk, bool down, uint32_t ch) {
        if (down && OnUserInput)
            OnUserInput();
        if (ShownWindowsBounds()) {
            BackendKey(WORD(vk), down, ch);
            return;
        }
        // Releases are not kept; WaitForEvents makes one for each key it replays.
        if (!down || FKeptKeys.size() >= MaxKeptKeys)
            return;
        // Characters, Backspace among them, and Enter once something was typed: a password
        // typed blind and confirmed is taken whole; Enter alone only wakes.
        if (ch >= 32 || ch == 8 || (ch == 13 && !FKeptKeys.empty()))
            FKeptKeys.push_back({ vk, ch });
    };
    input.Mouse = [this](TMouseAction action, TMouseKey key, TPoint at) {
        if (action == TMouseAction::Move) {
            // A report at the position already known is no movement and wakes nothing.
            const bool moved = FPointerSeen && !(at == FPointer);
            FPointerSeen = true;
            FPointer = at;
            if (moved && !ShownWindowsBounds() && OnUserInput)
                OnUserInput();
        } else if (action == TMouseAction::Down && OnUserInput)
            OnUserInput();
        if (ShownWindowsBounds())
            BackendMouse(action, key, at);
    };
    FLock->Dispatch(input);
}

void TX11LockBackend::WaitForEvents(std::optional<uint32_t> until)
{
    if (ShownWindowsBounds() && !FKeptKeys.empty()) {
        // A window to type into is up: the keys kept meanwhile reach it first.
        std::vector<TKeptKey> keys;
        // The list is emptied before delivery, so a wait started from within a key's handling
        // would not deliver the same keys again.
        keys.swap(FKeptKeys);
        for (const TKeptKey& key : keys) {
            BackendKey(WORD(key.VirtualKey), true, key.Char);
            BackendKey(WORD(key.VirtualKey), false, 0);
        }
        return;
    }
    // Changes made since the last wait are shown before this one blocks. Input is dispatched first
    // too, since events Xlib has already read no longer make its descriptor readable.
    RefreshPanel();
    Dispatch();
    std::vector<pollfd> fds;
    for (int fd : FLock->Descriptors())
        fds.push_back({ fd, POLLIN, 0 });
    for (const auto& [fd, callback] : FWatched)
        fds.push_back({ fd, POLLIN, 0 });
    int timeout = -1;
    if (until) {
        // The signed difference survives the wrap: until 5 at tick 0xFFFFFFFB leaves 10 ms. A
        // deadline already past gives 0, so poll only looks.
        const int32_t left = int32_t(*until - TickCount());
        timeout = left > 0 ? left : 0;
    }
    // Covers that were made anew bring new descriptors: look again at least every 100 ms.
    if (timeout < 0 || timeout > 100)
        timeout = 100;
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready > 0) {
        // Callbacks are copied out before any runs, because one may watch or forget descriptors
        // and so change FWatched.
        std::vector<std::function<void()>> due;
        for (const pollfd& p : fds) {
            auto found = FWatched.find(p.fd);
            if (found != FWatched.end() && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                due.push_back(found->second);
        }
        for (auto& callback : due)
            callback();
    }
    Dispatch();
    RefreshPanel();
}

void TX11LockBackend::RefreshPanel()
{
    if (!FPanelDirty)
        return;
    // Cleared before the work, so that a change made during it asks for another refresh.
    FPanelDirty = false;
    const std::optional<TRect> bounds = ShownWindowsBounds();
    if (!bounds) {
        FLock->HidePanel();
        return;
    }
    const TBitmap screen = Screenshot();
    // Windows may reach past the screen, where there are no pixels to copy: one spanning -10 to 90
    // is cut to 0 to 90.
    const TRect r = IntersectRect(*bounds, { 0, 0, screen.Width(), screen.Height() });
    if (r.Width() <= 0 || r.Height() <= 0) {
        FLock->HidePanel();
        return;
    }
    std::vector<uint32_t> pixels(size_t(r.Width()) * size_t(r.Height()));
    for (int y = 0; y < r.Height(); ++y)
        std::memcpy(&pixels[size_t(y) * size_t(r.Width())], screen.ScanLine(r.Top + y) + size_t(r.Left) * 4,
            size_t(r.Width()) * 4);
    FLock->ShowPanel(r, pixels, TopShownWindowTitle());
}

void TX11LockBackend::CreateNativeWindow(HWND window, const TNativeWindowInfo& info)
{
    THeadlessBackend::CreateNativeWindow(window, info);
    FPanelDirty = true;
}

void TX11LockBackend::DestroyNativeWindow(HWND window)
{
    THeadlessBackend::DestroyNativeWindow(window);
    FPanelDirty = true;
}

void TX11LockBackend::ShowNativeWindow(HWND window, bool visible)
{
    THeadlessBackend::ShowNativeWindow(window, visible);
    FPanelDirty = true;
}

void TX11LockBackend::MoveNativeWindow(HWND window, const TRect& windowRect)
{
    THeadlessBackend::MoveNativeWindow(window, windowRect);
    FPanelDirty = true;
}

void TX11LockBackend::RaiseNativeWindow(HWND window)
{
    THeadlessBackend::RaiseNativeWindow(window);
    FPanelDirty = true;
}

void TX11LockBackend::Beep(UINT type)
{
    THeadlessBackend::Beep(type);
    FLock->Bell();
}

// Painting reaches the panel only at the next RefreshPanel, so code that paints and never waits
// shows nothing new.
void TX11LockBackend::PushRect(HWND window, const TBitmap& backing, const TRect& rect)
{
    THeadlessBackend::PushRect(window, backing, rect);
    FPanelDirty = true;
}
