/*
 * Draws and runs a modal dialog whose text fields, buttons, frame and caption are all painted
 * inside one popup window. ShowModal creates the window when needed and pumps messages until
 * WindowProc calls Finish; typed characters go directly into the callers' secret buffers, and
 * Paint shows just a mask for each. The window stays up after an answer, so Wait can hold it
 * through a delay and ShowModal can use it again, until Close or the destructor removes it.
 * ClientHeight, Layout and Paint share the same constants and must be changed together.
 */
#include "provider/dialogs/SecretDialog.h"

#include "platform/gdi/Canvas.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/ui/Backend.h"
#include "platform/ui/BackendEvents.h"
#include "platform/ui/WindowSystem.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace {

constexpr const char* ClassName = "TLeafPasswordDialog";
// COLORREF keeps red in its lowest byte and blue in its third, the reverse of the usual web
// notation.
constexpr COLORREF NoteColor = 0x000080; // dark red
constexpr int Margin = 12;
constexpr int LineHeight = 16;
constexpr int FieldHeight = 21;
constexpr int FieldGap = 8;
constexpr int LabelWidth = 130;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
constexpr int ClientWidth = 360;
// The dialog draws its own frame and caption bar: a popup without a window-manager frame is
// stacked by us, so it shows above a full-screen scene that the window manager does not manage.
constexpr int Border = 3;
constexpr int CaptionHeight = 18;
// The first row below the caption bar, 3 + 18 = 21; height, layout and painting all count from
// here.
constexpr int ContentTop = Border + CaptionHeight;
constexpr COLORREF CaptionColor = 0x800000; // navy

// The masks: a small square per character.
constexpr int MaskSize = 5;
constexpr int MaskPitch = 8;

// Characters, not bytes: a character of any script counts once.
int CharacterCount(const TSecretText* text)
{
    if (text == nullptr)
        return 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so the two bytes C3
    // A9 count as one.
    int count = 0;
    for (std::size_t i = 0; i < text->Size(); ++i)
        count += (static_cast<unsigned char>(text->Data()[i]) & 0xC0) != 0x80;
    return count;
}

// Registers the class at first use and does nothing afterwards. Its procedure holds no dialog
// logic, because Create gives each window a procedure bound to its own object.
void EnsureClass()
{
    WNDCLASS existing;
    if (GetClassInfo(ClassName, existing))
        return;
    WNDCLASS wc;
    wc.lpszClassName = ClassName;
    wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProc(window, message, wParam, lParam);
    };
    wc.hbrBackground = clBtnFace;
    RegisterClass(wc);
}

std::vector<std::string> SplitLines(const std::string& text)
{
    // An empty note gives no lines, and therefore takes no room in the dialog. Blank lines in the
    // middle are kept; a line break at the very end adds none.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

// A negative d shrinks the rectangle, which is how Paint gets its inner edge.
TRect Inflate(const TRect& r, int d)
{
    return { r.Left - d, r.Top - d, r.Right + d, r.Bottom + d };
}

void DrawButton(TCanvas& canvas, const TRect& r, const std::string& caption, bool isDefault, bool pressed)
{
    DrawButtonFace(canvas, r, pressed, isDefault);
    int shift = pressed ? 1 : 0;
    int x = r.Left + (r.Width() - canvas.TextWidth(caption)) / 2 + shift;
    int y = r.Top + (r.Height() - canvas.TextHeight(caption)) / 2 + shift;
    canvas.TextOut(x, y, caption);
}

} // namespace

TSecretDialog::TSecretDialog(
    std::string caption, std::string prompt, std::string note, std::vector<TSecretField> fields)
    : FCaption(std::move(caption))
    , FPrompt(std::move(prompt))
    , FNoteLines(SplitLines(note))
    , FFields(std::move(fields))
{
}

// The window's procedure captures this object, so the window must not outlive it.
TSecretDialog::~TSecretDialog()
{
    Close();
}

// Adds up the same rows that Layout places. One field without a note needs 21 + 12 + 16 + 8 = 57
// above the field, 29 for it and 46 for the buttons and the bottom edge, 132 in all; each note
// line adds 16.
int TSecretDialog::ClientHeight() const
{
    int height = ContentTop + Margin + LineHeight * (1 + static_cast<int>(FNoteLines.size())) + FieldGap;
    height += static_cast<int>(FFields.size()) * (FieldHeight + FieldGap);
    return height + FieldGap + ButtonHeight + Margin + Border;
}

// Fills FBoxes with one box per field, in field order, which Paint and the mouse handling rely on.
// At a width of 360 the boxes start at 145 and are 200 wide, Cancel starts at 270 and OK at 189.
void TSecretDialog::Layout(int clientWidth)
{
    FBoxes.clear();
    int y = ContentTop + Margin + LineHeight * (1 + static_cast<int>(FNoteLines.size())) + FieldGap;
    int left = Border + Margin;
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        FBoxes.push_back(Bounds(left + LabelWidth, y, clientWidth - 2 * left - LabelWidth, FieldHeight));
        y += FieldHeight + FieldGap;
    }
    y += FieldGap;
    FCancelButton = Bounds(clientWidth - Border - Margin - ButtonWidth, y, ButtonWidth, ButtonHeight);
    FOkButton = FCancelButton.Offset(-(ButtonWidth + 6), 0);
}

// Leaves FWindow at 0 when no window could be made; ShowModal then answers as if the user had
// cancelled.
void TSecretDialog::Create(HWND owner)
{
    EnsureClass();
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    FWindow = CreateWindowEx(
        WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, ClassName, FCaption, WS_POPUP, 0, 0, ClientWidth, ClientHeight(), owner);
    if (FWindow == 0)
        return;
    SetWindowProc(FWindow, [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return WindowProc(window, message, wParam, lParam);
    });

    // Size the frame so that the client area is as laid out, and centre it on the screen.
    TRect frame;
    TRect client;
    GetWindowRect(FWindow, frame);
    GetClientRect(FWindow, client);
    int width = ClientWidth + (frame.Width() - client.Width());
    int height = ClientHeight() + (frame.Height() - client.Height());
    MoveWindow(FWindow, (screenWidth - width) / 2, (screenHeight - height) / 2, width, height, true);
    Layout(ClientWidth);

    FOwner = owner;
    // The owner takes no input from here until Close restores it.
    FOwnerDisabler.DisableOwner(owner);
    FFocused = 0;
    ShowWindow(FWindow, SW_SHOW);
    SetActiveWindow(FWindow);
    SetFocus(FWindow);
}

// Blocks until the dialog is answered. A window left from an earlier try is used again, and one
// destroyed in the meantime is replaced by a new one.
bool TSecretDialog::ShowModal(HWND owner)
{
    if (FWindow == 0 || !IsWindow(FWindow))
        Create(owner);
    if (FWindow == 0)
        return false;
    // These still hold the last answer when the window is reused; with FDone left true the loop
    // would end before anyone could type.
    FDone = false;
    FConfirmed = false;
    FFocused = 0;
    Invalidate();

    bool quit = !RunModalLoop([this] { return FDone; },
        [this](const MSG& queued) {
            MSG msg = queued;
            // Keys typed right after the one that brought the dialog up were queued for the owner
            // before the dialog had the focus; they are the start of the password. The character
            // of the owner's own key was made before the dialog existed and stays the owner's.
            if (msg.message == WM_KEYDOWN && FOwner != 0 && msg.hwnd != 0 && GetAncestorTopLevel(msg.hwnd) == FOwner)
                msg.hwnd = FWindow;
            TranslateMessage(msg);
            DispatchMessage(msg);
        });
    // Quitting counts as cancelling and removes the window. An ordinary answer leaves it on screen
    // for a delay or another try.
    if (quit) {
        Close();
        return false;
    }
    return FConfirmed;
}

void TSecretDialog::SetNote(const std::string& note)
{
    // The height follows from FNoteLines, so the old value has to be taken before the lines are
    // replaced.
    int oldHeight = ClientHeight();
    FNoteLines = SplitLines(note);
    if (FWindow != 0 && ClientHeight() != oldHeight) {
        TRect frame;
        GetWindowRect(FWindow, frame);
        int grow = ClientHeight() - oldHeight;
        // Half of the growth goes upwards, which keeps the dialog centred: a first note line adds
        // 16 and moves the top up by 8. Layout must follow, since fields and buttons shift down.
        MoveWindow(FWindow, frame.Left, frame.Top - grow / 2, frame.Width(), frame.Height() + grow, true);
        Layout(ClientWidth);
    }
    Invalidate();
}

// Returns false at once when there is no window to hold, which leaves the waiting to the caller.
bool TSecretDialog::Wait(unsigned ms)
{
    if (FWindow == 0 || !IsWindow(FWindow))
        return false;
    constexpr UINT_PTR WaitTimer = 1;
    // The end is judged by the elapsed ticks, not by the timer, whose message WindowProc ignores.
    // Comparing a difference stays right when the tick counter wraps during the wait.
    DWORD start = GetTickCount();
    // From here on WindowProc drops keys, clicks and close requests but still paints, so the note
    // appears during the wait.
    FWaiting = true;
    Invalidate();
    SetTimer(FWindow, WaitTimer, ms);
    RunModalLoop([&] { return GetTickCount() - start >= ms; });
    if (IsWindow(FWindow))
        KillTimer(FWindow, WaitTimer);
    // The queue serves timers before it reads new input, so keys typed during the wait may
    // not have been read yet: take in what has arrived and drop it with the rest.
    WindowBackend().WaitForEvents(GetTickCount());
    // Has to run while FWaiting is still set; otherwise the late keys would land in the field for
    // the next try.
    PumpPendingMessages();
    FWaiting = false;
    Invalidate();
    return true;
}

void TSecretDialog::SetFieldText(std::size_t index, TSecretText* text)
{
    if (index < FFields.size())
        FFields[index].Text = text;
}

void TSecretDialog::Close()
{
    // Clearing FWindow first makes a second call, such as the destructor's after an explicit
    // Close, return without doing anything.
    HWND window = std::exchange(FWindow, 0);
    if (window == 0)
        return;
    // The owner is enabled before the window goes, because a disabled window cannot take over
    // activation and focus.
    FOwnerDisabler.Restore();
    if (IsWindow(window))
        DestroyWindow(window);
    if (FOwner != 0 && IsWindow(FOwner)) {
        SetActiveWindow(FOwner);
        SetFocus(FOwner);
    }
}

// Only records the answer; the modal loop sees FDone and returns, with the window still up.
void TSecretDialog::Finish(bool confirmed)
{
    FConfirmed = confirmed;
    FDone = true;
}

void TSecretDialog::FocusField(int index)
{
    if (FFields.empty())
        return;
    int count = static_cast<int>(FFields.size());
    // Wraps in both directions, as % keeps the sign in C++: with three fields, -1 becomes (-1 + 3)
    // % 3 = 2 and 3 becomes 0.
    FFocused = ((index % count) + count) % count;
    Invalidate();
}

void TSecretDialog::Invalidate()
{
    if (FWindow != 0)
        InvalidateRect(FWindow, nullptr, false);
}

LRESULT TSecretDialog::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (FWaiting) {
        switch (message) {
        case WM_KEYDOWN:
        case WM_CHAR:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_CLOSE:
            return 0;
        default:
            break;
        }
    }
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    // Claims the background as erased, since Paint fills the whole client area; erasing it first
    // would only flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        // Asks for Tab, Enter and Escape too, which would otherwise be open to use as dialog
        // navigation before they get here.
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTTAB;
    case WM_TIMER:
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        // Enter confirms from whichever field has the focus and does not look at the contents;
        // judging empty or differing entries is left to the caller.
        case VK_RETURN:
            Finish(true);
            return 0;
        case VK_ESCAPE:
            Finish(false);
            return 0;
        case VK_TAB:
            FocusField(FFocused + ((GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1));
            return 0;
        case VK_BACK:
            if (!FFields.empty()) {
                // Removes a character, not a byte, so one Backspace takes away one mask.
                FFields[FFocused].Text->RemoveLastCharacter();
                Invalidate();
            }
            return 0;
        default:
            return 0;
        }
    case WM_CHAR:
        // Control characters (Enter, Escape, Tab, Backspace) were handled as keys.
        if (wParam >= 0x20 && wParam != 0x7F && !FFields.empty()) {
            // A character that does not fit is refused with a beep, not lost unnoticed.
            if (!FFields[FFocused].Text->AppendCharacter(static_cast<uint32_t>(wParam)))
                MessageBeep(MB_OK);
            Invalidate();
        }
        return 0;
    case WM_LBUTTONDOWN: {
        TPoint p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        for (std::size_t i = 0; i < FBoxes.size(); ++i)
            if (FBoxes[i].Contains(p))
                FocusField(static_cast<int>(i));
        // FPressed is 0 for OK, 1 for Cancel and -1 for neither.
        FPressed = FOkButton.Contains(p) ? 0 : FCancelButton.Contains(p) ? 1 : -1;
        if (FPressed >= 0) {
            // With the capture, the release is reported here even outside the window, so a button
            // cannot stay drawn as pressed.
            SetCapture(window);
            Invalidate();
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        if (FPressed < 0)
            return 0;
        ReleaseCapture();
        TPoint p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        int pressed = std::exchange(FPressed, -1);
        Invalidate();
        // A press counts only when it is released over the same button; dragging off before
        // letting go gives it up.
        if (pressed == 0 && FOkButton.Contains(p))
            Finish(true);
        else if (pressed == 1 && FCancelButton.Contains(p))
            Finish(false);
        return 0;
    }
    case WM_CLOSE:
        Finish(false);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

void TSecretDialog::Paint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, ps);
    if (dc == nullptr)
        return;
    TCanvas& canvas = *dc;
    TRect client;
    GetClientRect(window, client);
    canvas.BrushColor = clBtnFace;
    canvas.FillRect(client);
    canvas.Font = TFont {};

    // Frame and caption bar.
    Frame3D(canvas, client, clBtnFace, clBlack);
    Frame3D(canvas, Inflate(client, -1), clBtnHighlight, clBtnShadow);
    TRect caption { Border, Border, client.Right - Border, ContentTop - 1 };
    canvas.BrushColor = CaptionColor;
    canvas.FillRect(caption);
    canvas.Font.Style = static_cast<uint8_t>(TFontStyle::fsBold);
    canvas.Font.Color = clWhite;
    canvas.TextColor = clWhite;
    canvas.TextOut(caption.Left + 4, caption.Top + (caption.Height() - canvas.TextHeight(FCaption)) / 2, FCaption);
    canvas.Font.Style = 0;

    int left = Border + Margin;
    int y = ContentTop + Margin;
    canvas.Font.Color = clBlack;
    canvas.TextColor = clBlack;
    canvas.TextOut(left, y, FPrompt);
    y += LineHeight;
    canvas.Font.Color = NoteColor;
    canvas.TextColor = NoteColor;
    for (const std::string& line : FNoteLines) {
        canvas.TextOut(left, y, line);
        y += LineHeight;
    }
    canvas.Font.Color = clBlack;
    canvas.TextColor = clBlack;

    for (std::size_t i = 0; i < FFields.size(); ++i) {
        // Needs a box for each field, so Layout must have run before the first paint.
        const TRect& box = FBoxes[i];
        int labelY = box.Top + (box.Height() - canvas.TextHeight(FFields[i].Label)) / 2;
        canvas.TextOut(left, labelY, FFields[i].Label);
        DrawSunkenField(canvas, box, clWindow);
        // One mask per character typed (as many as fit), then the caret.
        const int masks = std::min(CharacterCount(FFields[i].Text), (box.Width() - 12) / MaskPitch);
        canvas.BrushColor = clBlack;
        const int maskTop = box.Top + (box.Height() - MaskSize) / 2;
        // A box 200 wide has room for (200 - 12) / 8 = 23 masks. Longer entries are still taken in
        // full but look the same from there on.
        for (int m = 0; m < masks; ++m)
            canvas.FillRect(Bounds(box.Left + 5 + m * MaskPitch, maskTop, MaskSize, MaskSize));
        // The caret is left out during a wait, when typing has no effect. In an empty field it
        // stands at the left edge, otherwise just after the last mask.
        if (static_cast<int>(i) == FFocused && !FWaiting) {
            const int caretX = box.Left + 4 + masks * MaskPitch;
            canvas.FillRect({ caretX, box.Top + 4, caretX + 1, box.Bottom - 4 });
        }
    }
    DrawButton(canvas, FOkButton, "OK", true, FPressed == 0);
    DrawButton(canvas, FCancelButton, "Cancel", false, FPressed == 1);
    EndPaint(window, ps);
}
