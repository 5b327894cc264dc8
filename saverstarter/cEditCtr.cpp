// cEditCtr: TCustomZEdit, TCustomZIntEdit, TZIntEdit.
#include "saverstarter/cEditCtr.h"

#include <algorithm>

int32_t ZStrToInt(const std::string& s)
{
    auto fail = [&s]() { return EConvertError("'" + s + "' is not a valid integer value"); };
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    }
    // A bare "", "-", "$" or "-$" ends here, because no digit is left to convert.
    if (i == s.size())
        throw fail();
    // The magnitude a negative number may reach is one more than a positive one's.
    const uint64_t limit = negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX);
    uint64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            throw fail();
        // Checking after each digit keeps the magnitude at or below 2147483648 before the next
        // multiplication, so 64 bits cannot overflow however long the input is.
        magnitude = magnitude * uint64_t(base) + uint64_t(digit);
        if (magnitude > limit)
            throw fail();
    }
    // For "-2147483648" the magnitude does not fit int32_t, so the negation is done in 64 bits
    // before narrowing.
    return negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
}

// TCustomZEdit

TCustomZEdit::TCustomZEdit(TComponent* owner)
    : TEdit(owner)
{
    SetClassName("TCustomZEdit");
}

void TCustomZEdit::SetAlignment(TAlignment alignment)
{
    if (alignment == FAlignment)
        return;
    FAlignment = alignment;
    RecreateWnd();
}

void TCustomZEdit::Render(bool GetsFocus, std::string& Value)
{
    Value = Text();
    if (OnRender)
        OnRender(this, GetsFocus, Value);
}

void TCustomZEdit::CreateParams(TCreateParams& params)
{
    TEdit::CreateParams(params);
    params.Style |= ES_MULTILINE;
    switch (FAlignment) {
    case TAlignment::taLeftJustify:
        params.Style |= ES_LEFT;
        break;
    case TAlignment::taRightJustify:
        params.Style |= ES_RIGHT;
        break;
    case TAlignment::taCenter:
        params.Style |= ES_CENTER;
        break;
    }
}

void TCustomZEdit::KeyPress(char& key)
{
    TEdit::KeyPress(key);
    if (key == '\r')
        key = 0;
}

bool TCustomZEdit::HasFocusNow() const
{
    // Before the window exists the answer is false, so setters called during construction or
    // loading render the text as unfocused.
    return HandleAllocated() && Focused();
}

void TCustomZEdit::RenderIntoText(bool GetsFocus)
{
    std::string s;
    Render(GetsFocus, s);
    SetText(s);
}

void TCustomZEdit::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        TEdit::WndProc(m);
        m.Result &= ~DLGC_WANTALLKEYS;
        return;
    // The text is rendered before the base gets the message, so SelectAll covers the final text.
    // On losing the focus the base goes first and the rendering follows.
    case WM_SETFOCUS:
        RenderIntoText(true);
        TEdit::WndProc(m);
        if (AutoSelect)
            SelectAll();
        return;
    case WM_KILLFOCUS:
        TEdit::WndProc(m);
        RenderIntoText(false);
        return;
    default:
        TEdit::WndProc(m);
    }
}

// TCustomZIntEdit

TCustomZIntEdit::TCustomZIntEdit(TComponent* owner)
    : TCustomZEdit(owner)
{
    SetClassName("TCustomZIntEdit");
    SetText("0");
}

int32_t TCustomZIntEdit::Value() const
{
    return Text().empty() ? 0 : ZStrToInt(Text());
}

void TCustomZIntEdit::SetValue(int32_t value)
{
    try {
        SetText(std::to_string(value));
        RenderIntoText(HasFocusNow());
    } catch (const std::exception&) {
        SetText("0");
    }
}

// Rendering starts from the current text and only adds zeros. With the text at "007", lowering
// Digits from 3 to 2 leaves "007".
void TCustomZIntEdit::SetDigits(int32_t digits)
{
    FDigits = digits;
    RenderIntoText(HasFocusNow());
}

void TCustomZIntEdit::SetMinimum(int32_t value)
{
    if (FMaximum < value || Value() < value)
        throw ERangeError("Minimum value should be less than both maximum and current value.");
    FMinimum = value;
}

void TCustomZIntEdit::SetMaximum(int32_t value)
{
    if (value < FMinimum || value < Value())
        throw ERangeError("Maximum value should be greater than both minimum and current value.");
    FMaximum = value;
}

void TCustomZIntEdit::SetLeadingZero(bool leadingZero)
{
    if (leadingZero == FLeadingZero)
        return;
    FLeadingZero = leadingZero;
    if (leadingZero) {
        RenderIntoText(HasFocusNow());
    } else {
        std::string stripped = StripLeadingZeros(Text());
        if (stripped != Text())
            SetText(stripped);
    }
}

void TCustomZIntEdit::Render(bool GetsFocus, std::string& Value)
{
    TCustomZEdit::Render(GetsFocus, Value);
    if (GetsFocus || !FLeadingZero || FDigits == 0)
        return;
    // The count comes from the stored text, sign included, not from what OnRender made of it: "-7"
    // with Digits 4 gets two zeros and becomes "-007". 64 bits keep the subtraction from
    // overflowing for a negative Digits.
    int64_t count = int64_t(FDigits) - int64_t(Text().size());
    std::string zeros(size_t(std::max<int64_t>(count, 0)), '0');
    if (!Value.empty() && Value[0] == '-')
        Value = "-" + zeros + Value.substr(1);
    else
        Value = zeros + Value;
}

// "007" becomes "7" and "000" becomes empty, which Value reads as 0. A text that starts with "-"
// comes back unchanged.
std::string TCustomZIntEdit::StripLeadingZeros(const std::string& s)
{
    size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? std::string() : s.substr(first);
}

bool TCustomZIntEdit::IsAllowedKey(const TMessage& m) const
{
    // Key codes and characters share this table, so 46 admits Delete as a key and "." as a
    // character. HandleChar undoes such a character because the text no longer converts.
    uint8_t b = uint8_t(m.WParam & 0xFF);
    if (b >= '0' && b <= '9')
        return true;
    switch (b) {
    case 8: // Backspace
    case 35: // End, "#"
    case 36: // Home, "$"
    case 37: // Left, "%"
    case 39: // Right, "'"
    case 46: // Delete, "."
        return true;
    case 45: // Insert, "-"
        return FMinimum < 0;
    default:
        return false;
    }
}

// The edit applies the character first and the resulting text is judged afterwards. With Maximum
// 50, typing "9" after "5" gives "59", which is put back to "5". With Minimum 1, erasing the last
// digit gives 0 and is undone too.
void TCustomZIntEdit::HandleChar(TMessage& m)
{
    if (!IsAllowedKey(m))
        return;
    std::string oldText = Text();
    int oldStart = SelStart();
    int oldLength = SelLength();
    TCustomZEdit::WndProc(m);
    // This test must come before Value, which would raise on "-" and so undo the first character
    // of a negative number.
    if (Text() == "-")
        return;
    // A rejected character puts back the text and where the caret and selection were, so
    // that typing goes on where it was.
    try {
        int32_t v = Value();
        if (v >= FMinimum && v <= FMaximum)
            return;
    } catch (const EConvertError&) {
    }
    SetText(oldText);
    SetSelStart(oldStart);
    SetSelLength(oldLength);
}

void TCustomZIntEdit::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (IsAllowedKey(m))
            TCustomZEdit::WndProc(m);
        return;
    case WM_CHAR:
        HandleChar(m);
        return;
    default:
        TCustomZEdit::WndProc(m);
    }
}

void TCustomZIntEdit::Loaded()
{
    TCustomZEdit::Loaded();
    // Writing the number back normalises a loaded text, such as "" to "0" or "$1F" to "31", before
    // zeros are added.
    SetText(std::to_string(Value()));
    RenderIntoText(HasFocusNow());
}

// TZIntEdit

TZIntEdit::TZIntEdit(TComponent* owner)
    : TCustomZIntEdit(owner)
{
    SetClassName("TZIntEdit");
}
