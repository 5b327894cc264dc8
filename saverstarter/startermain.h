// startermain: the starter's hidden main window TfrmStartScreensaver, built from the stored
// form "TfrmStartScreensaver" (the tray icon niStartScreensaver and the start timer). Its
// window, class "TfrmStartScreensaver" titled "StartScreensaver", receives the hook library's
// reports and the screensaver's never-corner query (saverstarter/StarterProtocol.h).
//
// Start corner: every pointer report re-arms timerStart while the pointer lies in the start
// corner and stops it otherwise; when it fires the pointer is centred and the configured
// screensaver ("SCRNSAVE.EXE" of "system.ini" [boot], plus " /s") is started. Hot key: the
// hot-key letter released while Ctrl (reported down and not yet up) and Alt are held starts it
// with the pointer left where it is; so does the display's own idle timer when it fires
// (WM_IDLETIMER, posted by the window layer, which switches the display's saver off again).
// The tray icon's right click shows the menu "&Settings"
// (default) / "E&xit"; a double click opens the settings; while the settings dialog is open a
// right click beeps and brings it to the front instead. WM_SHOWSETTINGS (from another process:
// "saverstarter --settings") opens the settings as the menu's Settings does.
#pragma once

#include "platform/forms/Form.h"
#include "platform/forms/Timer.h"
#include "platform/ui/Menus.h"
#include "saverstarter/cNotifyIcon.h"

#include <functional>

// The hook library's two entry points, called from FormCreate and FormDestroy. The program
// sets them to CornerHook's exports; left empty (tests) nothing is installed.
struct TStarterHook {
    std::function<void()> Install;
    std::function<void()> Remove;
};
extern TStarterHook StarterHook;

// Posted to the main window when the display's idle timer fires.
inline constexpr UINT WM_IDLETIMER = 0x0400 + 110;

inline constexpr UINT MenuSettings = 105;
inline constexpr UINT MenuExit = 106;

class TfrmStartScreensaver : public TForm {
public:
    explicit TfrmStartScreensaver(TComponent* owner);

    TNotifyIcon* niStartScreensaver = nullptr;
    TTimer* timerStart = nullptr;
    bool FCtrlDown = false;

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void timerStartTimer(TObject* Sender);
    void niStartScreensaverLMouseDblClk(TObject* Sender);
    void niStartScreensaverMenuClick(TObject* Sender, WORD ItemID, int32_t Result);
    void niStartScreensaverRMouseUp(TObject* Sender);

    void ShowSettings();
    HMENU BuildTrayMenu();
    void LaunchSaver(bool CentreCursor);

    void WndProc(TMessage& message) override;

private:
    void WMHookMouse();
    void WMHookKeyDown(WPARAM key);
    void WMHookKeyUp(WPARAM key, LPARAM flags);
    LRESULT WMNeverCornerQuery();
};

extern TfrmStartScreensaver* frmStartScreensaver;

// Whether another starter runs: a window of class "TfrmStartScreensaver" titled
// "StartScreensaver" exists.
bool StarterAlreadyRunning();
// Asks the running starter, found as above, to show its settings dialog (WM_SHOWSETTINGS);
// false when none runs or the request could not be sent.
bool AskStarterForSettings();
// The start-up of the starter's forms: the application titled "HotSaver" with no window of
// its own shown, the main form read from its stored form (its tray icon enters the
// notification area), its FormCreate (the hook is installed), then its window; then the
// hidden settings dialog, which reads the stored settings (by LoadSettings's rules) so that
// they hold from the start.
void CreateStarterForms();
