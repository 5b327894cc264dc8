// Spritbox: the stage (TSpriteBox) on which sprites live, and its perspective settings (TThreeD).
//
// The stage is an image control whose picture is the background. It keeps the sprites that
// registered with it in drawing order: non-increasing Z, so index 0 lies furthest back and a
// smaller Z is drawn on top; among equal Z the later registered sprite is drawn over the others.
// Registering, unregistering and re-sorting never draw.
//
// RedrawRect composes a rectangle (stage coordinates) in the program's TempBitmap from the
// background and every visible sprite that meets it, back to front, and copies it to the canvas
// of the form that is the stage's direct parent in one transfer, clipped to the stage. Paint
// draws the background and then every visible sprite straight onto that canvas. With any other
// parent (or none) the stage draws no sprites at all.
#pragma once

#include "platform/forms/Image.h"
#include "sprite/Sprsqnce.h"

#include <cstdint>
#include <memory>
#include <vector>

// The depth that tells RedrawRect its rectangle is already in screen terms.
constexpr int32_t NoProjection = -9999;

// Perspective settings: a vanishing point (XDis, YDis), the depth offset ZDis added to every Z,
// and DiaF, the distance at which a sprite is drawn at scale 1.
class TThreeD {
public:
    bool Enabled = false;
    int32_t XDis = 0;
    int32_t YDis = 0;
    int32_t ZDis = 0;
    int32_t DiaF = 0;

    struct TProjection {
        int32_t X;
        int32_t Y;
        long double Scale;
    };
    // X' = XDis + ((X − XDis) · DiaF) div (ZDis + Z), the same for Y, with 32-bit wrapping
    // products and quotients truncated toward zero; scale = DiaF / (Z + ZDis). A zero divisor
    // raises EDivByZero ("Division by zero").
    TProjection Project(int32_t x, int32_t y, int32_t z) const;
};

// A length scaled by a projection's scale, to the nearest integer, halves to even.
int32_t ScaleLength(int32_t length, long double scale);

class TSpriteBox : public TImage {
public:
    explicit TSpriteBox(TComponent* owner);
    // Clears SpriteBox of every sprite still registered (last first), so none keeps a reference.
    ~TSpriteBox() override;

    TThreeD& ThreeD() { return *FThreeD; }
    const TThreeD& ThreeD() const { return *FThreeD; }

    int32_t SpriteCount() const { return static_cast<int32_t>(FSprites.size()); }
    // "List index out of bounds" outside 0 … SpriteCount − 1.
    TVSprite* Sprites(int32_t index) const;
    // Appends the sprite and moves it to its place by Z.
    void AddSprite(TVSprite* sprite);
    // Takes the sprite out of the list if it is there.
    void RemoveSprite(TVSprite* sprite);
    // Moves a registered sprite to its new place by Z.
    void SpriteZChanged(TVSprite* sprite);

    // Full repaint: the picture, then every visible sprite that shows a frame, each drawn
    // straight onto the host canvas inside its own clip bracket.
    void Paint() override;
    // Recomposes rectangle r (stage coordinates; projected first when perspective is on and z
    // is not NoProjection) and shows it. Areas outside the stage are left alone; areas outside
    // the background picture show black. A rectangle larger than TempBitmap is composed in
    // pieces of TempBitmap's size.
    virtual void RedrawRect(TRect r, int32_t z);

    // The canvas of the parent form when the parent is a form, else null.
    TCanvas* HostCanvas() const;
    // Replaces the host canvas's clip with the stage rectangle; nested calls keep the first
    // saved clip. RestoreClip puts the saved clip back.
    void ClipToStage();
    void RestoreClip();

    // The background bitmap, made blank (black) at the stage's size when the picture holds
    // none; for drawing into the background.
    TBitmap& BackgroundBitmap();

private:
    // The background bitmap when the picture holds a non-empty one, else null.
    TBitmap* Background();
    void PlaceByZ(size_t index);
    void ComposeAndShow(const TRect& r);
    // Every visible sprite that meets r, back to front, onto work whose area d shows r.
    void DrawSpritesOver(TCanvas& work, const TRect& r, const TRect& d);

    bool FClipActive = false;
    TRect FSavedClip;
    std::unique_ptr<TThreeD> FThreeD;
    std::vector<TVSprite*> FSprites;
};
