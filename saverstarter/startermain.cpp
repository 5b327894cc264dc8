/*
 * Turns hook messages, the idle timer and tray clicks into two main actions: starting the
 * screensaver and showing the settings dialog. WndProc routes the messages, while the corner timer
 * and tray events arrive through handlers bound by name from the stored form. FCtrlDown and
 * timerStart carry state from one hook message to the next, and frmSettings supplies the corners
 * and the hot key. CreateStarterForms has to run before the message loop, since the handlers use
 * both forms.
 */
#include "saverstarter/startermain.h"

#include "platform/forms/Application.h"
#include "platform/forms/FormResource.h"
#include "platform/sys/Profiles.h"
#include "platform/sys/WinExec.h"
#include "platform/ui/Backend.h"
#include "platform/ui/WindowSystem.h"
#include "saverstarter/NotifyIconClasses.h"
#include "saverstarter/StarterProtocol.h"
#include "saverstarter/startersettings.h"

// Must be filled before CreateStarterForms, because FormCreate installs the hook; an unset member
// is skipped.
TStarterHook StarterHook;
TfrmStartScreensaver* frmStartScreensaver = nullptr;

namespace {

constexpr WPARAM VirtualKeyControl = 17;
constexpr LPARAM AltHeldFlag = 0x20000000;

bool PtInRect(const TRect& r, TPoint p)
{
    // The left and top edges count as inside, the right and bottom do not, so a rectangle of zero
    // width or height holds no point.
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

TPoint CursorPos()
{
    TPoint p;
    GetCursorPos(p);
    return p;
}

} // namespace

TfrmStartScreensaver::TfrmStartScreensaver(TComponent* owner)
    : TForm(owner)
{
    SetClassName(StarterClassName);
    // ReadComponentRes binds the stored events by these names and needs the tray icon's class, so
    // both are registered before it.
    RegisterHandler("FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); }));
    RegisterHandler("FormDestroy", TNotifyEvent([this](TObject* s) { FormDestroy(s); }));
    RegisterHandler("timerStartTimer", TNotifyEvent([this](TObject* s) { timerStartTimer(s); }));
    RegisterHandler(
        "niStartScreensaverLMouseDblClk", TIconEvent([this](TObject* s) { niStartScreensaverLMouseDblClk(s); }));
    RegisterHandler("niStartScreensaverRMouseUp", TIconEvent([this](TObject* s) { niStartScreensaverRMouseUp(s); }));
    RegisterHandler("niStartScreensaverMenuClick",
        TMenuEvent([this](TObject* s, WORD id, int32_t result) { niStartScreensaverMenuClick(s, id, result); }));
    RegisterNotifyIconClasses();
    ReadComponentRes("TfrmStartScreensaver", this,
        { Field("niStartScreensaver", niStartScreensaver), Field("timerStart", timerStart) });
}

void TfrmStartScreensaver::FormCreate(TObject*)
{
    // StarterAlreadyRunning finds a running copy by this caption and the class name.
    SetCaption(StarterWindowName);
    FCtrlDown = false;
    if (StarterHook.Install)
        StarterHook.Install();
}

void TfrmStartScreensaver::FormDestroy(TObject*)
{
    if (StarterHook.Remove)
        StarterHook.Remove();
}

void TfrmStartScreensaver::timerStartTimer(TObject*)
{
    LaunchSaver(true);
}

void TfrmStartScreensaver::niStartScreensaverLMouseDblClk(TObject*)
{
    ShowSettings();
}

void TfrmStartScreensaver::niStartScreensaverMenuClick(TObject*, WORD ItemID, int32_t)
{
    if (ItemID == MenuSettings)
        ShowSettings();
    else if (ItemID == MenuExit)
        Application->Terminate();
}

void TfrmStartScreensaver::niStartScreensaverRMouseUp(TObject*)
{
    if (frmSettings->Visible()) {
        SetForegroundWindow(frmSettings->Handle());
        MessageBeep(0);
        return;
    }
    const HWND owner = niStartScreensaver->WindowHandle();
    // The owner has to be in the foreground, or the menu would stay open on a click elsewhere. The
    // choice comes back to it as a command and reaches niStartScreensaverMenuClick.
    SetForegroundWindow(owner);
    const TPoint p = CursorPos();
    HMENU menu = BuildTrayMenu();
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, p.X, p.Y, 0, owner, nullptr);
    DestroyMenu(menu);
}

void TfrmStartScreensaver::ShowSettings()
{
    if (frmSettings->Visible()) {
        SetForegroundWindow(frmSettings->Handle());
        MessageBeep(0);
        return;
    }
    frmSettings->ShowModal();
}

HMENU TfrmStartScreensaver::BuildTrayMenu()
{
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, MenuSettings, "&Settings");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, MenuExit, "E&xit");
    SetMenuDefaultItem(menu, MenuSettings, 0);
    return menu;
}

void TfrmStartScreensaver::LaunchSaver(bool CentreCursor)
{
    // Stopping the timer makes one rest in the corner start one screensaver. Centring then takes
    // the pointer out of that corner.
    timerStart->SetEnabled(false);
    if (CentreCursor)
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
    const std::string saver = GetPrivateProfileString("boot", "SCRNSAVE.EXE", "", "system.ini");
    WinExec(saver + " /s", SW_SHOW);
}

void TfrmStartScreensaver::WMHookMouse()
{
    // Switching the timer off and on restarts its interval, so it fires only after the pointer has
    // stayed in the start corner without moving. Outside the corner it stays off.
    if (timerStart->Enabled())
        timerStart->SetEnabled(false);
    if (PtInRect(frmSettings->FStartRect, CursorPos()))
        timerStart->SetEnabled(true);
}

void TfrmStartScreensaver::WMHookKeyDown(WPARAM key)
{
    if ((key & 0xFFFF) == VirtualKeyControl)
        FCtrlDown = true;
}

void TfrmStartScreensaver::WMHookKeyUp(WPARAM key, LPARAM flags)
{
    const WPARAM code = key & 0xFFFF;
    if (code == VirtualKeyControl) {
        FCtrlDown = false;
        return;
    }
    // The hot key fires when its key is released while Ctrl and Alt are still held. The cast to
    // uint8_t keeps a character above 127 from turning negative and missing its code.
    if ((flags & AltHeldFlag) != 0 && FCtrlDown && WPARAM(uint8_t(frmSettings->HotkeyChar())) == code)
        LaunchSaver(false);
}

LRESULT TfrmStartScreensaver::WMNeverCornerQuery()
{
    return PtInRect(frmSettings->FNeverRect, CursorPos()) ? 1 : 0;
}

void TfrmStartScreensaver::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_HOOKMOUSE:
        WMHookMouse();
        return;
    case WM_HOOKKEYDOWN:
        WMHookKeyDown(message.WParam);
        return;
    case WM_HOOKKEYUP:
        WMHookKeyUp(message.WParam, message.LParam);
        return;
    case WM_NEVERCORNERQUERY:
        message.Result = WMNeverCornerQuery();
        return;
    case WM_IDLETIMER:
        LaunchSaver(false);
        return;
    case WM_SHOWSETTINGS:
        ShowSettings();
        return;
    default:
        TForm::WndProc(message);
    }
}

bool StarterAlreadyRunning()
{
    return FindWindow(StarterClassName, StarterWindowName) != 0;
}

bool AskStarterForSettings()
{
    const HWND starter = FindWindow(StarterClassName, StarterWindowName);
    // Posting returns at once; sending would wait until the running starter's modal dialog is
    // closed.
    return starter != 0 && PostMessage(starter, WM_SHOWSETTINGS, 0, 0);
}

void CreateStarterForms()
{
    Application->Title = "HotSaver";
    Application->ShowMainForm = false;
    // The main form comes first: the idle watch needs its handle and the settings form its timer.
    frmStartScreensaver = Application->CreateForm<TfrmStartScreensaver>();
    WindowBackend().WatchIdleTimer(frmStartScreensaver->Handle(), WM_IDLETIMER);
    frmSettings = CreateForm<TfrmSettings>(Application, frmStartScreensaver->timerStart);
    // The stored settings are in force from the start; the first showing of the dialog reads
    // them again (FirstShow stays set).
    frmSettings->LoadSettings();
}
