// TRadioButton.
#include "platform/forms/RadioButton.h"

#include "platform/gdi/ClassicLook.h"

#include <algorithm>

namespace {
// The classic 12 × 12 radio circle: 'd' dark grey, 'k' black, 'w' white, 'l' light grey,
// 'i' inside, '.' nothing.
const char* const Circle[12] = { "....dddd....", "..ddkkkkdd..", ".dkkiiiikkw.", ".dkiiiiiilw.", "dkiiiiiiiilw",
    "dkiiiiiiiilw", "dkiiiiiiiilw", "dkiiiiiiiilw", ".dkiiiiiilw.", ".dllllllllw.", "..wwllllww..", "....wwww...." };
// Painted 4 pixels in from the circle's left and top, so it fills columns and rows 4 to 7 of the
// 12.
const char* const Dot[4] = { ".kk.", "kkkk", "kkkk", ".kk." };
} // namespace

TRadioButton::TRadioButton(TComponent* owner)
    : TPressControl(owner)
{
    SetClassName("TRadioButton");
    FWidth = 113;
    FHeight = 17;
}

// The list follows the parent's control order and includes this button itself; without a parent it
// is empty.
std::vector<TRadioButton*> TRadioButton::Group() const
{
    std::vector<TRadioButton*> group;
    if (!FParent)
        return group;
    for (int i = 0; i < FParent->ControlCount(); ++i)
        if (auto* r = dynamic_cast<TRadioButton*>(FParent->Controls(i)))
            group.push_back(r);
    return group;
}

void TRadioButton::SetChecked(bool checked)
{
    // This return also ends the recursion below, since clearing a button that is already clear
    // does nothing.
    if (checked == FChecked)
        return;
    FChecked = checked;
    // Tab therefore reaches the group at its selected button, and the arrow keys do the rest.
    TabStop = checked;
    Invalidate();
    // A cleared button raises no OnClick and leaves the others as they are, so a program can leave
    // a group with nothing selected.
    if (!checked)
        return;
    for (auto* other : Group())
        if (other != this)
            other->SetChecked(false);
    // The base method is named outright because this class's own Click is empty. It comes last, so
    // a handler already finds the other buttons cleared.
    TWinControl::Click();
}

void TRadioButton::Paint()
{
    TCanvas& c = Canvas();
    int cy = (FHeight - 12) / 2;
    int cx = Alignment == TAlignment::taRightJustify ? 0 : FWidth - 12;
    // A pressed or disabled button shows its inside in the face colour instead of the window
    // colour.
    COLORREF inside = FEnabled && !Pressed() ? clWindow : clBtnFace;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            COLORREF color;
            switch (Circle[y][x]) {
            case 'd':
                color = clBtnShadow;
                break;
            case 'k':
                color = clBlack;
                break;
            case 'w':
                color = clBtnHighlight;
                break;
            case 'l':
                color = clBtnFace;
                break;
            case 'i':
                color = inside;
                break;
            default:
                // Pixels outside the circle keep what is already on the canvas.
                continue;
            }
            c.SetPixel(cx + x, cy + y, color);
        }
    if (FChecked)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                if (Dot[y][x] == 'k')
                    c.SetPixel(cx + 4 + x, cy + 4 + y, FEnabled ? clBlack : clBtnShadow);
    if (FCaption.empty())
        return;
    c.Font = Font;
    int th = c.TextHeight("Wg");
    // The caption starts after the 12-pixel circle and a gap of 5.
    int tx = Alignment == TAlignment::taRightJustify ? 17 : 0;
    int ty = (FHeight - th) / 2;
    DrawAcceleratorText(c, tx, ty, FCaption, FEnabled);
    if (Focused())
        DrawFocusRect(c, { tx - 1, ty, tx + AcceleratorTextWidth(c, FCaption) + 1, ty + th });
}

void TRadioButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // EndPress clears the pressed state before the base class handles the release; selecting waits
    // until after that, so OnClick follows the mouse-up handling.
    bool select = EndPress(button, x, y);
    TWinControl::MouseUp(button, shift, x, y);
    if (select)
        SetChecked(true);
}

// A mouse click alone raises nothing: OnClick comes when the button becomes selected.
void TRadioButton::Click()
{
}

void TRadioButton::KeyDown(WORD& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    if (key == VK_SPACE) {
        SetChecked(true);
        return;
    }
    if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN)
        return;
    auto group = Group();
    // Buttons that cannot take the focus are skipped by the arrows. This button may drop out too,
    // which the search below allows for.
    std::erase_if(group, [](TRadioButton* r) { return !r->CanFocus(); });
    auto it = std::find(group.begin(), group.end(), this);
    if (group.size() < 2 || it == group.end())
        return;
    size_t i = size_t(it - group.begin());
    size_t n = group.size();
    // Both directions wrap round. With n = 3, Left from i = 0 gives (0 + 3 - 1) % 3 = 2; adding n
    // first keeps the unsigned index from going below zero.
    size_t next = (key == VK_RIGHT || key == VK_DOWN) ? (i + 1) % n : (i + n - 1) % n;
    // The focus moves before the selection, so an OnClick handler runs with the newly selected
    // button already focused.
    group[next]->SetFocus();
    group[next]->SetChecked(true);
}
