/*
 * Builds the starter program's two forms as trees of stored-form objects, to be written out
 * elsewhere. Small helpers make a control with its position and size, and callers append further
 * properties and then move the finished control into its parent's children. Properties and
 * children are kept in the order they are added, so that order is part of the result. The settings
 * form is put together panel by panel, the main form directly from two components.
 */
#include "tools/generate/StarterForms.h"

#include "tools/generate/FormBuilding.h"

namespace {

// Position and size come first in the property list; whatever a caller appends follows them.
TFormObject Control(const char* cls, const char* name, int left, int top, int width, int height)
{
    return { cls, name, { Int("Left", left), Int("Top", top), Int("Width", width), Int("Height", height) }, {} };
}

// The four lines that draw a small screen outline inside a corner panel.
void AddScreenOutline(TFormObject& panel, int firstBevel)
{
    // The lines stop short of the corners to leave room for the radio buttons: the horizontal ones
    // span x 24 to 121, between buttons that end at 23 and begin at 124.
    const int tops[] = { 16, 80 };
    const int lefts[] = { 16, 128 };
    for (int i = 0; i < 2; ++i) {
        TFormObject line = Control("TBevel", "", 24, tops[i], 97, 2);
        line.Name = "Bevel" + std::to_string(firstBevel + i);
        line.Properties.push_back(Ident("Shape", "bsTopLine"));
        panel.Children.push_back(std::move(line));
    }
    for (int i = 0; i < 2; ++i) {
        TFormObject line = Control("TBevel", "", lefts[i], 24, 2, 49);
        // The vertical lines take the two numbers after the horizontal ones, so a first number of
        // 5 uses Bevel5 to Bevel8. Panels on one form need ranges that don't overlap.
        line.Name = "Bevel" + std::to_string(firstBevel + 2 + i);
        line.Properties.push_back(Ident("Shape", "bsLeftLine"));
        panel.Children.push_back(std::move(line));
    }
}

// The four corner buttons of a panel: corner k is named prefix + k, clicks go to radiokClick.
void AddCornerButtons(TFormObject& panel, const char* prefix, int checkedCorner)
{
    // Corners count across: 1 and 2 at the top, 3 and 4 at the bottom. The tab order runs down
    // instead, 1, 3, 2, 4.
    const int lefts[] = { 8, 124, 8, 124 };
    const int tops[] = { 8, 8, 76, 76 };
    const int tabOrders[] = { 0, 2, 1, 3 };
    for (int k = 1; k <= 4; ++k) {
        const std::string name = prefix + std::to_string(k);
        TFormObject radio = Control("TRadioButton", name.c_str(), lefts[k - 1], tops[k - 1], 15, 15);
        if (k == checkedCorner)
            radio.Properties.push_back(Bool("Checked", true));
        radio.Properties.push_back(Int("TabOrder", tabOrders[k - 1]));
        // Only the checked corner is a tab stop, so Tab enters the group at the selected button.
        // The handler names carry no prefix, so both panels name the same four.
        radio.Properties.push_back(Bool("TabStop", k == checkedCorner));
        radio.Properties.push_back(Ident("OnClick", "radio" + std::to_string(k) + "Click"));
        panel.Children.push_back(std::move(radio));
    }
}

TFormObject Panel(const char* name, int left, int top, int width, int height, const char* caption, int tabOrder)
{
    TFormObject panel = Control("TPanel", name, left, top, width, height);
    panel.Properties.push_back(Str("Caption", caption));
    panel.Properties.push_back(Int("TabOrder", tabOrder));
    return panel;
}

TFormObject Label(const char* name, int left, int top, int width, const char* caption)
{
    TFormObject label = Control("TLabel", name, left, top, width, 13);
    label.Properties.push_back(Str("Caption", caption));
    return label;
}

// Results 1 and 2 are the form library's OK and Cancel codes, so those buttons also answer Enter
// and Esc; another value, such as 3, gets neither. The fixed top of 160 and height of 25 leave 8
// pixels below in a client height of 193.
TFormObject Button(const char* name, int left, const char* caption, int modalResult, int tabOrder, const char* onClick)
{
    TFormObject button = Control("TButton", name, left, 160, 73, 25);
    button.Properties.push_back(Str("Caption", caption));
    if (modalResult == 1)
        button.Properties.push_back(Bool("Default", true));
    if (modalResult == 2)
        button.Properties.push_back(Bool("Cancel", true));
    button.Properties.push_back(Int("ModalResult", modalResult));
    button.Properties.push_back(Int("TabOrder", tabOrder));
    button.Properties.push_back(Ident("OnClick", onClick));
    return button;
}

} // namespace

TFormObject BuildStarterMainForm(const std::vector<uint8_t>& monitorIco)
{
    TFormObject form { "TfrmStartScreensaver", "frmStartScreensaver", {}, {} };
    auto& p = form.Properties;
    // This assignment replaces the whole list, so it has to come before AddFont, which appends.
    p = { Int("Left", 192), Int("Top", 107), Ident("BorderStyle", "bsNone"), Str("Caption", "HotSaver"),
        Int("ClientHeight", 40), Int("ClientWidth", 120) };
    AddFont(p, "clWindowText", -11, "MS Sans Serif", {});
    for (auto&& extra : { Ident("OnCreate", "FormCreate"), Ident("OnDestroy", "FormDestroy"), Int("PixelsPerInch", 96),
             Int("TextHeight", 13) })
        p.push_back(extra);

    // The picture first, then the tip: setting the tip puts the icon into the notification area.
    form.Children.push_back({ "TNotifyIcon", "niStartScreensaver",
        { Bin("Icon.Data", monitorIco), Str("Tip", "Screensaver Starter"),
            Ident("OnRMouseUp", "niStartScreensaverRMouseUp"),
            Ident("OnLMouseDblClk", "niStartScreensaverLMouseDblClk"),
            Ident("OnMenuClick", "niStartScreensaverMenuClick") },
        {} });
    // Stored disabled, so the 300 ms interval doesn't start to run until code enables the timer.
    form.Children.push_back({ "TTimer", "timerStart",
        { Bool("Enabled", false), Int("Interval", 300), Ident("OnTimer", "timerStartTimer") }, {} });
    return form;
}

TFormObject BuildSettingsForm(const std::vector<uint8_t>& monitorIco)
{
    TFormObject form { "TfrmSettings", "frmSettings", {}, {} };
    auto& p = form.Properties;
    p = { Int("Left", 245), Int("Top", 150), Set("BorderIcons", {}), Ident("BorderStyle", "bsDialog"),
        Str("Caption", "Screensaver Starter Settings"), Int("ClientHeight", 193), Int("ClientWidth", 321) };
    AddFont(p, "clWindowText", -11, "MS Sans Serif", {});
    for (auto&& extra : { Bin("Icon.Data", monitorIco), Ident("Position", "poScreenCenter"),
             Ident("OnCreate", "FormCreate"), Ident("OnShow", "FormShow"), Int("PixelsPerInch", 96),
             Int("TextHeight", 13) })
        p.push_back(extra);

    TFormObject start = Panel("panelStart", 8, 8, 145, 97, "", 0);
    // Starts at 5 because the other panel takes Bevel1 to Bevel4.
    AddScreenOutline(start, 5);
    // Built without the Label helper because it needs Alignment and AutoSize ahead of its caption.
    // With AutoSize off the label keeps its width of 97, which gives the centring an effect.
    TFormObject startLabel = Control("TLabel", "Label2", 24, 32, 97, 13);
    startLabel.Properties.push_back(Ident("Alignment", "taCenter"));
    startLabel.Properties.push_back(Bool("AutoSize", false));
    startLabel.Properties.push_back(Str("Caption", "Start Corner"));
    start.Children.push_back(std::move(startLabel));
    start.Children.push_back(Label("Label3", 24, 56, 57, "Elapse (ms):"));
    AddCornerButtons(start, "radioStart", 1);
    TFormObject time = Control("TZIntEdit", "txtTime", 88, 54, 33, 21);
    time.Properties.push_back(Ident("Alignment", "taRightJustify"));
    AddFont(time.Properties, "clWindowText", -11, "Ms Sans Serif", {});
    // The limits are stored ahead of the value, so a reader that applies properties in order knows
    // the range before 1000 arrives. Tab order 4 follows the four corner buttons, 0 to 3.
    for (auto&& extra : { Int("Minimum", -1000), Int("Maximum", 9999), Bool("ParentFont", false), Int("TabOrder", 4),
             Int("Value", 1000) })
        time.Properties.push_back(extra);
    start.Children.push_back(std::move(time));
    form.Children.push_back(std::move(start));

    TFormObject never = Panel("panelNever", 168, 8, 145, 97, "Never Start Corner", 1);
    AddScreenOutline(never, 1);
    // Corner 4 is checked here and corner 1 in the start panel, so the stored defaults don't pick
    // the same corner twice.
    AddCornerButtons(never, "radioNever", 4);
    form.Children.push_back(std::move(never));

    TFormObject hotkey = Panel("panelHotkey", 8, 112, 305, 33, "", 2);
    hotkey.Children.push_back(Label("Label1", 32, 9, 190, "Hotkey to start screensaver: Ctrl + Alt + "));
    TFormObject combo = Control("TComboBox", "comboHotkey", 224, 6, 41, 21);
    combo.Properties.push_back(Ident("Style", "csDropDownList"));
    combo.Properties.push_back(Int("ItemHeight", 13));
    // Filled by hand, as the property builders have none for lists: 26 one-letter strings, "A" to
    // "Z".
    TFormValue letters;
    letters.Kind = TValueKind::vaList;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters.List.push_back(TFormValue::String(std::string(1, c)));
    combo.Properties.push_back({ "Items.Strings", std::move(letters) });
    combo.Properties.push_back(Int("TabOrder", 0));
    hotkey.Children.push_back(std::move(combo));
    form.Children.push_back(std::move(hotkey));

    // Tab orders 3 to 5 continue after the three panels, 0 to 2. The buttons are 73 wide at steps
    // of 80, and the last ends at 313, 8 short of the client width.
    form.Children.push_back(Button("butOK", 80, "OK", 1, 3, "butOKClick"));
    form.Children.push_back(Button("butCancel", 160, "Cancel", 2, 4, "butCancelClick"));
    form.Children.push_back(Button("butExit", 240, "E&xit", 3, 5, "butExitClick"));
    return form;
}
