// fMain: the scene window TfrmMain, the screensaver proper. At its first show it photographs
// the desktop into the background picture of its stage; leaves then fly in, one per tick of
// timerNextLeaf, land on the shuffled drop grid and are baked into that picture. Once every drop
// position is covered and no leaf flies, the leaves whose centre lies inside the current logo's
// mask are lifted, newest first, one per tick, their patches repainted from texture, logo and
// the remaining leaves, and fly off the screen; then covering starts again with another logo.
// Any key, mouse button or movement of the mouse away from where it was first seen ends the
// program once the password check agrees.
//
// Between ticks every drop position is accounted for exactly once: as a free TPos in PosList,
// as the target of a leaf falling in the cover phase, or as the TLeafPos of the leaf on it.
//
// Choices where the data could trap the scene: the path walks stop after one pass of a
// sequence that goes nowhere; a lifted leaf always takes at least one step, so a leaf recorded
// outside the margin still ends its flight; a reveal tick that finds no leaf inside the logo
// with leaves still flying ends at once, and with none flying switches back to covering.
#pragma once

#include "leafsaver/scene/LeafBook.h"
#include "leafsaver/scene/SceneLeaves.h"
#include "platform/forms/Form.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TImage;
class TSprite;
class TSpriteBox;
class TTimer;

// Makes the first-show work (capture, cover phase, timer) run once per program.
extern bool FirstShowPending;

// Where the scene runs. By default it is the screensaver itself: full screen, holding the
// input, ending on input after the password check. Hosted by a screensaver host (XScreenSaver)
// it lives inside the host's window (Window; 0 for the whole screen) at that window's size,
// takes no input, takes its desktop picture from the screenshot the host left on its window
// when there is one, and leaves input, locking and ending to the host.
struct TSceneHost {
    bool Hosted = false;
    HWND Window = 0;
};
extern TSceneHost SceneHost;

class TfrmMain : public TForm {
public:
    // Loads the stored form "TfrmMain", which makes the components, and finds them by name; a
    // damaged form raises from here and leaves no window. OnCreate (FormCreate) runs from
    // AfterConstruction, as CreateForm does.
    explicit TfrmMain(TComponent* owner);
    ~TfrmMain() override;

    TSpriteBox* sbStage = nullptr;
    TImage* bmpBack = nullptr;
    TImage* imgMaskStar = nullptr;
    TImage* imgMaskEtiket = nullptr;
    TImage* imgMaskBar = nullptr;
    TTimer* timerNextLeaf = nullptr;
    TSprite* spriteLogos = nullptr;
    TSprite* spriteBladeren = nullptr;

    uint32_t LastLeafTick = 0;
    int32_t MoveCount = 0;
    int32_t LogoIndex = 0;
    bool MouseSeen = false;
    int32_t MouseX = 0;
    int32_t MouseY = 0;
    bool Covering = false;
    std::unique_ptr<TLeafList> LeafList;
    std::unique_ptr<TLeafPosList> LeafPosList;
    std::unique_ptr<TPosList> PosList;
    std::array<TBitmap*, 3> Masks {};

    // The password check TryClose asks; VerifySaverPassword unless a test replaces it.
    std::function<bool(HWND)> PasswordCheck;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void timerNextLeafTimer(TObject* Sender);
    void spriteBladerenMove(TObject* Sender, int32_t& X, int32_t& Y);

    void LandLeaf(TLeaf& leaf);
    void SetCovering(bool value);
    int32_t FlyingCount() const { return LeafList->Count(); }
    std::string RandomSequenceName();
    bool InsideMargin(int32_t x, int32_t y) const;
    int32_t FindLeafInLogo() const;
    std::unique_ptr<TLeafPos> LiftLeaf(int32_t index);
    void TryClose();

    int32_t ScreenWidth() const { return FScreenWidth; }
    int32_t ScreenHeight() const { return FScreenHeight; }

    void WndProc(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    // The screen rectangle the scene covers: the host window's, else the whole screen.
    TRect SceneRect() const;
    void CaptureDesktop(TBitmap& background);

    void LaunchCovering(TLeaf& leaf, std::string& playName);
    void LaunchRevealing(TLeaf& leaf, std::string& playName);

    int32_t FScreenWidth = 0;
    int32_t FScreenHeight = 0;
    // Input that comes while the password dialog is up, or after the quit was posted, asks
    // nothing more.
    bool FCheckingPassword = false;
    bool FQuitPosted = false;
};
