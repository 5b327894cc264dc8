// TApplication: the message loop, termination and the default error box.
#include "platform/forms/Application.h"

#include "platform/ui/Backend.h"

TApplication* Application = nullptr;

namespace {
struct TApplicationHolder {
    TApplicationHolder()
    {
        HasWindowBackend(); // the window system's state outlives the application object
        Application = new TApplication();
    }
    ~TApplicationHolder()
    {
        // The window system may already be gone at process end; forms free quietly then.
        TApplication* old = Application;
        Application = nullptr;
        old->Free();
    }
};
TApplicationHolder Holder;
} // namespace

void ResetApplication()
{
    TApplication* old = Application;
    Application = nullptr;
    old->Free();
    Application = new TApplication();
}

void TApplication::SetMainForm(TForm* form)
{
    if (FMainForm && FMainForm->Owner() != this)
        RemoveFreeNotification(FMainForm);
    FMainForm = form;
    if (form)
        FreeNotification(form);
}

TApplication::TApplication()
    : TComponent(nullptr)
{
    SetClassName("TApplication");
}

TApplication::~TApplication() = default;

void TApplication::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FMainForm)
        FMainForm = nullptr;
}

int TApplication::Run()
{
    if (FMainForm && ShowMainForm && !FMainForm->Visible())
        FMainForm->Show();
    while (!FTerminated)
        HandleMessage();
    return FExitCode;
}

void TApplication::Terminate()
{
    PostQuitMessage(0);
}

bool TApplication::ProcessMessage()
{
    MSG msg;
    if (!PeekMessage(msg, 0, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        FTerminated = true;
        FExitCode = int(msg.wParam);
        return true;
    }
    Dispatch(msg);
    return true;
}

void TApplication::Dispatch(const MSG& msg)
{
    try {
        if (msg.message == WM_KEYDOWN && msg.hwnd) {
            TWinControl* control = FindControl(msg.hwnd);
            if (control && control->PreProcessKey(msg))
                return;
        }
        TranslateMessage(msg);
        DispatchMessage(msg);
    } catch (const EBackendStop&) {
        throw;
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

void TApplication::ProcessMessages()
{
    while (!FTerminated && ProcessMessage()) { }
}

void TApplication::HandleMessage()
{
    if (!ProcessMessage())
        WaitMessage();
}

void TApplication::HandleException(const std::exception& e)
{
    if (OnException) {
        OnException(this, e);
        return;
    }
    // The form library's error box: the message, with a full stop added after a last
    // character that is a letter or digit, captioned with the title.
    std::string text = e.what();
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    HWND owner = GetActiveWindow();
    MessageBox(owner, text, Title, MB_OK | MB_ICONERROR);
}

void CallEventHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EBackendStop&) {
        throw;
    } catch (const std::exception& e) {
        if (!Application)
            throw;
        Application->HandleException(e);
    }
}
