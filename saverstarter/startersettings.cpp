/*
 * Carries the delay, the two corners and the hot key between the ini file, the dialog's controls
 * and the live values, of which the delay is the interval of the timer given to the constructor.
 * LoadSettings sets controls and live values together from the file. SaveSettings goes the other
 * way, from the controls through the file to the live values, and ShowLiveSettings puts the
 * controls back when the write fails. FormCreate's values have to be in place before the first
 * load, because LoadSettings falls back on FHotkey.
 */
#include "saverstarter/startersettings.h"

#include "platform/forms/Application.h"
#include "platform/forms/FormResource.h"
#include "platform/forms/Timer.h"
#include "platform/sys/IniFiles.h"
#include "platform/ui/WindowSystem.h"
#include "saverstarter/ZIntEditClasses.h"

#include <cctype>

bool FirstShow = true;
TfrmSettings* frmSettings = nullptr;

namespace {

// Milliseconds, both bounds included; loading and saving check against the same pair.
constexpr int MinimumDelay = 50;
constexpr int MaximumDelay = 9999;

bool ValidCorner(int corner)
{
    return corner >= 1 && corner <= 4;
}

// The corner number of the first selected button of a group, tested 1 to 4; 0 when none is.
int SelectedCorner(TRadioButton* const (&group)[4])
{
    for (int k = 1; k <= 4; ++k)
        if (group[k - 1]->Checked())
            return k;
    return 0;
}

} // namespace

TfrmSettings::TfrmSettings(TComponent* owner, TTimer* startTimer)
    : TForm(owner)
    , FStartTimer(startTimer)
{
    SetClassName("TfrmSettings");
    RegisterHandler("FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); }));
    RegisterHandler("FormShow", TNotifyEvent([this](TObject* s) { FormShow(s); }));
    RegisterHandler("butOKClick", TNotifyEvent([this](TObject* s) { butOKClick(s); }));
    RegisterHandler("butCancelClick", TNotifyEvent([this](TObject* s) { butCancelClick(s); }));
    RegisterHandler("butExitClick", TNotifyEvent([this](TObject* s) { butExitClick(s); }));
    for (int k = 1; k <= 4; ++k)
        RegisterHandler(
            "radio" + std::to_string(k) + "Click", TNotifyEvent([this, k](TObject* s) { RadioClick(s, k); }));

    // Has to come before ReadComponentRes, so that the class of txtTime is known when the stored
    // form is read.
    RegisterZIntEditClasses();
    std::vector<TComponentField> fields { Field("panelStart", panelStart), Field("panelNever", panelNever),
        Field("panelHotkey", panelHotkey), Field("txtTime", txtTime), Field("comboHotkey", comboHotkey),
        Field("butOK", butOK), Field("butCancel", butCancel), Field("butExit", butExit) };
    // Component names count corners from 1 and the arrays from 0: "radioStart3" lands in
    // radioStart[2].
    for (int k = 1; k <= 4; ++k) {
        fields.push_back(Field("radioStart" + std::to_string(k), radioStart[k - 1]));
        fields.push_back(Field("radioNever" + std::to_string(k), radioNever[k - 1]));
    }
    ReadComponentRes("TfrmSettings", this, fields);
}

// Sets live values only and leaves the controls to LoadSettings.
void TfrmSettings::FormCreate(TObject*)
{
    CornerRect(1, FStartRect);
    CornerRect(4, FNeverRect);
    FStartCorner = 1;
    FNeverCorner = 4;
    FHotkey = "S";
}

void TfrmSettings::FormShow(TObject*)
{
    // The flag is cleared after the load has returned, so a load that raises is tried again at the
    // next show.
    if (FirstShow) {
        LoadSettings();
        FirstShow = false;
    }
}

void TfrmSettings::butOKClick(TObject*)
{
    SaveSettings();
}

// Goes back to the file rather than to the live values, so a change made to the file since the
// last load becomes live here too.
void TfrmSettings::butCancelClick(TObject*)
{
    LoadSettings();
}

void TfrmSettings::butExitClick(TObject*)
{
    Application->Terminate();
}

// The clicked group keeps its choice and the other gives way. Index 4 - k is corner 5 - k: for k =
// 2 it is index 2, the button of corner 3. As 5 - k never equals k, a click raised by SetChecked
// itself finds the corners apart and the rule stops there.
void TfrmSettings::RadioClick(TObject* Sender, int k)
{
    if (Sender == radioStart[k - 1] && radioNever[k - 1]->Checked())
        radioNever[4 - k]->SetChecked(true);
    else if (Sender == radioNever[k - 1] && radioStart[k - 1]->Checked())
        radioStart[4 - k]->SetChecked(true);
}

// Each corner is a square of 2 by 2 pixels: on a 1920 by 1080 screen corner 4 is (1918, 1078,
// 1920, 1080). The screen size is read at each call, so a rectangle stored earlier keeps its old
// coordinates until it is computed again.
void TfrmSettings::CornerRect(int corner, TRect& rect)
{
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    switch (corner) {
    case 1:
        rect = TRect(0, 0, 2, 2);
        break;
    case 2:
        rect = TRect(w - 2, 0, w, 2);
        break;
    case 3:
        rect = TRect(0, h - 2, 2, h);
        break;
    case 4:
        rect = TRect(w - 2, h - 2, w, h);
        break;
    default:
        break;
    }
}

char TfrmSettings::HotkeyChar() const
{
    return FHotkey.empty() ? 'S' : FHotkey[0];
}

void TfrmSettings::LoadSettings()
{
    const TMemIniFile ini(SettingsFileName);
    // The present interval serves both as the default for a missing key and as the replacement for
    // a bad one: at 300, a stored 49 or 10000 gives 300, while 50 and 9999 are taken.
    const int current = int(FStartTimer->Interval());
    int elapse = ini.ReadInteger(SettingsSection, "Elapse", current);
    if (elapse < MinimumDelay || elapse > MaximumDelay)
        elapse = current;
    txtTime->SetValue(elapse);
    FStartTimer->SetInterval(UINT(elapse));

    int start = ini.ReadInteger(SettingsSection, "StartCorner", 1);
    if (!ValidCorner(start))
        start = 1;
    radioStart[start - 1]->SetChecked(true);
    CornerRect(start, FStartRect);
    FStartCorner = start;

    int never = ini.ReadInteger(SettingsSection, "NeverCorner", 4);
    if (!ValidCorner(never))
        never = 4;
    radioNever[never - 1]->SetChecked(true);
    CornerRect(never, FNeverRect);
    FNeverCorner = never;

    // Only a single character can replace the present hot key: "s" becomes "S", while "F1", "7" or
    // an empty value leave FHotkey in force.
    std::string hotkey = ini.ReadString(SettingsSection, "Hotkey", FHotkey);
    if (hotkey.size() > 1)
        hotkey = FHotkey;
    for (char& c : hotkey)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    // The cast matters: isalpha is undefined for the negative values that bytes above 127 have
    // where char is signed.
    if (hotkey.empty() || !std::isalpha(static_cast<unsigned char>(hotkey[0])))
        hotkey = FHotkey;
    SelectHotkey(hotkey);
    FHotkey = hotkey;
}

void TfrmSettings::SaveSettings()
{
    // A lone "-" left in the field does not convert: it counts as out of range.
    int delay = MinimumDelay - 1;
    try {
        delay = txtTime->Value();
    } catch (const EConvertError&) {
    }
    // An entry out of range is not refused; the present interval is stored in its place. Typing 20
    // while the timer stands at 300 saves 300.
    if (delay < MinimumDelay || delay > MaximumDelay)
        delay = int(FStartTimer->Interval());
    const int start = SelectedCorner(radioStart);
    const int never = SelectedCorner(radioNever);
    const std::string hotkey = comboHotkey->Text();

    // All four keys go to the file in one replacement; only when it is written do they become
    // the live settings.
    try {
        TMemIniFile ini(SettingsFileName);
        ini.WriteInteger(SettingsSection, "Elapse", delay);
        ini.WriteInteger(SettingsSection, "StartCorner", start);
        ini.WriteInteger(SettingsSection, "NeverCorner", never);
        ini.WriteString(SettingsSection, "Hotkey", hotkey);
        ini.UpdateFile();
    } catch (const EIniFileException&) {
        // The controls still show the values that could not be stored. They are put back before
        // the exception travels on, and rethrowing skips the assignments to the live values below.
        ShowLiveSettings();
        throw;
    }

    FStartTimer->SetInterval(UINT(delay));
    CornerRect(start, FStartRect);
    FStartCorner = start;
    CornerRect(never, FNeverRect);
    FNeverCorner = never;
    FHotkey = hotkey;
}

void TfrmSettings::ShowLiveSettings()
{
    txtTime->SetValue(int(FStartTimer->Interval()));
    // In the order LoadSettings selects them, so that the keep-apart rule ends the same way.
    if (ValidCorner(FStartCorner))
        radioStart[FStartCorner - 1]->SetChecked(true);
    if (ValidCorner(FNeverCorner))
        radioNever[FNeverCorner - 1]->SetChecked(true);
    SelectHotkey(FHotkey);
}

// The comparison is exact, case included, which is why LoadSettings upper-cases the letter first.
// A letter that is not in the list leaves the selection as it was.
void TfrmSettings::SelectHotkey(const std::string& hotkey)
{
    for (size_t i = 0; i < comboHotkey->Items.size(); ++i)
        if (comboHotkey->Items[i] == hotkey)
            comboHotkey->SetItemIndex(int(i));
}
