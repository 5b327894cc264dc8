#include "leafsaver/saverscene.h"

#include "leafsaver/fMain.h"
#include "platform/forms/Application.h"

void RunSaverScene()
{
    Application->CreateForm<TfrmMain>();
    Application->Run();
}
