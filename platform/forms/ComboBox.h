// TComboBox: a drop-down list (no free text). Items are chosen by clicking the field and then
// an item of the list that opens under it, or with the arrow keys, or by typing an item's
// first letter; every change of ItemIndex by the user raises OnChange. F4 or Alt+Down opens
// the list; Enter takes the item under the highlight, Escape closes the list.
#pragma once

#include "platform/forms/Controls.h"

#include <string>
#include <vector>

class TComboList;

constexpr UINT CM_COMBOCHOICE = CM_BASE + 100;

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList };

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;

    std::vector<std::string> Items;
    TComboBoxStyle Style = TComboBoxStyle::csDropDownList;
    int DropDownCount = 8;
    int ItemIndex() const { return FItemIndex; }
    // -1 for none; raises EListError ("List index out of bounds") past the items.
    void SetItemIndex(int index);
    std::string Text() const;
    bool DroppedDown() const { return FList != nullptr; }
    void SetDroppedDown(bool dropped);
    TNotifyEvent OnChange;
    int ItemHeight() const;
    void WndProc(TMessage& message) override;

protected:
    friend class TComboList;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void DoExit() override;
    LRESULT DialogCode() override;
    void UserSelect(int index);

private:
    int FItemIndex = -1;
    int FHot = -1; // highlighted item of the open list
    TComboList* FList = nullptr;
};
