/*
 * Builds the scene that the tests share and reads its pixels back. SetUp opens a headless screen
 * with a form, then a recording stage whose background colours encode their own coordinates.
 * NewSprite adds hidden sprites to it, with frames that LoadBlocks paints as one strip. TearDown
 * resets the application before it shuts the window system down.
 */
#include "tests/stage/StageFixture.h"

namespace stage {

COLORREF BackgroundAt(int x, int y)
{
    // Red carries x and green carries y. Both fit in a byte on a 200 × 150 stage, so no two points
    // share a colour.
    return RGB(uint8_t(x), uint8_t(y), 0x40);
}

void LoadBlocks(TSprite& sprite, const std::vector<TBlock>& blocks)
{
    TFrameList& list = sprite.FrameList();
    list.Clear();
    list.SetTransparentColor(Key);
    int width = 0;
    int height = 0;
    for (const auto& b : blocks) {
        width += b.Width;
        height = std::max(height, b.Height);
    }
    TBitmap strip(width, height);
    strip.Canvas().BrushColor = Key;
    // Key under everything leaves the area below a shorter block transparent.
    strip.Canvas().FillRect(Rect(0, 0, width, height));
    int left = 0;
    for (const auto& b : blocks) {
        strip.Canvas().BrushColor = b.Color;
        strip.Canvas().FillRect(Bounds(left, 0, b.Width, b.Height));
        if (!b.Hole.IsEmpty()) {
            strip.Canvas().BrushColor = Key;
            // Hole counts from its block's corner, so it is shifted to the block's place in the
            // strip.
            strip.Canvas().FillRect(b.Hole.Offset(left, 0));
        }
        list.AddFrame(b.Name, left, 0, b.Width, b.Height);
        left += b.Width;
    }
    list.Bitmap().Assign(strip);
    list.KeyLoadedStrip();
    for (int32_t i = 0; i < list.Count(); ++i)
        list.Frames(i).ResizeTempBitmap();
}

void StageTest::SetUp()
{
    Screen = &UseHeadlessBackend(320, 240);
    ResetApplication();
    Form = Application->CreateForm<TForm>();
    Form->BorderStyle = TFormBorderStyle::bsNone;
    Form->SetBounds(0, 0, 300, 200);
    Form->Color = clSilver;
    Box = new TRecordingBox(Form);
    Box->SetParent(Form);
    Box->SetBounds(StageLeft, StageTop, StageWidth, StageHeight);
    TBitmap background(StageWidth, StageHeight);
    for (int y = 0; y < StageHeight; ++y)
        for (int x = 0; x < StageWidth; ++x)
            background.SetPixel(x, y, BackgroundAt(x, y));
    Box->Picture().Assign(background);
    Form->Show();
    Screen->Pump();
}

void StageTest::TearDown()
{
    ResetApplication();
    ShutdownWindowSystem();
}

TSprite* StageTest::NewSprite()
{
    auto* sprite = new TSprite(Form);
    LoadBlocks(*sprite,
        { { "red", 40, 30, clRed }, { "green", 40, 30, clLime }, { "yellow", 20, 10, clYellow, Rect(0, 0, 10, 10) } });
    sprite->SetSpriteBox(Box);
    return sprite;
}

COLORREF StageTest::OnForm(int x, int y)
{
    // The mask drops the top byte, so the result compares equal to plain colours.
    return Form->Canvas().GetPixel(x, y) & 0xFFFFFF;
}

} // namespace stage
