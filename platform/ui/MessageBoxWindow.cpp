/*
 * Runs a message box as an ordinary window with its own modal loop. RunMessageBoxWindow fills a
 * TBoxState on its stack, sizes the window from it and passes its address to BoxProc, which draws
 * it and turns mouse and key input into an answer. BoxProc only stores the answer in Result; the
 * loop sees it, and RunMessageBoxWindow then enables the owner, destroys the window and returns.
 * Buttons are drawn and hit-tested with the same rectangles rather than being windows of their
 * own.
 */
#include "platform/ui/MessageBoxWindow.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/ui/Backend.h"
#include "platform/ui/ModalLoop.h"
#include "platform/ui/WindowObject.h"
#include "platform/ui/WindowSystem.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

constexpr const char* BoxClass = "LeafMessageBox";
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
constexpr int ButtonGap = 8;
constexpr int Margin = 12;

// Shared by RunMessageBoxWindow and BoxProc, and must outlive the window that points at it. Result
// 0 means the box is still open, which works because no button identifier is 0. Pressed is a
// position in Buttons, -1 for none.
struct TBoxState {
    std::vector<std::string> Lines;
    std::vector<int> Buttons;
    int Cancel = IDCANCEL;
    int Result = 0;
    int Pressed = -1;
    TRect ButtonRect(int index, int clientWidth, int clientHeight) const
    {
        // The row is centred and sits one margin above the bottom edge. Three buttons take 3 * 75
        // + 2 * 8 = 241; in a client area 265 wide the first starts at 12 and the second at 95.
        int total = int(Buttons.size()) * ButtonWidth + (int(Buttons.size()) - 1) * ButtonGap;
        int left = (clientWidth - total) / 2 + index * (ButtonWidth + ButtonGap);
        return Bounds(left, clientHeight - Margin - ButtonHeight, ButtonWidth, ButtonHeight);
    }
};

// The letter after & is also what WM_CHAR compares with, so changing a text changes its key. OK
// and Cancel have no letter.
const char* ButtonText(int id)
{
    switch (id) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "&Abort";
    case IDRETRY:
        return "&Retry";
    case IDIGNORE:
        return "&Ignore";
    case IDYES:
        return "&Yes";
    case IDNO:
        return "&No";
    default:
        return "?";
    }
}

std::string WithoutAmpersand(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '&')
            out += c;
    return out;
}

void Paint(HWND window, TBoxState& box)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, ps);
    TRect client;
    GetClientRect(window, client);
    dc->BrushColor = clBtnFace;
    dc->FillRect(client);
    int lineHeight = dc->TextHeight("Ag");
    for (size_t i = 0; i < box.Lines.size(); ++i)
        dc->TextOut(Margin, Margin + int(i) * lineHeight, box.Lines[i]);
    for (size_t i = 0; i < box.Buttons.size(); ++i) {
        TRect r = box.ButtonRect(int(i), client.Width(), client.Height());
        DrawButtonFace(*dc, r, box.Pressed == int(i), false);
        std::string label = WithoutAmpersand(ButtonText(box.Buttons[i]));
        dc->TextOut(r.Left + (r.Width() - dc->TextWidth(label)) / 2, r.Top + (r.Height() - lineHeight) / 2, label);
    }
    EndPaint(window, ps);
}

// Uses the client size at this moment, as Paint does, so a hit matches what is on the screen.
int ButtonAt(HWND window, const TBoxState& box, TPoint p)
{
    TRect client;
    GetClientRect(window, client);
    for (size_t i = 0; i < box.Buttons.size(); ++i)
        if (box.ButtonRect(int(i), client.Width(), client.Height()).Contains(p))
            return int(i);
    return -1;
}

LRESULT BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state arrives as the creation parameter. Messages that come before it find no object and
    // get the default handling below.
    if (message == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        SetWindowObject(window, static_cast<TBoxState*>(cs->lpCreateParams));
        return 0;
    }
    auto* box = GetWindowObject<TBoxState>(window);
    if (!box)
        return DefWindowProc(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint(window, *box);
        return 0;
    // Paint fills the whole client area itself.
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        box->Pressed = ButtonAt(window, *box, { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
        // The capture brings the release here even when the pointer has left the window, so
        // Pressed is always cleared again.
        SetCapture(window);
        InvalidateRect(window, nullptr, false);
        return 0;
    case WM_LBUTTONUP: {
        ReleaseCapture();
        int at = ButtonAt(window, *box, { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
        // Press and release must be on the same button; sliding off before the release cancels the
        // click.
        if (at >= 0 && at == box->Pressed)
            box->Result = box->Buttons[size_t(at)];
        box->Pressed = -1;
        InvalidateRect(window, nullptr, false);
        return 0;
    }
    case WM_KEYDOWN:
        // There is no button focus: Enter and Space always answer with the first button.
        if (wParam == VK_RETURN || wParam == VK_SPACE)
            box->Result = box->Buttons.front();
        else if (wParam == VK_ESCAPE)
            box->Result = box->Cancel;
        return 0;
    case WM_CHAR:
        for (int id : box->Buttons) {
            std::string text = ButtonText(id);
            size_t amp = text.find('&');
            // The limit keeps the value within what tolower accepts. The letters within one set of
            // buttons differ, so at most one of them matches.
            if (wParam <= 0xFF && amp != std::string::npos && amp + 1 < text.size()
                && std::tolower(static_cast<unsigned char>(text[amp + 1])) == std::tolower(int(wParam)))
                box->Result = id;
        }
        return 0;
    case WM_CLOSE:
        // The window is not destroyed here; the loop ends on the answer, and the window goes after
        // the owner has been enabled.
        box->Result = box->Cancel;
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// Accepts both line endings and keeps empty lines in the middle: "a\r\n\r\nb" gives "a", "" and
// "b". A final line break adds no line, and empty text still gives one empty line, so the box
// keeps room for it.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

} // namespace

std::vector<int> MessageBoxButtons(UINT type)
{
    // Only the low four bits name the buttons; the other bits of type are ignored, and an unknown
    // value gives a lone OK.
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return { IDOK, IDCANCEL };
    case 2: // MB_ABORTRETRYIGNORE
        return { IDABORT, IDRETRY, IDIGNORE };
    case 3: // MB_YESNOCANCEL
        return { IDYES, IDNO, IDCANCEL };
    case MB_YESNO:
        return { IDYES, IDNO };
    case 5: // MB_RETRYCANCEL
        return { IDRETRY, IDCANCEL };
    default:
        return { IDOK };
    }
}

// The answer for Escape, closing or a quit, always one of the box's own buttons: Cancel if
// present, else No, else Ignore, else OK.
int MessageBoxCancelAnswer(UINT type)
{
    std::vector<int> buttons = MessageBoxButtons(type);
    if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end())
        return IDCANCEL;
    if (std::find(buttons.begin(), buttons.end(), IDNO) != buttons.end())
        return IDNO;
    if (std::find(buttons.begin(), buttons.end(), IDIGNORE) != buttons.end())
        return IDIGNORE;
    return IDOK;
}

int RunMessageBoxWindow(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    WNDCLASS wc;
    if (!GetClassInfo(BoxClass, wc)) {
        wc.lpfnWndProc = BoxProc;
        wc.lpszClassName = BoxClass;
        RegisterClass(wc);
    }
    TBoxState box;
    box.Lines = SplitLines(text);
    box.Buttons = MessageBoxButtons(type);
    box.Cancel = MessageBoxCancelAnswer(type);

    // Size from the text, measured with the dialog font.
    TBitmap scratch(1, 1);
    TCanvas measure(&scratch);
    int textWidth = 0;
    for (const std::string& line : box.Lines)
        textWidth = std::max(textWidth, measure.TextWidth(line));
    int lineHeight = measure.TextHeight("Ag");
    int buttonsWidth = int(box.Buttons.size()) * ButtonWidth + (int(box.Buttons.size()) - 1) * ButtonGap;
    int clientWidth = std::max({ textWidth, buttonsWidth, 120 }) + 2 * Margin;
    // The three margins lie above the text, between text and buttons, and below the buttons. Two
    // lines of height 13 give 26 + 23 + 36 = 85.
    int clientHeight = int(box.Lines.size()) * lineHeight + ButtonHeight + 3 * Margin;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
    DWORD exStyle = WS_EX_TOPMOST | WS_EX_DLGMODALFRAME;
    // CreateWindowEx takes the outer size, so the frame is added: 3 on each side and 21 on top
    // make the window 6 wider and 24 higher than its client area.
    TFrameInsets frame = FrameInsets(style, exStyle);
    int width = clientWidth + frame.Left + frame.Right;
    int height = clientHeight + frame.Top + frame.Bottom;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

    HWND window
        = CreateWindowEx(exStyle, BoxClass, caption, style, x, y, width, height, IsWindow(owner) ? owner : 0, &box);
    if (!window)
        return 0;
    // The owner is disabled only once the box exists, so a failed creation leaves it usable.
    TModalDisabler disabler;
    disabler.DisableOwner(owner);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);

    // A quit, or the box's window gone, answers as Cancel would.
    RunModalLoop([&] { return box.Result != 0 || !IsWindow(window); });
    if (box.Result == 0)
        box.Result = box.Cancel;
    // The owner is enabled while the box still exists, so that it can become active again when the
    // box goes.
    disabler.Restore();
    if (IsWindow(window))
        DestroyWindow(window);
    return box.Result;
}
