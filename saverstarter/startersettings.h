// startersettings: the starter's settings dialog TfrmSettings, built from the stored form
// "TfrmSettings". The dialog exists for the whole run (hidden until the user opens it) and
// holds the live settings the main window reads: the start and never-start corner rectangles
// and the hot-key letter; the start delay is the interval of the main window's timerStart.
//
// Stored in "win.ini", section [HotSaver]: "Elapse" (50 to 9999 ms), "StartCorner" and
// "NeverCorner" (1 top left, 2 top right, 3 bottom left, 4 bottom right), "Hotkey" (one
// letter A to Z). The starter loads them when it starts (CreateStarterForms) and the dialog
// loads them again when it is first shown; where nothing is stored the built-in values hold
// (corners 1 and 4, hot key S, delay 300 ms). Values out of range fall back as LoadSettings
// says, without a message; so does a file that cannot be read. The file is read once per load
// and written once per save, all four keys in one replacement of the file, so that it always
// holds the old settings or the new ones. A failed save raises "Unable to write to win.ini:
// <reason>", leaves the live settings as they were and puts the dialog's controls back to them.
// The two corner groups are kept apart: choosing corner k in one group while the other shows
// k moves the other to the diagonally opposite corner 5 - k.
#pragma once

#include "platform/forms/Bevel.h"
#include "platform/forms/Button.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioButton.h"
#include "saverstarter/cEditCtr.h"

#include <string>

class TTimer;

class TfrmSettings : public TForm {
public:
    // startTimer: the main window's timerStart, whose interval is the start delay.
    TfrmSettings(TComponent* owner, TTimer* startTimer);

    TPanel* panelStart = nullptr;
    TPanel* panelNever = nullptr;
    TPanel* panelHotkey = nullptr;
    TRadioButton* radioStart[4] = {};
    TRadioButton* radioNever[4] = {};
    TZIntEdit* txtTime = nullptr;
    TComboBox* comboHotkey = nullptr;
    TButton* butOK = nullptr;
    TButton* butCancel = nullptr;
    TButton* butExit = nullptr;

    TRect FStartRect;
    TRect FNeverRect;
    std::string FHotkey;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void butOKClick(TObject* Sender);
    void butCancelClick(TObject* Sender);
    void butExitClick(TObject* Sender);
    // The keep-apart rule for corner k (1..4), shared by radioStartk and radioNeverk.
    void RadioClick(TObject* Sender, int k);

    // The rectangle of corner 1..4 on the screen as it is now; any other number leaves rect.
    static void CornerRect(int corner, TRect& rect);
    // The first character of FHotkey, or 'S' when it is empty.
    char HotkeyChar() const;

    void LoadSettings();
    void SaveSettings();
    // Sets the controls to the live settings (the delay, the two corners, the hot key).
    void ShowLiveSettings();

private:
    TTimer* FStartTimer;
    // The live corners by number, for ShowLiveSettings.
    int FStartCorner = 1;
    int FNeverCorner = 4;

    void SelectHotkey(const std::string& hotkey);
};

// True until the settings dialog has been shown for the first time.
extern bool FirstShow;
extern TfrmSettings* frmSettings;

// The settings file and its section.
inline constexpr const char* SettingsFileName = "win.ini";
inline constexpr const char* SettingsSection = "HotSaver";
