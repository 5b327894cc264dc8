#include "leafsaver/saverscene.h"

#include "leafsaver/fMain.h"
#include "platform/forms/Application.h"
#include "platform/ui/WindowSystem.h"

void RunSaverScene()
{
    TfrmMain* scene = Application->CreateForm<TfrmMain>();
    Application->Run();
    // The scene has ended: it leaves the screen now, not only once the program has ended and
    // its memory has been given back, which for a screen-sized scene takes a while.
    if (scene->HandleAllocated())
        ShowWindow(scene->Handle(), SW_HIDE);
}
