#include "leafsaver/savermain.h"

#include "leafsaver/savercmdline.h"
#include "platform/forms/Application.h"
#include "platform/ui/WindowSystem.h"

namespace {

void RunSequence(const TSaverWork& work)
{
    const std::string title = SaverTitle;
    if (FindWindow(nullptr, &title) != 0)
        return;
    Application->Title = title;
    HWND starter = FindWindow(StarterClassName, StarterWindowName);
    if (starter != 0 && SendMessage(starter, WM_NEVERCORNERQUERY, 0, 0) != 0)
        return;
    work.RunScene();
    if (PreviousForeground != 0)
        SetForegroundWindow(PreviousForeground);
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
        RunSequence(work);
        break;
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
    default:
        break;
    }
    return 0;
}
