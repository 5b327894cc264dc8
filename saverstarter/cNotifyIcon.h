// TNotifyIcon: one icon with a tip in the notification area, and the shell's mouse reports on
// it turned into events. The component owns a hidden window; menus shown with that window as
// owner send their commands, measuring and drawing requests back as events.
//
// The entry is added by the first change of Icon or Tip and modified by later ones; the
// answer of the shell is not looked at (after a failed add the next change modifies). A tip
// keeps its first 63 characters. Freeing the component removes an entry it added. An
// exception that leaves an event goes to the application's error box.
#pragma once

#include "platform/forms/Component.h"
#include "platform/gdi/Icon.h"
#include "platform/ui/Messages.h"

#include <functional>
#include <memory>
#include <string>

struct TMessage;

using TIconEvent = std::function<void(TObject* Sender)>;
using TMenuEvent = std::function<void(TObject* Sender, WORD ItemID, int32_t Result)>;
using TMeasureItemEvent = std::function<void(TObject* Sender, MEASUREITEMSTRUCT& MeasureItemStruct)>;
using TDrawItemEvent = std::function<void(TObject* Sender, DRAWITEMSTRUCT& DrawItemStruct)>;

class TNotifyIcon : public TComponent {
public:
    explicit TNotifyIcon(TComponent* owner);
    ~TNotifyIcon() override;

    const TIcon& Icon() const { return *FIcon; }
    void SetIcon(const TIcon& icon);
    const std::string& Tip() const { return FTip; }
    void SetTip(const std::string& tip);
    // The stored picture of a form: taken into Icon without telling the shell.
    void ReadIcon(const TIcon& icon);

    // The hidden window the shell reports to, and the message number it reports with.
    HWND WindowHandle() const { return FWindowHandle; }
    UINT CallbackMessage() const { return FCallbackMessage; }
    // True once an add request was sent, until the entry is removed.
    bool Added() const { return FAdded; }

    TIconEvent OnLMouseDown;
    TIconEvent OnRMouseDown;
    TIconEvent OnLMouseUp;
    TIconEvent OnRMouseUp;
    TIconEvent OnLMouseDblClk;
    TIconEvent OnRMouseDblClk;
    TIconEvent OnMouseMove;
    TMenuEvent OnMenuClick;
    TMeasureItemEvent OnMeasureItem;
    TDrawItemEvent OnDrawItem;

private:
    void UpdateIcon();
    void RemoveIcon();
    void TakeIcon(const TIcon& icon);
    LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Dispatch(TMessage& m);
    const TIconEvent* MouseEvent(LPARAM mouseMessage) const;

    UINT FCallbackMessage = 0;
    HWND FWindowHandle = 0;
    bool FAdded = false;
    std::unique_ptr<TIcon> FIcon;
    HICON FIconHandle = 0; // the shell's copy of FIcon, 0 while it is empty
    std::string FTip;
};
