// The three stored forms of the leafsaver, as trees for the stored-form writer: the scene
// TfrmMain (stage, texture, three masks, timer, the logos and leaves sprites), the about
// dialog TfrmAbout and the bitmap viewer TformShowBitmap, with their properties in stored order.
#pragma once

#include "platform/forms/stream/FormData.h"
#include "tools/pictures/Image.h"

#include <cstdint>
#include <vector>

class TBitmap;

// A bitmap from an indexed picture: 8 bits per pixel, or 1 bit when asked (indexes 0 and 1).
TBitmap IndexedToBitmap(const TIndexedImage& image, bool oneBit);

// The value of a picture's "Picture.Data": the graphic's class name as a short string
// ("TBitmap"), then the bitmap's own data, a 32-bit byte count and a BMP file.
std::vector<uint8_t> PictureData(const TBitmap& bitmap);

struct TMainFormPictures {
    std::vector<uint8_t> Texture; // Picture.Data values
    std::vector<uint8_t> Masks[3];
    std::vector<uint8_t> LogoFrames; // FrameList.Data of spriteLogos
    std::vector<uint8_t> LogoSequences;
    std::vector<uint8_t> LeafFrames; // FrameList.Data of spriteBladeren
    std::vector<uint8_t> LeafSequences;
};

TFormObject BuildMainForm(const TMainFormPictures& pictures);
TFormObject BuildAboutForm(const std::vector<uint8_t>& aboutPictureData);
TFormObject BuildShowBitmapForm();
