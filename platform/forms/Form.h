// TForm: a top-level window with caption, border style and icons, position, client size,
// canvas, a creation-parameters hook and the form events; Show, ShowModal with ModalResult,
// Close and a late Release; the active control, Tab between controls, Enter to the default
// button and Escape to the cancel button.
//
// Creation order: the constructor (which may load a stored form), then AfterConstruction
// runs OnCreate (CreateForm does both); the window is made when the form is first shown or
// its Handle is asked for. OnDestroy runs before the destructors.
#pragma once

#include "platform/forms/Controls.h"
#include "platform/ui/Backend.h"

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderIcons = uint8_t;
constexpr TBorderIcons biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8;
enum class TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
                       mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO, mrAll = 8;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // Runs OnCreate; called once after the most derived constructor.
    void AfterConstruction();

    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
    TPosition Position = TPosition::poDesigned;
    TFormStyle FormStyle = TFormStyle::fsNormal;
    bool KeyPreview = false;

    TRect ClientRect() const override;
    void SetClientSize(int width, int height) override;
    void SetClientWidth(int width) { SetClientSize(width, ClientHeight()); }
    void SetClientHeight(int height) { SetClientSize(ClientWidth(), height); }

    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* control);
    // Moves the focus to the next (or previous) focusable control in tab order.
    void SelectNext(TWinControl* current, bool forward);
    // Enter and Escape: clicks the default or cancel button; true when one took the key.
    bool DialogKey(WORD key);

    void SetVisible(bool visible) override;
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    TModalResult ShowModal();
    bool Modal() const { return FModal; }
    TModalResult ModalResult = mrNone;
    void Close();
    // Asks OnCloseQuery; true when the form may close.
    virtual bool CloseQuery();
    // Frees the form once the messages now pending have run; never touch it after.
    void Release();
    void BringToFront();

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnResize;
    TNotifyEvent OnPaint;
    TNotifyEvent OnActivate;

    void WndProc(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void BeforeDestruction() override;
    void BoundsChanged() override;
    void TextChanged() override;
    void Paint() override;
    virtual void Resize();
    virtual void DoShow();
    virtual void DoClose(TCloseAction& action);

private:
    friend class TWinControl;
    void FocusChanged(TWinControl* control);
    void FocusFirst();
    TFrameInsets Insets() const;
    void PlaceOnScreen();

    TWinControl* FActiveControl = nullptr;
    bool FModal = false;
    bool FCreated = false;
    bool FDestroyed = false;
};

// Makes a form: the constructor, then OnCreate.
template <class T, class... A> T* CreateForm(TComponent* owner, A&&... args)
{
    T* form = new T(owner, std::forward<A>(args)...);
    form->AfterConstruction();
    return form;
}
