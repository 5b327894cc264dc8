/*
 * Turns the globals SaverMode and ParentWindow into calls of the functions in TSaverWork, and
 * their outcome into an exit code. RunSaverMain does the short modes itself and hands run mode to
 * RunSequence and hosted mode to RunHosted. The functions a mode needs are called without a test,
 * so the caller must set them; only the two lock functions may stay empty.
 */
#include "leafsaver/savermain.h"

#include "leafsaver/savercmdline.h"
#include "platform/forms/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/WindowSystem.h"

#include <cstdio>

namespace {

int RunSequence(const TSaverWork& work)
{
    const std::string title = SaverTitle;
    // Searched before the same title is given to Application below, so that assignment cannot
    // cause the match.
    if (FindWindow(nullptr, &title) != 0)
        return 0;
    Application->Title = title;
    HWND starter = FindWindow(StarterClassName, StarterWindowName);
    if (starter != 0 && SendMessageTimeout(starter, WM_NEVERCORNERQUERY, 0, 0, NeverCornerTimeoutMs) != 0)
        return 0;
    // An unset RunLock means the flag is not even read. The lock's exit code is passed on, and
    // this return skips the foreground hand-back.
    if (work.RunLock && work.PasswordInForce && work.PasswordInForce())
        return work.RunLock();
    work.RunScene();
    if (PreviousForeground != 0)
        SetForegroundWindow(PreviousForeground);
    return 0;
}

std::string WindowIdText(HWND window)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(window));
    return text;
}

int RunHosted(const TSaverWork& work)
{
    if (ParentWindow == 0) {
        work.RunHostedScene();
        return 0;
    }
    // Only another program's window can host: a small id may also name a window of ours.
    const std::optional<TRect> found
        = HasWindowBackend() ? WindowBackend().ForeignWindowRect(ParentWindow) : std::nullopt;
    // Having no window backend also ends here, since found is then empty.
    if (!found) {
        work.ReportError("window " + WindowIdText(ParentWindow) + " does not exist");
        return 1;
    }
    const TRect host = *found;
    // One short side is enough: 800 × 400 gets the preview, exactly 640 × 480 the hosted scene.
    if (host.Width() < HostedSceneMinWidth || host.Height() < HostedSceneMinHeight)
        work.RunPreview(false);
    else
        work.RunHostedScene();
    return 0;
}

} // namespace

int RunSaverMain(const TSaverWork& work)
{
    switch (SaverMode) {
    case smNoArgs:
    case smConfigure:
        work.RunAbout();
        break;
    case smRun:
        return RunSequence(work);
    case smPreview:
        if (ParentWindow != 0)
            work.RunPreview(false);
        break;
    case smTestWindow:
        work.RunPreview(true);
        break;
    case smChangePassword:
        if (ParentWindow != 0)
            work.ChangePassword();
        break;
    case smHostWindow:
        return RunHosted(work);
    case smArgumentError:
        work.ReportError(SaverArgumentError);
        return 1;
    default:
        break;
    }
    return 0;
}
