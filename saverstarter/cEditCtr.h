// cEditCtr: single-line edits for the starter's dialogs.
//
// TCustomZEdit adds to the form library's edit a text alignment (applied by recreating the
// window with ES_LEFT, ES_RIGHT or ES_CENTER, always with ES_MULTILINE so that the style is
// honoured) and a render hook that decides how the text looks when the focus arrives or
// leaves. It never asks for Enter or Escape, so a dialog's default and cancel buttons work
// while it has the focus, and it swallows the carriage return in its key-press step.
//
// TCustomZIntEdit holds a whole number between Minimum and Maximum (both included). Value is
// always read from the text: empty is 0, otherwise the text must convert strictly ("-12",
// "$1F"), else EConvertError. Typed characters that would make the text unconvertible or take
// it out of bounds are undone, text and selection; a lone "-" is let through while typing.
// Keys other than digits, Backspace, Home, End, Left, Right, Delete (and "-"/Insert when
// Minimum is negative) are dropped before the edit or its key events see them. With
// LeadingZero and Digits, the text gets leading zeros up to Digits characters when the focus
// leaves. Setting a bound that would leave the value or the other bound outside raises
// ERangeError and keeps the old bound. Writing Value never raises (the text becomes "0" on an
// error) and does not apply the bounds.
//
// TZIntEdit is the class stored forms name.
#pragma once

#include "platform/forms/Edit.h"
#include "platform/forms/Label.h"

#include <cstdint>
#include <functional>
#include <string>

class ERangeError : public Exception {
public:
    using Exception::Exception;
};

using TRenderEvent = std::function<void(TObject* Sender, bool GetsFocus, std::string& Value)>;

class TCustomZEdit : public TEdit {
public:
    explicit TCustomZEdit(TComponent* owner);

    TAlignment Alignment() const { return FAlignment; }
    virtual void SetAlignment(TAlignment alignment);
    // Value := the current text, then OnRender.
    virtual void Render(bool GetsFocus, std::string& Value);

    TRenderEvent OnRender;

    void WndProc(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void KeyPress(char& key) override;
    // Whether the control has the keyboard focus now.
    bool HasFocusNow() const;
    // Sets the text to what Render makes of it.
    void RenderIntoText(bool GetsFocus);

    TAlignment FAlignment = TAlignment::taRightJustify;
};

class TCustomZIntEdit : public TCustomZEdit {
public:
    explicit TCustomZIntEdit(TComponent* owner);

    int32_t Value() const;
    void SetValue(int32_t value);
    int32_t Digits() const { return FDigits; }
    void SetDigits(int32_t digits);
    int32_t Minimum() const { return FMinimum; }
    void SetMinimum(int32_t value);
    int32_t Maximum() const { return FMaximum; }
    void SetMaximum(int32_t value);
    bool LeadingZero() const { return FLeadingZero; }
    void SetLeadingZero(bool leadingZero);

    void Render(bool GetsFocus, std::string& Value) override;
    // Whether a key-down, key-up or character message's key may reach the edit.
    bool IsAllowedKey(const TMessage& message) const;
    // The text without its leading "0" characters.
    static std::string StripLeadingZeros(const std::string& s);

    void WndProc(TMessage& message) override;
    void Loaded() override;

protected:
    void HandleChar(TMessage& message);

    int32_t FDigits = 0;
    int32_t FMinimum = INT32_MIN;
    int32_t FMaximum = INT32_MAX;
    bool FLeadingZero = false;
};

class TZIntEdit : public TCustomZIntEdit {
public:
    explicit TZIntEdit(TComponent* owner);
};

// Strict conversion of a whole number: an optional sign, then decimal digits or "$" and
// hexadecimal digits, within 32 bits. Raises EConvertError "'x' is not a valid integer value".
int32_t ZStrToInt(const std::string& s);
