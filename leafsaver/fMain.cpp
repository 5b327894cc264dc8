/*
 * Runs the falling-leaf scene from two sources of events: timer ticks launch leaves, and sprite
 * moves land them. Covering says which way things go: a covering leaf takes a position from
 * PosList and leaves a record in LeafPosList when it lands, while a revealing leaf turns such a
 * record back into a free position. FormCreate sets the scene size, the masks and the drop grid
 * that FormShow and the ticks rely on, so it has to run first. Input handlers lead to TryClose,
 * which ends the message loop.
 */
#include "leafsaver/fMain.h"

#include "leafsaver/saverpassword.h"
#include "leafsaver/scene/DropGrid.h"
#include "leafsaver/scene/LeafPath.h"
#include "leafsaver/scene/LogoMask.h"
#include "leafsaver/scene/Pace.h"
#include "leafsaver/scene/TileBitmap.h"
#include "platform/core/StartupTrace.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormResource.h"
#include "platform/forms/Image.h"
#include "platform/forms/Timer.h"
#include "platform/sys/FreedMemory.h"
#include "platform/sys/Random.h"
#include "platform/ui/Backend.h"
#include "platform/ui/SystemParameters.h"
#include "sprite/Spritbox.h"
#include "sprite/SpriteClasses.h"
#include "sprite/Spriteob.h"

#include <cstdlib>

bool FirstShowPending = true;
TSceneHost SceneHost;

namespace {

// The scene's random choices come from the one generator, seeded from the clock at start-up.
const bool GeneratorSeeded = [] {
    Randomize();
    return true;
}();

constexpr int32_t ArrivalDistance = 10;
constexpr int32_t LeafSequenceCount = 5;

} // namespace

TfrmMain::TfrmMain(TComponent* owner)
    : TForm(owner)
    , LeafList(std::make_unique<TLeafList>())
    , LeafPosList(std::make_unique<TLeafPosList>())
    , PosList(std::make_unique<TPosList>())
    , PasswordCheck(VerifySaverPassword)
{
    SetClassName("TfrmMain");
    RegisterHandler("FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); }));
    RegisterHandler("FormShow", TNotifyEvent([this](TObject* s) { FormShow(s); }));
    RegisterHandler("FormDestroy", TNotifyEvent([this](TObject* s) { FormDestroy(s); }));
    RegisterHandler("FormCloseQuery", TCloseQueryEvent([this](TObject* s, bool& c) { FormCloseQuery(s, c); }));
    RegisterHandler(
        "FormKeyDown", TKeyEvent([this](TObject* s, WORD& key, TShiftState shift) { FormKeyDown(s, key, shift); }));
    RegisterHandler("FormMouseDown", TMouseEvent([this](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
        FormMouseDown(s, b, shift, x, y);
    }));
    RegisterHandler("FormMouseMove",
        TMouseMoveEvent([this](TObject* s, TShiftState shift, int x, int y) { FormMouseMove(s, shift, x, y); }));
    RegisterHandler("timerNextLeafTimer", TNotifyEvent([this](TObject* s) { timerNextLeafTimer(s); }));
    RegisterHandler("spriteBladerenMove",
        TOnMoveEvent([this](TObject* s, int32_t& x, int32_t& y) { spriteBladerenMove(s, x, y); }));

    // The stored form contains sprite components, so their classes are registered before it is
    // read, as are the handlers it names.
    RegisterSpriteClasses();
    TStartupSpan loading("form");
    ReadComponentRes("TfrmMain", this,
        { Field("sbStage", sbStage), Field("bmpBack", bmpBack), Field("imgMaskStar", imgMaskStar),
            Field("imgMaskEtiket", imgMaskEtiket), Field("imgMaskBar", imgMaskBar),
            Field("timerNextLeaf", timerNextLeaf), Field("spriteLogos", spriteLogos),
            Field("spriteBladeren", spriteBladeren) });
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate(TObject*)
{
    SetCaption("Tarnwick Autumn");
    if (!SceneHost.Hosted)
        SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
    // The order gives LogoIndex its meaning. LiftLeaf uses the same index as the frame number of
    // spriteLogos, so masks and logo frames must stay in step.
    Masks = { &imgMaskStar->Picture().Bitmap(), &imgMaskEtiket->Picture().Bitmap(), &imgMaskBar->Picture().Bitmap() };
    ShowCursor(false);
    if (!SceneHost.Window)
        FormStyle = TFormStyle::fsStayOnTop;
    LastLeafTick = GetTickCount();
    LeafList->Clear();
    PosList->Clear();
    LeafPosList->Clear();
    // Loading the stored forms freed their parsed trees and reading buffers: those pages go
    // back before the screen-sized pictures are made.
    ReturnFreedMemory();
    const TRect scene = SceneRect();
    FScreenWidth = scene.Width();
    FScreenHeight = scene.Height();
    // With a host the form is a child window, placed relative to its parent, so it goes to 0, 0;
    // scene.Left and scene.Top are screen coordinates.
    SetBounds(SceneHost.Window ? 0 : scene.Left, SceneHost.Window ? 0 : scene.Top, FScreenWidth, FScreenHeight);
    BuildDropGrid(*PosList, FScreenWidth, FScreenHeight);
}

void TfrmMain::FormShow(TObject*)
{
    if (!FirstShowPending)
        return;
    FirstShowPending = false;
    sbStage->SetBounds(0, 0, FScreenWidth, FScreenHeight);
    TBitmap& background = sbStage->Picture().Bitmap();
    background.SetSize(FScreenWidth, FScreenHeight);
    // The background is a 32-bit picture: there is no palette to realize.
    if (Application)
        Application->ProcessMessages();
    CaptureDesktop(background);
    sbStage->Picture().Changed();
    SetCovering(true);
    timerNextLeaf->SetEnabled(true);
    ReturnFreedMemory();
}

TRect TfrmMain::SceneRect() const
{
    TRect host;
    if (SceneHost.Window && GetWindowRect(SceneHost.Window, host))
        return host;
    return { 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
}

void TfrmMain::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    if (!SceneHost.Window)
        return;
    // A child of the host's window that takes no input: keys and clicks go on to the host.
    params.Style = WS_CHILD | WS_CLIPCHILDREN | WS_DISABLED;
    params.ExStyle = 0;
    params.WndParent = SceneHost.Window;
}

void TfrmMain::CaptureDesktop(TBitmap& background)
{
    TStartupSpan capturing("capture");
    const TRect scene = SceneRect();
    if (SceneHost.Window) {
        // The host's picture is read straight into the background; only a host window that is
        // not the whole picture needs its part cut out of a copy.
        background.Clear();
        if (WindowBackend().HostScreenshot(SceneHost.Window, background)) {
            if (scene == TRect { 0, 0, background.Width(), background.Height() })
                return;
            // The screenshot moves aside into shot so that background can take the scene's size. A
            // host window at 100, 50 then gets the part of the screenshot that starts at 100, 50.
            TBitmap shot(background);
            background.Clear();
            background.SetSize(FScreenWidth, FScreenHeight);
            BitBlt(&background.Canvas(), 0, 0, FScreenWidth, FScreenHeight, &shot.Canvas(), scene.Left, scene.Top,
                SRCCOPY);
            return;
        }
        // Without a screenshot the copy falls through to the screen itself; the size is set again
        // after the Clear above because the test below compares it with the scene.
        background.SetSize(FScreenWidth, FScreenHeight);
    }
    if (scene == TRect { 0, 0, background.Width(), background.Height() }
        && WindowBackend().ScreenSize() == TSize { background.Width(), background.Height() }) {
        // The whole screen straight into the background, with no screen-sized copy between.
        WindowBackend().CaptureScreen(background);
        return;
    }
    const HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    BitBlt(&background.Canvas(), 0, 0, FScreenWidth, FScreenHeight, screen, scene.Left, scene.Top, SRCCOPY);
    ReleaseDC(desktop, screen);
}

void TfrmMain::FormDestroy(TObject*)
{
    LeafList->Clear();
    LeafPosList->Clear();
    PosList->Clear();
}

std::string TfrmMain::RandomSequenceName()
{
    // Random(5) yields 0 to 4, so the names run from WAAI1 to WAAI5; the stored leaf sprite must
    // have a sequence for each.
    return "WAAI" + std::to_string(Random(LeafSequenceCount) + 1);
}

bool TfrmMain::InsideMargin(int32_t x, int32_t y) const
{
    // The leading :: picks the free function; without it the member would hide that function and
    // the call would not compile.
    return ::InsideMargin(x, y, FScreenWidth, FScreenHeight);
}

// One tick either launches a single leaf, waits, or changes phase. A phase changes only when it
// has nothing left to launch and no leaf is flying, so a leaf launched in one phase also lands in
// it. Past the checks, covering has at least one free position and revealing at least one leaf
// inside the logo, which the two launch methods take for granted.
void TfrmMain::timerNextLeafTimer(TObject*)
{
    if (!Covering) {
        if (FindLeafInLogo() == -1) {
            if (FlyingCount() > 0)
                return;
            SetCovering(true);
            // Nothing was lifted, so nothing is free to cover: the next tick picks another logo.
            if (PosList->Count() == 0)
                return;
        }
    } else if (PosList->Count() == 0) {
        if (FlyingCount() > 0)
            return;
        // This call also chooses the next logo, so the search for a leaf must come after it.
        SetCovering(false);
        // A logo with no leaf inside: the next tick switches back to covering.
        if (FindLeafInLogo() == -1)
            return;
    }
    timerNextLeaf->SetEnabled(false);
    // Measured before the new leaf joins LeafList and before MoveCount and LastLeafTick are reset
    // below, so the ratio describes the time since the previous launch.
    const double ratio = PaceRatio(FlyingCount(), MoveCount, GetTickCount(), LastLeafTick);
    auto leaf = std::make_unique<TLeaf>(*spriteBladeren);
    std::string playName;
    if (Covering)
        LaunchCovering(*leaf, playName);
    else
        LaunchRevealing(*leaf, playName);
    TSprite* sprite = leaf->Sprite;
    sprite->SetVisible(true);
    sprite->PlaySequence(playName, -1);
    // From here on spriteBladerenMove counts and lands this sprite. It throws for a tagged sprite
    // that is not in LeafList, so the leaf has to be added before the next move.
    sprite->Tag = 1;
    LeafList->Add(std::move(leaf));
    timerNextLeaf->SetInterval(AdaptInterval(timerNextLeaf->Interval(), ratio));
    MoveCount = 0;
    timerNextLeaf->SetEnabled(true);
    LastLeafTick = GetTickCount();
}

void TfrmMain::LaunchCovering(TLeaf& leaf, std::string& playName)
{
    const std::string name = RandomSequenceName();
    const TSequence& sequence = leaf.Sprite->SequenceList().SequenceByName(name);
    const int32_t c = Random(PosList->Count());
    const TPos& p = PosList->Items(c);
    const TFrame& resting = sequence.FrameRefs(0).Frame();
    // Drop positions are centres while sprites are placed by their corner: position 100, 80 with a
    // resting frame of 40 by 30 gives target 80, 65. This is done before the Delete below, which
    // ends the life of p.
    const TPoint target { p.X - resting.Width() / 2, p.Y - resting.Height() / 2 };
    PosList->Delete(c);
    leaf.TargetX = target.X;
    leaf.TargetY = target.Y;
    // The path is worked out from its end: walking back from the target gives the point and the
    // step to begin with, so that playing on from there arrives at the target. A start at step 7
    // of WAAI3 makes the play name "WAAI3:7".
    const TPathStart start = WalkBackward(StepMoves(sequence), target, FScreenWidth, FScreenHeight);
    playName = name + ":" + std::to_string(start.Step);
    leaf.SetX(start.Start.X);
    leaf.SetY(start.Start.Y);
}

void TfrmMain::LaunchRevealing(TLeaf& leaf, std::string& playName)
{
    std::unique_ptr<TLeafPos> p = LiftLeaf(FindLeafInLogo());
    const TSequence& sequence = leaf.Sprite->SequenceList().SequenceByName(p->SequenceName);
    const TFrame& resting = sequence.FrameRefs(0).Frame();
    // Reverses the halving in LaunchCovering, so a corner of 80, 65 gives back the centre 100, 80.
    // Random(Count + 1) also allows the place after the last item, which makes an empty list work.
    PosList->Insert(
        Random(PosList->Count() + 1), std::make_unique<TPos>(p->X + resting.Width() / 2, p->Y + resting.Height() / 2));
    // The flight resumes at the step showing the frame the leaf landed with, so its picture does
    // not jump when it lifts off.
    const int32_t s = sequence.IndexOf(p->FrameName);
    if (s == -1)
        throw Exception("Frame not found");
    playName = p->SequenceName + ":" + std::to_string(s);
    leaf.SetX(p->X);
    leaf.SetY(p->Y);
    leaf.TargetX = leaf.X();
    leaf.TargetY = leaf.Y();
    // The target of a revealing leaf is the end of its way out, so the same distance test in
    // spriteBladerenMove ends both kinds of flight.
    const TPoint target
        = WalkForward(StepMoves(sequence), { leaf.TargetX, leaf.TargetY }, s, FScreenWidth, FScreenHeight);
    leaf.TargetX = target.X;
    leaf.TargetY = target.Y;
    leaf.Sprite->SetCurrentFrame(p->FrameName);
}

void TfrmMain::spriteBladerenMove(TObject* Sender, int32_t&, int32_t&)
{
    auto* sprite = dynamic_cast<TSprite*>(Sender);
    if (!sprite || sprite->Tag == 0)
        return;
    ++MoveCount;
    TLeaf* leaf = LeafList->FindBySprite(sprite);
    if (!leaf)
        throw Exception("Leaf bestaat niet");
    // Horizontal and vertical distances are added. With target 100, 80 a sprite at 104, 77 is 7
    // away and lands, while one at 106, 76 is exactly 10 away and flies on.
    if (std::abs(leaf->TargetX - sprite->X()) + std::abs(leaf->TargetY - sprite->Y()) < ArrivalDistance)
        LandLeaf(*leaf);
}

void TfrmMain::LandLeaf(TLeaf& leaf)
{
    // Taking the leaf out of the list but holding it in owned keeps the reference valid until the
    // reset at the end.
    std::unique_ptr<TLeaf> owned = LeafList->Remove(&leaf);
    TSprite* sprite = leaf.Sprite;
    if (Covering) {
        TBitmap& background = sbStage->Picture().Bitmap();
        TCanvas& work = TempBitmap()->Canvas();
        const int32_t x = sprite->Left(), y = sprite->Top(), w = sprite->Width(), h = sprite->Height();
        BitBlt(&work, 0, 0, w, h, &background.Canvas(), x, y, SRCCOPY);
        sprite->DrawTransparentTo(work, 0, 0);
        BitBlt(&background.Canvas(), x, y, w, h, &work, 0, 0, SRCCOPY);
        // The leaf's pixels are now part of the background, so this record is what LiftLeaf needs
        // to repaint the area and LaunchRevealing to replay the sequence. A leaf landing while
        // revealing leaves no record and just disappears.
        LeafPosList->Add(std::make_unique<TLeafPos>(
            leaf.TargetX, leaf.TargetY, w, h, sprite->CurrentFrame(), sprite->SequenceName()));
    }
    // Cleared before hiding: the leaf has left LeafList, and a move event with the tag still set
    // would throw.
    sprite->Tag = 0;
    sprite->SetVisible(false);
    owned.reset();
}

void TfrmMain::SetCovering(bool value)
{
    if (!value) {
        // Covering is still true here, so leaves in flight are baked and recorded. The loop runs
        // backward because LandLeaf removes each one from the list.
        for (int32_t i = LeafList->Count() - 1; i >= 0; --i)
            LandLeaf(LeafList->Items(i));
        int32_t next;
        // Draws again until the logo differs from the last. LogoIndex starts at 0, so the first
        // reveal uses 1 or 2.
        do
            next = Random(3);
        while (next == LogoIndex);
        LogoIndex = next;
    }
    Covering = value;
}

int32_t TfrmMain::FindLeafInLogo() const
{
    return ::FindLeafInLogo(*LeafPosList, *Masks[size_t(LogoIndex)], FScreenWidth, FScreenHeight);
}

std::unique_ptr<TLeafPos> TfrmMain::LiftLeaf(int32_t index)
{
    if (LeafPosList->Count() == 0)
        return nullptr;
    std::unique_ptr<TLeafPos> p = LeafPosList->Remove(&LeafPosList->Items(index));
    // The stored sprite serves as a drawing tool here; taking the lifted leaf's frame gives it the
    // size the patch needs.
    spriteBladeren->SetCurrentFrame(p->FrameName);
    TBitmap patch(spriteBladeren->Width(), spriteBladeren->Height());
    TileBitmap(patch, bmpBack->Picture().Bitmap());
    spriteLogos->SetFrameIndex(LogoIndex);
    // The logo is centred in the window, then shifted into patch coordinates: in a window 800
    // wide, a logo 300 wide starts at 250, which is 50 in a patch at X 200.
    spriteLogos->DrawOpaqueTo(
        patch.Canvas(), (Width() - spriteLogos->Width()) / 2 - p->X, (Height() - spriteLogos->Height()) / 2 - p->Y);
    const TRect area = Bounds(p->X, p->Y, patch.Width(), patch.Height());
    // Leaves are redrawn in list order over texture and logo, so where two overlap the later one
    // stays on top.
    for (int32_t i = 0; i < LeafPosList->Count(); ++i) {
        const TLeafPos& q = LeafPosList->Items(i);
        // A leaf that does not reach into the patch would leave it unchanged.
        if (IntersectRect(area, Bounds(q.X, q.Y, q.Width, q.Height)).IsEmpty())
            continue;
        spriteBladeren->SetCurrentFrame(q.FrameName);
        spriteBladeren->DrawTransparentTo(patch.Canvas(), q.X - p->X, q.Y - p->Y);
    }
    BitBlt(&sbStage->Picture().Bitmap().Canvas(), p->X, p->Y, patch.Width(), patch.Height(), &patch.Canvas(), 0, 0,
        SRCCOPY);
    return p;
}

void TfrmMain::FormKeyDown(TObject*, WORD&, TShiftState)
{
    TryClose();
}

void TfrmMain::FormMouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    TryClose();
}

void TfrmMain::FormMouseMove(TObject*, TShiftState, int X, int Y)
{
    // The first move only sets the reference point, so the event itself cannot end the program;
    // after 400, 300 a move to 401, 300 does ask.
    if (!MouseSeen) {
        MouseX = X;
        MouseY = Y;
        MouseSeen = true;
    }
    if (X != MouseX || Y != MouseY)
        TryClose();
}

void TfrmMain::FormCloseQuery(TObject*, bool& CanClose)
{
    // Refuses every ordinary close request; TryClose ends the program by posting the quit message
    // instead.
    CanClose = false;
}

void TfrmMain::TryClose()
{
    if (SceneHost.Hosted || FCheckingPassword || FQuitPosted)
        return;
    FCheckingPassword = true;
    bool mayClose = false;
    try {
        mayClose = PasswordCheck(Handle());
    } catch (...) {
        // Left set, this flag would make TryClose ignore all later input.
        FCheckingPassword = false;
        throw;
    }
    FCheckingPassword = false;
    if (!mayClose) {
        // The mouse may have moved during the password dialog, so the next move sets a new
        // reference point instead of asking again at once.
        MouseSeen = false;
        return;
    }
    FQuitPosted = true;
    SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
    timerNextLeaf->SetEnabled(false);
    ShowCursor(true);
    PostQuitMessage(0);
}

void TfrmMain::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of WParam itself, so they are masked off before
        // comparing. Answering here keeps another screensaver from starting over this one.
        if ((message.WParam & 0xFFF0) == SC_SCREENSAVE) {
            message.Result = 1;
            return;
        }
        break;
    case WM_ERASEBKGND:
        message.Result = 1;
        return;
    case WM_DESTROY:
        // The host destroyed its window, and ours inside it, without ending us first.
        if (SceneHost.Window)
            PostQuitMessage(0);
        break;
    }
    TForm::WndProc(message);
}
