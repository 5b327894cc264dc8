// A headless screen with a form, a stage on it over a patterned background, and sprites whose
// frames are plain coloured blocks, for the stage, sprite and playback tests.
#pragma once

#include "platform/forms/Application.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "sprite/Spritbox.h"
#include "sprite/Spriteob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stage {

// The colour of the background picture at (x, y) of the stage.
COLORREF BackgroundAt(int x, int y);

// A stage that records every RedrawRect it is asked for.
class TRecordingBox : public TSpriteBox {
public:
    using TSpriteBox::TSpriteBox;
    void RedrawRect(TRect r, int32_t z) override
    {
        Redraws.push_back(r);
        Depths.push_back(z);
        TSpriteBox::RedrawRect(r, z);
    }
    std::vector<TRect> Redraws;
    std::vector<int32_t> Depths;
};

// A frame of a test strip: a block of one colour; Hole marks a transparent block inside it.
struct TBlock {
    std::string Name;
    int Width;
    int Height;
    COLORREF Color;
    TRect Hole {};
};

// The transparent colour of the test strips.
constexpr COLORREF Key = clBlue;

// Fills the sprite's frame list with the blocks side by side and grows TempBitmap for them.
void LoadBlocks(TSprite& sprite, const std::vector<TBlock>& blocks);

class StageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A sprite owned by the form, on the stage, with the standard blocks: "red" 40 × 30,
    // "green" 40 × 30, "yellow" 20 × 10 with a transparent 10 × 10 square at its left.
    TSprite* NewSprite();
    // What the form's client area shows at (x, y).
    COLORREF OnForm(int x, int y);
    // What the stage shows at stage point (x, y).
    COLORREF OnStage(int x, int y) { return OnForm(StageLeft + x, StageTop + y); }

    static constexpr int StageLeft = 10;
    static constexpr int StageTop = 20;
    static constexpr int StageWidth = 200;
    static constexpr int StageHeight = 150;

    THeadlessBackend* Screen = nullptr;
    TForm* Form = nullptr;
    TRecordingBox* Box = nullptr;
};

} // namespace stage
