// TX11LockBackend: the window layer of a screen lock. The lock's own windows (the password
// dialog) live on a headless screen of the display's size and reach the display only as
// pixels on the lock's panel (TX11ScreenLock), so that no window of the window layer is an X
// window another client could destroy or kill. Input comes from the lock's grabs; time is the
// real monotonic clock; waiting also serves descriptors the caller watches (a child process).
//
// Keys that type a character while no window of the layer is shown (the key that wakes the
// lock and those right after it), Backspace, and Enter after them, are kept, up to a few dozen,
// and delivered once a window shows, so that a password typed straight onto the screen (and
// confirmed) reaches the dialog whole.
#pragma once

#include "platform/ui/headless/HeadlessBackend.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TX11ScreenLock;

class TX11LockBackend : public THeadlessBackend {
public:
    // Locks the display (see TX11ScreenLock::Lock), the covers named title; null with the reason
    // in error when it cannot.
    static std::unique_ptr<TX11LockBackend> Create(
        const std::string& displayName, const std::string& title, std::string& error);
    ~TX11LockBackend() override;

    // Called for every key press, button press and pointer motion (after the first motion,
    // which only sets where the pointer rests), whether a window is shown or not.
    std::function<void()> OnUserInput;

    // Calls onReadable when fd is readable (from within WaitForEvents).
    void WatchDescriptor(int fd, std::function<void()> onReadable);
    void ForgetDescriptor(int fd);

    TX11ScreenLock& Lock() { return *FLock; }

    // TWindowBackend
    uint32_t TickCount() const override;
    void WaitForEvents(std::optional<uint32_t> until) override;
    void CreateNativeWindow(HWND window, const TNativeWindowInfo& info) override;
    void DestroyNativeWindow(HWND window) override;
    void ShowNativeWindow(HWND window, bool visible) override;
    void MoveNativeWindow(HWND window, const TRect& windowRect) override;
    void RaiseNativeWindow(HWND window) override;
    void PushRect(HWND window, const TBitmap& backing, const TRect& rect) override;
    void Beep(UINT type) override;

private:
    TX11LockBackend(std::unique_ptr<TX11ScreenLock> lock, TSize size);
    void Dispatch();
    void RefreshPanel();

    std::unique_ptr<TX11ScreenLock> FLock;
    std::map<int, std::function<void()>> FWatched;
    bool FPanelDirty = false;
    bool FPointerSeen = false;
    TPoint FPointer { 0, 0 };
    struct TKeptKey {
        uint32_t VirtualKey;
        uint32_t Char;
    };
    std::vector<TKeptKey> FKeptKeys;
};
