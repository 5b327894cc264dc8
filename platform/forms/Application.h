// TApplication: the program's title, main form and message loop. Run shows the main form and
// dispatches messages until the quit message (PostQuitMessage, Terminate, or closing the main
// form) and returns its exit code. An exception that leaves an event handler goes to
// HandleException, which shows it in a message box captioned with the title (or gives it to
// OnException) and the loop goes on.
#pragma once

#include "platform/forms/Form.h"

#include <exception>

using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    std::string Title;
    TForm* MainForm() const { return FMainForm; }
    void SetMainForm(TForm* form);
    bool ShowMainForm = true;
    bool Terminated() const { return FTerminated; }
    int ExitCode() const { return FExitCode; }

    // Makes a form owned by the application; the first one becomes the main form.
    template <class T, class... A> T* CreateForm(A&&... args)
    {
        T* form = ::CreateForm<T>(this, std::forward<A>(args)...);
        if (!FMainForm)
            SetMainForm(form);
        return form;
    }

    int Run();
    void Terminate();
    void ProcessMessages();
    // One message, or a wait for one.
    void HandleMessage();
    // Takes one message from the queue; false when there was none.
    bool ProcessMessage();
    // Hands one message (not WM_QUIT) to its window: a key first to the focused control's
    // dialog keys, an exception from a handler to HandleException.
    void Dispatch(const MSG& msg);

    void HandleException(const std::exception& e);
    TExceptionEvent OnException;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
    int FExitCode = 0;
};

// The application object of the program.
extern TApplication* Application;
// Frees the application object with every form it owns and makes a new one (tests).
void ResetApplication();
// Runs an event of a component: an exception that leaves it goes to the application's
// HandleException, so the message loop goes on. The backend's stop request, and any exception
// while there is no application, pass through.
void CallEventHandler(const std::function<void()>& handler);
