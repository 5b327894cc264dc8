// TEdit: a single-line text field with a caret and a selection. Typing replaces the
// selection; Backspace and Delete remove; Left, Right, Home and End move the caret (with
// Shift extending the selection). MaxLength limits typed text (0: none), ReadOnly refuses
// changes, PasswordChar shows every character as that one, AutoSelect selects everything
// when the field gets the focus. The alignment comes from the window's ES_LEFT, ES_RIGHT or
// ES_CENTER style, so a creation-parameters hook chooses it; with ES_MULTILINE the field
// asks for every key (Enter and Escape too).
#pragma once

#include "platform/forms/Controls.h"

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);

    void SetCaption(const std::string& text) override;
    int MaxLength = 0;
    bool ReadOnly = false;
    char PasswordChar = 0;
    bool AutoSelect = true;

    int SelStart() const { return std::min(FAnchor, FCaret); }
    int SelLength() const { return std::abs(FCaret - FAnchor); }
    void SetSelStart(int start);
    void SetSelLength(int length);
    std::string SelText() const { return FCaption.substr(size_t(SelStart()), size_t(SelLength())); }
    void SelectAll();
    int CaretPos() const { return FCaret; }
    TNotifyEvent OnChange;

    void WndProc(TMessage& message) override;

protected:
    void Paint() override;
    void DoEnter() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    LRESULT DialogCode() override;
    void DefaultKeyHandler(TMessage& message) override;
    // Inserts a typed character or applies Backspace.
    void TypeChar(char ch);
    void KeyMove(WORD key, bool extend);
    void Change();
    std::string Shown() const;
    int TextX(TCanvas& c) const;

    int FCaret = 0;
    int FAnchor = 0;
};
