/*
 * Builds an XImage over shared memory in a fixed order: the image header first, as it gives the
 * stride, then the segment, the local mapping and the server's attachment. A failing step undoes
 * the earlier ones itself, because the destructor does not run when a constructor throws.
 */
#include "platform/ui/x11/X11ShmImage.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/x11/X11Display.h"

#include <X11/Xutil.h>

#include <sys/ipc.h>
#include <sys/shm.h>

TX11ShmImage::TX11ShmImage(TX11Display& display, int width, int height)
    : FDisplay(display)
{
    Display* dpy = display.Handle();
    FInfo.shmid = -1;
    FInfo.shmaddr = reinterpret_cast<char*>(-1);
    FImage = XShmCreateImage(dpy, display.ScreenVisual(), unsigned(display.Depth()), ZPixmap, nullptr, &FInfo,
        unsigned(width), unsigned(height));
    if (!FImage)
        throw Exception("Cannot create a shared image");
    // Rows may be padded, so the size comes from bytes_per_line and not from the width.
    FInfo.shmid = shmget(IPC_PRIVATE, size_t(FImage->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (FInfo.shmid < 0) {
        XDestroyImage(FImage);
        throw Exception("Cannot create a shared memory segment");
    }
    FInfo.shmaddr = FImage->data = static_cast<char*>(shmat(FInfo.shmid, nullptr, 0));
    // shmat reports failure as -1, not as null.
    if (FInfo.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(FInfo.shmid, IPC_RMID, nullptr);
        FImage->data = nullptr;
        XDestroyImage(FImage);
        throw Exception("Cannot attach a shared memory segment");
    }
    FInfo.readOnly = False;
    bool failed;
    {
        TX11ErrorTrap trap(dpy);
        XShmAttach(dpy, &FInfo);
        failed = trap.Failed();
    }
    // Done on failure too: the segment then lives until the shmdt below drops the last attachment.
    shmctl(FInfo.shmid, IPC_RMID, nullptr);
    if (failed) {
        shmdt(FInfo.shmaddr);
        FImage->data = nullptr;
        XDestroyImage(FImage);
        throw Exception("The X server cannot attach shared memory");
    }
    FAttached = true;
}

TX11ShmImage::~TX11ShmImage()
{
    Display* dpy = FDisplay.Handle();
    if (FAttached) {
        XShmDetach(dpy, &FInfo);
        // The server must have let go of the segment before it is unmapped here.
        XSync(dpy, False);
    }
    shmdt(FInfo.shmaddr);
    FImage->data = nullptr;
    XDestroyImage(FImage);
}
