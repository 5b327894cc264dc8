// TIOBitmap: a bitmap that reads and writes itself as a 32-bit byte count followed by a BMP
// file (0 and nothing more for an empty picture), the strip format of the frame-list stream.
//
// Strips are drawn and keyed as 32-bit pixels. A palettised picture is widened to 32 bits once
// (WidenToPixels); the 8-bit indexes and the palette it had are kept, so that the writer can
// store the picture again as the same 8-bit file: each pixel gets back its own index while its
// colour still equals that index's palette colour, else the first palette index of its colour.
// When a colour is in no palette entry (someone drew on the strip), the picture is written as
// 32 bits. The kept indexes follow RemoveColumns and Assign; after any other change of size
// they no longer match the picture and are not used.
#pragma once

#include "platform/gdi/Bitmap.h"

#include <memory>

class TStream;

class TIOBitmap : public TBitmap {
public:
    TIOBitmap() = default;
    TIOBitmap(const TIOBitmap& other);
    TIOBitmap& operator=(const TIOBitmap& other);
    ~TIOBitmap() override;

    // A 32-bit byte count S, then (when S is not 0) a BMP file of S bytes; the stream is left
    // right behind those S bytes.
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;

    // A 1, 4 or 8-bit picture becomes 32 bits; 8-bit indexes and palette are kept for writing.
    void WidenToPixels();

    // Removes columns left to left+width−1 in rows top to Height−1: the block right of them
    // moves left over them, then the width shrinks by width. The kept indexes follow.
    void RemoveColumns(int left, int width, int top);

    void Assign(const TBitmap& source) override;

    // The kept 8-bit picture, or null.
    const TBitmap* StoredIndexes() const { return FStored.get(); }

private:
    // The picture in the form the writer stores: the kept 8-bit form when every pixel maps
    // back to its palette, else this bitmap itself.
    const TBitmap& StorageForm(TBitmap& scratch) const;

    std::unique_ptr<TBitmap> FStored;
};
